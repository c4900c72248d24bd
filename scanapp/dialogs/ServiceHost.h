// The window's side of the administrator's commands (ServiceCommands): the service dialogs, the
// device's administrator mode, closing for the upgrade. Apart, so that the window that is this host
// need not include the commands themselves.
#pragma once

#include <QString>

#include <optional>

class QWidget;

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
