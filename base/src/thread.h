// A joinable thread that knows whether it is the calling thread.
#pragma once

#include <pthread.h>

#include <functional>

namespace vl::base {

class Thread {
public:
    // Starts body on a new thread at once. Throws std::system_error when the system refuses.
    explicit Thread(std::function<void()> body);
    // Joins the thread unless it is the calling one.
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // True on the thread this object runs.
    bool isCurrent() const;
    // Waits without limit for the body to end; does nothing once joined or on the thread itself.
    void join();

private:
    static void* trampoline(void* self);

    std::function<void()> body_;
    pthread_t thread_{};
    bool joined_ = false;
};

} // namespace vl::base
