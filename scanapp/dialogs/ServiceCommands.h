// The administrator's commands (sign-in, sign-out, password change, cache folder, log manager) and
// the start of the installer launcher, decided without widgets: what is refused while signed out or
// while scanning, what is asked through the prompt seam, what is stored. The dialogs themselves are
// the window's (ServiceHost). Holds the administrator's password and whether the administrator is
// signed in.
#pragma once

#include "ServiceHost.h"

#include <QCoreApplication>
#include <QString>

class VersionDll;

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
