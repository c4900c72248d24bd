// The close request after the settings window closed: who sends it in each mode, that it goes out at
// most once per closing, and that the deferred thread is waited for.
#include "CloseNotification.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ostream>
#include <thread>

namespace vlds {
namespace {

using namespace std::chrono_literals;
using Mode = CloseNotification::Mode;

constexpr auto kDelay = 30ms;
// Well past the deferred thread's delay.
constexpr auto kPastDelay = 10 * kDelay;

// Counts the requests sent and remembers whether one came from the thread that closed the window.
struct Sent {
    std::atomic<int> count{0};
    std::atomic<bool> onClosingThread{false};
    std::thread::id closingThread = std::this_thread::get_id();
    CloseNotification::SendRequest recorder() {
        return [this] {
            ++count;
            if (std::this_thread::get_id() == closingThread) onClosingThread = true;
        };
    }
};

TEST(CloseNotification, TheSwitchChoosesTheMode) {
    const struct {
        std::int32_t value;
        Mode mode;
    } cases[] = {{1, Mode::Immediate},
                 {2, Mode::Passive},
                 {0, Mode::Automatic},
                 {3, Mode::Automatic},
                 {-1, Mode::Automatic}};
    Sent sent;
    CloseNotification notification(sent.recorder(), kDelay);
    EXPECT_EQ(notification.mode(), Mode::Automatic) << "before any switch is read";
    for (const auto& c : cases) {
        notification.setMode(c.value);
        EXPECT_EQ(notification.mode(), c.mode) << "notify-close=" << c.value;
    }
}

struct ClosingCase {
    const char* name;
    std::int32_t mode;
    bool eventProcessingFirst; // the application takes the request before the delay has passed
    int sentByNotification;    // requests sent by the piece itself
    bool sentAtOnce;           // sent on the closing thread, inside settingsClosed
    bool takenByApplication;   // what takePending answers the application
};

std::ostream& operator<<(std::ostream& out, const ClosingCase& c) {
    return out << c.name;
}

class Closing : public ::testing::TestWithParam<ClosingCase> {};

TEST_P(Closing, SendsOneRequestPerClosing) {
    const ClosingCase& c = GetParam();
    Sent sent;
    CloseNotification notification(sent.recorder(), kDelay);
    notification.setMode(c.mode);
    notification.settingsClosed();
    EXPECT_EQ(sent.onClosingThread.load(), c.sentAtOnce);
    bool taken = false;
    if (c.eventProcessingFirst) taken = notification.takePending();
    std::this_thread::sleep_for(kPastDelay);
    if (!c.eventProcessingFirst) taken = notification.takePending();
    notification.join();
    EXPECT_EQ(taken, c.takenByApplication);
    EXPECT_EQ(sent.count.load(), c.sentByNotification);
    EXPECT_FALSE(notification.takePending()) << "nothing is left to send";
}

INSTANTIATE_TEST_SUITE_P(
    Modes, Closing,
    ::testing::Values(ClosingCase{"Immediate", 1, false, 1, true, false},
                      ClosingCase{"PassiveWaitsForEventProcessing", 2, false, 0, false, true},
                      ClosingCase{"AutomaticSendsAfterTheDelay", 0, false, 1, false, false},
                      ClosingCase{"AutomaticLeavesItToQuickerEventProcessing", 0, true, 0, false, true}),
    [](const ::testing::TestParamInfo<ClosingCase>& info) { return std::string(info.param.name); });

TEST(CloseNotification, EnablingAgainDropsARequestNotSentYet) {
    for (const std::int32_t mode : {0, 2}) {
        Sent sent;
        CloseNotification notification(sent.recorder(), kDelay);
        notification.setMode(mode);
        notification.settingsClosed();
        notification.clear();
        notification.join();
        EXPECT_FALSE(notification.takePending()) << "notify-close=" << mode;
        EXPECT_EQ(sent.count.load(), 0) << "notify-close=" << mode;
    }
}

// A second closing while the first one's thread still waits: that thread is waited for and sends the
// one request both closings share; the second thread finds nothing left to send.
TEST(CloseNotification, AutomaticClosingsInQuickSuccessionShareOneRequest) {
    Sent sent;
    CloseNotification notification(sent.recorder(), kDelay);
    notification.settingsClosed();
    notification.settingsClosed();
    EXPECT_EQ(sent.count.load(), 1) << "the first thread has sent before the second starts";
    notification.join();
    EXPECT_EQ(sent.count.load(), 1);
    EXPECT_FALSE(notification.takePending());
}

TEST(CloseNotification, DestructionWaitsForTheDeferredThread) {
    Sent sent;
    {
        CloseNotification notification(sent.recorder(), kDelay);
        notification.settingsClosed();
    }
    EXPECT_EQ(sent.count.load(), 1);
}

} // namespace
} // namespace vlds
