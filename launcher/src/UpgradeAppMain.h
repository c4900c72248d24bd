// The launcher's entry: reads the command line and runs the mode it names.
#pragma once

namespace vlupgrade {

// Runs the mode of the command line; 0 in every mode and outcome.
int UpgradeAppMain(int argc, char** argv);

} // namespace vlupgrade
