#include "InstallerRun.h"

#include "LauncherTestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using vlupgrade::elevationCommand;
using vlupgrade::installerArguments;
using vlupgrade::InstallOutcome;
using vlupgrade::runInstallerPackage;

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

TEST_P(ElevationChoice, PrefersTheNamedCommandThenRunsDirectlyOnlyAsRoot) {
    EXPECT_EQ(elevationCommand(GetParam().variable, GetParam().root), GetParam().expected);
}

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
};

void PrintTo(const PackageCase& c, std::ostream* os) {
    *os << c.name;
}

class PackageRun : public ::testing::TestWithParam<PackageCase> {};

TEST_P(PackageRun, ReportsTheExitCodeAndSucceedsOnlyOnZero) {
    std::string folder = newLauncherTempFolder();
    FakeElevation elevation(folder);
    std::string package = folder + "/setup 3.2.1;x.exe";
    if (GetParam().body) writeScript(package, GetParam().body);

    InstallOutcome outcome = runInstallerPackage(package);
    EXPECT_EQ(outcome.succeeded, GetParam().expectedSuccess);
    EXPECT_EQ(outcome.text, GetParam().expectedText);
    if (GetParam().body) {
        EXPECT_EQ(elevation.recordedArguments(), (std::vector<std::string>{package, "--verysilent"}));
    } else {
        EXPECT_TRUE(elevation.recordedArguments().empty());
    }
}

const PackageCase kPackageCases[] = {
    {"InstalledPackage", "exit 0", true, "ExitCode=0"},
    {"FailingPackage", "exit 3", false, "ExitCode=3"},
    {"PackageWithTheHighestCode", "exit 255", false, "ExitCode=255"},
    {"PackageEndedBySignal", "kill -9 $$", false, "ExitCode=-9"},
    {"MissingPackage", nullptr, false, ""},
};

INSTANTIATE_TEST_SUITE_P(InstallerRun, PackageRun, ::testing::ValuesIn(kPackageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InstallerRun, APackageThatIsNotExecutableDoesNotStart) {
    std::string folder = newLauncherTempFolder();
    FakeElevation elevation(folder);
    std::string package = folder + "/setup.exe";
    writeScript(package, "exit 0");
    ASSERT_EQ(chmod(package.c_str(), 0644), 0);

    InstallOutcome outcome = runInstallerPackage(package);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.text, "");
    EXPECT_TRUE(elevation.recordedArguments().empty());
}

TEST(InstallerRun, DeclinedElevationIsAFailureWithoutExitCodeAndThePackageNeverRuns) {
    std::string folder = newLauncherTempFolder();
    FakeElevation elevation(folder, /*decline=*/true);
    std::string package = folder + "/setup.exe";
    std::string ranMarker = folder + "/ran";
    writeScript(package, "touch '" + ranMarker + "'");

    InstallOutcome outcome = runInstallerPackage(package);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.text, "");
    EXPECT_EQ(elevation.recordedArguments().size(), 2u);
    EXPECT_FALSE(pathExists(ranMarker));
}

TEST(InstallerRun, AMissingElevationCommandIsAFailureWithoutExitCode) {
    std::string folder = newLauncherTempFolder();
    std::string package = folder + "/setup.exe";
    writeScript(package, "exit 0");
    const std::string command = folder + "/no-such-command";
    setenv(vlupgrade::kElevationVariable, command.c_str(), 1);

    InstallOutcome outcome = runInstallerPackage(package);
    unsetenv(vlupgrade::kElevationVariable);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.text, "");
    EXPECT_EQ(outcome.missingElevationCommand, command) << "the reason names the missing command";
}

TEST(InstallerRun, AnElevationCommandNotOnThePathIsReportedMissing) {
    std::string folder = newLauncherTempFolder();
    std::string package = folder + "/setup.exe";
    writeScript(package, "exit 0");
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
        FakeElevation elevation(folder);
        EXPECT_EQ(runInstallerPackage(package).missingElevationCommand, "");
    }
    FakeElevation declining(folder, /*decline=*/true);
    EXPECT_EQ(runInstallerPackage(package).missingElevationCommand, "");
}

TEST(InstallerRun, AsRootWithoutElevationCommandThePackageRunsDirectly) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root: otherwise pkexec would ask";
    unsetenv(vlupgrade::kElevationVariable);
    std::string folder = newLauncherTempFolder();
    std::string package = folder + "/setup.exe";
    std::string log = folder + "/arguments";
    writeScript(package, "printf '%s\\n' \"$0\" \"$@\" > '" + log + "'\nexit 4");

    InstallOutcome outcome = runInstallerPackage(package);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.text, "ExitCode=4");
    EXPECT_EQ(readLines(log), (std::vector<std::string>{package, "--verysilent"}));
}

} // namespace
