/*
 * Blocks threads on a condition variable until a flag guarded by one mutex is set; set() raises
 * it, and wait() tests it and may clear it under the same lock.
 */
#include "event.h"

#include <chrono>

namespace vl::base {

Event::Event(bool manualReset, bool initiallySet) : manualReset_(manualReset), isSet_(initiallySet) {}

void Event::set() {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        isSet_ = true;
    }
    // Every waiter rechecks the flag under the mutex, so an auto-reset event still releases one.
    signalled_.notify_all();
}

void Event::reset() {
    std::lock_guard<std::mutex> guard(mutex_);
    isSet_ = false;
}

bool Event::wait(uint32_t milliseconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto isSet = [this] { return isSet_; };
    if (milliseconds == kInfinite) {
        signalled_.wait(lock, isSet);
    } else if (!signalled_.wait_for(lock, std::chrono::milliseconds(milliseconds), isSet)) {
        return false;
    }
    // The lock is still held here, so no second waiter can see the flag before an auto-reset event
    // clears it.
    return takeSignalLocked();
}

bool Event::takeSignalLocked() {
    if (!manualReset_) isSet_ = false;
    return true;
}

} // namespace vl::base
