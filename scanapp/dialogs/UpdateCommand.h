// The application's update command: asks the version server for the list (on a worker behind a busy
// box with Cancel; a server that cannot be reached is told apart from an empty list), offers its first
// entry, downloads the package into the configuration folder unless a verified copy is there, and
// hands a verified package to the caller's launcher start.
#pragma once

#include <QString>

#include <functional>

class QDialog;
class QWidget;
class VersionDll;

struct UpdateCommandHooks {
    // Runs a dialog modally and answers its result (tests answer it themselves).
    std::function<int(QDialog*)> runDialog;
    // Called with the package path once its MD5 matches the server's.
    std::function<void(const QString&)> startUpgrader;
};

void runUpdateCommand(VersionDll* binding, QWidget* parent, const QString& configFolder,
                      const UpdateCommandHooks& hooks);
