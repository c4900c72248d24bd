/*
 * Posting threads append under the mutex and wake the draining thread, which takes one message at
 * a time and delivers it unlocked.
 */
#include "msg_pump.h"

namespace vl::base {

MsgPump::PostResult MsgPump::post(const VLMsg& msg) {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (!running_) return PostResult::Exited;
        queue_.push_back(msg);
    }
    messageWaiting_.notify_one();
    return PostResult::Queued;
}

bool MsgPump::exit() {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (!running_) return false;
        // Queued under the same lock that clears running_, so earlier messages are still delivered
        // and none can follow the quit message.
        queue_.push_back(VLMsg{0, nullptr});
        running_ = false;
    }
    messageWaiting_.notify_one();
    return true;
}

void MsgPump::run(const std::function<void(const VLMsg&)>& deliver) {
    for (;;) {
        const VLMsg msg = takeNext();
        if (msg.id == 0) return;
        deliver(msg);
    }
}

VLMsg MsgPump::takeNext() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate covers messages posted before the wait began and spurious wakeups.
    messageWaiting_.wait(lock, [this] { return !queue_.empty(); });
    const VLMsg msg = queue_.front();
    queue_.pop_front();
    return msg;
}

} // namespace vl::base
