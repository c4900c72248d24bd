// A seam for tests: a function a test sets before the threads that call it start and clears after
// they ended. The pointer is held atomically, so that a thread reading it never races the test's
// setting; the test keeps the function alive while it is set. Unset, a call does nothing.
#pragma once

#include <atomic>
#include <functional>
#include <utility>

template <typename Signature>
class TestHook {
public:
    void set(const std::function<Signature>* hook) { hook_.store(hook, std::memory_order_release); }
    template <typename... Arguments>
    void operator()(Arguments&&... arguments) const {
        if (const auto* hook = hook_.load(std::memory_order_acquire))
            (*hook)(std::forward<Arguments>(arguments)...);
    }

private:
    std::atomic<const std::function<Signature>*> hook_{nullptr};
};
