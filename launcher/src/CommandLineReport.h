// A command line that runs no mode is told, not passed over in silence: a person who starts the
// launcher by hand learns which option is missing.
#pragma once

#include "LauncherOptions.h"

namespace vlupgrade {

// The exit code of a command line that runs no mode.
constexpr int kUnusableCommandLineExit = 2;

// Writes why the command line runs no mode, and how the launcher is started, to standard error; for
// the upgrade, the mode that shows windows, also says which options are missing in a box through the
// prompt seam, in the language of the command line, when there is a screen to show it on. Answers
// kUnusableCommandLineExit.
int reportUnusableCommandLine(int& argc, char** argv, const LauncherOptions& options);

} // namespace vlupgrade
