/*
 * Parses the command line, lets modeOf choose the mode and hands the options to the code that runs
 * it.
 */
#include "UpgradeAppMain.h"

#include "CommandLineReport.h"
#include "LauncherOptions.h"
#include "ReportMode.h"
#include "UpgradeMode.h"

#include <string>
#include <vector>

namespace vlupgrade {

int UpgradeAppMain(int argc, char** argv) {
    // Copied before runUpgrade, whose QApplication may remove arguments it knows from argc and
    // argv.
    std::vector<std::string> arguments;
    for (int index = 1; index < argc; ++index)
        arguments.emplace_back(argv[index]);
    LauncherOptions options = parseLauncherArguments(arguments);

    LauncherMode mode = modeOf(options);
    switch (mode) {
    case LauncherMode::PostInstallInfo:
    case LauncherMode::PostUninstallInfo:
        postReport(mode, options);
        break;
    case LauncherMode::Upgrade: {
        VersionLibraryApplication application(options.appName, options.oemName);
        runUpgrade(argc, argv, options, UpgradeServices{application});
        break;
    }
    case LauncherMode::Nothing:
        return reportUnusableCommandLine(argc, argv, options);
    }
    // Also reached after a failed installation, as runUpgrade returns no outcome.
    return 0;
}

} // namespace vlupgrade
