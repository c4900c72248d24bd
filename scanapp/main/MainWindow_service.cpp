// The administrator's commands (sign-in, sign-out, password change, cache folder, log manager),
// feedback, and the application's update with the start of the installer launcher.
#include "MainWindow.h"
#include "ui_MainWindow.h"

#include "core/DeviceUser.h"
#include "core/ProgramFolder.h"
#include "core/VersionDll.h"

#include "shared/ConfigAccess.h"
#include <DialogFlags.h>
#include "dialogs/Dialog_Admin.h"
#include "dialogs/Dialog_ClrCache.h"
#include "shared/CachePath.h"
#include "views/VLImgThumb.h"
#include "dialogs/Dialog_Feedback.h"
#include "dialogs/Dialog_LogManager.h"
#include "shared/PasswordScramble.h"
#include "dialogs/ServiceFiles.h"
#include <TextBuffer.h>
#include "dialogs/UpdateCommand.h"
#include "dialogs/UpgraderLaunch.h"
#include <UserPrompts.h>
#include <VLBase.h>

namespace {

QString tmpFolder() {
    return QString::fromStdString(ansiToUtf8(readGrowingBuffer([](char* buffer, unsigned int size) {
        return VLBase_GetTmpPath(buffer, size) == VL_OK ? FitResult::Fits : FitResult::TooSmall;
    })));
}

} // namespace

void MainWindow::on_act_signIn_triggered() {
    if (signedIn_) return;
    Dialog_Admin dialog(password_, this);
    signedIn_ = runDialog(&dialog) == 1;
    updateUiState();
    if (!signedIn_) return;
    if (device_) device_->login();
    version_->PostUserLoginInfo(kAppName, kBrandName);
}

void MainWindow::on_act_signOut_triggered() {
    if (!signedIn_) return;
    if (!userPrompts().askYesNo(nullptr, QMessageBox::Question, tr("Question"),
                                tr("Sure to sign out administrator account?"), YesEffect::Keeps))
        return;
    if (device_) device_->logout();
    signedIn_ = false;
    updateUiState();
    version_->PostUserLogoutInfo(kAppName, kBrandName);
}

void MainWindow::on_act_passwordChange_triggered() {
    if (!signedIn_) return;
    Dialog_PasswordChange dialog(password_, this);
    if (runDialog(&dialog) != 1) return;
    password_ = dialog.getNewPassword();
    setCfgString("login", "password", scramblePassword(password_));
}

void MainWindow::on_act_clrCache_triggered() {
    if (!signedIn_) return;
    Dialog_ClrCache dialog(this);
    dialog.setWindowFlags(kCloseOnlyDialogFlags);
    const auto connection = connect(&dialog, &Dialog_ClrCache::clearCache, this, &MainWindow::on_clearCache);
    runDialog(&dialog);
    disconnect(connection);
    // The dialog may have chosen another cache folder: its pages are the unsaved ones now.
    thumb_->setCacheFolder(getCachePath());
}

void MainWindow::on_act_log_triggered() {
    if (!signedIn_) return;
    Dialog_LogManager dialog(this);
    dialog.setWindowFlags(kCloseOnlyDialogFlags);
    runDialog(&dialog);
}

void MainWindow::on_act_feedback_triggered() {
    Dialog_Feedback dialog(version_.get(), this);
    runDialog(&dialog);
}

void MainWindow::on_actionact_update_triggered() {
    runUpdateCommand(version_.get(), this, configFolder(),
                     {runDialog, [this](const QString& package) { startUpgrader(package); }});
}

void MainWindow::startUpgrader(const QString& packagePath) {
    if (isScanning()) {
        userPrompts().inform(this, QMessageBox::Warning, tr("Warning"),
                             tr("Device is Running!\nPlease finish scanning first."));
        return;
    }
    if ((hasUnsavedPages() || isPageModified()) &&
        !userPrompts().askYesNo(this, QMessageBox::Question, tr("Question"),
                                tr("There are pictures that have not been saved.\nAre you sure to close?"),
                                YesEffect::Destroys))
        return;
    const QStringList arguments = launcherArguments(QString::fromLatin1(kAppName),
                                                    QString::fromLatin1(kBrandName), packagePath, language_);
    const QString programDir =
        upgraderProgramFolder.isEmpty() ? QString::fromStdString(programFolder()) : upgraderProgramFolder;
    if (!launchUpgrader(programDir, tmpFolder(), arguments)) {
        userPrompts().inform(this, QMessageBox::Critical, tr("error"), tr("start failed!"));
        return;
    }
    closePrompt_ = false;
    close();
}
