// A window handle in place of a Windows HWND: a window procedure that can be swapped atomically
// (subclassing), a thread-safe asynchronous post supplied by the window's creator, and an owner for
// dialogs.
//
// The creator decides how a posted message reaches the window's thread: the Qt bridge of the programs
// posts an event to the GUI thread whose handler calls dispatch(); tests use VLQueueWindow, which
// appends posts to a queue the test pumps by hand. A handle is `VLWindow*`; it is not copied or moved,
// so a pointer to it stays valid for the window's life.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>

class VLWindow;

// A window procedure, in the shape the system's window procedures have: (window, message, wParam,
// lParam) -> result.
using VLWindowProc = std::intptr_t (*)(VLWindow* window, std::uint32_t message, std::uintptr_t wParam,
                                       std::intptr_t lParam);

// One window message, as a message loop hands it on (a MSG record): the client library passes its
// address to the Data Source Manager with MSG_PROCESSEVENT.
struct VLWindowMessage {
    VLWindow* window = nullptr;
    std::uint32_t message = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
    std::uint32_t time = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// Messages of the system that have a fixed number.
constexpr std::uint32_t VLWM_NULL = 0x0000; // wakes the window's loop and means nothing else

// The procedure of a window that handles nothing itself: answers 0.
inline std::intptr_t VLDefWindowProc(VLWindow*, std::uint32_t, std::uintptr_t, std::intptr_t) {
    return 0;
}

class VLWindow {
public:
    // Hands a message to the window's thread and returns at once; answers false when it cannot
    // (a window whose thread has ended). Called from any thread.
    using PostFunction = std::function<bool(const VLWindowMessage&)>;

    explicit VLWindow(PostFunction post, VLWindowProc procedure = VLDefWindowProc, VLWindow* owner = nullptr)
        : post_(std::move(post)), procedure_(procedure ? procedure : VLDefWindowProc), owner_(owner) {}
    VLWindow(const VLWindow&) = delete;
    VLWindow& operator=(const VLWindow&) = delete;
    virtual ~VLWindow() = default;

    // Installs a new procedure and answers the one it replaces, which a subclassing procedure calls
    // on (callProcedure) and puts back when it lets go. A null procedure installs VLDefWindowProc.
    VLWindowProc setProcedure(VLWindowProc procedure) {
        return procedure_.exchange(procedure ? procedure : VLDefWindowProc, std::memory_order_acq_rel);
    }

    VLWindowProc procedure() const { return procedure_.load(std::memory_order_acquire); }

    // Calls the current procedure on the calling thread (which should be the window's thread).
    std::intptr_t dispatch(std::uint32_t message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) {
        return callProcedure(procedure(), this, message, wParam, lParam);
    }

    // Calls a given procedure, normally the one a subclassing procedure replaced; a null procedure
    // answers 0.
    static std::intptr_t callProcedure(VLWindowProc procedure, VLWindow* window, std::uint32_t message,
                                       std::uintptr_t wParam, std::intptr_t lParam) {
        return procedure ? procedure(window, message, wParam, lParam) : 0;
    }

    // Queues a message for the window's thread, which hands it to dispatch(). Thread-safe.
    bool post(std::uint32_t message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) {
        if (!post_) return false;
        VLWindowMessage record;
        record.window = this;
        record.message = message;
        record.wParam = wParam;
        record.lParam = lParam;
        return post_(record);
    }

    // The window that owns this one (dialogs are shown over their owner); null for a top-level window.
    VLWindow* owner() const { return owner_.load(std::memory_order_acquire); }
    void setOwner(VLWindow* owner) { owner_.store(owner, std::memory_order_release); }

private:
    const PostFunction post_;
    std::atomic<VLWindowProc> procedure_;
    std::atomic<VLWindow*> owner_;
};
