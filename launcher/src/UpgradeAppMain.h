// The launcher's entry: reads the command line and runs the mode it names.
#pragma once

namespace vlupgrade {

// Runs the mode of the command line; 0 in every mode and outcome. A command line that runs no mode
// (no type, an unknown one, a value the mode needs missing) is told and ends with
// kUnusableCommandLineExit.
int UpgradeAppMain(int argc, char** argv);

} // namespace vlupgrade
