// The request to close the source (MSG_CLOSEDSREQ) after the driver's settings window was closed,
// sent in the mode the debug switch notify-close chooses: at once from the driver's thread
// (immediate), at the application's next MSG_PROCESSEVENT (passive), or by a deferred thread after a
// delay unless event processing was quicker (automatic). At most one request is sent per closing of
// the window.
//
// Threads: settingsClosed() runs on the driver's event thread; setMode(), clear(), takePending() and
// join() on the application's thread; the deferred thread takes the pending request too. mutex_
// guards pending_ and thread_; the deferred thread is joined outside it, since the thread takes it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace vlds {

class CloseNotification {
public:
    enum class Mode { Automatic = 0, Immediate = 1, Passive = 2 };
    // Sends MSG_CLOSEDSREQ to the application; called on whichever thread sends.
    using SendRequest = std::function<void()>;

    static constexpr std::chrono::milliseconds kDeferredDelay{1000};

    explicit CloseNotification(SendRequest send, std::chrono::milliseconds delay = kDeferredDelay);
    // Waits for a deferred thread still running.
    ~CloseNotification();
    CloseNotification(const CloseNotification&) = delete;
    CloseNotification& operator=(const CloseNotification&) = delete;

    // The debug switch's value: 1 immediate, 2 passive, anything else automatic.
    void setMode(std::int32_t switchValue);
    Mode mode() const { return mode_.load(); }

    // The settings window was closed: the request goes out as the mode says. In the automatic mode a
    // deferred thread still running from an earlier closing is waited for first.
    void settingsClosed();
    // MSG_ENABLEDS: a request not sent yet is dropped.
    void clear();
    // The pending request, taken: true for exactly one taker per closing.
    bool takePending();
    // Waits for a deferred thread still running (MSG_CLOSEDS, destruction).
    void join();

private:
    void startDeferred();
    void runDeferred();

    const SendRequest send_;
    const std::chrono::milliseconds delay_;
    std::atomic<Mode> mode_{Mode::Automatic};
    std::mutex mutex_;
    bool pending_ = false;
    std::unique_ptr<std::thread> thread_;
};

} // namespace vlds
