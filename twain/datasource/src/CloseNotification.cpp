/*
 * Turns the closing of the settings window into a call of send_, either directly or through the
 * flag pending_. Whoever takes that flag first does the sending: the deferred thread, or the
 * caller of takePending(), which has to send for itself. As pending_ is a flag and not a count,
 * closings that pile up before a take give one request.
 */
#include "CloseNotification.h"

#include "driver_log.h"

namespace vlds {

CloseNotification::CloseNotification(SendRequest send, std::chrono::milliseconds delay)
    : send_(std::move(send)), delay_(delay) {}

CloseNotification::~CloseNotification() {
    join();
}

void CloseNotification::setMode(std::int32_t switchValue) {
    switch (switchValue) {
    case static_cast<std::int32_t>(Mode::Immediate):
        mode_ = Mode::Immediate;
        return;
    case static_cast<std::int32_t>(Mode::Passive):
        mode_ = Mode::Passive;
        return;
    default:
        mode_ = Mode::Automatic;
        return;
    }
}

void CloseNotification::settingsClosed() {
    switch (mode_.load()) {
    case Mode::Immediate:
        logDriverMessage(L"close setting ui and notify close immediately.\r\n");
        send_();
        return;
    case Mode::Passive: {
        logDriverMessage(L"close setting ui and notify close passively (wait eventProcess to do).\r\n");
        std::lock_guard<std::mutex> lock(mutex_);
        pending_ = true;
        return;
    }
    case Mode::Automatic:
        logDriverMessage(L"close setting ui and notify close in auto mode.\r\n");
        {
            // Set before the thread starts, so it finds the flag; the lock ends first because
            // startDeferred() locks the same non-recursive mutex.
            std::lock_guard<std::mutex> lock(mutex_);
            pending_ = true;
        }
        startDeferred();
        return;
    }
}

void CloseNotification::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_ = false;
}

bool CloseNotification::takePending() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Reading and clearing under one lock lets only one of two racing takers see true.
    const bool taken = pending_;
    pending_ = false;
    return taken;
}

// Takes the thread out under the lock and joins it outside, since the thread itself takes the lock.
void CloseNotification::join() {
    std::unique_ptr<std::thread> thread;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        thread = std::move(thread_);
    }
    if (thread && thread->joinable() && thread->get_id() != std::this_thread::get_id()) thread->join();
    // Still joinable only when the deferred thread itself got here, for example through send_;
    // destroying a joinable std::thread would terminate the process.
    if (thread && thread->joinable()) thread->detach();
}

void CloseNotification::startDeferred() {
    // Must come before the lock, which join() takes itself.
    join();
    std::lock_guard<std::mutex> lock(mutex_);
    thread_ = std::make_unique<std::thread>([this] { runDeferred(); });
}

void CloseNotification::runDeferred() {
    // The sleep is not cut short by clear(), so join() can block for the whole delay_.
    std::this_thread::sleep_for(delay_);
    if (takePending()) {
        send_();
        logDriverMessage(L"Trigger notifyCloseCancel in custom thread!\r\n");
    } else {
        logDriverMessage(L"Good! Trigger notifyCloseCancel in eventProcess ^_^\r\n");
    }
}

} // namespace vlds
