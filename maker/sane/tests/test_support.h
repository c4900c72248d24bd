// Helpers of the simulated scanner's tests: configurations, the journal, waiting for events.
#ifndef VLSANE_TEST_SUPPORT_H
#define VLSANE_TEST_SUPPORT_H

#include <gtest/gtest.h>
#include <private_user_folders.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "sane_backend.h"
#include "sane_testing.h"

namespace vlsane::test {

std::string profilePath(const std::string& name); // data/scanners/<name>.json
// Writes a configuration into the test's temporary folder and names it in $VLSANE_CONFIG.
std::string useConfigText(const std::string& json);
void useProfile(const std::string& name);
std::string journal();
bool journalHas(const std::string& text);

// Gives each test private user folders, and at each SetUp a fresh state folder (XDG_DATA_HOME), so
// counters start from the profile, and an empty journal.
class FreshState : public PrivateFoldersTest {
protected:
    void SetUp() override;
};

// Events seen by a callback, in order.
class EventLog {
public:
    void add(int event, const std::string& text = "");
    // Waits until `event` has been seen `count` times; false after timeoutMs.
    bool waitFor(int event, int count = 1, int timeoutMs = 30000);
    std::vector<int> events();
    std::vector<std::string> texts();
    int count();
    void clear();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<int> events_;
    std::vector<std::string> texts_;
};

int recordEvent(int event, void* context); // EventCallback writing into an EventLog

// Fields of a BMP file's headers.
struct BmpInfo {
    uint32_t fileSize = 0;
    uint32_t pixelOffset = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bits = 0;
};
bool readBmpInfo(const uint8_t* bytes, size_t length, BmpInfo& info);

} // namespace vlsane::test

#endif
