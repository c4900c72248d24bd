/*
 * Checks how an installation package is run, from the choice of the elevation command and the
 * argument list to the outcome and the sentence shown for a failure. The tables for
 * elevationCommand, installerArguments and installFailureText work on plain values and start no
 * process. The other tests write scripts into a new temporary folder and hand them to
 * runInstallerPackage. The elevation variable must be settled before that call, by a FakeElevation
 * or by the test itself, because it decides what is started in front of the package.
 */
#include "InstallerRun.h"

#include "LauncherTestFiles.h"
#include "MainWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using vlupgrade::elevationCommand;
using vlupgrade::InstallEnd;
using vlupgrade::installerArguments;
using vlupgrade::InstallOutcome;
using vlupgrade::runInstallerPackage;

// A null variable stands for one that is not set. The expected command is empty when the package
// is to run directly.
struct ElevationCase {
    const char* name;
    const char* variable;
    bool root;
    std::string expected;
};

void PrintTo(const ElevationCase& c, std::ostream* os) {
    *os << c.name;
}

class ElevationChoice : public ::testing::TestWithParam<ElevationCase> {};

// The variable's value and the root flag are passed in, so the root cases give the same result
// whoever runs the tests.
TEST_P(ElevationChoice, PrefersTheNamedCommandThenRunsDirectlyOnlyAsRoot) {
    EXPECT_EQ(elevationCommand(GetParam().variable, GetParam().root), GetParam().expected);
}

// A named command wins even for root, and for a user an empty variable counts as none. Without a
// name, root false gives pkexec and root true gives no command.
const ElevationCase kElevationCases[] = {
    {"UserWithoutVariable", nullptr, false, "pkexec"},
    {"UserWithEmptyVariable", "", false, "pkexec"},
    {"RootWithoutVariable", nullptr, true, ""},
    {"RootWithVariable", "/opt/t/elevate", true, "/opt/t/elevate"},
    {"UserWithVariable", "/opt/t/elevate", false, "/opt/t/elevate"},
};

INSTANTIATE_TEST_SUITE_P(InstallerRun, ElevationChoice, ::testing::ValuesIn(kElevationCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ArgumentsCase {
    const char* name;
    std::string package;
    std::string elevation;
    // Completes a relative package path; an absolute one leaves it unused.
    std::string folder;
    std::vector<std::string> expected;
};

void PrintTo(const ArgumentsCase& c, std::ostream* os) {
    *os << c.name;
}

class InstallerArguments : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(InstallerArguments, PassTheAbsolutePackageAsOneArgumentWithTheSilentFlag) {
    const ArgumentsCase& c = GetParam();
    EXPECT_EQ(installerArguments(c.package, c.elevation, c.folder), c.expected);
}

// The package path stays one element whatever it holds, so blanks, semicolons and "$(id)" remain
// plain characters. "pkg.exe" in "/tmp/t" becomes "/tmp/t/pkg.exe". "--user=root" in "/tmp/"
// becomes "/tmp/--user=root", with a single slash between; it no longer begins with dashes, so
// pkexec cannot read it as an option of its own.
const ArgumentsCase kArgumentsCases[] = {
    {"Elevated",
     "/home/u/Cfg/3.2.1.exe",
     "pkexec",
     "/tmp",
     {"pkexec", "/home/u/Cfg/3.2.1.exe", "--verysilent"}},
    {"Direct", "/home/u/Cfg/3.2.1.exe", "", "/tmp", {"/home/u/Cfg/3.2.1.exe", "--verysilent"}},
    {"ShellCharactersStayInTheOneArgument",
     "/tmp/a b;touch x'$(id)'.exe",
     "pkexec",
     "/",
     {"pkexec", "/tmp/a b;touch x'$(id)'.exe", "--verysilent"}},
    {"RelativePathBecomesAbsolute",
     "pkg.exe",
     "pkexec",
     "/tmp/t",
     {"pkexec", "/tmp/t/pkg.exe", "--verysilent"}},
    {"PathLikeAnOptionIsNotTakenForOne",
     "--user=root",
     "pkexec",
     "/tmp/",
     {"pkexec", "/tmp/--user=root", "--verysilent"}},
};

INSTANTIATE_TEST_SUITE_P(InstallerRun, InstallerArguments, ::testing::ValuesIn(kArgumentsCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct PackageCase {
    const char* name;
    const char* body; // script of the package; null: no package file at all
    bool expectedSuccess;
    const char* expectedText;
    InstallEnd expectedEnd;
    // Minus the signal number when a signal ended the package, and 0 when there was no package to
    // start, so 0 alone does not mean success.
    int expectedExitCode;
};

void PrintTo(const PackageCase& c, std::ostream* os) {
    *os << c.name;
}

class PackageRun : public ::testing::TestWithParam<PackageCase> {};

TEST_P(PackageRun, ReportsTheExitCodeAndSucceedsOnlyOnZero) {
    std::string folder = newLauncherTempFolder();
    FakeElevation elevation(folder);
    // A shell would split this name at the blank and the semicolon, and the recorded arguments
    // would then differ from the expected two.
    std::string package = folder + "/setup 3.2.1;x.exe";
    if (GetParam().body) writeScript(package, GetParam().body);

    InstallOutcome outcome = runInstallerPackage(package);
    EXPECT_EQ(outcome.succeeded, GetParam().expectedSuccess);
    EXPECT_EQ(outcome.text, GetParam().expectedText);
    EXPECT_EQ(outcome.end, GetParam().expectedEnd);
    EXPECT_EQ(outcome.exitCode, GetParam().expectedExitCode);
    EXPECT_EQ(outcome.packagePath, package) << "the package looked for";
    if (GetParam().body) {
        // The fake writes one line for each argument, so these two lines show that the path
        // arrived whole, followed by the flag.
        EXPECT_EQ(elevation.recordedArguments(), (std::vector<std::string>{package, "--verysilent"}));
    } else {
        // A missing package is noticed before the elevation command starts, so nobody is asked for
        // rights in vain.
        EXPECT_TRUE(elevation.recordedArguments().empty());
    }
}

// The fake elevation becomes the package through exec, so "kill -9 $$" is seen as an end by signal
// and gives -9, not an exit code. 255 is the highest code a process can end with and has to stay
// positive.
const PackageCase kPackageCases[] = {
    {"InstalledPackage", "exit 0", true, "ExitCode=0", InstallEnd::Exited, 0},
    {"FailingPackage", "exit 3", false, "ExitCode=3", InstallEnd::Exited, 3},
    {"PackageWithTheHighestCode", "exit 255", false, "ExitCode=255", InstallEnd::Exited, 255},
    {"PackageEndedBySignal", "kill -9 $$", false, "ExitCode=-9", InstallEnd::Signalled, -9},
    {"MissingPackage", nullptr, false, "", InstallEnd::PackageMissing, 0},
};

INSTANTIATE_TEST_SUITE_P(InstallerRun, PackageRun, ::testing::ValuesIn(kPackageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InstallerRun, ThePackageHoldsNoDescriptorOfTheLauncher) {
    // Descriptors the launcher holds without close-on-exec, as a library may leave them: the package
    // (and the elevation command before it) must get none, or it keeps the launcher's files and
    // sockets open for as long as it runs.
    int leaked[2];
    // pipe and open without O_CLOEXEC leave these three descriptors inheritable, which is the
    // state the test needs.
    ASSERT_EQ(pipe(leaked), 0);
    const int file = open("/dev/null", O_RDONLY);
    ASSERT_GE(file, 0);
    std::string folder = newLauncherTempFolder();
    FakeElevation elevation(folder);
    const std::string listing = folder + "/descriptors";
    std::string package = folder + "/setup.exe";
    // $$ is the shell that runs the package script, so the listing shows the descriptors the
    // package itself was given.
    writeScript(package, "ls /proc/$$/fd > '" + listing + "'");

    InstallOutcome outcome = runInstallerPackage(package);
    EXPECT_TRUE(outcome.succeeded);
    const std::vector<std::string> descriptors = readLines(listing);
    // An empty listing would let the counts below pass without proving anything.
    EXPECT_FALSE(descriptors.empty());
    // ls writes one descriptor number a line, so a held descriptor such as 5 would appear as the
    // line "5".
    for (int held : {leaked[0], leaked[1], file})
        EXPECT_EQ(std::count(descriptors.begin(), descriptors.end(), std::to_string(held)), 0)
            << "descriptor " << held << " of the launcher reached the package";
    close(leaked[0]);
    close(leaked[1]);
    close(file);
}

TEST(InstallerRun, ARelativePackageIsLookedForInTheCurrentFolder) {
    const std::string folder = newLauncherTempFolder();
    FakeElevation elevation(folder);
    // With a null buffer getcwd allocates the result itself, which is why it is freed below.
    char* previous = getcwd(nullptr, 0);
    // The current folder belongs to the whole process, so it is put back before the checks, for
    // the tests that follow.
    ASSERT_EQ(chdir(folder.c_str()), 0);
    InstallOutcome outcome = runInstallerPackage("missing.run");
    EXPECT_EQ(chdir(previous), 0);
    std::free(previous);
    EXPECT_EQ(outcome.end, InstallEnd::PackageMissing);
    // The outcome carries the completed path, so a message can name the place that was searched
    // and not just "missing.run".
    EXPECT_EQ(outcome.packagePath, folder + "/missing.run");
}

TEST(InstallerRun, APackageThatIsNotExecutableDoesNotStart) {
    std::string folder = newLauncherTempFolder();
    FakeElevation elevation(folder);
    std::string package = folder + "/setup.exe";
    writeScript(package, "exit 0");
    // Takes away the execute permission that writeScript gave the file; its content would still
    // succeed if it were run.
    ASSERT_EQ(chmod(package.c_str(), 0644), 0);

    InstallOutcome outcome = runInstallerPackage(package);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.text, "");
    EXPECT_EQ(outcome.end, InstallEnd::PackageNotExecutable);
    // The permission is checked before the elevation command starts, as the empty log shows.
    EXPECT_TRUE(elevation.recordedArguments().empty());
}

TEST(InstallerRun, DeclinedElevationIsAFailureWithoutExitCodeAndThePackageNeverRuns) {
    std::string folder = newLauncherTempFolder();
    FakeElevation elevation(folder, /*decline=*/true);
    std::string package = folder + "/setup.exe";
    // The package would create this file, so its absence proves that the script never ran.
    std::string ranMarker = folder + "/ran";
    writeScript(package, "touch '" + ranMarker + "'");

    InstallOutcome outcome = runInstallerPackage(package);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.text, "");
    EXPECT_EQ(outcome.end, InstallEnd::ElevationRefused);
    // One argument for the package and one for the flag: the elevation command was started once,
    // and its exit code 126 is what the launcher takes for a refusal.
    EXPECT_EQ(elevation.recordedArguments().size(), 2u);
    EXPECT_FALSE(pathExists(ranMarker));
}

TEST(InstallerRun, AMissingElevationCommandIsAFailureWithoutExitCode) {
    std::string folder = newLauncherTempFolder();
    std::string package = folder + "/setup.exe";
    writeScript(package, "exit 0");
    const std::string command = folder + "/no-such-command";
    // Set by hand instead of through FakeElevation, which would create the command that has to be
    // missing here.
    setenv(vlupgrade::kElevationVariable, command.c_str(), 1);

    InstallOutcome outcome = runInstallerPackage(package);
    // Cleared before the checks, so that a later test does not inherit a command that does not
    // exist.
    unsetenv(vlupgrade::kElevationVariable);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.text, "");
    EXPECT_EQ(outcome.missingElevationCommand, command) << "the reason names the missing command";
    EXPECT_EQ(outcome.end, InstallEnd::ElevationMissing);
}

TEST(InstallerRun, AnElevationCommandNotOnThePathIsReportedMissing) {
    std::string folder = newLauncherTempFolder();
    std::string package = folder + "/setup.exe";
    writeScript(package, "exit 0");
    // Without a slash the name is looked up on the PATH, unlike the full path in the test before;
    // the outcome reports it just as it was set.
    setenv(vlupgrade::kElevationVariable, "vl-no-such-elevation", 1);

    InstallOutcome outcome = runInstallerPackage(package);
    unsetenv(vlupgrade::kElevationVariable);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.missingElevationCommand, "vl-no-such-elevation");
}

TEST(InstallerRun, AFailedPackageOrADeclinedElevationNamesNoMissingCommand) {
    std::string folder = newLauncherTempFolder();
    std::string package = folder + "/setup.exe";
    writeScript(package, "exit 3");
    {
        // The block ends the first fake before the second is made. Both use the same script path
        // and the same variable, and the destructor clears that variable.
        FakeElevation elevation(folder);
        EXPECT_EQ(runInstallerPackage(package).missingElevationCommand, "");
    }
    FakeElevation declining(folder, /*decline=*/true);
    // A script that ends with 126 was found and started, so it counts as a refusal and not as a
    // missing command.
    EXPECT_EQ(runInstallerPackage(package).missingElevationCommand, "");
}

TEST(InstallerRun, AsRootWithoutElevationCommandThePackageRunsDirectly) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root: otherwise pkexec would ask";
    // Removes a value inherited from the environment, which would be preferred even for root.
    unsetenv(vlupgrade::kElevationVariable);
    std::string folder = newLauncherTempFolder();
    std::string package = folder + "/setup.exe";
    std::string log = folder + "/arguments";
    // "$0" is the path the package was started with and "$@" its arguments, so the log has the
    // same two lines as an elevated run.
    writeScript(package, "printf '%s\\n' \"$0\" \"$@\" > '" + log + "'\nexit 4");

    InstallOutcome outcome = runInstallerPackage(package);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.text, "ExitCode=4");
    EXPECT_EQ(readLines(log), (std::vector<std::string>{package, "--verysilent"}));
}

// The line under "install failed!": every way a run can end says why, in words.
struct FailureTextCase {
    const char* name;
    InstallOutcome outcome;
    const char* expected;
};

void PrintTo(const FailureTextCase& c, std::ostream* os) {
    *os << c.name;
}

class FailureText : public ::testing::TestWithParam<FailureTextCase> {};

TEST_P(FailureText, SaysWhyTheInstallationFailed) {
    EXPECT_EQ(installFailureText(GetParam().outcome).toStdString(), GetParam().expected);
}

// Makes an outcome as a run could leave it, without running anything. The missing command is
// filled in for ElevationMissing alone, and text keeps its initial value because the expected
// sentences are built from the other fields.
InstallOutcome ended(InstallEnd end, int exitCode = 0, bool succeeded = false) {
    InstallOutcome outcome;
    outcome.succeeded = succeeded;
    outcome.end = end;
    outcome.exitCode = exitCode;
    outcome.packagePath = "/tmp/t/Vorla Scanner 3.2.1.run";
    outcome.missingElevationCommand = end == InstallEnd::ElevationMissing ? "pkexec" : "";
    return outcome;
}

// The sentence depends on how the run ended: -9 with Signalled is told as "signal 9", without the
// minus, while 3 with Exited is told as an exit code. A successful run gives an empty text.
const FailureTextCase kFailureTextCases[] = {
    {"Installed", ended(InstallEnd::Exited, 0, true), ""},
    {"ExitCode", ended(InstallEnd::Exited, 3), "The installer failed with exit code 3."},
    {"Signal", ended(InstallEnd::Signalled, -9), "The installer was stopped by signal 9."},
    {"PackageMissing", ended(InstallEnd::PackageMissing),
     "The installation package /tmp/t/Vorla Scanner 3.2.1.run was not found."},
    {"PackageNotExecutable", ended(InstallEnd::PackageNotExecutable),
     "The installation package /tmp/t/Vorla Scanner 3.2.1.run cannot be run."},
    {"ElevationMissing", ended(InstallEnd::ElevationMissing),
     "Cannot ask for administrator rights: pkexec is not installed."},
    {"ElevationRefused", ended(InstallEnd::ElevationRefused),
     "Administrator rights were not granted, so the installation did not start."},
    {"Unknown", ended(InstallEnd::Unknown), "The installer could not be run to its end."},
};

INSTANTIATE_TEST_SUITE_P(InstallerRun, FailureText, ::testing::ValuesIn(kFailureTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
