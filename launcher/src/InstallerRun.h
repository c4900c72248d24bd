// Running an installation package with elevated rights and silently.
//
// On this platform a package is an executable installer that installs without asking anything when
// given kSilentFlag and ends with 0 on success. It runs through the elevation command ("pkexec",
// or $VLUPGRADE_ELEVATION_COMMAND when set) or, when this process already runs as root and no
// command is named, directly. Nothing goes through a shell: the path is one argument, as given.
#pragma once

#include <string>
#include <vector>

namespace vlupgrade {

inline constexpr const char* kSilentFlag = "--verysilent";
inline constexpr const char* kElevationVariable = "VLUPGRADE_ELEVATION_COMMAND";
inline constexpr const char* kDefaultElevationCommand = "pkexec";

// How a run ended, so that the user can be told why an installation failed.
enum class InstallEnd {
    Exited,               // the package ran and ended with exitCode
    Signalled,            // the package was ended by signal -exitCode
    PackageMissing,       // no file at packagePath
    PackageNotExecutable, // the file is there but cannot be run
    ElevationMissing,     // missingElevationCommand is not installed
    ElevationRefused,     // the user dismissed or was refused the authentication
    Unknown,              // the package's end could not be read
};

struct InstallOutcome {
    bool succeeded = false;
    // Empty when the package did not start (missing, not executable, elevation declined or not
    // possible), else "ExitCode=<code>"; a package ended by a signal reports the negated signal
    // number.
    std::string text;
    // The elevation command when it is not installed (so the package could not start), else empty.
    std::string missingElevationCommand;
    InstallEnd end = InstallEnd::Unknown;
    int exitCode = 0;
    // The absolute path of the package that was looked for.
    std::string packagePath;
};

// The elevation command to use: the variable's value when set and not empty; else empty when
// running as root (the package runs directly); else "pkexec".
std::string elevationCommand(const char* variableValue, bool runningAsRoot);

// The argument vector that runs packagePath (made absolute against currentFolder, so that a
// path beginning with "-" is never taken for an option) silently under the elevation command.
std::vector<std::string> installerArguments(const std::string& packagePath, const std::string& elevation,
                                            const std::string& currentFolder);

// Runs the package and waits, without limit, for it to end.
InstallOutcome runInstallerPackage(const std::string& packagePath);

} // namespace vlupgrade
