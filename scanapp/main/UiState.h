// Which of the main window's commands are enabled or shown, computed from the window's state alone,
// so that the rules can be checked without a window.
#pragma once

#include <vector>

class QObject;

struct UiInputs {
    bool imageShown = false;
    int itemCount = 0;
    bool anySelected = false;
    int currIndex = -1;
    int pageCount = 0;
    int currPage = -1;
    bool scanning = false;
    bool signedIn = false;
    bool deviceOpen = false;
    bool sideBarPreview = false;
};

struct UiFlags {
    bool acceptDrops, open, insert, scanMenu, schemeBox;
    bool save,
        imageCommands; // imageCommands: save as, edit, zoom, fit, real size, rotations, crop, auto size menu
    bool exportFiles, closeAll, sortPages, multiRotate;
    bool deleteFile, closeFile, moveTo;
    bool imageInfo, multiPagesMenu;
    bool previous, next, first, last, openPageNum;
    bool previousPage, nextPage, firstPage, lastPage;
    bool fullscreen, rotateMenu, adjust;
    bool signIn, signedInCommands; // sign out, log manager, cache settings, consumables
    bool scanCommands;             // scan, single, scan to, scan-into tool, settings, insert from scan
    bool deviceLog, driverLog;
    bool pageBoxShown, sideBarShown;
};

UiFlags computeUiFlags(const UiInputs& in);

// One line of the window's enabling table: an action, a menu or a widget, and the flag that enables it.
struct UiEnabling {
    QObject* target;
    bool UiFlags::*flag;
};

// Enables each target of the table as its flag says.
void applyUiFlags(const std::vector<UiEnabling>& table, const UiFlags& flags);
