/*
 * Runs the launcher's two record modes against a test server and checks the request that arrives,
 * the exit code and the text on standard error. The fixture sets the server's answer and the
 * stored AppVersion before the launcher starts, and the expected body combines that version with
 * the fixture's identity and the command line's values. A refused command line must leave the
 * server without a request. The last test covers an upgrade that lacks its package while no screen
 * is available.
 */
#include "UpgradeAppMain.h"

#include "CommandLineReport.h"
#include "LauncherTestFiles.h"
#include "TestEnvironment.h"

#include <QCoreApplication>

#include <registry.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

// Follows the pointer size of this build: 4 bytes give "x86", otherwise "x64".
const std::string kCpu = sizeof(void*) == 4 ? "x86" : "x64";
const std::string kIdentity =
    std::string(R"("mac":")") + kFixtureMac + R"(","localid":")" + kFixtureLocalid + "\"";

// The body is compared as text, so the order of the keys and the lack of blanks count. The
// description is inserted without escaping, so a case must not use quotes or backslashes in it.
// Type 1 is an installation and 2 a removal.
std::string recordBody(int type, const std::string& version, const std::string& desc) {
    return R"({"type":)" + std::to_string(type) + "," + kIdentity + R"(,"v":")" + version + R"(","desc":")" +
           desc + R"(","sys":"Windows","cpu":")" + kCpu + R"(","oem":"Vorla","app":"Scanner"})";
}

int runLauncher(std::vector<std::string> arguments) {
    // Inserted before the pointers are taken, because inserting moves the strings. The vector is
    // this function's own copy and outlives the call below.
    arguments.insert(arguments.begin(), "VLUpgradeApp");
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    return vlupgrade::UpgradeAppMain(static_cast<int>(arguments.size()), argv.data());
}

struct ReportCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string expectedBody; // empty: nothing reaches the server, and the command line is refused
};

void PrintTo(const ReportCase& c, std::ostream* os) {
    *os << c.name;
}

// VersionServerTest is already a test class, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class ReportModes : public VersionServerTest, public ::testing::WithParamInterface<ReportCase> {
protected:
    void SetUp() override {
        VersionServerTest::SetUp();
        server.answerJson("/api/recode", R"({"code":1})");
        // The launcher is not given a version on its command line; this stored value is the one
        // expected as "v" in the body.
        ASSERT_TRUE(vl::registry::writeString(vl::registry::localMachineKey("SOFTWARE\\VorlaScan"),
                                              "AppVersion", "3.2.1"));
    }
};

TEST_P(ReportModes, SendOneRecordWithTheCommandLinesValuesOrNothing) {
    testing::internal::CaptureStderr();
    const int exitCode = runLauncher(GetParam().arguments);
    const std::string told = testing::internal::GetCapturedStderr();

    auto records = server.requestsTo("/api/recode");
    if (GetParam().expectedBody.empty()) {
        EXPECT_EQ(exitCode, vlupgrade::kUnusableCommandLineExit);
        // rfind with position 0 looks at the beginning only, so this checks the prefix.
        EXPECT_EQ(told.rfind("VLUpgradeApp: ", 0), 0u) << told;
        EXPECT_EQ(QCoreApplication::instance(), nullptr) << "no window for the report modes";
        // Looks at requests to any address of the server, not just at those for the record.
        EXPECT_TRUE(server.requests().empty());
        return;
    }
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(told.empty()) << told;
    // Ends the test when the count is wrong, since the lines below read the first record.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].method, "POST");
    EXPECT_EQ(records[0].body, GetParam().expectedBody);
    EXPECT_EQ(QCoreApplication::instance(), nullptr) << "the report modes need no Qt application";
}

// The removal case gives -desc= twice and in a different order, and expects "removed", the later
// one. A missing description is sent as an empty string, while a missing application or brand
// sends nothing.
const ReportCase kReportCases[] = {
    {"Installation",
     {"-type=postinstallinfo", "-appName=Scanner", "-oemName=Vorla", "-desc=setup 3.2.1"},
     recordBody(1, "3.2.1", "setup 3.2.1")},
    {"RemovalWithTheLaterDescription",
     {"-desc=first", "-oemName=Vorla", "-type=postuninstallinfo", "-appName=Scanner", "-desc=removed"},
     recordBody(2, "3.2.1", "removed")},
    {"InstallationWithoutDescription",
     {"-type=postinstallinfo", "-appName=Scanner", "-oemName=Vorla"},
     recordBody(1, "3.2.1", "")},
    {"InstallationWithAnEmptyBrand", {"-type=postinstallinfo", "-appName=Scanner", "-oemName="}, ""},
    {"RemovalWithoutApplication", {"-type=postuninstallinfo", "-oemName=Vorla"}, ""},
    {"TypeInCapitals", {"-type=POSTINSTALLINFO", "-appName=Scanner", "-oemName=Vorla"}, ""},
    {"NoArguments", {}, ""},
};

INSTANTIATE_TEST_SUITE_P(Launcher, ReportModes, ::testing::ValuesIn(kReportCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The answer's code 0 stands for a refusal. The launcher still ends with 0 and does not send the
// record again.
TEST_F(VersionServerTest, ARefusedRecordStillEndsWithZero) {
    server.answerJson("/api/recode", R"({"code":0,"msg":"no"})");
    EXPECT_EQ(runLauncher({"-type=postinstallinfo", "-appName=Scanner", "-oemName=Vorla"}), 0);
    EXPECT_EQ(server.requestsTo("/api/recode").size(), 1u);
}

// Without a screen the refusal is told on standard error alone: no Qt application is made, which
// could not start there.
TEST(Launcher, UpgradeWithoutPackageRunsNothingAndSaysSo) {
    std::string folder = newLauncherTempFolder();
    // Stands in for the elevation command, so that its log would show an installation that was
    // started by mistake.
    FakeElevation elevation(folder);
    std::vector<std::pair<std::string, std::string>> screen;
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        // The value is copied before unsetenv, after which the pointer from getenv may no longer
        // be valid. A variable that was not set is not noted and so stays unset.
        if (const char* value = std::getenv(name)) screen.emplace_back(name, value);
        ::unsetenv(name);
    }
    testing::internal::CaptureStderr();
    const int exitCode =
        runLauncher({"-appName=Scanner", "-oemName=Vorla", "-type=upgrade", "-language=english"});
    const std::string told = testing::internal::GetCapturedStderr();
    // Put back before the checks, so that later tests find their screen again even if one of these
    // fails.
    for (const auto& [name, value] : screen)
        ::setenv(name.c_str(), value.c_str(), 1);
    EXPECT_EQ(exitCode, vlupgrade::kUnusableCommandLineExit);
    EXPECT_EQ(told.substr(0, told.find('\n')), "VLUpgradeApp: missing option -pkgpath=");
    // The log comes into being with the first recorded argument, so no file means the command was
    // never started.
    EXPECT_FALSE(pathExists(elevation.log));
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
}

} // namespace
