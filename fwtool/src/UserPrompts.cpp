/*
 * Sends the tool's questions through one replaceable object: the one installed last, or modal Qt
 * boxes and file dialogs while none is installed.
 */
#include "UserPrompts.h"

#include <QFileDialog>

namespace {

class DialogPrompts : public UserPrompts {
public:
    void inform(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) override {
        QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
        box.exec();
    }
    bool askYesNo(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                  const QString& text) override {
        QMessageBox box(icon, title, text, QMessageBox::Yes | QMessageBox::No, parent);
        // Escape or closing the box counts as No.
        return box.exec() == QMessageBox::Yes;
    }
    QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter) override {
        return QFileDialog::getOpenFileName(parent, caption, folder, filter);
    }
    QString saveFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter) override {
        return QFileDialog::getSaveFileName(parent, caption, folder, filter);
    }
};

DialogPrompts defaultPrompts;
// Not owned, so an installed object must stay alive until it is replaced or reset with null.
UserPrompts* installedPrompts = nullptr;

} // namespace

// Chosen anew at each call; a reference kept from before a replacement still leads to the former
// object.
UserPrompts& userPrompts() {
    return installedPrompts ? *installedPrompts : defaultPrompts;
}

void setUserPrompts(UserPrompts* prompts) {
    installedPrompts = prompts;
}
