// How the shown page is saved, decided without widgets: a file outside the cache folder in place, a
// cache page back into its own file with auto-save, else under a name the user chooses (a document's
// page only so: it is never written over with a picture of its page). The window carries the plan
// out: it runs the save dialog, waits for recognition, writes through the saving rules and reports.
// The saver keeps the save parameters a chosen name brought, for later auto-saves of cache pages, and
// the document whose unsaved page was already told of.
#pragma once

#include "shared/SaveParams.h"

#include <QString>

// The shown page as its model (ShownPage) knows it.
struct ShownPageFacts {
    QString file;            // the current file; empty: none
    int index = -1;          // its item in the page list; -1: none
    int pageCount = 0;       // pages of the file: only a single-page file is saved
    bool imageShown = false; // the viewer shows an image of it
    bool cachePage = false;  // the file lies in the cache folder
    // PDF or OFD by content; asked only of a file outside the cache folder, once no worker
    // recognises it any more (until then its content is not final).
    bool document = false;
    QString saveAsPath; // the name cache pages were last saved under; empty: none yet
};

// Why the shown page is saved.
struct SaveRequest {
    bool automatic = false;  // auto-save's own save: never asks for a name, leaves a document unsaved
    bool autoSave = false;   // auto-save is on
    bool pageSwitch = false; // the save before the shown page is left for another
};

struct SavePlan {
    enum class Kind {
        Nothing,    // nothing to save
        NotSaved,   // a document's page that auto-save leaves unsaved
        InPlace,    // the file rewritten in place (`target`), its item refreshed
        OwnFile,    // a cache page written back into its own file (`target`), its item refreshed
        ChosenName, // the save dialog names the file; the page is written there and its item moves
        Copy,       // the save-as dialog names a file the page is copied to; the list stays
    };
    Kind kind = Kind::Nothing;
    QString target;             // the file written (ChosenName, Copy: once the name is chosen)
    QString dialogFolder;       // ChosenName: the folder the dialog opens in; empty: its own choice
    bool asksName = false;      // ChosenName, Copy: the save dialog runs first
    bool refusesListed = false; // a chosen name that is already a listed page is refused
    bool ocr = false;           // written as a recognised document
    bool mayReplace = false;    // an existing target may be replaced (the own file, or the user agreed)
    SaveParams params;          // OwnFile, ChosenName, Copy: the parameters of the written record
    bool notice = false;        // NotSaved: say that the document is not saved automatically (once)
    // Auto-save on a page switch: the page list forgets its mouse press; InPlace once written, the
    // others before the write.
    bool resetMouseState = false;
    bool quiet = false; // auto-save is on: success is not announced
};

class PageSaver {
public:
    // A single-page file is current and its image shown: only such a page is saved.
    static bool savable(const ShownPageFacts& page);

    // The plan for saving the shown page. A document told of is remembered (told once until another
    // file is shown), and so are the save parameters an own-file save reads while no name was chosen.
    SavePlan plan(const ShownPageFacts& page, const SaveRequest& request);
    // The plan for copying the shown page under a name the save-as dialog gives (any shown page).
    static SavePlan copyPlan(bool autoSave);
    // The dialog of a plan that asks for a name accepted `path`: the plan writes there, as a
    // recognised document when `ocr`, replacing only when `replaceAgreed`, with the save parameters
    // stored now (the dialog may have changed them). A ChosenName plan's parameters are kept for
    // later own-file saves; a copy's are not.
    void nameChosen(SavePlan* plan, const QString& path, bool ocr, bool replaceAgreed);
    // Another file is shown: a document of it is told of again.
    void otherFileShown() { documentToldOf_.clear(); }

private:
    SaveParams params_;
    QString documentToldOf_;
};
