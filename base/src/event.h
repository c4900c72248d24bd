// An event: a flag that wakes its waiters when set, cleared by hand (manual reset) or by the one
// waiter it releases (auto reset).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace vl::base {

class Event {
public:
    // Waits with this many milliseconds have no limit.
    static constexpr uint32_t kInfinite = 0xFFFFFFFFu;

    Event(bool manualReset, bool initiallySet);

    void set();
    void reset();
    // True when the event was signalled within the time; an auto-reset event is then cleared.
    bool wait(uint32_t milliseconds = kInfinite);

private:
    bool takeSignalLocked();

    const bool manualReset_;
    std::mutex mutex_;
    std::condition_variable signalled_;
    bool isSet_;
};

} // namespace vl::base
