// A data source for the manager's tests: records every call, keeps the entry point it is handed,
// notifies its application from threads of its own, and hands out global memory through the
// manager's functions.
#include "test_source.h"

#include "VLWindow.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#define TEST_SOURCE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

#if defined(TEST_SOURCE_ALPHA)
// The macro picks the identity, so one source text yields two libraries that a test can tell apart
// by product name and version.
constexpr const char* kProductName = "VORLASCAN T1 TWAIN";
constexpr TW_UINT16 kMajorVersion = 4;
#else
constexpr const char* kProductName = "Other Camera";
constexpr TW_UINT16 kMajorVersion = 2;
#endif

// Shared by the DS_Entry calls, the notifying threads and the exported controls. The two atomics
// let a notifying thread look for the stop and count refusals without taking the mutex.
struct SourceState {
    std::mutex mutex;
    std::vector<TestSourceCall> calls;
    TW_ENTRYPOINT entryPoint{};
    TW_IDENTITY self{};
    TW_IDENTITY application{};
    bool open = false;
    bool refuseOpen = false;
    TW_UINT16 condition = TWCC_SUCCESS;
    std::vector<std::thread> notifiers;
    std::atomic<bool> stopNotifying{false};
    std::atomic<int> refusedNotifications{0};
};

SourceState& state() {
    static SourceState instance;
    return instance;
}

// Keeps the Id the caller put in and replaces the rest. Copying one byte less than the field size
// into a zeroed record leaves both strings terminated.
void fillIdentity(TW_IDENTITY& identity) {
    const TW_UINT32 id = identity.Id;
    identity = TW_IDENTITY{};
    identity.Id = id;
    identity.Version.MajorNum = kMajorVersion;
    identity.ProtocolMajor = 2;
    identity.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_DS2;
    std::strncpy(identity.Manufacturer, "Test Maker", sizeof(identity.Manufacturer) - 1);
    std::strncpy(identity.ProductName, kProductName, sizeof(identity.ProductName) - 1);
}

// Takes the threads out under the lock but joins them without it, because notifyOnce needs the
// same mutex to finish. A second call finds no threads and just returns the refusal count, which
// stands until TestSource_Reset.
int joinNotifiers() {
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        threads.swap(state().notifiers);
    }
    for (auto& thread : threads)
        thread.join();
    return state().refusedNotifications.load();
}

// Takes the mutex itself, so it must not be called with the mutex held; open() holds it and
// therefore sets the condition directly.
TW_UINT16 answer(TW_UINT16 returnCode, TW_UINT16 condition) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().condition = condition;
    return returnCode;
}

TW_UINT16 open(TW_IDENTITY* origin, TW_IDENTITY* identity) {
    std::lock_guard<std::mutex> lock(state().mutex);
    SourceState& s = state();
    if (!s.entryPoint.DSM_Entry) {
        s.condition = TWCC_BUMMER;
        return TWRC_FAILURE;
    }
    if (s.refuseOpen) {
        s.condition = TWCC_CHECKDEVICEONLINE;
        // A refusal forgets the entry point as a close does, so the next open works only after
        // DAT_ENTRYPOINT has been set again.
        s.entryPoint = TW_ENTRYPOINT{};
        return TWRC_FAILURE;
    }
    // Both identities are copied because the notifying threads use them after this call has
    // returned.
    s.self = *identity;
    s.application = *origin;
    s.open = true;
    // An earlier close left this true; without the reset a thread started with a negative count
    // would end at once.
    s.stopNotifying = false;
    s.condition = TWCC_SUCCESS;
    return TWRC_SUCCESS;
}

// Like the real source: the close joins threads that may be inside the manager at that moment, and
// the entry point is forgotten with the last instance.
TW_UINT16 close() {
    // Must come before the join: a thread with a negative count ends only on this flag. The mutex
    // is taken after the join, since those threads need it.
    state().stopNotifying = true;
    joinNotifiers();
    std::lock_guard<std::mutex> lock(state().mutex);
    state().open = false;
    state().entryPoint = TW_ENTRYPOINT{};
    return TWRC_SUCCESS;
}

TW_UINT16 notifyOnce(TW_UINT16 message) {
    TW_IDENTITY self, application;
    DSMENTRYPROC dsm;
    {
        // Copies what the call needs and releases the mutex before entering the manager, as
        // DS_Entry takes the same mutex and may be called meanwhile.
        std::lock_guard<std::mutex> lock(state().mutex);
        self = state().self;
        application = state().application;
        dsm = state().entryPoint.DSM_Entry;
    }
    // Without an entry point, as after a close, the notification counts as failed.
    return dsm ? dsm(&self, &application, DG_CONTROL, DAT_NULL, message, nullptr) : TW_UINT16(TWRC_FAILURE);
}

TW_UINT16 nativeTransfer(TW_MEMREF data) {
    TW_ENTRYPOINT entry = state().entryPoint;
    TW_HANDLE handle = entry.DSM_MemAllocate(16);
    if (!handle) return answer(TWRC_FAILURE, TWCC_LOWMEMORY);
    // Seven bytes are the six letters and the terminator, well within the 16 allocated.
    std::memcpy(entry.DSM_MemLock(handle), "native", 7);
    entry.DSM_MemUnlock(handle);
    *static_cast<TW_HANDLE*>(data) = handle;
    // The block is not freed here; it passes to the application with the handle.
    return TWRC_XFERDONE;
}

TW_UINT16 processEvent(TW_EVENT* event) {
    if (!event) return answer(TWRC_FAILURE, TWCC_BADVALUE);
    event->TWMessage = MSG_NULL;
    const auto* message = static_cast<const VLWindowMessage*>(event->pEvent);
    return message && message->message == kTestSourceOwnMessage ? TWRC_DSEVENT : TWRC_NOTDSEVENT;
}

} // namespace

TEST_SOURCE_EXPORT TW_UINT16 DS_Entry(TW_IDENTITY* origin, TW_UINT32 dataGroup, TW_UINT16 dat, TW_UINT16 msg,
                                      TW_MEMREF data) {
    {
        // Recorded before the call is dispatched, so refused calls appear as well. The block ends
        // the lock early because the handlers below take it again.
        std::lock_guard<std::mutex> lock(state().mutex);
        state().calls.push_back({origin ? origin->Id : 0, dataGroup, dat, msg});
    }
    if (dataGroup == DG_CONTROL && dat == DAT_IDENTITY && msg == MSG_GET && data) {
        fillIdentity(*static_cast<TW_IDENTITY*>(data));
        return TWRC_SUCCESS;
    }
    if (dataGroup == DG_CONTROL && dat == DAT_ENTRYPOINT && msg == MSG_SET && data) {
        std::lock_guard<std::mutex> lock(state().mutex);
        // While the source is open its threads may be using the present entry point, so it is not
        // replaced.
        if (state().open) return TWRC_FAILURE;
        state().entryPoint = *static_cast<TW_ENTRYPOINT*>(data);
        return TWRC_SUCCESS;
    }
    if (dataGroup == DG_CONTROL && dat == DAT_IDENTITY && msg == MSG_OPENDS && origin && data)
        return open(origin, static_cast<TW_IDENTITY*>(data));
    if (dataGroup == DG_CONTROL && dat == DAT_IDENTITY && msg == MSG_CLOSEDS) return close();
    if (dataGroup == DG_CONTROL && dat == DAT_STATUS && msg == MSG_GET && data) {
        std::lock_guard<std::mutex> lock(state().mutex);
        *static_cast<TW_STATUS*>(data) = TW_STATUS{state().condition, 0};
        return TWRC_SUCCESS;
    }
    // Announces the transfer within the call, as a source enabled without its interface does.
    if (dataGroup == DG_CONTROL && dat == DAT_USERINTERFACE && msg == MSG_ENABLEDS)
        return notifyOnce(MSG_XFERREADY);
    if (dataGroup == DG_CONTROL && dat == DAT_EVENT && msg == MSG_PROCESSEVENT)
        return processEvent(static_cast<TW_EVENT*>(data));
    if (dataGroup == DG_IMAGE && dat == DAT_IMAGENATIVEXFER && msg == MSG_GET && data)
        return nativeTransfer(data);
    // A known message that lacks a pointer it needs also ends here, except MSG_PROCESSEVENT, which
    // answers TWCC_BADVALUE for a null event.
    return answer(TWRC_FAILURE, TWCC_BADPROTOCOL);
}

TEST_SOURCE_EXPORT void TestSource_Reset() {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().calls.clear();
    state().refusedNotifications = 0;
    state().refuseOpen = false;
}

TEST_SOURCE_EXPORT std::size_t TestSource_CallCount() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().calls.size();
}

TEST_SOURCE_EXPORT TestSourceCall TestSource_CallAt(std::size_t index) {
    std::lock_guard<std::mutex> lock(state().mutex);
    // An index past the end gives a zeroed record.
    return index < state().calls.size() ? state().calls[index] : TestSourceCall{};
}

TEST_SOURCE_EXPORT TW_ENTRYPOINT TestSource_EntryPoint() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().entryPoint;
}

TEST_SOURCE_EXPORT void TestSource_StartNotifying(TW_UINT16 message, int count) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().notifiers.emplace_back([message, count] {
        // A count of 3 sends for 0, 1 and 2; a negative count goes on until close() raises the
        // flag.
        for (int sent = 0; count < 0 ? !state().stopNotifying.load() : sent < count; ++sent) {
            if (notifyOnce(message) != TWRC_SUCCESS) ++state().refusedNotifications;
            std::this_thread::yield();
        }
    });
}

TEST_SOURCE_EXPORT int TestSource_JoinNotifiers() {
    return joinNotifiers();
}

TEST_SOURCE_EXPORT void TestSource_RefuseOpen(bool refuse) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().refuseOpen = refuse;
}
