#include "thread.h"

namespace vl::base {

namespace {
// The Thread object running on this thread, so a thread can tell that it is asked to join itself
// even before its std::thread member has been assigned.
thread_local const Thread* currentThread = nullptr;
} // namespace

Thread::Thread(std::function<void()> body) : body_(std::move(body)), thread_(&Thread::run, this) {}

Thread::~Thread() {
    join();
    if (thread_.joinable()) thread_.detach();
}

bool Thread::isCurrent() const {
    return currentThread == this;
}

void Thread::join() {
    if (isCurrent() || !thread_.joinable()) return;
    thread_.join();
}

void Thread::run() {
    currentThread = this;
    try {
        body_();
    } catch (...) {
        // A thread body is a C callback; whatever escapes it ends the thread, not the process.
    }
    currentThread = nullptr;
}

} // namespace vl::base
