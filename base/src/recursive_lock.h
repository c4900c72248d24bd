// A mutex that its owner may enter again, each enter matched by a leave.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

namespace vl::base {

class RecursiveLock {
public:
    void enter();
    // False, with nothing changed, when the calling thread does not hold the lock.
    bool leave();

private:
    std::recursive_mutex mutex_;
    // Who holds the lock, so that a leave by another thread is refused instead of corrupting it.
    std::atomic<std::thread::id> owner_{};
    unsigned depth_ = 0; // changed by the owner only
};

} // namespace vl::base
