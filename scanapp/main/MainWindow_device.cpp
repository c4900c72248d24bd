// The device service commands of the main window (choosing the scanner, its settings, roller count,
// logs), help and about.
#include "MainWindow.h"

#include "core/ScanSession.h"
#include "dialogs/ServiceCommands.h"

#include "core/DeviceTexts.h"
#include "core/DeviceUser.h"
#include "core/DeviceUserMgr.h"
#include "core/VersionDll.h"
#include "Widget_StatusBar.h"
#include "ui_MainWindow.h"

#include "shared/DocumentsFolder.h"

#include <SaveFileChoice.h>
#include <UserPrompts.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

// The kind of file chooser whose last folder is remembered for the logs.
const QString kLogFolderKind = QStringLiteral("log");

} // namespace

// Derived from the pointer alone, so it turns true in attachDevice and false once detachDevice has
// reset it; uiInputs passes it on to the enabling of the commands.
bool MainWindow::deviceOpen() const {
    return device_ != nullptr;
}

// Takes ownership of the opened device. It doesn't log out a device already held, so
// on_act_selectDevice_triggered closes that one first. Null leaves the window without a device and
// touches neither the status nor the session.
void MainWindow::attachDevice(DeviceUser* opened) {
    device_.reset(opened);
    if (!device_) return;
    setStatus(tr("Device %1 is open").arg(device_->getDeviceName()));
    session_->connectDevice(device_.get());
}

// Drops the device without logging out; closeDevice does the logout before it comes here. The
// session was given the bare pointer in attachDevice, so it has to let go of it before the reset.
void MainWindow::detachDevice() {
    if (!device_) return;
    disconnect(device_.get(), nullptr, this, nullptr);
    session_->disconnectDevice(device_.get());
    device_.reset();
}

void MainWindow::closeDevice() {
    if (!device_) return;
    // The window stops listening before the logout, so signals the device sends while logging out
    // no longer reach its slots. detachDevice repeats the disconnect for callers that come to it
    // directly, which does no harm.
    disconnect(device_.get(), nullptr, this, nullptr);
    device_->logout();
    detachDevice();
    setStatus(tr("Please go to 'Menu Bar ->Scan' to select a device"));
    updateUiState();
}

// A null from openSelectedDevice isn't by itself a driver problem: the text appears only when the
// source refused to open and a problem was found. Otherwise the status stays as it was.
void MainWindow::showDriverProblem() {
    if (!deviceMgr_->sourceRefusedToOpen()) return;
    const QString problem = DeviceUserMgr::driverProblem();
    if (!problem.isEmpty()) setStatus(problem, true);
}

void MainWindow::on_act_selectDevice_triggered() {
    // Runs before device_ is tested, so it happens with or without an open device.
    service_->signOutForOtherDevice();
    if (device_) closeDevice();
    DeviceUser* opened = deviceMgr_->openSelectedDevice();
    if (!opened) {
        showDriverProblem();
        updateUiState();
        return;
    }
    attachDevice(opened);
    updateUiState();
}

void MainWindow::on_act_scannerSettings_triggered() {
    if (!device_) return;
    const int result = device_->showSettings();
    // Just these two results end the device. Any other code, whatever it reports, leaves it open
    // and shows no message.
    if (result != VLTWAIN_ERR_DEVICEOFFLINE && result != VLTWAIN_ERR_FAIL) return;
    userPrompts().inform(this, QMessageBox::Information, tr("Prompt"),
                         result == VLTWAIN_ERR_DEVICEOFFLINE ? tr("Device is offline") : tr("Open failed"));
    closeDevice();
}

void MainWindow::on_act_clearRoller_triggered() {
    if (!isSignedIn()) return;
    // device_ is tested after the question, not before: the device may be gone by the time the
    // user answers.
    if (!userPrompts().askYesNo(this, QMessageBox::Question, tr("confirm operation"),
                                tr("are you sure to clear the roller count?"), YesEffect::Destroys) ||
        !device_)
        return;
    const int result = device_->clearRollerCount();
    userPrompts().inform(this, QMessageBox::Information, tr("tips"),
                         result != 0 ? tr("Roller scanned count reset failed.")
                                     : tr("Roller scanned count has been set to 0."));
}

void MainWindow::showLog(bool driverLog) {
    if (!device_) return;
    // The file is chosen here: ".txt" added to a name without a suffix, an existing file of the final
    // name asked about. A cancel (or No to replacing) asks nothing of the device.
    const SaveFileChoice choice =
        chooseSaveFile(this, tr("Select log file path"), chooserFolder(kLogFolderKind), tr("text(*.txt)"));
    if (choice.path.isEmpty()) return;
    // Remembered before the log is written, so a failed export keeps the folder too. For
    // "/home/a/x.txt" the folder kept is "/home/a".
    rememberChooserFolder(kLogFolderKind, QFileInfo(choice.path).absolutePath());
    const LogExportReport report = logExportReport(
        driverLog ? device_->saveDriverLog(choice.path) : device_->saveDeviceLog(choice.path), choice.path);
    // The message is the fallback: it appears when the report doesn't call for opening the file,
    // and also when it does but no program could open it.
    if (report.opensFile && userPrompts().openUrl(QUrl::fromLocalFile(choice.path))) return;
    userPrompts().inform(this, report.icon, tr("tips"), report.text);
}

void MainWindow::on_act_device_log_triggered() {
    showLog(false);
}
void MainWindow::on_act_driver_log_triggered() {
    showLog(true);
}

void MainWindow::on_act_help_triggered() {
    openManual(this,
               QCoreApplication::applicationDirPath() + QStringLiteral("/VorlaScan_App_Help_manual.pdf"));
}

void MainWindow::openManual(QWidget* parent, const QString& manual) {
    // Tested first so that a missing manual and a missing viewer get different messages; openUrl
    // alone reports just failure.
    if (!QFileInfo::exists(manual)) {
        userPrompts().inform(parent, QMessageBox::Warning, tr("Error"),
                             tr("Document missing! It would be deleted or renamed."));
        return;
    }
    if (userPrompts().openUrl(QUrl::fromLocalFile(manual))) return;
    //: %1 is the manual's path
    userPrompts().inform(parent, QMessageBox::Warning, tr("Error"),
                         tr("No program could open the manual %1. Open it with a PDF viewer.")
                             .arg(QDir::toNativeSeparators(manual)));
}

void MainWindow::on_act_about_triggered() {
    if (!device_) {
        userPrompts().inform(this, QMessageBox::Information, tr("Prompt"),
                             tr("Please go to 'Menu Bar ->Scan' to select a device"));
        return;
    }
    // The braces zero the structure, so a field the device doesn't fill reaches deviceAboutText as
    // zero and not as a random value.
    VLTwainDeviceCustomInfo info{};
    device_->getDeviceCustomInfo(&info);
    userPrompts().inform(this, QMessageBox::NoIcon, tr("about %1").arg(windowTitle()), deviceAboutText(info));
}
