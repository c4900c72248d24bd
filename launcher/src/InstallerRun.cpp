#include "InstallerRun.h"

#include <c_free.h>

#include <cerrno>
#include <cstdlib>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vlupgrade {
namespace {

// pkexec's answers when the user dismissed the authentication or was not authorised: the package
// never ran, as when the user declines elevation.
constexpr int kElevationDismissed = 126;
constexpr int kElevationNotAuthorised = 127;

std::string currentFolder() {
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

// Starts arguments[0] (searched on PATH when it has no slash) as child; 0, or the error number
// when it cannot start (ENOENT: no such program).
int spawn(const std::vector<std::string>& arguments, pid_t& child) {
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    return posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ);
}

// The wait status of the child, or -1 when it cannot be had.
int waitForExit(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return status;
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
    const std::string& package = arguments[elevation.empty() ? 0 : 1];
    if (InstallEnd check = checkPackage(package); check != InstallEnd::Exited)
        return notStarted(check, package);

    pid_t child = -1;
    if (int error = spawn(arguments, child); error != 0) {
        if (elevation.empty() || error != ENOENT) return notStarted(InstallEnd::Unknown, package);
        InstallOutcome outcome = notStarted(InstallEnd::ElevationMissing, package);
        outcome.missingElevationCommand = elevation;
        return outcome;
    }
    int status = waitForExit(child);
    // An outcome that cannot be read is no success.
    if (status == -1) return notStarted(InstallEnd::Unknown, package);

    InstallOutcome outcome = notStarted(InstallEnd::Exited, package);
    if (WIFEXITED(status)) {
        outcome.exitCode = WEXITSTATUS(status);
        bool refused = outcome.exitCode == kElevationDismissed || outcome.exitCode == kElevationNotAuthorised;
        if (!elevation.empty() && refused) return notStarted(InstallEnd::ElevationRefused, package);
    } else if (WIFSIGNALED(status)) {
        outcome.end = InstallEnd::Signalled;
        outcome.exitCode = -WTERMSIG(status);
    } else {
        return notStarted(InstallEnd::Unknown, package);
    }
    outcome.succeeded = outcome.end == InstallEnd::Exited && outcome.exitCode == 0;
    outcome.text = "ExitCode=" + std::to_string(outcome.exitCode);
    return outcome;
}

} // namespace vlupgrade
