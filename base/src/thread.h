// A joinable thread that knows whether it is the calling thread.
#pragma once

#include <functional>
#include <thread>

namespace vl::base {

class Thread {
public:
    // Starts body on a new thread at once. Throws std::system_error when the system refuses.
    explicit Thread(std::function<void()> body);
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // True on the thread this object runs.
    bool isCurrent() const;
    // Waits without limit for the body to end; does nothing once joined or on the thread itself.
    void join();

private:
    void run();

    std::function<void()> body_;
    std::thread thread_;
};

} // namespace vl::base
