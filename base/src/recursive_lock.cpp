/*
 * Keeps the owner's id beside a recursive mutex and clears it before the last unlock, which
 * protects the next owner's id.
 */
#include "recursive_lock.h"

namespace vl::base {

void RecursiveLock::enter() {
    mutex_.lock();
    if (depth_++ == 0) owner_.store(std::this_thread::get_id());
}

bool RecursiveLock::leave() {
    if (owner_.load() != std::this_thread::get_id()) return false;
    if (--depth_ == 0) owner_.store(std::thread::id());
    mutex_.unlock();
    return true;
}

} // namespace vl::base
