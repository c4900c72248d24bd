// Opening and closing the built source through the manager: identity, driver loading, the
// not-ready retries, the debug switches read at open, and the shared driver binding.
#include "ds_harness.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <ostream>
#include <sstream>

namespace dstest {
namespace {

// Captures what the source writes to stderr (its debugger output and message boxes) while alive.
class StderrCapture {
public:
    // Works on descriptor 2 itself, so it also catches output of the loaded source that does not
    // pass through this program's stream. The flush first sends earlier buffered text to the real
    // stderr.
    StderrCapture() {
        std::fflush(stderr);
        m_path = std::string(std::getenv("TMPDIR")) + "/stderr.txt";
        m_saved = ::dup(2);
        // Truncating removes what an earlier capture in the same folder left, so a test cannot
        // match old text.
        const int fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
    }
    // Puts stderr back even when a failed ASSERT leaves the test before the text is read.
    ~StderrCapture() { restore(); }
    // Reading ends the capture: stderr is restored first, which also flushes the last output into
    // the file. Later output is no longer recorded, and a second call returns the same text.
    std::string text() {
        restore();
        std::ifstream in(m_path);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

private:
    // May run twice, from text() and from the destructor; a negative m_saved marks the work as
    // done. The flush has to come before the descriptor is switched back, or buffered text would
    // miss the file.
    void restore() {
        if (m_saved < 0) return;
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
        m_saved = -1;
    }
    std::string m_path;
    int m_saved = -1;
};

// Builds the JSON list for the scanner's scripted answers: status 275 with a count of 3 gives
// [275,275,275], and a count of 0 gives an empty list.
std::string repeatedStatus(int status, int count) {
    std::string list = "[";
    for (int i = 0; i < count; ++i)
        list += (i ? "," : "") + std::to_string(status);
    return list + "]";
}

using OpenCloseTest = DataSourceTest;

TEST_F(OpenCloseTest, ManagerListsTheIdentityOfTheBuild) {
    TW_IDENTITY identity{};
    ASSERT_EQ(app.dsmCall(DAT_IDENTITY, MSG_GETFIRST, &identity), TWRC_SUCCESS);
    EXPECT_EQ(std::string(identity.ProductName), productName());
    EXPECT_EQ(std::string(identity.ProductFamily), std::string(kSeries) + " Series");
    EXPECT_STREQ(identity.Manufacturer, "VORLA");
    EXPECT_EQ(std::string(identity.Version.Info), std::string("v4.50.") + kBuildNumber + ".23194");
    EXPECT_EQ(identity.Version.MajorNum, 4);
    EXPECT_EQ(identity.Version.MinorNum, 50);
    EXPECT_EQ(identity.Version.Language, 2);
    EXPECT_EQ(identity.Version.Country, 86);
    EXPECT_EQ(identity.ProtocolMajor, 2);
    EXPECT_EQ(identity.ProtocolMinor, 3);
    // The control and image groups (1 and 2) plus the TWAIN 2 source flag, 0x40000000.
    EXPECT_EQ(fieldValue(identity.SupportedGroups), 0x40000003u);
}

// An application whose manager never hands its entry over: the 32-bit builds load the manager of
// their program folder themselves, the 64-bit build refuses the open.
TEST_F(OpenCloseTest, OpenWithoutTheManagersEntryWorksWhereTheSourceLoadsTheManagerItself) {
    // Loads the source directly and calls its entry point by hand, because the test's manager
    // would hand over its own entry before the open.
    const std::string file = std::string(VL_PROGRAM_DIR) + "/twain/" + kDataSourceName + ".ds";
    void* library = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    auto entry = reinterpret_cast<DSENTRYPROC>(::dlsym(library, "DS_Entry"));
    ASSERT_NE(entry, nullptr);
    TW_IDENTITY application{};
    // Normally the manager assigns this number; here any value will do as long as all calls use
    // the same one.
    application.Id = 4242;
    application.ProtocolMajor = 2;
    TW_IDENTITY source{};
    std::strcpy(source.ProductName, productName().c_str());
    const TW_UINT16 opened = entry(&application, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source);
    TW_STATUS status{};
    // Asked at once, before another call can replace the condition, and answered even when the
    // open has failed.
    EXPECT_EQ(entry(&application, DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);
    // The pointer size tells the builds apart. In the 64-bit case the journal must also show that
    // the refusal came before the driver was asked for a scanner.
    if (sizeof(void*) == 8) {
        EXPECT_EQ(opened, TWRC_FAILURE);
        EXPECT_EQ(status.ConditionCode, TWCC_BUMMER);
        EXPECT_FALSE(journalHas("open_scanner(")) << "the instance is never called";
    } else {
        ASSERT_EQ(opened, TWRC_SUCCESS) << "condition " << status.ConditionCode;
        EXPECT_TRUE(
            journalHas("open_scanner(device=" + deviceIdText() + ", lastTry=false) -> 0 with object"));
        EXPECT_EQ(entry(&application, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source), TWRC_SUCCESS);
        // Closing the only open instance must unload the driver exactly once.
        EXPECT_EQ(journalCount("uninitialize()"), 1);
    }
    ::dlclose(library);
}

TEST_F(OpenCloseTest, OpenTakesTheDeviceOfTheBuildAndCloseUnloadsTheDriver) {
    openWith(ScannerSetup{});
    // The first attempt is enough: status 0 with an object and no last-try flag.
    EXPECT_TRUE(journalHas("open_scanner(device=" + deviceIdText() + ", lastTry=false) -> 0 with object"));
    EXPECT_TRUE(journalHas("Double check mode = 1"));
    EXPECT_EQ(app.closeSource(), TWRC_SUCCESS);
    EXPECT_EQ(journalCount("uninitialize()"), 1);
}

TEST_F(OpenCloseTest, AfterOpenTheFileSetupHasNoNameAndBmpFormat) {
    openWith(ScannerSetup{});
    TW_SETUPFILEXFER setup{};
    // This and the name below are markers that the answer has to overwrite.
    setup.Format = 77;
    std::strcpy(setup.FileName, "left over");
    ASSERT_EQ(app.call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, &setup), TWRC_SUCCESS);
    EXPECT_STREQ(setup.FileName, "");
    EXPECT_EQ(setup.Format, TWFF_BMP);
}

// A scripted series of driver answers and what the application must see from it.
struct RetryCase {
    const char* name;
    std::string statuses;
    TW_UINT16 returnCode;
    TW_UINT16 condition;
    // Counts every attempt, the first one included.
    int openCalls;
    const char* waitLine; // null: none expected
};

std::ostream& operator<<(std::ostream& out, const RetryCase& c) {
    return out << c.name;
}

class OpenRetryTest : public DataSourceTest, public ::testing::WithParamInterface<RetryCase> {};

// Opens through the manager with the scripted statuses, then checks both the answer to the
// application and the number of driver calls behind it.
TEST_P(OpenRetryTest, AnswersAfterTheRetriesTheDriverNeeds) {
    const RetryCase& c = GetParam();
    ScannerSetup setup;
    setup.statuses = c.statuses;
    // Only the scanner is configured here, since the open itself is under test and fails in some
    // cases.
    configureScanner(setup);
    EXPECT_EQ(app.openSource(), c.returnCode);
    EXPECT_EQ(app.condition(), c.condition);
    // The pattern stops before the last-try flag, so attempts with either value are counted.
    EXPECT_EQ(journalCount("open_scanner(device=" + deviceIdText()), c.openCalls);
    if (c.waitLine) {
        EXPECT_TRUE(journalHas(c.waitLine)) << journal();
        // Logged once however many attempts follow, unlike a message for each retry.
        EXPECT_EQ(journalCount("Driver is not ready, we wait ... "), 1);
    } else {
        EXPECT_FALSE(journalHas("wait and try"));
    }
    // A failed open must not leave the driver loaded, because the application has no open source
    // to close.
    if (c.returnCode != TWRC_SUCCESS) {
        EXPECT_EQ(journalCount("uninitialize()"), 1) << "driver unloaded";
    }
}

// Only 0xDE00 leads to another attempt: three of them make the fourth call succeed, while 101 use
// up every attempt. Status 275 fails at once, but the same status together with a scanner object
// counts as success, so the object decides and not the number.
INSTANTIATE_TEST_SUITE_P(
    DriverAnswers, OpenRetryTest,
    ::testing::Values(RetryCase{"ReadyAtOnce", "{}", TWRC_SUCCESS, TWCC_SUCCESS, 1, nullptr},
                      RetryCase{"NotReadyThreeTimes", "{\"open_scanner\": " + repeatedStatus(0xDE00, 3) + "}",
                                TWRC_SUCCESS, TWCC_SUCCESS, 4, "OpenDS: wait and try 3 times.\\r\\n"},
                      RetryCase{"NeverReady", "{\"open_scanner\": " + repeatedStatus(0xDE00, 101) + "}",
                                TWRC_FAILURE, TWCC_CHECKDEVICEONLINE, 101,
                                "OpenDS: wait and try 101 times.\\r\\n"},
                      RetryCase{"HeldElsewhere", "{\"open_scanner\": [275]}", TWRC_FAILURE,
                                TWCC_MAXCONNECTIONS, 1, nullptr},
                      RetryCase{"StatusWithObject", "{\"open_scanner+object\": [275]}", TWRC_SUCCESS,
                                TWCC_SUCCESS, 1, nullptr}),
    [](const ::testing::TestParamInfo<RetryCase>& info) { return std::string(info.param.name); });

TEST_F(OpenCloseTest, NeverReadyDriverIsAskedALastTimeWithTheLastTryFlag) {
    ScannerSetup setup;
    setup.statuses = "{\"open_scanner\": " + repeatedStatus(0xDE00, 101) + "}";
    configureScanner(setup);
    EXPECT_EQ(app.openSource(), TWRC_FAILURE);
    // Of the 101 attempts just one, the final one, carries the flag.
    EXPECT_EQ(journalCount("lastTry=true"), 1);
    // 56832 is 0xDE00 in decimal. The message leaves out the first six characters of the device
    // text, hence the substr.
    EXPECT_TRUE(journalHas("OpenDS(" + deviceIdText().substr(6) + ") error: 56832\\r\\n"));
}

TEST_F(OpenCloseTest, MissingRegistryValueShowsTheKeyAndFailsWithBummer) {
    // Done before the open, which is when the source looks up the driver's folder.
    removeDriverRegistration();
    StderrCapture captured;
    EXPECT_EQ(app.openSource(), TWRC_FAILURE);
    EXPECT_EQ(app.condition(), TWCC_BUMMER);
    // With no value registered, nothing stands between the colon and the line end where the
    // library's path would be.
    EXPECT_NE(captured.text().find(std::string("Load scanner driver failed: Software\\VORLAScan\\") +
                                   kDriverPathValue + ": \n"),
              std::string::npos);
}

// The folder is registered but does not exist, so the load fails, is tried again from that folder,
// and fails for good. The final message names the full library path, unlike the case of a missing
// registration.
TEST_F(OpenCloseTest, DriverFolderWithoutTheLibraryIsReportedWithItsPath) {
    const std::string folder = std::string(std::getenv("TMPDIR")) + "no-driver";
    registerDriverFolder(folder);
    StderrCapture captured;
    EXPECT_EQ(app.openSource(), TWRC_FAILURE);
    EXPECT_EQ(app.condition(), TWCC_BUMMER);
    const std::string text = captured.text();
    const std::string library = folder + "/libvlsane.so";
    EXPECT_NE(text.find("[TWAIN]Load: " + library + " = 126\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[TWAIN]Load: try change directory to " + folder + "\r\n"), std::string::npos);
    EXPECT_NE(text.find("[TWAIN]Load: restore directory to \r\n"), std::string::npos);
    EXPECT_NE(text.find(std::string("Software\\VORLAScan\\") + kDriverPathValue + ": " + library),
              std::string::npos);
}

// The first load ends with 126, the one after the change of directory with 0. The open still
// fails, but with the driver's own answer about a device in use, which only a loaded driver can
// give.
TEST_F(OpenCloseTest, DriverWhoseDependencyLiesBesideItLoadsOnTheRetry) {
    const std::string folder = VL_FAKE_DRIVER_DIR;
    registerDriverFolder(folder);
    StderrCapture captured;
    EXPECT_EQ(app.openSource(), TWRC_FAILURE);
    // Bound and asked: the fake driver's device is held elsewhere.
    EXPECT_EQ(app.condition(), TWCC_MAXCONNECTIONS);
    const std::string text = captured.text();
    const std::string library = folder + "/libvlsane.so";
    EXPECT_NE(text.find("[TWAIN]Load: " + library + " = 126\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[TWAIN]Load: try change directory to " + folder + "\r\n"), std::string::npos);
    EXPECT_NE(text.find("[TWAIN]Load: " + library + " = 0\r\n"), std::string::npos);
    EXPECT_NE(text.find("[TWAIN]Load: restore directory to \r\n"), std::string::npos);
    // Tells this failure apart from the load failures above, which end with that message.
    EXPECT_EQ(text.find("Load scanner driver failed"), std::string::npos);
}

// Two applications in one process share one loaded driver. Closing the first must neither unload
// it nor disturb the second, so the second runs a complete transfer before it closes.
TEST_F(OpenCloseTest, DriverStaysLoadedUntilTheLastOpenInstanceCloses) {
    openWith(ScannerSetup{});
    TwainApp second;
    ASSERT_EQ(second.openSource(), TWRC_SUCCESS) << second.condition();
    EXPECT_EQ(journalCount("initialize()"), 1) << "one load for both";
    ASSERT_EQ(app.closeSource(), TWRC_SUCCESS);
    EXPECT_EQ(journalCount("uninitialize()"), 0);
    // The remaining instance still reaches its scanner.
    EXPECT_EQ(second.enable(false), TWRC_SUCCESS);
    EXPECT_EQ(second.waitForNotification(), MSG_XFERREADY);
    std::vector<std::uint8_t> dib;
    EXPECT_EQ(second.nativeTransfer(dib), TWRC_XFERDONE);
    EXPECT_FALSE(dib.empty());
    TW_UINT16 count = 0;
    EXPECT_EQ(second.endXfer(&count), TWRC_SUCCESS);
    EXPECT_EQ(second.disable(), TWRC_SUCCESS);
    ASSERT_EQ(second.closeSource(), TWRC_SUCCESS);
    // The unload comes with the last close, and only once.
    EXPECT_EQ(journalCount("uninitialize()"), 1);
}

// A debug configuration and the mode line that the source must log for it.
struct DoubleCheckCase {
    const char* name;
    const char* debugConfig; // null: no file
    const char* line;
};

std::ostream& operator<<(std::ostream& out, const DoubleCheckCase& c) {
    return out << c.name;
}

class DoubleCheckTest : public DataSourceTest, public ::testing::WithParamInterface<DoubleCheckCase> {};

TEST_P(DoubleCheckTest, ModeComesFromDebugConfigOrTheHostProgram) {
    // The file has to exist before the open; a null entry leaves it out altogether.
    if (GetParam().debugConfig) writeDebugConfig(GetParam().debugConfig);
    openWith(ScannerSetup{});
    EXPECT_TRUE(journalHas(GetParam().line)) << journal();
}

// The default of 1 applies without a file and also when the key stands in another section. The
// other two cases show that both kinds of line end are accepted, that upper and lower case do not
// matter in section and key, and that spaces around the equals sign are ignored.
INSTANTIATE_TEST_SUITE_P(
    Switches, DoubleCheckTest,
    ::testing::Values(
        DoubleCheckCase{"NoFile", nullptr, "Double check mode = 1\\r\\n"},
        DoubleCheckCase{"Explicit", "[twain-app]\r\ndouble-check=3\r\n", "Double check mode = 3\\r\\n"},
        DoubleCheckCase{"OtherSectionIgnored", "[other]\ndouble-check=3\n", "Double check mode = 1\\r\\n"},
        DoubleCheckCase{"KeyCaseIgnored", "[TWAIN-APP]\nDouble-Check = 5\n", "Double check mode = 5\\r\\n"}),
    [](const ::testing::TestParamInfo<DoubleCheckCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace dstest
