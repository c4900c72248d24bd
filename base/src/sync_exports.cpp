// C exports of threads, locks, events and message pumps: thin shims over the classes beside.
#include "VLBase.h"

#include "event.h"
#include "msg_pump.h"
#include "recursive_lock.h"
#include "vl_export_guard.h"
#include "thread.h"

#include <memory>
#include <system_error>

using vl::guardedExport;

// What a thread handle points to. func and param are filled in before the thread starts and stay
// unchanged, so the new thread can read them without a lock.
struct VLThreadRecord {
    VLThreadFunc func;
    void* param;
    std::unique_ptr<vl::base::Thread> thread;
};

namespace {
// The record of the thread that runs here, so that a thread asked to join itself can tell without
// reading the record's thread member, which its creator may still be assigning.
thread_local const VLThreadRecord* currentThreadRecord = nullptr;
} // namespace

struct VLLockRecord {
    vl::base::RecursiveLock lock;
};

struct VLEventRecord {
    VLEventRecord(bool manualReset, bool initiallySet) : event(manualReset, initiallySet) {}
    vl::base::Event event;
};

struct VLMsgPumpRecord {
    vl::base::MsgPump pump;
};

extern "C" {

// out is written after the thread has started, so func may run before the caller has its handle.
// That is why func receives the handle as an argument.
VLBASE_API int VLBase_OpenThread(VLThreadFunc func, void* param, VLThread* out) {
    if (!func || !out) return VL_INVALID_ARG;
    return guardedExport([&] {
        // The record stays owned here until the thread runs, so a failed start frees it.
        auto record = std::make_unique<VLThreadRecord>(VLThreadRecord{func, param, nullptr});
        VLThreadRecord* handle = record.get();
        try {
            // The new thread may run before the member is assigned; it only reads func and param.
            record->thread = std::make_unique<vl::base::Thread>([handle] {
                // Set before func is called, so that a func which closes its own handle is
                // recognised.
                currentThreadRecord = handle;
                handle->func(handle, handle->param);
            });
        } catch (const std::system_error&) {
            return VL_FAILURE;
        }
        *out = record.release();
        return VL_OK;
    });
}

// Blocks until func has returned and then frees the record, so the handle can be closed only once.
VLBASE_API int VLBase_CloseThread(VLThread thread) {
    if (!thread) return VL_INVALID_ARG;
    // Joining itself would wait for ever.
    if (thread == currentThreadRecord) return VL_FAILURE;
    if (thread->thread) thread->thread->join();
    delete thread;
    return VL_OK;
}

VLBASE_API int VLBase_CreateLock(VLLock* out) {
    if (!out) return VL_INVALID_ARG;
    return guardedExport([&] {
        *out = new VLLockRecord{};
        return VL_OK;
    });
}

// The lock must be free, with no thread waiting in it, because destroying a held mutex is
// undefined.
VLBASE_API int VLBase_DestroyLock(VLLock lock) {
    if (!lock) return VL_INVALID_ARG;
    delete lock;
    return VL_OK;
}

VLBASE_API int VLBase_EnterLock(VLLock lock) {
    if (!lock) return VL_INVALID_ARG;
    lock->lock.enter();
    return VL_OK;
}

// VL_FAILURE tells a thread that it does not hold the lock, and the lock stays as it was.
VLBASE_API int VLBase_LeaveLock(VLLock lock) {
    if (!lock) return VL_INVALID_ARG;
    return lock->lock.leave() ? VL_OK : VL_FAILURE;
}

// Any nonzero value counts as true for both flags.
VLBASE_API int VLBase_CreateEvent(int manualReset, int initialState, VLEvent* out) {
    if (!out) return VL_INVALID_ARG;
    return guardedExport([&] {
        // A system error while the event is built is answered as exhausted memory, unlike in
        // VLBase_OpenThread, where it is a plain failure.
        try {
            *out = new VLEventRecord(manualReset != 0, initialState != 0);
        } catch (const std::system_error&) {
            return VL_OUT_OF_MEMORY;
        }
        return VL_OK;
    });
}

VLBASE_API int VLBase_DestroyEvent(VLEvent event) {
    if (!event) return VL_INVALID_ARG;
    delete event;
    return VL_OK;
}

VLBASE_API int VLBase_SetEvent(VLEvent event) {
    if (!event) return VL_INVALID_ARG;
    event->event.set();
    return VL_OK;
}

VLBASE_API int VLBase_ResetEvent(VLEvent event) {
    if (!event) return VL_INVALID_ARG;
    event->event.reset();
    return VL_OK;
}

VLBASE_API int VLBase_WaitEvent(VLEvent event) {
    if (!event) return VL_INVALID_ARG;
    return guardedExport([&] { return event->event.wait() ? VL_OK : VL_FAILURE; });
}

VLBASE_API int VLBase_WaitEventTimeout(VLEvent event, uint32_t milliseconds) {
    if (!event) return VL_INVALID_ARG;
    // A false answer is reported as VL_TIMEOUT here, while the wait without a limit reports it as
    // VL_FAILURE.
    return guardedExport([&] { return event->event.wait(milliseconds) ? VL_OK : VL_TIMEOUT; });
}

VLBASE_API int VLBase_CreateMsgPump(VLMsgPump* out) {
    if (!out) return VL_INVALID_ARG;
    return guardedExport([&] {
        *out = new VLMsgPumpRecord{};
        return VL_OK;
    });
}

// The record is deleted at once, so a run or post on another thread must have returned before.
VLBASE_API int VLBase_DestroyMsgPump(VLMsgPump pump) {
    if (!pump) return VL_INVALID_ARG;
    delete pump;
    return VL_OK;
}

VLBASE_API int VLBase_PostPumpMessage(VLMsgPump pump, const VLMsg* msg) {
    // A message with id 0 is refused before it reaches the pump.
    if (!pump || !msg || msg->id == 0) return VL_INVALID_ARG;
    // Every result other than Queued becomes VL_FAILURE, so the caller cannot tell the reasons
    // apart.
    return guardedExport(
        [&] { return pump->pump.post(*msg) == vl::base::MsgPump::PostResult::Queued ? VL_OK : VL_FAILURE; });
}

VLBASE_API int VLBase_ExitMsgPump(VLMsgPump pump) {
    if (!pump) return VL_INVALID_ARG;
    return guardedExport([&] { return pump->pump.exit() ? VL_OK : VL_FAILURE; });
}

// Each message that run hands over reaches func by pointer, together with the pump's handle, so
// func can post to the pump or exit it. VL_OK is answered once run returns.
VLBASE_API int VLBase_RunMsgPump(VLMsgPump pump, VLMsgPumpFunc func, void* param) {
    if (!pump || !func) return VL_INVALID_ARG;
    return guardedExport([&] {
        pump->pump.run([&](const VLMsg& msg) { func(pump, &msg, param); });
        return VL_OK;
    });
}

} // extern "C"
