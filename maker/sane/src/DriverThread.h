// The driver's own thread: runs tasks in the order of their due time. Events reach the callers
// only from here.
#ifndef VLSANE_DRIVER_THREAD_H
#define VLSANE_DRIVER_THREAD_H

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace vlsane {

class DriverThread {
public:
    DriverThread();
    ~DriverThread();
    DriverThread(const DriverThread&) = delete;
    DriverThread& operator=(const DriverThread&) = delete;

    void post(std::function<void()> task, int delayMs = 0);
    // Drops pending tasks and ends the thread; when it returns no task runs (called from the
    // thread itself it only stops the loop after the running task: the thread is joined when the
    // object is destroyed, or stop is called again, from another thread).
    void stop();
    bool isCurrent() const { return std::this_thread::get_id() == id_; }
    // True once no task is pending or running; false when timeoutMs passed first.
    bool waitIdle(int timeoutMs);

private:
    void run();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> tasks_;
    bool stopping_ = false;
    bool running_ = false;
    std::thread thread_;
    std::thread::id id_; // kept apart: joining clears the thread's own id
};

} // namespace vlsane

#endif
