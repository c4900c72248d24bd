// The window's side of the administrator's commands (ServiceCommands decides), feedback and the
// application's update: the slots and the service dialogs they run.
#include "MainWindow.h"

#include "dialogs/ServiceCommands.h"
#include "ui_MainWindow.h"

#include "core/DeviceUser.h"
#include "core/VersionDll.h"

#include "dialogs/Dialog_Admin.h"
#include "dialogs/Dialog_ClrCache.h"
#include "shared/CachePath.h"
#include "views/VLImgThumb.h"
#include "dialogs/Dialog_Feedback.h"
#include "dialogs/Dialog_LogManager.h"
#include "dialogs/ServiceFiles.h"
#include "dialogs/UpdateCommand.h"

#include <DialogFlags.h>

void MainWindow::on_act_signIn_triggered() {
    service_->signIn();
}

void MainWindow::on_act_signOut_triggered() {
    service_->signOut();
}

void MainWindow::on_act_passwordChange_triggered() {
    service_->changePassword();
}

void MainWindow::on_act_clrCache_triggered() {
    service_->clearCache();
}

void MainWindow::on_act_log_triggered() {
    service_->showLogs();
}

void MainWindow::on_act_feedback_triggered() {
    Dialog_Feedback dialog(version_.get(), this);
    runDialog(&dialog);
}

// Two callables go along, one that runs a dialog and one that hands a package to startUpgrader, so
// the update command needs no knowledge of the window's own methods.
void MainWindow::on_actionact_update_triggered() {
    runUpdateCommand(version_.get(), this, configFolder(),
                     {runDialog, [this](const QString& package) { startUpgrader(package); }});
}

// True when the dialog ends with result 1, the value of QDialog::Accepted; closing or cancelling
// it gives 0 and so counts as not signed in.
bool MainWindow::runSignIn(const QString& password) {
    Dialog_Admin dialog(password, this);
    return runDialog(&dialog) == 1;
}

std::optional<QString> MainWindow::runPasswordChange(const QString& password) {
    Dialog_PasswordChange dialog(password, this);
    // Any result but 1 gives nullopt, which keeps a cancelled change apart from whatever text the
    // dialog holds.
    if (runDialog(&dialog) != 1) return std::nullopt;
    return dialog.getNewPassword();
}

void MainWindow::runClearCache() {
    Dialog_ClrCache dialog(this);
    dialog.setWindowFlags(kCloseOnlyDialogFlags);
    // The handle is kept so that exactly this connection can be cut once the dialog has ended;
    // clearing itself is done by the window's on_clearCache while the dialog is still open.
    const auto connection = connect(&dialog, &Dialog_ClrCache::clearCache, this, &MainWindow::on_clearCache);
    runDialog(&dialog);
    disconnect(connection);
    // The dialog may have chosen another cache folder: its pages are the unsaved ones now.
    thumb_->setCacheFolder(getCachePath());
}

void MainWindow::runLogManager() {
    Dialog_LogManager dialog(this);
    dialog.setWindowFlags(kCloseOnlyDialogFlags);
    runDialog(&dialog);
}

void MainWindow::deviceSignIn(bool signedIn) {
    // Without a device there is nothing to sign in or out, and the call does nothing.
    if (!device_) return;
    if (signedIn)
        device_->login();
    else
        device_->logout();
}

void MainWindow::closeForUpgrade() {
    // close() delivers the close event before it returns, so the flag must be cleared first to
    // hold for this very close.
    closePrompt_ = false;
    close();
}
