// The device counters in the shared state file: every fed sheet is counted in the file at once, so
// the counts survive a kill of the scanning process, and the maintenance face of another process
// reads them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "sane_driver.h"
#include "test_support.h"

namespace vlsane::test {
namespace {

namespace fs = std::filesystem;

constexpr int32_t kInitialScans = 5400;
constexpr int32_t kInitialRoller = 1200;

std::string scannerConfig(int pages, int pagesPerMinute) {
    return R"({"timing": {"pagesPerMinute": )" + std::to_string(pagesPerMinute) +
           R"(}, "devices": [{"name": "VORLASCAN R700", "deviceId": "0x6B1E0700", "scanCount": )" +
           std::to_string(kInitialScans) + R"(, "rollerCount": )" + std::to_string(kInitialRoller) +
           R"(, "pages": {"count": )" + std::to_string(pages) +
           R"(, "widthMm": 50, "heightMm": 50, "resolution": 100, "bits": 8}}]})";
}

fs::path stateFolder() {
    return fs::path(std::getenv("XDG_DATA_HOME")) / "vlsane";
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What the maintenance face answers for the device's two counters.
struct Counters {
    int32_t scans = -1;
    int32_t roller = -1;
};

Counters readCounters() {
    Counters counters;
    vlsane_handle handle = nullptr;
    EXPECT_EQ(sane_vlsane_init_ex(nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(sane_vlsane_open("VORLASCAN R700", &handle), 0);
    unsigned length = 4;
    EXPECT_EQ(sane_vlsane_io_control(handle, VLSANE_IO_CTRL_GET_SCAN_COUNT, &counters.scans, &length), 0);
    length = 4;
    EXPECT_EQ(sane_vlsane_io_control(handle, VLSANE_IO_CTRL_GET_ROLLER_COUNT, &counters.roller, &length), 0);
    sane_vlsane_close(handle);
    sane_vlsane_exit();
    return counters;
}

struct KillCase {
    const char* name;
    int pages;
    int pagesPerMinute;
    int queuedBeforeKill; // 0: the kill comes after the scan's end
};

std::ostream& operator<<(std::ostream& out, const KillCase& c) {
    return out << c.name;
}

class KilledScan : public FreshState, public ::testing::WithParamInterface<KillCase> {};

// A process scans and is killed (no release, no uninitialize); the next process reads the counts
// of every sheet fed before the kill, and the user's files in the state folder are as they were.
TEST_P(KilledScan, KeepsTheCountsOfTheFedSheets) {
    const KillCase& c = GetParam();
    useConfigText(scannerConfig(c.pages, c.pagesPerMinute));
    // Files of the user's beside the state: a copy of it and one named like our temporaries.
    fs::create_directories(stateFolder());
    const std::map<std::string, std::string> userFiles = {{"state.json.bak", "{\"kept\": 1}\n"},
                                                          {".state.json.0a1b2c3d", "not ours\n"}};
    for (const auto& [name, text] : userFiles)
        std::ofstream(stateFolder() / name, std::ios::binary) << text;

    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) { // the scanning process
        ScannerInterface* scanner = nullptr;
        EventLog events;
        bool fine = initialize(0) == 0 && open_scanner(DeviceIdR700, &scanner, false) == 0;
        if (fine) {
            scanner->setEventCallback(recordEvent, &events);
            fine = scanner->startScan() == 0;
        }
        if (fine)
            fine = c.queuedBeforeKill > 0 ? events.waitFor(EventPageQueued, c.queuedBeforeKill)
                                          : events.waitFor(EventScanEnded);
        char byte = fine ? 'y' : 'n';
        (void)!write(report[1], &byte, 1);
        ::raise(SIGKILL);
    }
    ::close(report[1]);
    char byte = 0;
    ASSERT_EQ(read(report[0], &byte, 1), 1);
    ::close(report[0]);
    ASSERT_EQ(byte, 'y') << "the child scanned";
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    const Counters counters = readCounters();
    const int fedAtLeast = c.queuedBeforeKill > 0 ? c.queuedBeforeKill : c.pages;
    EXPECT_GE(counters.scans, kInitialScans + fedAtLeast);
    EXPECT_LE(counters.scans, kInitialScans + c.pages);
    EXPECT_EQ(counters.roller - kInitialRoller, counters.scans - kInitialScans) << "both count each sheet";
    for (const auto& [name, text] : userFiles)
        EXPECT_EQ(readFile(stateFolder() / name), text) << name;

    // The next scan counts on from there.
    ASSERT_EQ(initialize(0), 0);
    ScannerInterface* scanner = nullptr;
    ASSERT_EQ(open_scanner(DeviceIdR700, &scanner, false), 0);
    EventLog events;
    scanner->setEventCallback(recordEvent, &events);
    ASSERT_EQ(scanner->startScan(), 0);
    EXPECT_TRUE(events.waitFor(EventScanEnded));
    scanner->setEventCallback(nullptr, nullptr);
    scanner->release();
    uninitialize(0);
    EXPECT_EQ(readCounters().scans, counters.scans + c.pages);
}

INSTANTIATE_TEST_SUITE_P(StateFile, KilledScan,
                         ::testing::Values(KillCase{"AfterTheScanEnds", 3, 0, 0},
                                           KillCase{"DuringTheScan", 6, 1200, 2}),
                         [](const ::testing::TestParamInfo<KillCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace vlsane::test
