// One event callback of a caller with its context. Events reach it on the driver's thread.
#ifndef VLSANE_CALLBACK_SLOT_H
#define VLSANE_CALLBACK_SLOT_H

#include <mutex>

namespace vlsane {

// A delivery holds the slot, so setting or clearing it from another thread waits for a running
// callback: once set() returns, the old callback no longer runs. The callback itself may set or
// clear its own slot (a caller may stop the face or release the scanner from its callback).
template <class Callback>
class CallbackSlot {
public:
    void set(Callback callback, void* context) {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        callback_ = callback;
        context_ = context;
    }

    // Calls the callback, if one is set, with `arguments` and then its context.
    template <class... Arguments>
    void fire(Arguments... arguments) {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        if (callback_) callback_(arguments..., context_);
    }

private:
    // Recursive because the callback re-enters set() on the delivering thread.
    std::recursive_mutex mutex_;
    Callback callback_ = nullptr;
    void* context_ = nullptr;
};

} // namespace vlsane

#endif
