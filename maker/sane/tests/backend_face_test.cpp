// The simulated scanner through the maintenance tool's face: device events, io-control codes,
// corrections and firmware upgrade, and what the data-source face sees of them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "sane_backend.h"
#include "test_support.h"

namespace vlsane::test {
namespace {

// Tests open, plug and unplug the device by this name, and its event records are expected to carry
// it.
constexpr const char* DeviceName = "VORLASCAN R700";

// What the backend callback saw: events with the record's name and opened flag, or the text.
struct BackendEvents {
    EventLog log;
    // Guards `opened`, which the callback appends to. It gets one entry per arrival or departure
    // and none for other events, so its indexes can differ from those of the log.
    std::mutex mutex;
    std::vector<int32_t> opened;
};

int onBackendEvent(intptr_t, int event, void* data, intptr_t, void* param) {
    auto* events = static_cast<BackendEvents*>(param);
    std::string text;
    if (event == VLSANE_EVENT_DEVICE_ARRIVED || event == VLSANE_EVENT_DEVICE_LEFT) {
        // Read the record as the maintenance tool does: the name pointer first, the flag after four
        // pointers (byte 32 in 64-bit builds, 16 in 32-bit ones).
        const char* name = *static_cast<const char* const*>(data);
        int32_t opened = 0;
        std::memcpy(&opened, static_cast<const char*>(data) + 4 * sizeof(void*), sizeof opened);
        text = name ? name : "";
        std::lock_guard<std::mutex> lock(events->mutex);
        events->opened.push_back(opened);
    } else if (data) {
        text = static_cast<const char*>(data);
    }
    // Logged last: a test waiting on the log may go on as soon as the event is there, and must
    // then find its opened flag already stored.
    events->log.add(event, text);
    return 0;
}

// Runs the backend with one open device for each test. The callback gets a pointer to events_, so
// the backend has to be stopped in TearDown, before the members are destroyed.
class BackendFace : public FreshState {
protected:
    void start(const std::string& profile) {
        useProfile(profile);
        startConfigured();
    }
    // The profile "full" with the device's slow operations taking `timing` (JSON members).
    void startSlow(const std::string& timing) {
        // The timing is spliced in behind a member the profile is known to hold, giving for
        // example "pagesPerMinute": 0, "firmwareWriteMs": 60000. If the profile's text no longer
        // matches, the assertion stops the start here instead of letting it run at the usual
        // speed.
        std::ifstream in(profilePath("full"));
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string member = "\"pagesPerMinute\": 0";
        const size_t at = text.find(member);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, member.size(), member + ", " + timing);
        useConfigText(text);
        startConfigured();
    }
    void startConfigured() {
        ASSERT_EQ(sane_vlsane_init_ex(nullptr, onBackendEvent, &events_), 0);
        // Set as soon as init has succeeded, so that TearDown also stops the backend when the
        // arrival or the opening below fails.
        started_ = true;
        // Waiting before the open fixes the start of every log: the first event is the arrival,
        // and its opened flag is still 0.
        ASSERT_TRUE(events_.log.waitFor(VLSANE_EVENT_DEVICE_ARRIVED));
        ASSERT_EQ(sane_vlsane_open(DeviceName, &handle_), 0);
    }
    // The handle is closed before the backend stops. A test that closes or exits by itself resets
    // handle_ and started_, so that neither is done again here.
    void TearDown() override {
        if (handle_) sane_vlsane_close(handle_);
        if (started_) sane_vlsane_exit();
    }
    // The length the driver writes back stays in the local copy; a test that checks it calls
    // sane_vlsane_io_control directly.
    int io(unsigned code, void* data, unsigned length) {
        unsigned inOut = length;
        return sane_vlsane_io_control(handle_, code, data, &inOut);
    }
    // A refused call can leave the value at 0, so a test that must tell this from a real 0 passes
    // `status`.
    int32_t readInt(unsigned code, int* status = nullptr) {
        int32_t value = 0;
        const int answer = io(code, &value, 4);
        if (status) *status = answer;
        return value;
    }
    // Asks twice: the first call has no buffer and is expected to answer "too small" with the
    // needed length, the second fills a buffer of that length. Any other first answer is handed on
    // with an empty text.
    std::string readText(unsigned code, int* status) {
        unsigned length = 0;
        *status = sane_vlsane_io_control(handle_, code, nullptr, &length);
        if (*status != VLSANE_STATUS_BUFFER_TOO_SMALL) return {};
        // Filled with a non-zero byte so that the end of the string has to come from the driver
        // and not from zeroed memory.
        std::vector<char> buffer(length, '\x7f');
        *status = sane_vlsane_io_control(handle_, code, buffer.data(), &length);
        return std::string(buffer.data());
    }

    BackendEvents events_;
    vlsane_handle handle_ = nullptr;
    bool started_ = false;
};

TEST_F(BackendFace, PluggingAndUnpluggingReachTheCallbackWithTheDeviceRecord) {
    start("full");
    ASSERT_EQ(vlsane_test_unplug(DeviceName), 0);
    ASSERT_TRUE(events_.log.waitFor(VLSANE_EVENT_DEVICE_LEFT));
    ASSERT_EQ(vlsane_test_plug(DeviceName), 0);
    // The log still holds the arrival from start(), so the second one has to be awaited; waiting
    // for one would return at once.
    ASSERT_TRUE(events_.log.waitFor(VLSANE_EVENT_DEVICE_ARRIVED, 2));
    EXPECT_EQ(events_.log.events(), (std::vector<int>{4, 5, 4}));
    EXPECT_EQ(events_.log.texts(), (std::vector<std::string>{DeviceName, DeviceName, DeviceName}));
    std::lock_guard<std::mutex> lock(events_.mutex);
    // The first arrival came before start() opened the device, the departure and the second
    // arrival while handle_ was open.
    EXPECT_EQ(events_.opened, (std::vector<int32_t>{0, 1, 1})) << "opened while this process holds it";
    // Ties the offset that onBackendEvent reads by hand to the declared record: four pointers of 8
    // bytes make 32, four of 4 bytes make 16.
    EXPECT_EQ(offsetof(vlsane_device_record, opened), sizeof(void*) == 8 ? 32u : 16u);
}

TEST_F(BackendFace, IoControlCodesAnswerTheDeviceValues) {
    start("full");
    struct Case {
        unsigned code;
        int32_t value;
    };
    for (const Case& c :
         {Case{VLSANE_IO_CTRL_GET_SCAN_COUNT, 5400}, Case{VLSANE_IO_CTRL_GET_ROLLER_COUNT, 1200},
          Case{VLSANE_IO_CTRL_GET_SPEED_MODE, 2}, Case{VLSANE_IO_CTRL_GET_DEVICE_ID, 0x07000001}}) {
        // Starts at -1 so that a status nobody wrote cannot pass for success.
        int status = -1;
        EXPECT_EQ(readInt(c.code, &status), c.value) << std::hex << c.code;
        EXPECT_EQ(status, 0) << std::hex << c.code;
    }
    int status = -1;
    EXPECT_EQ(readText(VLSANE_IO_CTRL_GET_SERIAL_NUMBER, &status), "R7A0000001");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readText(VLSANE_IO_CTRL_GET_FIRMWARE_NUMBER, &status), "R7393B0500");
    EXPECT_EQ(status, 0);
    // The serial number has ten characters, so with its terminator it needs 11 bytes. The refused
    // call must write that length over the 4 it was given.
    unsigned tooShort = 4;
    char small[4];
    EXPECT_EQ(sane_vlsane_io_control(handle_, VLSANE_IO_CTRL_GET_SERIAL_NUMBER, small, &tooShort),
              VLSANE_STATUS_BUFFER_TOO_SMALL);
    EXPECT_EQ(tooShort, 11u);
    char motor[256] = {};
    int info = -1;
    EXPECT_EQ(sane_vlsane_control_option(handle_, 0x885D, VLSANE_ACTION_GET_VALUE, motor, &info), 0);
    EXPECT_STREQ(motor, "M1.02");
    EXPECT_EQ(info, 0);
    // The two refusals differ: an unknown code on an open handle is unsupported, while a null
    // handle is invalid even with a known code.
    EXPECT_EQ(io(0xC0DE999, nullptr, 0), VLSANE_STATUS_UNSUPPORTED);
    EXPECT_EQ(sane_vlsane_io_control(nullptr, VLSANE_IO_CTRL_GET_SPEED_MODE, motor, nullptr),
              VLSANE_STATUS_INVALID);
}

TEST_F(BackendFace, ADeviceWithoutOptionalFeaturesAnswersUnsupported) {
    start("no-features");
    for (unsigned code :
         {VLSANE_IO_CTRL_CLEAR_ROLLER_COUNT, VLSANE_IO_CTRL_GET_SCAN_COUNT, VLSANE_IO_CTRL_GET_ROLLER_COUNT,
          VLSANE_IO_CTRL_GET_SPEED_MODE, VLSANE_IO_CTRL_GET_DEVICE_ID, VLSANE_IO_CTRL_GET_SERIAL_NUMBER,
          VLSANE_IO_CTRL_GET_FIRMWARE_NUMBER, VLSANE_IO_CTRL_START_FLAT_CORRECTION,
          VLSANE_IO_CTRL_START_TEST_SCAN, VLSANE_IO_CTRL_SET_DISTORTION, VLSANE_IO_CTRL_GET_DISTORTION}) {
        // Four bytes are enough for the integer codes, so a refusal comes from the missing feature
        // and not from the arguments.
        int32_t value = 0;
        unsigned length = 4;
        EXPECT_EQ(sane_vlsane_io_control(handle_, code, &value, &length), VLSANE_STATUS_UNSUPPORTED)
            << std::hex << code;
    }
    // With the feature present, a file that does not exist gives an input/output error; here the
    // missing feature has to be answered instead.
    EXPECT_EQ(
        sane_vlsane_io_control(handle_, VLSANE_IO_CTRL_UPGRADE_FIRMWARE, const_cast<char*>("/x"), nullptr),
        VLSANE_STATUS_UNSUPPORTED);
    char motor[256] = {};
    EXPECT_EQ(sane_vlsane_control_option(handle_, 0x885D, VLSANE_ACTION_GET_VALUE, motor, nullptr),
              VLSANE_STATUS_UNSUPPORTED);
    EXPECT_EQ(motor[0], '\0');
}

TEST_F(BackendFace, ClearingTheRollerCountIsSeenByTheDataSourceFace) {
    start("full");
    ASSERT_EQ(initialize(0), 0);
    ScannerInterface* scanner = nullptr;
    ASSERT_EQ(open_scanner(DeviceIdR700, &scanner, false), 0);
    EXPECT_EQ(io(VLSANE_IO_CTRL_CLEAR_ROLLER_COUNT, nullptr, 0), 0);
    EXPECT_EQ(readInt(VLSANE_IO_CTRL_GET_ROLLER_COUNT), 0);
    // A scan counts its sheets on both counters.
    auto scan = std::make_unique<EventLog>();
    // The data-source face gets a log of its own, so that its scan events do not mix with those
    // the backend callback puts into events_.
    scanner->setEventCallback(recordEvent, scan.get());
    ASSERT_EQ(scanner->startScan(), 0);
    ASSERT_TRUE(scan->waitFor(EventScanEnded));
    // Three sheets are scanned: the cleared roller count goes from 0 to 3, while the scan count,
    // which clearing left alone, goes from 5400 to 5403.
    EXPECT_EQ(readInt(VLSANE_IO_CTRL_GET_ROLLER_COUNT), 3);
    EXPECT_EQ(readInt(VLSANE_IO_CTRL_GET_SCAN_COUNT), 5403);
    scanner->release();
    uninitialize(0);
}

TEST_F(BackendFace, FlatCorrectionReportsProgressAndItsEndText) {
    start("full");
    int32_t colour = 1;
    ASSERT_EQ(io(VLSANE_IO_CTRL_START_FLAT_CORRECTION, &colour, 4), 0);
    ASSERT_TRUE(events_.log.waitFor(VLSANE_EVENT_SCAN_FINISHED));
    const std::vector<int> seen = events_.log.events();
    const std::vector<std::string> texts = events_.log.texts();
    // The arrival, two progress texts and the end. Texts are logged at the same indexes, so
    // texts[1] is the first progress and texts[3] the end.
    ASSERT_EQ(seen, (std::vector<int>{4, 6, 6, 12}));
    EXPECT_EQ(texts[1], "Preparing");
    EXPECT_EQ(texts[3], VLSANE_TEXT_FLAT_CORRECTION_DONE);
}

// The shipped configuration gives the flat-field correction's progress in each language the driver
// speaks; the language is the one its windows take (here from the locale, as for a host without a
// language library).
struct CorrectionLanguage {
    const char* locale;
    std::vector<std::string> texts;
};

class BackendFaceLanguage : public BackendFace, public testing::WithParamInterface<CorrectionLanguage> {};

TEST_P(BackendFaceLanguage, FlatCorrectionTellsItsProgressInTheDriversLanguage) {
    // LC_ALL and LC_MESSAGES take precedence over LANG, so either one left set by the surrounding
    // environment would hide the locale under test.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    setenv("LANG", GetParam().locale, 1);
    setenv("VLSANE_CONFIG", (std::string(VL_SOURCE_DIR) + "/maker/sane/vlsane.json").c_str(), 1);
    // start() would select a test profile, so its steps are repeated here for the shipped
    // configuration. The environment has to be set before init.
    ASSERT_EQ(sane_vlsane_init_ex(nullptr, onBackendEvent, &events_), 0);
    started_ = true;
    ASSERT_TRUE(events_.log.waitFor(VLSANE_EVENT_DEVICE_ARRIVED));
    ASSERT_EQ(sane_vlsane_open(DeviceName, &handle_), 0);
    int32_t colour = 1;
    ASSERT_EQ(io(VLSANE_IO_CTRL_START_FLAT_CORRECTION, &colour, 4), 0);
    ASSERT_TRUE(events_.log.waitFor(VLSANE_EVENT_SCAN_FINISHED));
    std::vector<std::string> texts = events_.log.texts();
    ASSERT_EQ(texts.size(), GetParam().texts.size() + 2) << "arrival, the progress, the end";
    EXPECT_EQ(texts.back(), VLSANE_TEXT_FLAT_CORRECTION_DONE);
    // Drops the arrival's text in front and the end text behind: of five texts logged, the three
    // progress texts remain.
    EXPECT_EQ(std::vector<std::string>(texts.begin() + 1, texts.end() - 1), GetParam().texts);
}

// The tests are named by index because a locale such as en_GB.UTF-8 holds characters that a test
// name may not contain. The "C" case shows that a locale naming no language gives the English
// texts.
INSTANTIATE_TEST_SUITE_P(
    Languages, BackendFaceLanguage,
    testing::Values(
        CorrectionLanguage{"zh_CN.UTF-8", {"正在准备", "正在扫描校正纸", "正在写入校正数据"}},
        CorrectionLanguage{"en_GB.UTF-8",
                           {"Preparing", "Scanning the calibration sheet", "Writing the correction"}},
        CorrectionLanguage{"C", {"Preparing", "Scanning the calibration sheet", "Writing the correction"}}),
    [](const testing::TestParamInfo<CorrectionLanguage>& info) { return std::to_string(info.index); });

// A device unplugged while the firmware is written keeps its old firmware, and the write fails; plugged
// in again, both faces read the old number.
TEST_F(BackendFace, AFirmwareWriteFailsWhenTheDeviceLeavesMidwayAndTheOldFirmwareStays) {
    // A write of a minute cannot end by itself in the short pause before the unplugging, so the
    // failure below must come from the device leaving.
    startSlow("\"firmwareWriteMs\": 60000");
    const std::string firmware = std::string(std::getenv("TMPDIR")) + "/R7393B0900.zip";
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // upgrade reads it. Its name carries R7393B0900, which would show up below if the write had
    // taken effect.
    std::ofstream(firmware) << "firmware image";
    std::atomic<int> status{-1};
    // The upgrade call blocks until the write ends, so it runs on its own thread while this one
    // unplugs the device. The status is checked only after the join.
    std::thread writing([&] {
        status = sane_vlsane_io_control(handle_, VLSANE_IO_CTRL_UPGRADE_FIRMWARE,
                                        const_cast<char*>(firmware.c_str()), nullptr);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the write is under way
    ASSERT_EQ(vlsane_test_unplug(DeviceName), 0);
    writing.join();
    EXPECT_EQ(status, VLSANE_STATUS_IO_ERROR);
    ASSERT_EQ(vlsane_test_plug(DeviceName), 0);
    int read = -1;
    EXPECT_EQ(readText(VLSANE_IO_CTRL_GET_FIRMWARE_NUMBER, &read), "R7393B0500");
    // Unplugged, the write does not start.
    ASSERT_EQ(vlsane_test_unplug(DeviceName), 0);
    EXPECT_EQ(sane_vlsane_io_control(handle_, VLSANE_IO_CTRL_UPGRADE_FIRMWARE,
                                     const_cast<char*>(firmware.c_str()), nullptr),
              VLSANE_STATUS_IO_ERROR);
    ASSERT_EQ(vlsane_test_plug(DeviceName), 0);
    EXPECT_EQ(readText(VLSANE_IO_CTRL_GET_FIRMWARE_NUMBER, &read), "R7393B0500");
    // The data source reads the same number.
    ASSERT_EQ(initialize(0), 0);
    ScannerInterface* scanner = nullptr;
    ASSERT_EQ(open_scanner(DeviceIdR700, &scanner, false), 0);
    std::string seen;
    // The lambda captures nothing and reaches `seen` through the context pointer. Of the values
    // offered it keeps the one marked as current; the cast to std::string holds because this
    // option's values are texts.
    scanner->enumerateOptionValues(
        OptionFirmwareNumber,
        [](const void* value, int32_t roles, int32_t, void* context) {
            if (roles & RoleCurrent)
                *static_cast<std::string*>(context) = *static_cast<const std::string*>(value);
            return true;
        },
        &seen);
    EXPECT_EQ(seen, "R7393B0500");
    scanner->release();
    uninitialize(0);
}

// A correction whose device leaves midway ends with the failure text, not with its own end, and tells
// no progress after it; a device that is not there does not start one.
TEST_F(BackendFace, ACorrectionEndsWithAFailureWhenTheDeviceLeavesMidway) {
    // Steps of a second leave time to unplug the device after the first progress text and before
    // the next one is due.
    startSlow("\"correctionStepMs\": 1000");
    int32_t colour = 0;
    ASSERT_EQ(io(VLSANE_IO_CTRL_START_FLAT_CORRECTION, &colour, 4), 0);
    ASSERT_TRUE(events_.log.waitFor(VLSANE_EVENT_STATUS_TEXT));
    ASSERT_EQ(vlsane_test_unplug(DeviceName), 0);
    ASSERT_TRUE(events_.log.waitFor(VLSANE_EVENT_SCAN_FINISHED));
    ASSERT_EQ(vlsane_test_wait_idle(20000), 0); // every step that was due has run
    // Only one progress text, from before the departure. The failed correction ends with the same
    // event 12 as a successful one, so only the text tells them apart.
    EXPECT_EQ(events_.log.events(), (std::vector<int>{4, 6, 5, 12}));
    EXPECT_EQ(events_.log.texts().back(), VLSANE_TEXT_DEVICE_LEFT);
    EXPECT_EQ(io(VLSANE_IO_CTRL_START_FLAT_CORRECTION, &colour, 4), VLSANE_STATUS_IO_ERROR);
}

TEST_F(BackendFace, DistortionIsMeasuredReadAndWritten) {
    start("full");
    // Sixty bytes rounded up to whole doubles: with 8-byte doubles 60 / 8 + 1 gives 8 of them, 64
    // bytes, aligned for reading as double.
    double result[60 / sizeof(double) + 1] = {};
    EXPECT_NE(io(VLSANE_IO_CTRL_GET_DISTORTION_RESULT, result, 4), 0) << "no test sheet scanned yet";
    // The colour mode is passed with its length and without the terminator, as is the unknown name
    // "mauve" with 5.
    EXPECT_EQ(io(VLSANE_IO_CTRL_SET_COLOR_MODE, const_cast<char*>(VLSANE_TEXT_COLOR_MODE_GRAY),
                 std::strlen(VLSANE_TEXT_COLOR_MODE_GRAY)),
              0);
    EXPECT_EQ(io(VLSANE_IO_CTRL_SET_COLOR_MODE, const_cast<char*>("mauve"), 5), VLSANE_STATUS_INVALID);
    int32_t dpi = 300;
    EXPECT_EQ(io(VLSANE_IO_CTRL_SET_RESOLUTION, &dpi, 4), 0);
    int32_t one = 1;
    ASSERT_EQ(io(VLSANE_IO_CTRL_START_TEST_SCAN, &one, 4), 0);
    ASSERT_TRUE(events_.log.waitFor(VLSANE_EVENT_SCAN_FINISHED));
    EXPECT_EQ(events_.log.texts().back(), VLSANE_TEXT_TEST_SCAN_DONE);
    ASSERT_EQ(io(VLSANE_IO_CTRL_GET_DISTORTION_RESULT, result, 4), 0);
    EXPECT_DOUBLE_EQ(result[2], 0.25);
    float value = 1.25f;
    ASSERT_EQ(io(VLSANE_IO_CTRL_SET_DISTORTION, &value, 4), 0);
    // Starts at a value other than the one written, so that 1.25 can only come from the driver.
    float readBack = 1.0f;
    ASSERT_EQ(io(VLSANE_IO_CTRL_GET_DISTORTION, &readBack, 4), 0);
    EXPECT_FLOAT_EQ(readBack, 1.25f);
    float nonsense = -3.0f;
    EXPECT_EQ(io(VLSANE_IO_CTRL_SET_DISTORTION, &nonsense, 4), VLSANE_STATUS_INVALID);
}

TEST_F(BackendFace, AFirmwareFileChangesTheFirmwareNumberOfBothFaces) {
    start("full");
    const std::string folder = std::string(std::getenv("TMPDIR")) + "/";
    auto write = [&](const std::string& name, const std::string& content) {
        std::ofstream(folder + name, std::ios::binary) << content;
        return folder + name;
    };
    struct Case {
        std::string path;
        int status;
        const char* firmware;
    };
    // The order matters, as each case starts from the firmware the one before left. The marker in
    // the content gives B0600, the file name gives B0700 when there is no marker, and the two
    // failures must leave B0700 in place. The files are all written while this array is built.
    const Case cases[] = {
        {write("{644759d6}.zip",
               std::string("PK\x03\x04 padding ") + VLSANE_FIRMWARE_MARKER + "R7393B0600 rest"),
         0, "R7393B0600"},
        {write("R7393B0700.zip", "no marker"), 0, "R7393B0700"},
        {write("update.zip", "no marker and no number"), VLSANE_STATUS_IO_ERROR, "R7393B0700"},
        {folder + "missing.zip", VLSANE_STATUS_IO_ERROR, "R7393B0700"},
    };
    // Initialized once, before the first upgrade, so the data source has to notice changes made
    // while it is already running.
    ASSERT_EQ(initialize(0), 0);
    for (const Case& c : cases) {
        EXPECT_EQ(sane_vlsane_io_control(handle_, VLSANE_IO_CTRL_UPGRADE_FIRMWARE,
                                         const_cast<char*>(c.path.c_str()), nullptr),
                  c.status)
            << c.path;
        int status = -1;
        EXPECT_EQ(readText(VLSANE_IO_CTRL_GET_FIRMWARE_NUMBER, &status), c.firmware);
        // The data source opens the scanner afresh and reads the firmware number option.
        ScannerInterface* scanner = nullptr;
        ASSERT_EQ(open_scanner(DeviceIdR700, &scanner, false), 0);
        std::string seen;
        scanner->enumerateOptionValues(
            OptionFirmwareNumber,
            [](const void* value, int32_t roles, int32_t, void* context) {
                if (roles & RoleCurrent)
                    *static_cast<std::string*>(context) = *static_cast<const std::string*>(value);
                return true;
            },
            &seen);
        EXPECT_EQ(seen, c.firmware);
        scanner->release();
    }
    uninitialize(0);
}

TEST_F(BackendFace, AnotherProcessSeesTheUpgradedFirmwareAndTheCounters) {
    useProfile("full");
    const std::string firmware = std::string(std::getenv("TMPDIR")) + "/R7393B0900.zip";
    std::ofstream(firmware) << "firmware image";
    // Forked before either process has started the backend, which is why start() is not used: a
    // fork copies only the calling thread, so threads of a running backend would be missing in the
    // child.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) { // the maintenance tool's process
        vlsane_handle handle = nullptr;
        bool done =
            sane_vlsane_init_ex(nullptr, nullptr, nullptr) == 0 && sane_vlsane_open(DeviceName, &handle) == 0;
        unsigned length = 0;
        // Each step runs only if those before it succeeded, while the close and the exit below run
        // in any case.
        done = done && sane_vlsane_io_control(handle, VLSANE_IO_CTRL_UPGRADE_FIRMWARE,
                                              const_cast<char*>(firmware.c_str()), nullptr) == 0;
        done =
            done && sane_vlsane_io_control(handle, VLSANE_IO_CTRL_CLEAR_ROLLER_COUNT, nullptr, &length) == 0;
        sane_vlsane_close(handle);
        sane_vlsane_exit();
        // The result travels in the exit code, since a failed expectation in the child would not
        // reach the parent. _exit skips the test program's own cleanup, which belongs to the
        // parent.
        _exit(done ? 0 : 1);
    }
    int status = -1;
    // The parent starts its own face only after the child has ended, so what it reads must have
    // outlived that process.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(initialize(0), 0);
    ScannerInterface* scanner = nullptr;
    ASSERT_EQ(open_scanner(DeviceIdR700, &scanner, false), 0);
    struct Read {
        int32_t option;
        std::string text;
        int32_t number;
    };
    for (Read read : {Read{OptionFirmwareNumber, "", 0}, Read{OptionRollerCount, "", 0}}) {
        Read* target = &read;
        scanner->enumerateOptionValues(
            read.option,
            [](const void* value, int32_t roles, int32_t, void* context) {
                // One callback serves both options, so the option decides the cast: the firmware
                // number arrives as a std::string, the roller count as an int32_t.
                auto* r = static_cast<Read*>(context);
                if (!(roles & RoleCurrent)) return true;
                if (r->option == OptionFirmwareNumber)
                    r->text = *static_cast<const std::string*>(value);
                else
                    r->number = *static_cast<const int32_t*>(value);
                return true;
            },
            target);
        if (read.option == OptionFirmwareNumber)
            EXPECT_EQ(read.text, "R7393B0900");
        else
            EXPECT_EQ(read.number, 0);
    }
    scanner->release();
    uninitialize(0);
}

TEST_F(BackendFace, NoCallbackRunsAfterExit) {
    start("full");
    std::thread pump([] { // fires until the model has stopped
        for (int i = 0; i < 100000 && vlsane_test_fire_event(1, VLSANE_EVENT_STATUS_TEXT, "tick") != 1; ++i) {
        }
    });
    // Twenty ticks first, so that the exit below comes while events are being fired and not before
    // the thread has started.
    ASSERT_TRUE(events_.log.waitFor(VLSANE_EVENT_STATUS_TEXT, 20));
    sane_vlsane_close(handle_);
    handle_ = nullptr;
    sane_vlsane_exit();
    started_ = false;
    // Counted once the exit has returned. The comparison waits until the firing thread has ended
    // too, so a late delivery from any of its calls would show.
    const int afterExit = events_.log.count();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pump.join();
    EXPECT_EQ(events_.log.count(), afterExit);
}

TEST_F(BackendFace, OpeningNeedsAKnownOnlineDeviceAndCloseIsSafeTwice) {
    start("full");
    vlsane_handle other = nullptr;
    EXPECT_EQ(sane_vlsane_open("no such scanner", &other), VLSANE_STATUS_INVALID);
    EXPECT_EQ(other, nullptr);
    // Queues a single status, so just the next open is refused with it.
    ASSERT_EQ(vlsane_test_set_status("sane_vlsane_open", VLSANE_STATUS_OPENED_BY_OTHER, 1), 0);
    EXPECT_EQ(sane_vlsane_open(DeviceName, &other), VLSANE_STATUS_OPENED_BY_OTHER);
    sane_vlsane_close(handle_);
    // The handle's value is unchanged but no longer open: the second close must do no harm, and
    // the io-control call below must be refused as invalid.
    sane_vlsane_close(handle_);
    int32_t value = 0;
    unsigned length = 4;
    EXPECT_EQ(sane_vlsane_io_control(handle_, VLSANE_IO_CTRL_GET_SPEED_MODE, &value, &length),
              VLSANE_STATUS_INVALID);
    // Keeps TearDown from closing the handle a third time; started_ stays set, so the backend is
    // still stopped there.
    handle_ = nullptr;
    EXPECT_TRUE(journalHas("sane_vlsane_close() -> not open"));
}

} // namespace
} // namespace vlsane::test
