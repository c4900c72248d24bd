// Everything the scanning application asks of a source, through the real chain: this library, the
// manager, the maker's data source and the simulated scanner with generated pages.
#include "ClientFixture.h"

#include "registry.h"
#include "sane_testing.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Has to match the device name written by configText, because the tests unplug and plug the
// scanner by this name. The buffer lengths of the device name cases are worked out from its 14
// characters.
constexpr const char* kDevice = "VORLASCAN R700";

// What the simulated scanner is and holds; the texts are what the device information reads back.
struct ScannerSetup {
    // Counts sheets, not images: with duplex on, 3 sheets arrive as six images. Several tests fill
    // the leading fields by position, as in {3, 0, "none", "vorla"}, so the order of the members
    // must stay.
    int pages = 3;
    // At 120 the pages come half a second apart, which leaves the tests time to unplug or close in
    // the middle of a batch.
    int pagesPerMinute = 0;
    // With "accept" the settings interface closes by itself, with "scan" it starts a scan, and
    // with "none" it stays until the source is disabled.
    std::string settingsUiAction = "accept";
    // Goes into the JSON text unescaped, as does settingsUiAction, so neither may hold a quote or
    // a backslash.
    std::string adminPassword = "vorla";
    int jamAfter = 0; // pages before a paper jam stops the batch; 0 never
    bool feederLoaded = true;
    // Sets the current value of the duplex option; the option's default stays false in either
    // case.
    bool duplex = false;
};

// Builds the JSON from raw string literals broken open where a setup value goes in. Inside them \n
// stays a backslash and an n, which JSON then reads as a line break in the logs. The fixed values,
// such as 5400 scans and 1200 on the roller counter, are the ones the tests expect back, so a
// change here needs the same change there.
std::string configText(const ScannerSetup& setup) {
    std::ostringstream json;
    json << R"({"driverVersion": "2.3.4", "driverLog": "driver started\n",
        "timing": {"pagesPerMinute": )"
         << setup.pagesPerMinute << R"(},
        "devices": [{
        "name": "VORLASCAN R700", "deviceId": "0x6B1E0700", "model": "R700", "online": true,
        "firmware": "R7393B0500", "serial": "R7A0000001", "motorVersion": "M1.02",
        "hardwareVersion": "H2", "speedMode": 2, "rollerCount": 1200, "scanCount": 5400,
        "admin": {"user": "admin", "password": ")"
         << setup.adminPassword << R"("},
        "company": {"vendor": "VORLA", "copyright": "(c) VORLA", "website": "https://vorla.example",
                    "telephone": "400-000-0000", "address": "上海市 1 Scanner Road", "gps": "31.2,121.5"},
        "deviceLog": "jam at page 7\nroller worn\n",
        "feederLoaded": )"
         << (setup.feederLoaded ? "true" : "false") << R"(,
        "settingsUi": {"show": true, "action": ")"
         << setup.settingsUiAction << R"(", "delayMs": 20},
        "features": {"resolution": "0x8801", "colorMode": "0x8802", "duplex": "0x8803", "scanCount": "0x8804"},
        "options": [
            {"id": "0x8801", "name": "resolution", "type": "int", "constraint": "range",
             "min": 100, "max": 600, "step": 50, "current": 100, "default": 100},
            {"id": "0x8802", "name": "colorMode", "type": "int", "constraint": "list",
             "list": [0, 1, 2], "current": 2, "default": 2},
            {"id": "0x8803", "name": "duplex", "type": "bool", "current": )"
         << (setup.duplex ? "true" : "false") << R"(, "default": false},
            {"id": "0x8804", "name": "scanCount", "type": "int", "current": -1, "default": -1}],
        "pages": {"count": )"
         << setup.pages << R"(, "widthMm": 60, "heightMm": 80, "resolution": 100, "bits": 24,
                  "jamAfter": )"
         << setup.jamAfter << R"(}}]})";
    return json.str();
}

// A bottom-up 24-bit BMP of a colour image, for the simulated scanner's page-mark reader.
std::vector<std::uint8_t> bmpOf(VLImage image) {
    VLImageInfo info{};
    std::uint8_t* pixels = nullptr;
    // Anything but a readable BGR image gives an empty vector, which pageNumberOf turns into page
    // 0.
    if (VLBase_GetImageInfo(image, &info) != VL_OK || VLBase_GetImageData(image, &pixels) != VL_OK ||
        info.type != VLBASE_IMGTYPE_BGR)
        return {};
    // BMP rows are padded to a multiple of four bytes. A width of 10 needs 30 bytes, and (30 + 3)
    // / 4 * 4 gives 32.
    const std::uint32_t stride = (info.width * 3 + 3) / 4 * 4;
    const std::uint32_t pixelBytes = stride * info.height;
    // The 54 bytes are the 14-byte file header and the 40-byte info header. Zero filling also
    // supplies the row padding and the header fields not set below, among them the compression
    // field, where 0 means uncompressed.
    std::vector<std::uint8_t> bmp(54 + pixelBytes, 0);
    // Copies bytes because the header offsets 2, 10, 14, 18 and 22 are not all multiples of four.
    // The fields come out in the little-endian order of BMP only on a little-endian host.
    auto put32 = [&](std::size_t at, std::uint32_t value) { std::memcpy(&bmp[at], &value, 4); };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, static_cast<std::uint32_t>(bmp.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, info.width);
    // A positive height declares the rows bottom-up, which is the order the loop below writes them
    // in.
    put32(22, info.height);
    bmp[26] = 1;
    bmp[28] = 24;
    // Here y counts picture rows from the top, whatever the order in memory. With a height of 3,
    // row 0 goes to file row 2, and is read from memory row 0 for a top origin or from memory row
    // 2 otherwise.
    for (std::uint32_t y = 0; y < info.height; ++y) {
        const std::uint32_t memoryRow = info.origin == VLBASE_IMGORIGIN_TOP ? y : info.height - 1 - y;
        // Source and target rows may be padded differently, so each side is addressed by its own
        // step and just the width * 3 pixel bytes are copied.
        std::memcpy(&bmp[54 + static_cast<std::size_t>(info.height - 1 - y) * stride],
                    pixels + static_cast<std::size_t>(memoryRow) * info.widthStep, info.width * 3);
    }
    return bmp;
}

// The page number that the simulated scanner marked on a page; 0 when none can be read.
int pageNumberOf(VLImage image) {
    const std::vector<std::uint8_t> bmp = bmpOf(image);
    int page = 0;
    int side = 0;
    // The side is read but dropped, so front and back of one sheet give the same number. An
    // unreadable page stays in a batch's list as 0 and makes the comparison fail, where leaving it
    // out could hide it.
    if (bmp.empty() || vlsane_test_read_page_mark(bmp.data(), bmp.size(), &page, &side) != 0) return 0;
    return page;
}

// Searched for operation names such as startScan. A test that expects a name to be absent clears
// the journal first, or an earlier operation would be found.
std::string journal() {
    return vlsane::testJournal();
}

// Reads in binary so that the bytes are compared as written; a file that cannot be opened gives an
// empty text.
std::string fileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Counts recorded entries and not kept images, so it also works for the recorders that leave
// keepImages unset.
std::size_t imageCount(const CallbackRecorder& recorder) {
    std::size_t images = 0;
    for (const auto& entry : recorder.entries())
        if (entry.kind == CallbackRecorder::Entry::Image) ++images;
    return images;
}

// True only while the finish event is the last entry. An image or event recorded after it makes
// this false again, so waiting on it also notices a wrong order at the end of a batch.
bool finished(const CallbackRecorder& recorder) {
    const auto entries = recorder.entries();
    return !entries.empty() && entries.back().kind == CallbackRecorder::Entry::Finish;
}

// Adds to the real chain a scanner described by a ScannerSetup and the usual way through a batch.
// Sources that are open are listed in opened_: open() adds to it and close() takes out, and a test
// that opens a source directly has to add it itself.
class RealSource : public RealChainTest {
protected:
    // Writes the scanner's configuration, connects and opens the source.
    VLTwainDS open(const ScannerSetup& setup = ScannerSetup()) {
        // TMPDIR must be set, as a path cannot be built from a null pointer.
        const fs::path config = fs::path(std::getenv("TMPDIR")) / "vlsane.json";
        // The temporary stream is destroyed at the end of this statement, so the file is complete
        // on disk before the environment names it and the chain is connected.
        std::ofstream(config) << configText(setup);
        ::setenv("VLSANE_CONFIG", config.c_str(), 1);
        connect();
        VLTwainDS ds = nullptr;
        // An ASSERT cannot be used in a function that returns a value. A failed open is therefore
        // recorded here and returned as null, and the tests stop on it with ASSERT_NE.
        EXPECT_EQ(VLTwain_OpenDefaultDS(dsm_, &ds), 0);
        if (ds) opened_.push_back(ds);
        return ds;
    }

    void close(VLTwainDS ds) {
        // The source leaves opened_ even when the close reports a failure, so a handle is not
        // closed twice.
        EXPECT_EQ(VLTwain_CloseDS(ds), 0);
        opened_.erase(std::remove(opened_.begin(), opened_.end(), ds), opened_.end());
    }

    // Scans with the source's own count until the batch ends, started here or (showUi 1) from the
    // source's interface; the pages' marks in arrival order.
    std::vector<int> scanBatch(VLTwainDS ds, int showUi = 0) {
        // The recorder may live on this stack frame because the other overload returns only after
        // the driver has gone idle.
        CallbackRecorder recorder;
        return scanBatch(ds, recorder, showUi);
    }
    std::vector<int> scanBatch(VLTwainDS ds, CallbackRecorder& recorder, int showUi = 0) {
        // The marks are read after the batch has ended, so the images have to outlive their
        // callbacks.
        recorder.keepImages = true;
        // The finish event alone does not disable the source. Without this answer it would stay
        // enabled, and the wait for idle and the next scan both count on it being disabled.
        recorder.afterEvent = [](VLTwainDS source, unsigned event) {
            if (event == VLTWAIN_DSEVENT_FINISH) VLTwain_DisableDS(source);
        };
        EXPECT_EQ(VLTwain_EnableDS(ds, showUi, window_.get(), &CallbackRecorder::onEvent, &recorder,
                                   &CallbackRecorder::onImage, &recorder),
                  0);
        // Messages must be pumped while waiting, since a source's requests reach the client
        // through the window.
        EXPECT_TRUE(pumpUntil([&] { return finished(recorder); }));
        // Finish is recorded before the disable that answers it has been carried out, so the end
        // of the batch alone does not mean that a new scan can start.
        waitUntilIdle();
        std::vector<int> marks;
        for (VLImage image : recorder.keptImages())
            marks.push_back(pageNumberOf(image));
        return marks;
    }

    // The source is back in state 4 once the transfer thread's disable has been handled.
    void waitUntilIdle() { EXPECT_EQ(vlsane_test_wait_idle(20000), 0); }

    fs::path tempFile(const char* name) const { return fs::path(std::getenv("TMPDIR")) / name; }
};

TEST_F(RealSource, TheOpenedSourceIsRememberedUnderItsProductName) {
    VLTwainDS ds = open();
    ASSERT_NE(ds, nullptr);
    char stored[64] = {};
    // The default is empty, so a missing entry fails the comparison below instead of passing for a
    // stored name.
    VLBase_GetProfileString(configFile().c_str(), "twain", "source", "", stored, sizeof(stored));
    EXPECT_STREQ(stored, "VORLASCAN R700 TWAIN");
    close(ds);
    // The remembered name opens the same source again.
    VLTwainDS again = nullptr;
    ASSERT_EQ(VLTwain_OpenDefaultDS(dsm_, &again), 0);
    // Opened without the fixture's open(), so it is entered in the list by hand.
    opened_.push_back(again);
    char name[64] = {};
    EXPECT_EQ(VLTwain_GetDSName(again, name, sizeof(name)), 0);
    EXPECT_STREQ(name, "VORLASCAN R700 TWAIN");
}

// ---- Device information ----

TEST_F(RealSource, DeviceInformationFillsEveryFieldTheSourceKnows) {
    VLTwainDS ds = open();
    ASSERT_NE(ds, nullptr);
    VLTwainDeviceCustomInfo info;
    // A filler other than zero shows up fields that the call leaves alone, which a zeroed record
    // would pass off as empty.
    std::memset(&info, 0x5A, sizeof(info));
    ASSERT_EQ(VLTwain_GetDSDeviceCustomInfo(ds, &info), 0);
    EXPECT_EQ(info.intCap8852, 5400) << "scan count";
    EXPECT_EQ(info.intCap8853, 2) << "speed mode";
    EXPECT_STREQ(info.serialNumber, "R7A0000001");
    EXPECT_STREQ(info.strCap8855, "R7393B0500") << "firmware";
    EXPECT_STREQ(info.strCap8857, "R700") << "model";
    EXPECT_STREQ(info.strCap8858, "H2") << "hardware version";
    EXPECT_STREQ(info.strCap8859, "") << "not a capability of the source";
    EXPECT_STREQ(info.driverVersion, "2.3.4");
    EXPECT_STREQ(info.vendor, "VORLA");
    EXPECT_STREQ(info.copyright, "(c) VORLA");
    EXPECT_STREQ(info.companyWebsite, "https://vorla.example");
    EXPECT_STREQ(info.companyTelephone, "400-000-0000");
    EXPECT_STREQ(info.companyAddress, "上海市 1 Scanner Road") << "texts pass as UTF-8 bytes";
    EXPECT_STREQ(info.companyGps, "31.2,121.5");
    EXPECT_EQ(info.rollerCount, 1200);
    // The configuration gives the id as the text "0x6B1E0700"; it has to arrive as a number.
    EXPECT_EQ(static_cast<std::uint32_t>(info.intCap8849), 0x6B1E0700u) << "device id";
    // No byte of the record is left as the caller's memory had it.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&info);
    // Covers the bytes behind each text's terminator as well. It works because no expected value
    // contains 0x5A, the letter Z; a new text with a Z in it would fail here.
    EXPECT_EQ(std::count(bytes, bytes + sizeof(info), 0x5A), 0);
}

struct DeviceNameCase {
    // Size of the buffer with room for the terminator counted in: the 14 characters need 15, so 15
    // is the smallest that succeeds and 14 the largest that fails.
    unsigned bufLen;
    int result;
    // Null where the call is to fail, as the buffer is then not looked at.
    const char* name;
};

void PrintTo(const DeviceNameCase& c, std::ostream* os) {
    *os << "buffer of " << c.bufLen;
}

class RealSourceDeviceName : public RealSource, public testing::WithParamInterface<DeviceNameCase> {};

TEST_P(RealSourceDeviceName, FitsOnlyWithItsTerminator) {
    VLTwainDS ds = open();
    ASSERT_NE(ds, nullptr);
    // Filled with '#' so that the terminator must come from the call and not from memory that was
    // zero already.
    std::vector<char> buffer(GetParam().bufLen, '#');
    EXPECT_EQ(VLTwain_GetDSDeviceName(ds, buffer.data(), GetParam().bufLen), GetParam().result);
    if (GetParam().result == 0) {
        EXPECT_STREQ(buffer.data(), GetParam().name);
    }
}

// "VORLASCAN R700" has 14 characters.
INSTANTIATE_TEST_SUITE_P(Lengths, RealSourceDeviceName,
                         testing::Values(DeviceNameCase{64, 0, kDevice}, DeviceNameCase{15, 0, kDevice},
                                         DeviceNameCase{14, VL_INVALID_ARG, nullptr}),
                         [](const testing::TestParamInfo<DeviceNameCase>& info) {
                             // Becomes part of the test's name, so it is kept to letters and
                             // digits, as in Buffer15.
                             return "Buffer" + std::to_string(info.param.bufLen);
                         });

// ---- Administrator sign-in ----

struct LoginCase {
    const char* name;
    const char* user;
    const char* password;
    int result;
};

void PrintTo(const LoginCase& c, std::ostream* os) {
    *os << c.name;
}

class RealSourceLogin : public RealSource, public testing::WithParamInterface<LoginCase> {};

TEST_P(RealSourceLogin, TheDriverJudgesThePair) {
    VLTwainDS ds = open();
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(VLTwain_LoginDS(ds, GetParam().user, GetParam().password), GetParam().result);
    // Signing out is expected to succeed after a refused sign-in too.
    EXPECT_EQ(VLTwain_LogoutDS(ds), 0);
}

// "vorlax" starts with the right password and would pass a comparison that stops at the stored
// length. "Admin" differs from the right user in case alone.
INSTANTIATE_TEST_SUITE_P(Pairs, RealSourceLogin,
                         testing::Values(LoginCase{"Right", "admin", "vorla", 0},
                                         LoginCase{"WrongPassword", "admin", "wrong", VLTWAIN_ERR_FAIL},
                                         LoginCase{"Empty", "", "", VLTWAIN_ERR_FAIL},
                                         LoginCase{"LongerPassword", "admin", "vorlax", VLTWAIN_ERR_FAIL},
                                         LoginCase{"WrongUser", "Admin", "vorla", VLTWAIN_ERR_FAIL}),
                         [](const testing::TestParamInfo<LoginCase>& info) {
                             return std::string(info.param.name);
                         });

// The driver's record holds 32 bytes of password; a password that fills them arrives whole.
TEST_F(RealSource, APasswordOfThirtyTwoCharactersSignsIn) {
    // Fills the record to its last byte and leaves no room for a terminator.
    const std::string password(32, 'p');
    ScannerSetup setup;
    setup.adminPassword = password;
    VLTwainDS ds = open(setup);
    ASSERT_NE(ds, nullptr);
    // The first 31 characters alone must be refused. Otherwise the sign-in below would also pass
    // with a password that lost its last character on the way.
    EXPECT_EQ(VLTwain_LoginDS(ds, "admin", password.substr(0, 31).c_str()), VLTWAIN_ERR_FAIL);
    EXPECT_EQ(VLTwain_LoginDS(ds, "admin", password.c_str()), 0);
}

TEST_F(RealSource, SignInIsRefusedWhileTheSourceIsEnabled) {
    // With "none" the interface does not close by itself, so the source is still enabled at the
    // first sign-in.
    VLTwainDS ds = open(ScannerSetup{3, 0, "none", "vorla"});
    ASSERT_NE(ds, nullptr);
    ASSERT_EQ(VLTwain_EnableDSUIOnly(ds, window_.get(), nullptr, nullptr), 0);
    EXPECT_EQ(VLTwain_LoginDS(ds, "admin", "vorla"), VLTWAIN_ERR_FAIL);
    EXPECT_EQ(VLTwain_DisableDS(ds), 0);
    // The same pair that was refused a moment ago now works, which shows that the state and not
    // the password was the reason.
    EXPECT_EQ(VLTwain_LoginDS(ds, "admin", "vorla"), 0);
}

// ---- Roller counter ----

TEST_F(RealSource, RollerCountIsReadResetAndCountsScannedPages) {
    VLTwainDS ds = open(ScannerSetup{2, 0, "accept", "vorla"});
    ASSERT_NE(ds, nullptr);
    VLTwainDeviceCustomInfo info{};
    ASSERT_EQ(VLTwain_GetDSDeviceCustomInfo(ds, &info), 0);
    EXPECT_EQ(info.rollerCount, 1200);
    ASSERT_EQ(VLTwain_ClearDSRollerCount(ds), 0);
    ASSERT_EQ(VLTwain_GetDSDeviceCustomInfo(ds, &info), 0);
    EXPECT_EQ(info.rollerCount, 0);
    // scanBatch returns after the driver has gone idle, so both counters are final when they are
    // read next.
    EXPECT_EQ(scanBatch(ds).size(), 2u);
    ASSERT_EQ(VLTwain_GetDSDeviceCustomInfo(ds, &info), 0);
    EXPECT_EQ(info.rollerCount, 2);
    // 5400 from the configuration plus the two pages just scanned; clearing the roller counter
    // must not touch it.
    EXPECT_EQ(info.intCap8852, 5402) << "the scan count goes on";
}

// ---- Logs ----

struct LogCase {
    const char* name;
    // The two pointers let the same tests run on the driver's log and on the device's log.
    int (*fetch)(VLTwainDS, const char*);
    int (*clear)(VLTwainDS);
    // Start of the log text in the configuration. The tests compare no more than this, so the
    // driver may add lines of its own behind it.
    const char* expectedStart;
};

void PrintTo(const LogCase& c, std::ostream* os) {
    *os << c.name;
}

class RealSourceLog : public RealSource, public testing::WithParamInterface<LogCase> {};

TEST_P(RealSourceLog, IsSavedToTheNamedFileAndCleared) {
    VLTwainDS ds = open();
    ASSERT_NE(ds, nullptr);
    // The space in the name checks that the path is passed on in one piece.
    const fs::path target = tempFile("saved log.txt");
    ASSERT_EQ(GetParam().fetch(ds, target.c_str()), 0);
    const std::string saved = fileText(target);
    // Searching backwards from position 0 can match only at position 0, so this asks whether the
    // text starts with the expected words.
    EXPECT_EQ(saved.rfind(GetParam().expectedStart, 0), 0u) << saved;

    ASSERT_EQ(GetParam().clear(ds), 0);
    // Fetched into the same file, so the old text must be replaced and not appended to. The
    // cleared log may hold new lines, which is why the search below asks just for the old ones.
    ASSERT_EQ(GetParam().fetch(ds, target.c_str()), 0);
    EXPECT_EQ(fileText(target).find(GetParam().expectedStart), std::string::npos);
}

TEST_P(RealSourceLog, AFolderThatIsNotThereFailsAndWritesNothing) {
    VLTwainDS ds = open();
    ASSERT_NE(ds, nullptr);
    const fs::path target = tempFile("missing") / "log.txt";
    EXPECT_EQ(GetParam().fetch(ds, target.c_str()), VLTWAIN_ERR_FAIL);
    // The folder must not be created along the way either.
    EXPECT_FALSE(fs::exists(target.parent_path()));
}

// The longest path the client sends (255 characters) reaches the driver whole.
TEST_P(RealSourceLog, TheLongestPathIsWrittenWhole) {
    VLTwainDS ds = open();
    ASSERT_NE(ds, nullptr);
    // Joining an empty name adds the closing separator, so its length is already counted in the
    // folder's size.
    const std::string folder = tempFile("").string();
    // A folder text of 20 characters gets 255 - 20 - 4 = 231 letters and the four of ".log", 255
    // in all. The folder may take up to 251 characters; beyond that the unsigned subtraction would
    // wrap around.
    const fs::path target = folder + std::string(255 - folder.size() - 4, 'n') + ".log";
    ASSERT_EQ(target.string().size(), 255u);
    ASSERT_EQ(GetParam().fetch(ds, target.c_str()), 0);
    EXPECT_EQ(fileText(target).rfind(GetParam().expectedStart, 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Logs, RealSourceLog,
    testing::Values(LogCase{"Driver", &VLTwain_GetDSDriverLog, &VLTwain_ClearDSDriverLog, "driver started"},
                    LogCase{"Device", &VLTwain_GetDSDeviceLog, &VLTwain_ClearDSDeviceLog, "jam at page 7"}),
    [](const testing::TestParamInfo<LogCase>& info) { return std::string(info.param.name); });

// ---- Settings interface alone ----

TEST_F(RealSource, SettingsInterfaceClosesItselfThroughTheCloseRequest) {
    VLTwainDS ds = open(ScannerSetup{3, 0, "accept", "vorla"});
    ASSERT_NE(ds, nullptr);
    // Cleared before the interface is shown, so that the search at the end covers everything the
    // interface causes.
    vlsane_test_clear_journal();
    ASSERT_EQ(VLTwain_EnableDSUIOnly(ds, window_.get(), nullptr, nullptr), 0);
    // A sign-in is refused while the source is enabled; once the hooked window procedure has
    // answered the close request with a disable, the source is back in state 4 and accepts it.
    EXPECT_EQ(VLTwain_LoginDS(ds, "admin", "vorla"), VLTWAIN_ERR_FAIL);
    // The sign-in serves as the probe for state 4. It has to be tried between pumps, because the
    // close request is handled only when the window's messages are.
    EXPECT_TRUE(pumpUntil([&] { return VLTwain_LoginDS(ds, "admin", "vorla") == 0; }));
    EXPECT_EQ(journal().find("startScan"), std::string::npos) << "the interface alone never scans";
}

TEST_F(RealSource, AskingForTheSettingsAgainWhileTheyAreShownKeepsTheSourceOpen) {
    VLTwainDS ds = open(ScannerSetup{3, 0, "none", "vorla"}); // the interface stays until closed
    ASSERT_NE(ds, nullptr);
    ASSERT_EQ(VLTwain_EnableDSUIOnly(ds, window_.get(), nullptr, nullptr), 0);
    // Cleared after the first showing, so a showSettingsUi found below can come only from the
    // second request.
    vlsane_test_clear_journal();
    EXPECT_EQ(VLTwain_EnableDSUIOnly(ds, window_.get(), nullptr, nullptr), 0)
        << "a second press is no failure";
    EXPECT_EQ(journal().find("showSettingsUi"), std::string::npos) << "the interface shown stays as it is";
    EXPECT_EQ(VLTwain_DisableDS(ds), 0);
    // Closed, it is shown anew.
    EXPECT_EQ(VLTwain_EnableDSUIOnly(ds, window_.get(), nullptr, nullptr), 0);
    // Also proves that a showing does leave this name in the journal, without which its absence
    // above would mean nothing.
    EXPECT_NE(journal().find("showSettingsUi"), std::string::npos);
    EXPECT_EQ(VLTwain_DisableDS(ds), 0);
}

struct SettingsCase {
    const char* name;
    // Takes the device away after the open and before the request, so the open itself still
    // succeeds.
    bool unplug;
    const char* failingOperation; // made to fail once in the driver
    int result;
};

void PrintTo(const SettingsCase& c, std::ostream* os) {
    *os << c.name;
}

class RealSourceSettings : public RealSource, public testing::WithParamInterface<SettingsCase> {};

TEST_P(RealSourceSettings, AnswersWhyTheInterfaceCannotShow) {
    VLTwainDS ds = open(ScannerSetup{3, 0, "none", "vorla"});
    ASSERT_NE(ds, nullptr);
    if (GetParam().unplug) {
        ASSERT_EQ(vlsane_test_unplug(kDevice), 0);
    }
    if (GetParam().failingOperation) {
        // The last argument is the number of times the status is given: the next call of the
        // operation fails and later ones work again.
        ASSERT_EQ(vlsane_test_set_status(GetParam().failingOperation, 9, 1), 0);
    }
    EXPECT_EQ(VLTwain_EnableDSUIOnly(ds, window_.get(), nullptr, nullptr), GetParam().result);
    if (GetParam().unplug) vlsane_test_plug(kDevice);
    // The result is not checked, since in the cases that are refused there is nothing enabled to
    // disable.
    VLTwain_DisableDS(ds);
}

INSTANTIATE_TEST_SUITE_P(Cases, RealSourceSettings,
                         testing::Values(SettingsCase{"Shown", false, nullptr, 0},
                                         SettingsCase{"Offline", true, nullptr, VLTWAIN_ERR_DEVICEOFFLINE},
                                         SettingsCase{"Refused", false, "showSettingsUi", VLTWAIN_ERR_FAIL}),
                         [](const testing::TestParamInfo<SettingsCase>& info) {
                             return std::string(info.param.name);
                         });

// A scan asked for while the source's settings window is open is refused with that reason, by
// either enable, and scans once the window is closed.
TEST_F(RealSource, AScanWhileTheSettingsWindowIsOpenIsRefusedAsSuch) {
    VLTwainDS ds = open(ScannerSetup{3, 0, "none", "vorla"});
    ASSERT_NE(ds, nullptr);
    ASSERT_EQ(VLTwain_EnableDSUIOnly(ds, window_.get(), nullptr, nullptr), 0);
    CallbackRecorder recorder;
    // The recorder is handed to both refused calls, so a callback from either of them would show
    // in its entries.
    EXPECT_EQ(VLTwain_EnableDS(ds, 0, window_.get(), &CallbackRecorder::onEvent, &recorder,
                               &CallbackRecorder::onImage, &recorder),
              VLTWAIN_ERR_SETTINGSOPEN);
    EXPECT_EQ(VLTwain_EnableDSWithSingleScan(ds, window_.get(), &CallbackRecorder::onEvent, &recorder,
                                             &CallbackRecorder::onImage, &recorder),
              VLTWAIN_ERR_SETTINGSOPEN);
    EXPECT_TRUE(recorder.entries().empty());
    EXPECT_EQ(VLTwain_DisableDS(ds), 0);
    // All three pages arriving shows that neither refusal took a page from the feeder, and that
    // the refused single scan left no count of one behind.
    EXPECT_EQ(scanBatch(ds), (std::vector<int>{1, 2, 3})) << "the whole batch once the window is closed";
}

// ---- Scanning ----

TEST_F(RealSource, ABatchArrivesWholeAndInOrder) {
    VLTwainDS ds = open(ScannerSetup{6, 0, "accept", "vorla"});
    ASSERT_NE(ds, nullptr);
    // Comparing the marks as a list catches lost, doubled and swapped pages at once.
    EXPECT_EQ(scanBatch(ds), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(RealSource, ASingleScanTakesOnePageAndRestoresTheTransferCount) {
    VLTwainDS ds = open(ScannerSetup{4, 0, "accept", "vorla"});
    ASSERT_NE(ds, nullptr);
    CallbackRecorder recorder;
    recorder.keepImages = true;
    recorder.afterEvent = [](VLTwainDS source, unsigned event) {
        if (event == VLTWAIN_DSEVENT_FINISH) VLTwain_DisableDS(source);
    };
    ASSERT_EQ(VLTwain_EnableDSWithSingleScan(ds, window_.get(), &CallbackRecorder::onEvent, &recorder,
                                             &CallbackRecorder::onImage, &recorder),
              0);
    ASSERT_TRUE(pumpUntil([&] { return finished(recorder); }));
    waitUntilIdle();
    // Stops the test on an empty batch, where front() below would be undefined.
    ASSERT_EQ(imageCount(recorder), 1u);
    EXPECT_EQ(pageNumberOf(recorder.keptImages().front()), 1);
    // The source's own count (all pages) is back: the next scan takes the whole feeder.
    EXPECT_EQ(scanBatch(ds).size(), 4u);
}

TEST_F(RealSource, ScanningFromTheSourcesInterfaceDeliversTheBatch) {
    VLTwainDS ds = open(ScannerSetup{3, 0, "scan", "vorla"});
    ASSERT_NE(ds, nullptr);
    // The interface itself asks for the scan here, so the source is enabled with its interface
    // shown and the pages follow without another call.
    EXPECT_EQ(scanBatch(ds, 1), (std::vector<int>{1, 2, 3}));
}

TEST_F(RealSource, AnEmptyFeederRefusesTheScanAndCallsNothing) {
    ScannerSetup setup;
    setup.feederLoaded = false;
    VLTwainDS ds = open(setup);
    ASSERT_NE(ds, nullptr);
    CallbackRecorder recorder;
    EXPECT_EQ(VLTwain_EnableDS(ds, 0, window_.get(), &CallbackRecorder::onEvent, &recorder,
                               &CallbackRecorder::onImage, &recorder),
              VLTWAIN_ERR_NOPAPER);
    EXPECT_EQ(VLTwain_EnableDSWithSingleScan(ds, window_.get(), &CallbackRecorder::onEvent, &recorder,
                                             &CallbackRecorder::onImage, &recorder),
              VLTWAIN_ERR_NOPAPER);
    waitUntilIdle();
    // A refused scan has no finish event to wait for. The idle wait and these few pumps give a
    // stray notification the chance to arrive before the recorder is checked.
    for (int pump = 0; pump < 5; ++pump)
        window_->pump();
    EXPECT_TRUE(recorder.entries().empty());
    // Still in state 4: settings can be changed and a sign-in is accepted.
    EXPECT_EQ(VLTwain_LoginDS(ds, "admin", "vorla"), 0);
}

struct StartRefusalCase {
    const char* name;
    bool unplug;
    // Separate from unplug because here the device stays reachable and the driver itself turns the
    // start down; the cases pair each status with the error the application sees.
    int driverStatus; // answered once by the driver's start of the scan; 0 for none
    int result;
};

void PrintTo(const StartRefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class RealSourceStartRefusal : public RealSource, public testing::WithParamInterface<StartRefusalCase> {};

TEST_P(RealSourceStartRefusal, NamesWhyTheScanCannotStart) {
    VLTwainDS ds = open(ScannerSetup{3, 0, "accept", "vorla"});
    ASSERT_NE(ds, nullptr);
    if (GetParam().unplug) {
        ASSERT_EQ(vlsane_test_unplug(kDevice), 0);
    }
    if (GetParam().driverStatus) {
        ASSERT_EQ(vlsane_test_set_status("startScan", GetParam().driverStatus, 1), 0);
    }
    CallbackRecorder recorder;
    EXPECT_EQ(VLTwain_EnableDS(ds, 0, window_.get(), &CallbackRecorder::onEvent, &recorder,
                               &CallbackRecorder::onImage, &recorder),
              GetParam().result);
    // Plugged in again before the scan below, which needs the device; a status set above was used
    // up by the refused start.
    if (GetParam().unplug) vlsane_test_plug(kDevice);
    EXPECT_TRUE(recorder.entries().empty());
    EXPECT_EQ(scanBatch(ds), (std::vector<int>{1, 2, 3})) << "the next scan starts";
}

INSTANTIATE_TEST_SUITE_P(Cases, RealSourceStartRefusal,
                         testing::Values(StartRefusalCase{"Offline", true, 0, VLTWAIN_ERR_DEVICEOFFLINE},
                                         StartRefusalCase{"Busy", false, 0x113, VLTWAIN_ERR_DEVICEBUSY},
                                         StartRefusalCase{"NoPaper", false, 7, VLTWAIN_ERR_NOPAPER},
                                         StartRefusalCase{"Jammed", false, 6, VLTWAIN_ERR_FAIL}),
                         [](const testing::TestParamInfo<StartRefusalCase>& info) {
                             return std::string(info.param.name);
                         });

// The events between the start and the end of a batch, images left out.
std::vector<unsigned> eventsBetween(const CallbackRecorder& recorder) {
    // An exact comparison with this list shows both that the expected event came and that no
    // second one did.
    std::vector<unsigned> events;
    for (const auto& entry : recorder.entries())
        if (entry.kind == CallbackRecorder::Entry::PageLost || entry.kind == CallbackRecorder::Entry::Stopped)
            events.push_back(entry.event);
    return events;
}

TEST_F(RealSource, APaperJamEndsTheBatchAfterThePagesBeforeItAndSaysSo) {
    ScannerSetup setup;
    setup.pages = 5;
    // Two of the five sheets pass before the jam, so the batch has to deliver pages 1 and 2 and
    // then report the stop.
    setup.jamAfter = 2;
    VLTwainDS ds = open(setup);
    ASSERT_NE(ds, nullptr);
    CallbackRecorder recorder;
    EXPECT_EQ(scanBatch(ds, recorder), (std::vector<int>{1, 2}));
    EXPECT_EQ(eventsBetween(recorder), (std::vector<unsigned>{VLTWAIN_DSEVENT_PAPERJAM}));
    // The source is usable again afterwards.
    VLTwainDeviceCustomInfo info{};
    ASSERT_EQ(VLTwain_GetDSDeviceCustomInfo(ds, &info), 0);
    // 1200 plus the two delivered pages; the sheet that jammed is not counted.
    EXPECT_EQ(info.rollerCount, 1202);
}

TEST_F(RealSource, ARefusedSingleScanLeavesTheTransferCountAsItWas) {
    VLTwainDS ds = open(ScannerSetup{4, 0, "accept", "vorla"});
    ASSERT_NE(ds, nullptr);
    // The start fails after the single scan has asked for one page, which is the moment at which
    // the source's own count could be lost.
    ASSERT_EQ(vlsane_test_set_status("startScan", 9, 1), 0);
    CallbackRecorder recorder;
    EXPECT_EQ(VLTwain_EnableDSWithSingleScan(ds, window_.get(), &CallbackRecorder::onEvent, &recorder,
                                             &CallbackRecorder::onImage, &recorder),
              VLTWAIN_ERR_FAIL);
    // A count of one left behind would end this batch after page 1.
    EXPECT_EQ(scanBatch(ds), (std::vector<int>{1, 2, 3, 4}));
    // Checked after the later batch on purpose: that batch has its own recorder, so an entry here
    // would mean that the refused call's callbacks were still in use.
    EXPECT_TRUE(recorder.entries().empty());
}

TEST_F(RealSource, ASingleDuplexScanTakesOneSheetAndLeavesNothingForTheNextScan) {
    ScannerSetup setup;
    setup.pages = 3;
    setup.duplex = true;
    VLTwainDS ds = open(setup);
    ASSERT_NE(ds, nullptr);
    CallbackRecorder recorder;
    recorder.keepImages = true;
    recorder.afterEvent = [](VLTwainDS source, unsigned event) {
        if (event == VLTWAIN_DSEVENT_FINISH) VLTwain_DisableDS(source);
    };
    ASSERT_EQ(VLTwain_EnableDSWithSingleScan(ds, window_.get(), &CallbackRecorder::onEvent, &recorder,
                                             &CallbackRecorder::onImage, &recorder),
              0);
    ASSERT_TRUE(pumpUntil([&] { return finished(recorder); }));
    waitUntilIdle();
    std::vector<int> single;
    for (VLImage image : recorder.keptImages())
        single.push_back(pageNumberOf(image));
    EXPECT_EQ(single, (std::vector<int>{1, 1})) << "front and back of one sheet";
    // A back side left over from the single scan would appear here as an extra 1 at the front.
    EXPECT_EQ(scanBatch(ds), (std::vector<int>{1, 1, 2, 2, 3, 3}));
}

TEST_F(RealSource, ADeviceUnpluggedDuringABatchEndsItWithTheFinishEvent) {
    // Twenty pages at 120 a minute take about ten seconds, so most of the batch is still to come
    // when the first page has arrived.
    VLTwainDS ds = open(ScannerSetup{20, 120, "accept", "vorla"});
    ASSERT_NE(ds, nullptr);
    CallbackRecorder recorder;
    recorder.afterEvent = [](VLTwainDS source, unsigned event) {
        if (event == VLTWAIN_DSEVENT_FINISH) VLTwain_DisableDS(source);
    };
    ASSERT_EQ(VLTwain_EnableDS(ds, 0, window_.get(), &CallbackRecorder::onEvent, &recorder,
                               &CallbackRecorder::onImage, &recorder),
              0);
    // Waits for a page so that the device is lost during the batch; unplugged earlier, the start
    // itself might be what fails.
    ASSERT_TRUE(pumpUntil([&] { return imageCount(recorder) >= 1; }));
    ASSERT_EQ(vlsane_test_unplug(kDevice), 0);
    EXPECT_TRUE(pumpUntil([&] { return finished(recorder); }));
    EXPECT_LT(imageCount(recorder), 20u);
    EXPECT_EQ(eventsBetween(recorder), (std::vector<unsigned>{VLTWAIN_DSEVENT_DEVICELOST}));
    // Closed while the device is still missing, as closing must succeed without it.
    close(ds);
    vlsane_test_plug(kDevice);
}

// A page the scanner fed but whose transfer failed is reported; the batch goes on and ends plainly.
class RealSourceLostPage : public RealSource, public testing::WithParamInterface<const char*> {};

TEST_P(RealSourceLostPage, IsReportedAndTheOtherPagesArrive) {
    ScannerSetup setup;
    setup.pages = 4;
    VLTwainDS ds = open(setup);
    ASSERT_NE(ds, nullptr);
    ASSERT_EQ(vlsane_test_set_status(GetParam(), 1, 1), 0); // the first page's
    CallbackRecorder recorder;
    // The batch starts at 2 because the lost page was fed all the same; it is neither repeated nor
    // delivered as an empty image.
    EXPECT_EQ(scanBatch(ds, recorder), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(eventsBetween(recorder), (std::vector<unsigned>{VLTWAIN_DSEVENT_PAGELOST}));
}

// The application must see the same outcome whichever of the two driver operations fails for the
// page.
INSTANTIATE_TEST_SUITE_P(Operations, RealSourceLostPage, testing::Values("chunkAt", "imageParams"));

TEST_F(RealSource, ClosingInTheMiddleOfABatchStopsItCleanly) {
    // Two pages a second: the batch is still running when the first page has arrived.
    VLTwainDS ds = open(ScannerSetup{20, 120, "accept", "vorla"});
    ASSERT_NE(ds, nullptr);
    // Given no afterEvent, so nothing but the close below stops the batch.
    CallbackRecorder recorder;
    ASSERT_EQ(VLTwain_EnableDS(ds, 0, window_.get(), &CallbackRecorder::onEvent, &recorder,
                               &CallbackRecorder::onImage, &recorder),
              0);
    ASSERT_TRUE(pumpUntil([&] { return imageCount(recorder) >= 1; }));
    close(ds);
    // Taken once the close has returned. Callbacks up to that moment are allowed, and later ones
    // are not, since the application may have freed what they point to.
    const std::size_t seen = recorder.entries().size();
    EXPECT_LT(imageCount(recorder), 20u);
    // Gives work still running in the driver time to end, so that a late callback would be counted
    // by the comparison below.
    EXPECT_EQ(vlsane_test_wait_idle(20000), 0);
    EXPECT_EQ(recorder.entries().size(), seen) << "no callback after the close has returned";

    // The device is free again: a new open scans from the start.
    VLTwainDS again = nullptr;
    ASSERT_EQ(VLTwain_OpenDefaultDS(dsm_, &again), 0);
    opened_.push_back(again);
    VLTwainDeviceCustomInfo info{};
    EXPECT_EQ(VLTwain_GetDSDeviceCustomInfo(again, &info), 0);
    // Reading the serial number shows that the new handle really reaches the device and that the
    // stopped batch no longer holds it.
    EXPECT_STREQ(info.serialNumber, "R7A0000001");
}

} // namespace
