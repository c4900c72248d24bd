// A window whose posted messages wait in a queue until its thread pumps them, for tests and for
// programs without a GUI loop.
#pragma once

#include "VLWindow.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>

class VLQueueWindow : public VLWindow {
public:
    explicit VLQueueWindow(VLWindowProc procedure = VLDefWindowProc, VLWindow* owner = nullptr)
        : VLWindow([this](const VLWindowMessage& message) { return enqueue(message); }, procedure, owner) {}

    // Dispatches the messages queued so far, in the order they were posted, on the calling thread;
    // messages posted meanwhile wait for the next pump. Answers how many were dispatched.
    std::size_t pump() {
        std::deque<VLWindowMessage> taken;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            taken.swap(queue_);
        }
        for (const VLWindowMessage& message : taken)
            dispatch(message.message, message.wParam, message.lParam);
        return taken.size();
    }

    std::size_t queued() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return queue_.size();
    }

    // Waits until at least `count` messages are queued or `limit` has passed; answers whether they are.
    bool waitForQueued(std::size_t count, std::chrono::milliseconds limit) {
        std::unique_lock<std::mutex> lock(mutex_);
        return arrived_.wait_for(lock, limit, [&] { return queue_.size() >= count; });
    }

private:
    bool enqueue(const VLWindowMessage& message) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_back(message);
        }
        arrived_.notify_all();
        return true;
    }

    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<VLWindowMessage> queue_;
};
