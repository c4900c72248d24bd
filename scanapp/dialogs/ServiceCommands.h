// The administrator's commands (sign-in, sign-out, password change, cache folder, log manager) and
// the start of the installer launcher, decided without widgets: what is refused while signed out or
// while scanning, what is asked through the prompt seam, what is stored. The dialogs themselves are
// the window's (ServiceHost). Holds the administrator's password and whether the administrator is
// signed in.
#pragma once

#include <QCoreApplication>
#include <QString>

#include <optional>

class QWidget;
class VersionDll;

// The window's side of the service commands.
class ServiceHost {
public:
    virtual ~ServiceHost() = default;
    // The sign-in dialog against the password: true when the right one was typed.
    virtual bool runSignIn(const QString& password) = 0;
    // The password change dialog: the new password, nothing when it was cancelled.
    virtual std::optional<QString> runPasswordChange(const QString& password) = 0;
    // The cache folder dialog (its clearing takes the cleared pages off the list) and the log manager.
    virtual void runClearCache() = 0;
    virtual void runLogManager() = 0;
    // The open device's administrator mode follows the sign-in (no device: nothing).
    virtual void deviceSignIn(bool signedIn) = 0;
    // The sign-in changed: the commands' enabling follows.
    virtual void signInChanged() = 0;
    // From a scan command's start until its end has been told.
    virtual bool isScanning() const = 0;
    // Cache pages listed, or the shown page changed and not saved.
    virtual bool hasUnsavedPages() const = 0;
    // Closes the window without its question, the pages as they are, while the launcher takes over.
    virtual void closeForUpgrade() = 0;
    virtual QWidget* boxParent() const = 0;
};

class ServiceCommands {
    Q_DECLARE_TR_FUNCTIONS(ServiceCommands)

public:
    // version: where sign-ins and sign-outs are recorded (null: nowhere); appName, brandName: the
    // names the version server and the launcher know the application by.
    ServiceCommands(ServiceHost& host, VersionDll* version, const QString& appName, const QString& brandName,
                    const QString& language);

    // The stored password ([login] password, scrambled), or the built-in one when none is stored.
    static QString storedPassword();

    void signIn();
    // Asks first (Enter signs out, Escape keeps the sign-in).
    void signOut();
    // Another device is chosen: the administrator is signed out without a question.
    void signOutForOtherDevice();
    void changePassword();
    void clearCache();
    void showLogs();
    // Starts the installer launcher with a verified package and closes the window: refused while
    // scanning; unsaved pages are asked about first (Enter, like Escape, starts nothing).
    void startUpgrader(const QString& packagePath);

    bool isSignedIn() const { return signedIn_; }
    void setSignedIn(bool value);
    QString password() const { return password_; }

    // Where the launcher is copied from; empty: the program's own folder (tests give another).
    QString upgraderProgramFolder;

private:
    ServiceHost& host_;
    VersionDll* version_;
    QString appName_;
    QString brandName_;
    QString language_;
    QString password_;
    bool signedIn_ = false;
};
