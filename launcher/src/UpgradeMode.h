// The upgrade mode: wait for the application to end, install the package under the waiting window,
// report the outcome and, after a successful installation, start the application again.
#pragma once

#include "InstalledApplication.h"
#include "LauncherOptions.h"
#include "LauncherTranslation.h"

#include <QString>

#include <functional>

namespace vlupgrade {

// What the upgrade talks to besides the package and the prompt seam (which shows the outcome): the
// installed application and the pause between two questions whether it still runs.
struct UpgradeServices {
    InstalledApplication& application;
    std::function<void()> pauseWhileRunning = pauseBetweenStatusChecks;
};

// Makes the embedded catalogue and animation available (once is enough; again is harmless).
void registerLauncherResources();

// Runs the mode with its own Qt application object; argc and argv are the program's.
void runUpgrade(int& argc, char** argv, const LauncherOptions& options, UpgradeServices services);

} // namespace vlupgrade
