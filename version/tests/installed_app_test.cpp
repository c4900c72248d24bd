#include "TestEnvironment.h"

#include <registry.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

void writeBrandValue(const std::string& key, const char* name, const std::string& value) {
    ASSERT_TRUE(vl::registry::writeString(vl::registry::localMachineKey(key), name, value));
}

std::string currentVersion(const char* appName, const char* oemName) {
    // Filled beforehand, so a call that answers 0 without writing anything is caught by the
    // comparison in the test.
    char buffer[64] = "untouched";
    EXPECT_EQ(VLVersion_GetCurrVersion(appName, oemName, buffer, sizeof buffer), 0);
    return buffer;
}

struct BrandCase {
    const char* oemName;
    const char* version; // the version stored under the brand's own key
};

// GoogleTest finds this by its name and prints the brand in messages in place of the structure's
// raw bytes.
void PrintTo(const BrandCase& c, std::ostream* os) {
    *os << '"' << c.oemName << '"';
}

// The installer's keys are written into the test's private registry file.
class BrandKeys : public PrivateFoldersTestWithParam<BrandCase> {};

// All six keys are present with different versions, so reading the wrong one gives a wrong number
// and not just a missing value.
TEST_P(BrandKeys, SelectTheInstalledVersionByTheExactBrandName) {
    writeBrandValue("SOFTWARE\\PelmorScan", "AppVersion", "1.0.0.1");
    writeBrandValue("SOFTWARE\\BriskoScan", "AppVersion", "1.0.0.2");
    writeBrandValue("SOFTWARE\\FeldarnScan", "AppVersion", "1.0.0.3");
    writeBrandValue("SOFTWARE\\OstravelScan", "AppVersion", "1.0.0.4");
    writeBrandValue("SOFTWARE\\TerbScan", "AppVersion", "1.0.0.5");
    writeBrandValue("SOFTWARE\\VorlaScan", "AppVersion", "1.0.0.6");
    EXPECT_EQ(currentVersion("Scanner", GetParam().oemName), GetParam().version) << GetParam().oemName;
}

INSTANTIATE_TEST_SUITE_P(Table, BrandKeys,
                         ::testing::Values(BrandCase{"Pelmor", "1.0.0.1"}, BrandCase{"Brisko", "1.0.0.2"},
                                           BrandCase{"Feldarn", "1.0.0.3"}, BrandCase{"Ostravel", "1.0.0.4"},
                                           BrandCase{"Kavo", "1.0.0.5"}, BrandCase{"Vorla", "1.0.0.6"},
                                           BrandCase{"pelmor", "1.0.0.6"}, BrandCase{"Terb", "1.0.0.6"},
                                           BrandCase{"", "1.0.0.6"}));

class InstalledVersion : public PrivateFoldersTest {};

// Goes through the stages in order: no key, a key without AppVersion, then the value present. The
// application's name is compared with its case, so "scanner" still gets the no-version text at the
// end.
TEST_F(InstalledVersion, IsTheNoVersionTextWithoutKeyValueOrForAnotherApplication) {
    EXPECT_EQ(currentVersion("Scanner", "Vorla"), "0.0.0.0");
    writeBrandValue("SOFTWARE\\VorlaScan", "Application", "/opt/vorla/VorlaScan2");
    EXPECT_EQ(currentVersion("Scanner", "Vorla"), "0.0.0.0");
    writeBrandValue("SOFTWARE\\VorlaScan", "AppVersion", "2.3.4");
    EXPECT_EQ(currentVersion("scanner", "Vorla"), "0.0.0.0");
    EXPECT_EQ(currentVersion("Scanner", "Vorla"), "2.3.4");
}

TEST_F(InstalledVersion, AValueLongerThanTheInstallerWritesCountsAsNone) {
    // The 300 characters are not cut to fit: the value is treated as absent.
    writeBrandValue("SOFTWARE\\VorlaScan", "AppVersion", std::string(300, '9'));
    EXPECT_EQ(currentVersion("Scanner", "Vorla"), "0.0.0.0");
}

TEST_F(InstalledVersion, ABufferWithoutRoomForTheTerminatorAnswersFailureAndStaysUntouched) {
    char buffer[8];
    std::memcpy(buffer, "xxxxxxx", 8);
    EXPECT_EQ(VLVersion_GetCurrVersion("Scanner", "Vorla", buffer, 7), 1);
    EXPECT_STREQ(buffer, "xxxxxxx");
    EXPECT_EQ(VLVersion_GetCurrVersion("Scanner", "Vorla", buffer, 8), 0);
    EXPECT_STREQ(buffer, "0.0.0.0");
}

// A copy of the stand-in application, started by the test or by the library.
class InstalledApplication : public PrivateFoldersTest {
protected:
    void SetUp() override {
        folder = newTempFolder();
        pidFile = folder + "/app.pid";
        setenv("VLVERSION_FAKE_APP_PIDFILE", pidFile.c_str(), 1);
        // A copy of its own, so that copies other tests run at the same time do not count.
        program = folder + "/VorlaScan2";
        std::filesystem::copy_file(VLVERSION_FAKE_APP, program);
    }

    void TearDown() override {
        // The checks for a positive id matter: kill with -1 would signal all processes the user
        // may signal. A child is also waited for so that no zombie stays; the detached copy is not
        // ours to wait for.
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (detachedPid > 0) kill(detachedPid, SIGKILL);
    }

    void install(const std::string& oemKey, const std::string& path) {
        writeBrandValue(oemKey, "Application", path);
    }

    // Starts the stand-in as our own child and waits until it runs its own program.
    void startHere() {
        char* argv[] = {program.data(), nullptr};
        ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
        // posix_spawn can return before the new program runs its own code. The pid file is written
        // by that code, so its existence proves that the program is running.
        ASSERT_TRUE(waitUntil([&] { return fileExists(pidFile); }));
    }

    // The wait removes the dead child from the process table before the status is asked again.
    // Resetting pid keeps TearDown from signalling a number that may since belong to another
    // process.
    void stopHere() {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }

    int appStatus(const char* appName, const char* oemName) {
        // Neither 0 nor 1, so an output the library never set cannot pass for an answer.
        int running = 7;
        EXPECT_EQ(VLVersion_GetAppStatus(appName, oemName, &running), 0);
        return running;
    }

    std::string folder;
    std::string pidFile;
    std::string program;
    pid_t pid = -1;
    pid_t detachedPid = -1;
};

// The same question is asked before, during and after the run, so the answer has to come from the
// processes running at that moment.
TEST_F(InstalledApplication, StatusFollowsARunningCopyOfTheRegisteredProgram) {
    install("SOFTWARE\\BriskoScan", program);
    EXPECT_EQ(appStatus("Scanner", "Brisko"), 0);
    startHere();
    EXPECT_EQ(appStatus("Scanner", "Brisko"), 1);
    EXPECT_EQ(appStatus("Scanner", "Vorla"), 0) << "another brand's key names no program";
    EXPECT_EQ(appStatus("scanner", "Brisko"), 0) << "only the application Scanner is known";
    stopHere();
    EXPECT_EQ(appStatus("Scanner", "Brisko"), 0);
}

TEST_F(InstalledApplication, APathRegisteredInOtherLetterCaseOrWithDoubledSlashesStillCountsAsRunning) {
    std::string upper = program;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    ASSERT_NE(upper, program);
    // Doubles the last slash, so "/TMP/X/VORLASCAN2" is registered as "/TMP/X//VORLASCAN2" while
    // the process runs under the original path.
    upper.insert(upper.rfind('/'), "/");
    install("SOFTWARE\\VorlaScan", upper);
    startHere();
    EXPECT_EQ(appStatus("Scanner", "Vorla"), 1);
}

TEST_F(InstalledApplication, RunAppStartsTheRegisteredProgramDetached) {
    install("SOFTWARE\\VorlaScan", program);
    ASSERT_EQ(VLVersion_RunApp("Scanner", "Vorla"), 0);
    ASSERT_TRUE(waitUntil([&] { return fileExists(pidFile); }));
    detachedPid = std::stoi(readWholeFile(pidFile));
    EXPECT_NE(getsid(detachedPid), getsid(0)) << "it runs in a session of its own";
    // With WNOHANG, waitpid gives 0 for a running child and -1 for a process that is not a child,
    // so this tells the two apart without waiting.
    EXPECT_EQ(waitpid(detachedPid, nullptr, WNOHANG), -1) << "it is no child of ours";
    EXPECT_EQ(appStatus("Scanner", "Vorla"), 1);
}

// What the launcher looks at to tell that there is no application to wait for or start again.
TEST_F(InstalledApplication, AppPathIsTheRegisteredProgramForTheApplicationAndBrandOnly) {
    char buffer[PATH_MAX] = "untouched";
    EXPECT_EQ(VLVersion_GetAppPath("Scanner", "Vorla", buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "") << "nothing registered";
    const std::string missing = folder + "/gone/VorlaScan2";
    install("SOFTWARE\\VorlaScan", missing);
    EXPECT_EQ(VLVersion_GetAppPath("Scanner", "Vorla", buffer, sizeof buffer), 0);
    EXPECT_EQ(std::string(buffer), missing) << "as registered, whether the file exists or not";
    EXPECT_EQ(VLVersion_GetAppPath("Scanner", "Kavo", buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "") << "another brand's key";
    EXPECT_EQ(VLVersion_GetAppPath("scanner", "Vorla", buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "") << "only the application Scanner is known";

    std::memcpy(buffer, "kept", 5);
    // The path's length without its terminator is one byte short and gives 1; one byte more, two
    // lines below, is enough.
    EXPECT_EQ(VLVersion_GetAppPath("Scanner", "Vorla", buffer, static_cast<unsigned>(missing.size())), 1);
    EXPECT_STREQ(buffer, "kept") << "a buffer without room for the terminator stays untouched";
    EXPECT_EQ(VLVersion_GetAppPath("Scanner", "Vorla", buffer, static_cast<unsigned>(missing.size() + 1)), 0);
    EXPECT_EQ(std::string(buffer), missing);
}

// Having nothing to start is no error: the calls answer 0 and the missing pid file is the
// evidence. The program is registered after the first call, so the later two fail to start it
// because of the application's name and the brand.
TEST_F(InstalledApplication, RunAppStartsNothingForAnotherApplicationOrWithoutAnInstallation) {
    EXPECT_EQ(VLVersion_RunApp("Scanner", "Vorla"), 0);
    install("SOFTWARE\\VorlaScan", program);
    EXPECT_EQ(VLVersion_RunApp("scanner", "Vorla"), 0);
    EXPECT_EQ(VLVersion_RunApp("Scanner", "Kavo"), 0);
    // The stand-in would have written its file at once; give a wrongly started copy the chance.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(fileExists(pidFile));
}

} // namespace
