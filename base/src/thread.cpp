#include "thread.h"

#include <system_error>

namespace vl::base {

namespace {
// The Thread object running on this thread, so a thread can tell that it is asked to join itself.
thread_local const Thread* currentThread = nullptr;
} // namespace

Thread::Thread(std::function<void()> body) : body_(std::move(body)) {
    // The new thread may run before thread_ is assigned; it never reads it.
    const int rc = pthread_create(&thread_, nullptr, &Thread::trampoline, this);
    if (rc != 0) throw std::system_error(rc, std::generic_category(), "pthread_create");
}

Thread::~Thread() {
    join();
    if (!joined_) pthread_detach(thread_);
}

bool Thread::isCurrent() const {
    return currentThread == this;
}

void Thread::join() {
    if (joined_ || isCurrent()) return;
    pthread_join(thread_, nullptr);
    joined_ = true;
}

void* Thread::trampoline(void* self) {
    auto* thread = static_cast<Thread*>(self);
    currentThread = thread;
    try {
        thread->body_();
    } catch (...) {
        // A thread body is a C callback; whatever escapes it ends the thread, not the process.
    }
    currentThread = nullptr;
    return nullptr;
}

} // namespace vl::base
