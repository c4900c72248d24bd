/*
 * Points the driver at a configuration and a state folder through environment variables, and
 * records its events for the tests to wait on. A test chooses its configuration by text or by
 * profile, and the fixture gives it an empty data folder and a cleared journal. The driver's
 * callback passes each event to a log, whose mutex guards its lists while a test thread sleeps
 * until enough events have arrived.
 */
#include "test_support.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace vlsane::test {

std::string profilePath(const std::string& name) {
    return std::string(VL_SOURCE_DIR) + "/data/scanners/" + name + ".json";
}

std::string useConfigText(const std::string& json) {
    const char* folder = std::getenv("TMPDIR");
    std::string path = std::string(folder && *folder ? folder : "/tmp/") + "/vlsane-test-config.json";
    std::ofstream(path) << json;
    setenv("VLSANE_CONFIG", path.c_str(), 1);
    return path;
}

void useProfile(const std::string& name) {
    setenv("VLSANE_CONFIG", profilePath(name).c_str(), 1);
}

std::string journal() {
    return vlsane::testJournal();
}

bool journalHas(const std::string& text) {
    return journal().find(text) != std::string::npos;
}

void FreshState::SetUp() {
    // The journal is the process's: lines of an earlier test of the same process are not this one's.
    vlsane_test_clear_journal();
    // mkdtemp replaces the six X's in place, so the string afterwards holds the new folder's real
    // name.
    std::string pattern = folders.tmp() + "state-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folders.set("XDG_DATA_HOME", pattern.c_str());
}

void EventLog::add(int event, const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(event);
    texts_.push_back(text);
    changed_.notify_all();
}

// Counts over the whole log, so events that came before the call count too; clear the log first to
// wait for new ones. On a timeout the result is that of a last count.
bool EventLog::waitFor(int event, int count, int timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        int seen = 0;
        for (int e : events_)
            seen += e == event ? 1 : 0;
        return seen >= count;
    });
}

std::vector<int> EventLog::events() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
}

std::vector<std::string> EventLog::texts() {
    std::lock_guard<std::mutex> lock(mutex_);
    return texts_;
}

int EventLog::count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(events_.size());
}

void EventLog::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.clear();
    texts_.clear();
}

int recordEvent(int event, void* context) {
    static_cast<EventLog*>(context)->add(event);
    return 0;
}

// 54 bytes are the 14-byte file header plus the 40-byte info header. A refused input leaves the
// result untouched. The fields are copied because some lie at unaligned offsets.
bool readBmpInfo(const uint8_t* bytes, size_t length, BmpInfo& info) {
    if (!bytes || length < 54 || bytes[0] != 'B' || bytes[1] != 'M') return false;
    std::memcpy(&info.fileSize, bytes + 2, 4);
    std::memcpy(&info.pixelOffset, bytes + 10, 4);
    std::memcpy(&info.width, bytes + 18, 4);
    std::memcpy(&info.height, bytes + 22, 4);
    std::memcpy(&info.bits, bytes + 28, 2);
    return true;
}

} // namespace vlsane::test
