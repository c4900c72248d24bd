/*
 * Runs posted tasks one at a time on a single thread, earliest due time first. post fills a queue
 * ordered by due time, and run takes from its front; one mutex guards the queue and both flags,
 * and one condition variable wakes the loop as well as waitIdle.
 */
#include "DriverThread.h"

namespace vlsane {

DriverThread::DriverThread() : thread_([this] { run(); }), id_(thread_.get_id()) {}

DriverThread::~DriverThread() {
    stop();
    // Destroyed by its own last task: the thread ends right after, with nothing left to touch.
    if (thread_.joinable()) thread_.detach();
}

void DriverThread::post(std::function<void()> task, int delayMs) {
    const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs < 0 ? 0 : delayMs);
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return;
    // Tasks with equal due times keep the order in which they were posted.
    tasks_.emplace(due, std::move(task));
    changed_.notify_all();
}

void DriverThread::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        tasks_.clear();
        changed_.notify_all();
    }
    // Stopped from its own task, the thread ends after it; its owner joins it later.
    if (thread_.joinable() && !isCurrent()) thread_.join();
}

bool DriverThread::waitIdle(int timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [this] { return stopping_ || (tasks_.empty() && !running_); });
}

void DriverThread::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        if (tasks_.empty()) {
            changed_.wait(lock);
            continue;
        }
        const auto due = tasks_.begin()->first;
        if (std::chrono::steady_clock::now() < due) {
            // The loop looks again after waking, since an earlier task or a stop may have arrived.
            changed_.wait_until(lock, due);
            continue;
        }
        std::function<void()> task = std::move(tasks_.begin()->second);
        tasks_.erase(tasks_.begin());
        running_ = true;
        lock.unlock();
        task();
        // Destroys what the task captured while the mutex is free and before running_ is cleared,
        // so waitIdle cannot report idle too early.
        task = nullptr;
        lock.lock();
        running_ = false;
        changed_.notify_all();
    }
}

} // namespace vlsane
