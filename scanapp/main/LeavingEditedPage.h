// The save questions before the shown edited page is left, without widgets: for another page of the
// list (the three-way question of a page switch, or auto-save), and before it is closed, deleted,
// cleared or turned on disk (Yes, No or Cancel through the prompt seam). Each answers whether the
// caller may go on; the edit is kept whenever it may not.
#pragma once

#include "ImageCommands.h"
#include "core/ShownPage.h"

#include <QCoreApplication>
#include <QString>

class QWidget;

// What the questions need of the window.
class LeavingHost {
public:
    // The answers of the page switch's question (the window's save box).
    enum class SwitchAnswer { Yes, YesToAll, No, Cancel };
    virtual SwitchAnswer askSaveOnSwitch() = 0;
    // Saves the shown page (SaveCommands); true when it was written. automatic: auto-save's own save.
    virtual bool saveShownPage(bool automatic, bool pageSwitch) = 0;
    // YesToAll turned auto-save on: the menu shows it.
    virtual void autoSaveChosen() = 0;
    virtual void tell(const QString& text) = 0;

protected:
    ~LeavingHost() = default;
};

class LeavingEditedPage {
    // The texts are the window's own (its catalogues).
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

public:
    LeavingEditedPage(ShownPage& page, ImageCommands& edits, LeavingHost& host, QWidget* promptParent)
        : page_(page), edits_(edits), host_(host), parent_(promptParent) {}

    // A single-page file is shown whose image was changed.
    bool needsSaving() const { return page_.editedSinglePage(); }
    // For another page: auto-save saves (never over a document, which is asked about as without it);
    // else the switch's question, Cancel keeping the page; YesToAll saves and turns auto-save on.
    // False when the page must stay (Cancel, or a save that did not happen).
    bool forSwitch();
    // Before opened or inserted files take the viewer: as for a switch; an edit the user dropped is
    // replaced by the page as it is in its file.
    bool forNewFiles();
    // Before the page is closed, deleted, cleared or turned on disk: "save it?" with Yes the default.
    // Yes saves (true when written); No drops the edit: the page is read again from its file, so
    // that whatever follows (or does not) shows and saves the file as it is; Cancel, Escape and the
    // close button keep it.
    bool saveOrDrop();

private:
    ShownPage& page_;
    ImageCommands& edits_;
    LeavingHost& host_;
    QWidget* parent_;
};
