#include "LeavingEditedPage.h"

#include "core/SaveRules.h"

#include <UserPrompts.h>

bool LeavingEditedPage::forSwitch() {
    // Auto-save never writes over a document, so leaving an edited document page asks as without it.
    const bool automatic = edits_.autoSave() && !isDocumentFile(page_.file());
    bool save = automatic;
    if (automatic) {
        host_.tell(tr("Automatically save the edited the edited iamge when switching pictures. To cancel, "
                      "uncheck the menu item: image-> automatically save"));
    } else {
        // Cancel, Escape and the close button: the page and its edits stay.
        const LeavingHost::SwitchAnswer answer = host_.askSaveOnSwitch();
        if (answer == LeavingHost::SwitchAnswer::Cancel) return false;
        if (answer == LeavingHost::SwitchAnswer::YesToAll) {
            edits_.setAutoSave(true);
            host_.autoSaveChosen();
        }
        save = answer != LeavingHost::SwitchAnswer::No;
    }
    if (!save) return true;
    return host_.saveShownPage(automatic, true);
}

bool LeavingEditedPage::forNewFiles() {
    if (!needsSaving()) return true;
    if (!forSwitch()) return false;
    // Not saved, by the user's No: the edit is dropped before the new files take the viewer.
    if (page_.isModified()) page_.reload();
    return true;
}

bool LeavingEditedPage::saveOrDrop() {
    if (!needsSaving()) return true;
    // Escape and the close button answer Cancel: the page and its edits stay, nothing else happens.
    const QMessageBox::StandardButton answer =
        userPrompts().ask(parent_, QMessageBox::Question, tr("Question"), tr("modified, save it?"),
                          QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::Yes) {
        host_.saveShownPage(false, false);
        return !page_.isModified();
    }
    if (answer != QMessageBox::No) return false;
    page_.reload();
    return true;
}
