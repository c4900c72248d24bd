/*
 * Runs one installation package and turns each way it can end into an InstallOutcome.
 * runInstallerPackage picks the elevation command, builds the argument vector, checks the package
 * file, then starts the child and waits for it. Ends without a usable exit code go through
 * notStarted, which leaves the outcome's text empty and succeeded false.
 */
#include "InstallerRun.h"

#include <c_free.h>
#include <child_process.h>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace vlupgrade {
namespace {

// pkexec's answers when the user dismissed the authentication or was not authorised: the package
// never ran, as when the user declines elevation.
constexpr int kElevationDismissed = 126;
constexpr int kElevationNotAuthorised = 127;

std::string currentFolder() {
    // getcwd allocates the buffer itself here, so it is released with free; when the folder cannot
    // be read, "/" still makes the package path absolute.
    const vl::CPtr<char, std::free> folder(getcwd(nullptr, 0));
    return folder ? folder.get() : "/";
}

// PackageMissing, PackageNotExecutable, or Exited when the package can be run.
InstallEnd checkPackage(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return InstallEnd::PackageMissing;
    if (!S_ISREG(info.st_mode) || access(path.c_str(), X_OK) != 0) return InstallEnd::PackageNotExecutable;
    return InstallEnd::Exited;
}

InstallOutcome notStarted(InstallEnd end, const std::string& package) {
    InstallOutcome outcome;
    outcome.end = end;
    outcome.packagePath = package;
    return outcome;
}

} // namespace

std::string elevationCommand(const char* variableValue, bool runningAsRoot) {
    if (variableValue && *variableValue) return variableValue;
    if (runningAsRoot) return {};
    return kDefaultElevationCommand;
}

std::vector<std::string> installerArguments(const std::string& packagePath, const std::string& elevation,
                                            const std::string& currentFolder) {
    std::string absolute = packagePath;
    if (absolute.empty() || absolute.front() != '/') {
        std::string folder = currentFolder;
        // The slash is added only where it is lacking: "setup.run" becomes "/tmp/setup.run" from
        // "/tmp" and "/setup.run" from "/".
        if (folder.empty() || folder.back() != '/') folder += '/';
        absolute = folder + absolute;
    }
    std::vector<std::string> arguments;
    if (!elevation.empty()) arguments.push_back(elevation);
    arguments.push_back(absolute);
    arguments.push_back(kSilentFlag);
    return arguments;
}

InstallOutcome runInstallerPackage(const std::string& packagePath) {
    std::string elevation = elevationCommand(std::getenv(kElevationVariable), geteuid() == 0);
    std::vector<std::string> arguments = installerArguments(packagePath, elevation, currentFolder());
    // With "pkexec" the vector is pkexec, package, flag, so the package is at 1; without elevation
    // it comes first, at 0.
    const std::string& package = arguments[elevation.empty() ? 0 : 1];
    // Checked before the child starts, so a missing package is reported without asking the user to
    // authenticate.
    if (InstallEnd check = checkPackage(package); check != InstallEnd::Exited)
        return notStarted(check, package);

    // The package gets none of the launcher's descriptors but the standard streams.
    vl::ChildOptions options;
    options.arguments = arguments;
    vl::ChildProcess child = vl::ChildProcess::start(options);
    if (!child.started()) {
        const int error = child.error();
        // ENOENT is put down to the elevation command only when there is one; the package file was
        // found just above.
        if (elevation.empty() || error != ENOENT) return notStarted(InstallEnd::Unknown, package);
        InstallOutcome outcome = notStarted(InstallEnd::ElevationMissing, package);
        outcome.missingElevationCommand = elevation;
        return outcome;
    }
    // The installer takes as long as the user and the package need: no limit.
    const vl::ChildEnd end = child.wait();
    InstallOutcome outcome = notStarted(InstallEnd::Exited, package);
    switch (end.how) {
    case vl::ChildEnd::How::Exited: {
        outcome.exitCode = end.code;
        bool refused = outcome.exitCode == kElevationDismissed || outcome.exitCode == kElevationNotAuthorised;
        // Under an elevation command 126 and 127 mean that the package never ran. Run directly,
        // they are the package's own exit codes and are reported as such.
        if (!elevation.empty() && refused) return notStarted(InstallEnd::ElevationRefused, package);
        break;
    }
    case vl::ChildEnd::How::Signalled:
        outcome.end = InstallEnd::Signalled;
        // Signal 9 gives exitCode -9 and the text "ExitCode=-9"; the end is not Exited, so
        // succeeded stays false.
        outcome.exitCode = -end.code;
        break;
    case vl::ChildEnd::How::Unknown:
        // An outcome that cannot be read is no success.
        return notStarted(InstallEnd::Unknown, package);
    }
    outcome.succeeded = outcome.end == InstallEnd::Exited && outcome.exitCode == 0;
    outcome.text = "ExitCode=" + std::to_string(outcome.exitCode);
    return outcome;
}

} // namespace vlupgrade
