// The upgrade mode: wait for the application to end, install the package under the waiting window,
// report the outcome and, after a successful installation, start the application again.
#pragma once

#include "InstalledApplication.h"
#include "LauncherOptions.h"
#include "OutcomeMessages.h"

#include <QString>

#include <functional>

namespace vlupgrade {

// What the upgrade talks to besides the package: the installed application, the outcome messages
// and the pause between two questions whether the application still runs.
struct UpgradeServices {
    InstalledApplication& application;
    OutcomeMessages& messages;
    std::function<void()> pauseWhileRunning = pauseBetweenStatusChecks;
};

// Makes the embedded catalogue and animation available (once is enough; again is harmless).
void registerLauncherResources();

// The embedded catalogue of the language ("english" has none: the sources show).
QString catalogueFor(const std::string& language);

// Runs the mode with its own Qt application object; argc and argv are the program's.
void runUpgrade(int& argc, char** argv, const LauncherOptions& options, UpgradeServices services);

} // namespace vlupgrade
