// A first-in first-out message queue that any thread posts to and one thread drains.
#pragma once

#include "VLBase.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace vl::base {

class MsgPump {
public:
    enum class PostResult { Queued, Exited };

    // Queues a copy of msg unless the pump has been exited. Id 0 is reserved for the quit message.
    PostResult post(const VLMsg& msg);
    // Queues the quit message; false when the pump had been exited already.
    bool exit();
    // Hands every message to deliver, in posting order, until the quit message is taken. deliver
    // runs without the pump's lock, so it may post to this pump.
    void run(const std::function<void(const VLMsg&)>& deliver);

private:
    VLMsg takeNext();

    std::mutex mutex_;
    std::condition_variable messageWaiting_;
    bool running_ = true;
    std::deque<VLMsg> queue_;
};

} // namespace vl::base
