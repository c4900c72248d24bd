/*
 * Derives the flags from one snapshot of the window's state, then passes them to their targets
 * through a table of member pointers. computeUiFlags() touches no widget, and applyUiFlags() knows
 * no rules.
 */
#include "UiState.h"

#include <QAction>
#include <QWidget>

UiFlags computeUiFlags(const UiInputs& in) {
    const bool idle = !in.scanning;
    const int n = in.itemCount;
    const bool haveItem = in.currIndex != -1;
    const bool havePages = haveItem && in.pageCount > 0;
    UiFlags f{};
    f.acceptDrops = idle;
    f.open = f.insert = f.scanMenu = f.schemeBox = idle;
    f.save = in.imageShown && haveItem && in.pageCount == 1 && idle;
    f.imageCommands = in.imageShown;
    f.exportFiles = f.closeAll = f.sortPages = f.multiRotate = n > 0 && idle;
    f.deleteFile = f.closeFile = f.moveTo = in.anySelected && idle;
    f.imageInfo = haveItem && idle;
    f.multiPagesMenu = in.pageCount >= 2 && idle;
    // With items but no current one, previous and next stay enabled, because
    // PageCursor::fileStep() then starts at the first item. At index 4 of 5, previous is on and
    // next is off.
    f.previous = n > 0 && (in.currIndex == -1 || in.currIndex > 0) && idle;
    f.next = n > 0 && (in.currIndex == -1 || in.currIndex < n - 1) && idle;
    f.first = n > 0 && in.currIndex != 0 && idle;
    f.last = n > 0 && in.currIndex + 1 != n && idle;
    f.openPageNum = n >= 2 && idle;
    f.previousPage = havePages && in.currPage > 0 && idle;
    // Without the -1 test, a file with no page shown would pass, as -1 is below pageCount - 1.
    f.nextPage = havePages && in.currPage != -1 && in.currPage < in.pageCount - 1 && idle;
    f.firstPage = havePages && in.currPage != 0 && idle;
    f.lastPage = havePages && in.currPage + 1 != in.pageCount && idle;
    f.fullscreen = n > 0 && haveItem && in.currPage != -1 && idle;
    f.rotateMenu = (n > 0 || in.imageShown) && idle;
    f.adjust = in.imageShown && !in.sideBarPreview;
    f.signIn = !in.signedIn;
    f.signedInCommands = in.signedIn;
    f.scanCommands = in.deviceOpen && idle;
    f.deviceLog = in.signedIn && in.deviceOpen && idle;
    f.driverLog = in.signedIn && in.deviceOpen;
    f.pageBoxShown = haveItem && in.pageCount >= 2 && in.currPage != -1 && idle;
    f.sideBarShown = in.imageShown;
    return f;
}

void applyUiFlags(const std::vector<UiEnabling>& table, const UiFlags& flags) {
    for (const UiEnabling& line : table) {
        const bool enabled = flags.*line.flag;
        // Menus are widgets and take the second branch. A target that is null, or neither an
        // action nor a widget, is skipped, since both casts give null.
        if (auto* action = qobject_cast<QAction*>(line.target))
            action->setEnabled(enabled);
        else if (auto* widget = qobject_cast<QWidget*>(line.target))
            widget->setEnabled(enabled);
    }
}
