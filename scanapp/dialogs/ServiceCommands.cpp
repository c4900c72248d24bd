/*
 * Keeps the administrator's sign-in state and password, and lets the other commands through
 * according to them. Dialogs, device mode and closing go through the host, questions and messages
 * through userPrompts, and sign-in records through the optional version binding. The password is
 * read from the configuration once, at construction, and afterwards the copy in memory is the one
 * compared and changed. Starting the upgrade does not depend on the sign-in.
 */
#include "ServiceCommands.h"

#include "ServiceFiles.h"
#include "UpgraderLaunch.h"

#include "core/ProgramFolder.h"
#include "core/VersionDll.h"
#include "core/WindowClosing.h"
#include "shared/ConfigAccess.h"
#include "shared/PasswordScramble.h"

#include <TextBuffer.h>
#include <UserPrompts.h>
#include <VLBase.h>

namespace {

QString tmpFolder() {
    // Any status but VL_OK is answered as TooSmall, so the buffer reader is never told of another
    // kind of failure.
    return QString::fromStdString(ansiToUtf8(readGrowingBuffer([](char* buffer, unsigned int size) {
        return VLBase_GetTmpPath(buffer, size) == VL_OK ? FitResult::Fits : FitResult::TooSmall;
    })));
}

} // namespace

ServiceCommands::ServiceCommands(ServiceHost& host, VersionDll* version, const QString& appName,
                                 const QString& brandName, const QString& language)
    : host_(host), version_(version), appName_(appName), brandName_(brandName), language_(language),
      password_(storedPassword()) {}

QString ServiceCommands::storedPassword() {
    // An empty entry counts the same as a missing one.
    const QString stored = getCfgString("login", "password", QString());
    return stored.isEmpty() ? kDefaultAdminPassword : unscramblePassword(stored);
}

void ServiceCommands::signIn() {
    if (signedIn_) return;
    signedIn_ = host_.runSignIn(password_);
    // Told after a failed or cancelled dialog too; the device and the version server hear only of
    // a success.
    host_.signInChanged();
    if (!signedIn_) return;
    host_.deviceSignIn(true);
    // The temporary UTF-8 arrays live until the call's full expression ends, so the pointers are
    // valid only during the call.
    if (version_) version_->PostUserLoginInfo(appName_.toUtf8().constData(), brandName_.toUtf8().constData());
}

void ServiceCommands::signOut() {
    if (!signedIn_) return;
    if (!userPrompts().askYesNo(nullptr, QMessageBox::Question, tr("Question"),
                                tr("Sure to sign out administrator account?"), YesEffect::Keeps))
        return;
    // Nothing has changed before this point, so declining the question leaves device, flag and
    // window as they were.
    host_.deviceSignIn(false);
    signedIn_ = false;
    host_.signInChanged();
    if (version_)
        version_->PostUserLogoutInfo(appName_.toUtf8().constData(), brandName_.toUtf8().constData());
}

// Makes no host call: neither the device mode nor the enabling of the commands is updated from
// here.
void ServiceCommands::signOutForOtherDevice() {
    if (!signedIn_) return;
    signedIn_ = false;
    if (version_)
        version_->PostUserLogoutInfo(appName_.toUtf8().constData(), brandName_.toUtf8().constData());
}

void ServiceCommands::changePassword() {
    if (!signedIn_) return;
    const std::optional<QString> changed = host_.runPasswordChange(password_);
    if (!changed) return;
    password_ = *changed;
    // Stored scrambled because storedPassword unscrambles whatever non-empty text it finds.
    setCfgString("login", "password", scramblePassword(password_));
}

void ServiceCommands::clearCache() {
    if (signedIn_) host_.runClearCache();
}

void ServiceCommands::showLogs() {
    if (signedIn_) host_.runLogManager();
}

// Sets the state directly, with no dialog, no device call and no record at the version server.
void ServiceCommands::setSignedIn(bool value) {
    signedIn_ = value;
    host_.signInChanged();
}

void ServiceCommands::startUpgrader(const QString& packagePath) {
    QWidget* parent = host_.boxParent();
    // Scanning is tested before unsaved pages, so nobody is asked about pages when the start would
    // be refused anyway.
    if (host_.isScanning()) {
        WindowClosing::tellScanRunning(parent);
        return;
    }
    if (host_.hasUnsavedPages() && !WindowClosing::confirmLeavingUnsaved(parent)) return;
    const QStringList arguments = launcherArguments(appName_, brandName_, packagePath, language_);
    const QString programDir =
        upgraderProgramFolder.isEmpty() ? QString::fromStdString(programFolder()) : upgraderProgramFolder;
    // The window closes only after a successful start; on failure the user keeps the window and
    // the pages.
    if (!launchUpgrader(programDir, tmpFolder(), arguments)) {
        userPrompts().inform(parent, QMessageBox::Critical, tr("error"), tr("start failed!"));
        return;
    }
    host_.closeForUpgrade();
}
