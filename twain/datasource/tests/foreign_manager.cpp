/*
 * Plays the TWAIN source manager between applications and one data source, which it loads as a
 * library. Every call comes in through foreignDsmEntry, which queues notifications from the
 * source, routes calls with a destination to the source and answers the rest itself. The tables in
 * manager() hold each application's window, state and last condition. An application opens the
 * manager, then the source, and closes them in reverse order. Notifications wait in a queue until
 * the application passes an event to the source that the source does not claim.
 */
#include "foreign_manager.h"

#include "VLWindow.h"
#include "ds_harness.h"

#include <dlfcn.h>

#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace dstest {
namespace {

// Given to the source whatever Id it reports for itself; route accepts only a destination that
// carries it.
constexpr TW_UINT32 kSourceId = 1000;

// Exists from opening the manager until closing it, and is found by the Id that openManager wrote
// into the application's identity.
struct Application {
    VLWindow* window = nullptr;
    bool sourceOpen = false;
    std::deque<TW_UINT16> pending; // notifications not yet handed out
    // The outcome a DAT_STATUS call reports. Reading it does not reset it.
    TW_UINT16 condition = TWCC_SUCCESS;
};

// The manager's tables; the lock is never held while the source or a window is called.
struct Manager {
    std::mutex mutex;
    std::map<TW_UINT32, Application> applications;
    // Raised before use, so the first application gets 1 and an identity still at 0 finds no
    // entry.
    TW_UINT32 lastId = 0;
    // Kept for callers with no entry in the table, such as an application whose opening of the
    // manager failed.
    TW_UINT16 unknownCondition = TWCC_SUCCESS;
    void* library = nullptr;
    DSENTRYPROC dsEntry = nullptr;
};

Manager& manager() {
    static Manager* instance = new Manager; // the source may notify from its threads until the very end
    return *instance;
}

std::string sourceFile() {
    return std::string(VL_PROGRAM_DIR) + "/twain/" + kDataSourceName + ".ds";
}

// With the lock held.
Application* findApplication(const TW_IDENTITY* identity) {
    // The pointer found is good only until the lock is let go, because closeManager may erase the
    // entry. Callers that unlock in between look it up again.
    if (!identity) return nullptr;
    auto found = manager().applications.find(identity->Id);
    return found == manager().applications.end() ? nullptr : &found->second;
}

// Takes the lock itself. The mutex is not recursive, so neither this nor answer may be called with
// the lock held.
void remember(const TW_IDENTITY* origin, TW_UINT16 condition) {
    std::lock_guard<std::mutex> lock(manager().mutex);
    if (Application* application = findApplication(origin))
        application->condition = condition;
    else
        manager().unknownCondition = condition;
}

TW_UINT16 answer(const TW_IDENTITY* origin, TW_UINT16 returnCode, TW_UINT16 condition) {
    remember(origin, condition);
    return returnCode;
}

// The memory functions are those of MemoryTracker, so blocks the source allocates through them are
// seen by the tests' tracking.
TW_ENTRYPOINT entryPointRecord() {
    TW_ENTRYPOINT entries{};
    entries.Size = sizeof entries;
    entries.DSM_Entry = &foreignDsmEntry;
    entries.DSM_MemAllocate = &MemoryTracker::allocate;
    entries.DSM_MemFree = &MemoryTracker::free;
    entries.DSM_MemLock = &MemoryTracker::lock;
    entries.DSM_MemUnlock = &MemoryTracker::unlock;
    return entries;
}

// The source is loaded while an application has the manager open.
DSENTRYPROC loadSource() {
    // Called with the lock held. A library already loaded is reused, so further applications share
    // it. Null means that the library or its DS_Entry was not found.
    Manager& m = manager();
    if (!m.library) {
        m.library = ::dlopen(sourceFile().c_str(), RTLD_NOW | RTLD_LOCAL);
        m.dsEntry = m.library ? reinterpret_cast<DSENTRYPROC>(::dlsym(m.library, "DS_Entry")) : nullptr;
    }
    return m.dsEntry;
}

// Calls into the source, so the lock must not be held here. The source fills in the identity, and
// the Id is set last so that its own value does not remain.
TW_IDENTITY sourceIdentity(DSENTRYPROC dsEntry, TW_IDENTITY* origin) {
    TW_IDENTITY identity{};
    dsEntry(origin, DG_CONTROL, DAT_IDENTITY, MSG_GET, &identity);
    identity.Id = kSourceId;
    return identity;
}

// The data points to the window pointer, so it is followed once to reach the window that notify
// later posts to.
TW_UINT16 openManager(TW_IDENTITY* origin, TW_MEMREF data) {
    VLWindow* window = data ? *static_cast<VLWindow**>(data) : nullptr;
    if (!window) return answer(origin, TWRC_FAILURE, TWCC_BADVALUE);
    std::lock_guard<std::mutex> lock(manager().mutex);
    if (!loadSource()) return TWRC_FAILURE;
    origin->Id = ++manager().lastId;
    manager().applications[origin->Id].window = window;
    return TWRC_SUCCESS;
}

TW_UINT16 closeManager(TW_IDENTITY* origin) {
    std::lock_guard<std::mutex> lock(manager().mutex);
    Application* application = findApplication(origin);
    // An application with its source still open may not leave, because the entry is needed to
    // route the calls that close the source.
    if (!application || application->sourceOpen) return TWRC_FAILURE;
    manager().applications.erase(origin->Id);
    // The last application to leave unloads the source. The entry pointer is cleared with it,
    // since it would point into unloaded code.
    if (manager().applications.empty() && manager().library) {
        ::dlclose(manager().library);
        manager().library = nullptr;
        manager().dsEntry = nullptr;
    }
    return TWRC_SUCCESS;
}

TW_UINT16 openSource(TW_IDENTITY* origin, TW_IDENTITY* data) {
    DSENTRYPROC dsEntry = nullptr;
    {
        // Only the pointer is fetched under the lock. The source may call foreignDsmEntry while it
        // opens, which would block forever on a mutex this thread still held.
        std::lock_guard<std::mutex> lock(manager().mutex);
        Application* application = findApplication(origin);
        if (application && !application->sourceOpen) dsEntry = manager().dsEntry;
    }
    if (!dsEntry) return answer(origin, TWRC_FAILURE, TWCC_SEQERROR);
    TW_ENTRYPOINT entries = entryPointRecord();
    // The source gets its entry points before it is opened, so it can already allocate memory and
    // reach the manager during MSG_OPENDS.
    TW_UINT16 rc = dsEntry(origin, DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &entries);
    TW_IDENTITY identity = sourceIdentity(dsEntry, origin);
    if (rc == TWRC_SUCCESS) rc = dsEntry(origin, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &identity);
    if (rc != TWRC_SUCCESS) {
        // The reason is known to the source alone, so its condition is fetched and kept as the
        // application's.
        TW_STATUS status{};
        dsEntry(origin, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
        return answer(origin, TWRC_FAILURE, status.ConditionCode);
    }
    std::lock_guard<std::mutex> lock(manager().mutex);
    // Marked open only after the source agreed, so a notification sent during MSG_OPENDS is
    // refused by notify.
    if (Application* application = findApplication(origin)) application->sourceOpen = true;
    *data = sourceIdentity(dsEntry, origin);
    return TWRC_SUCCESS;
}

TW_UINT16 closeSource(TW_IDENTITY* origin) {
    DSENTRYPROC dsEntry = nullptr;
    {
        std::lock_guard<std::mutex> lock(manager().mutex);
        Application* application = findApplication(origin);
        if (application && application->sourceOpen) dsEntry = manager().dsEntry;
    }
    if (!dsEntry) return answer(origin, TWRC_FAILURE, TWCC_NODS);
    TW_IDENTITY identity = sourceIdentity(dsEntry, origin);
    // When the source refuses to close, the application still counts as having it open and can try
    // again.
    const TW_UINT16 rc = dsEntry(origin, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &identity);
    if (rc != TWRC_SUCCESS) return answer(origin, rc, TWCC_BUMMER);
    std::lock_guard<std::mutex> lock(manager().mutex);
    if (Application* application = findApplication(origin)) {
        application->sourceOpen = false;
        // Notifications left over from this session must not turn up after the source is opened
        // again.
        application->pending.clear();
    }
    return TWRC_SUCCESS;
}

TW_UINT16 identityOperation(TW_IDENTITY* origin, TW_UINT16 msg, TW_IDENTITY* data) {
    if (!data) return answer(origin, TWRC_FAILURE, TWCC_BADVALUE);
    switch (msg) {
    // There is one source, so the first, the default and the chosen one are the same, and
    // MSG_GETNEXT ends the list at once.
    case MSG_GETFIRST:
    case MSG_GETDEFAULT:
    case MSG_USERSELECT: {
        DSENTRYPROC dsEntry = nullptr;
        {
            std::lock_guard<std::mutex> lock(manager().mutex);
            dsEntry = manager().dsEntry;
        }
        *data = sourceIdentity(dsEntry, origin);
        return TWRC_SUCCESS;
    }
    case MSG_GETNEXT:
        return TWRC_ENDOFLIST;
    case MSG_OPENDS:
        return openSource(origin, data);
    case MSG_CLOSEDS:
        return closeSource(origin);
    default:
        return answer(origin, TWRC_FAILURE, TWCC_BADPROTOCOL);
    }
}

// A notification of the source, from any thread: queued and announced to the application's window.
TW_UINT16 notify(TW_IDENTITY* application, TW_UINT16 msg) {
    // Only these three messages are notifications for an application; others are refused and not
    // queued.
    if (msg != MSG_XFERREADY && msg != MSG_CLOSEDSREQ && msg != MSG_CLOSEDSOK) return TWRC_FAILURE;
    VLWindow* window = nullptr;
    {
        std::lock_guard<std::mutex> lock(manager().mutex);
        Application* target = findApplication(application);
        if (!target || !target->sourceOpen) return TWRC_FAILURE;
        target->pending.push_back(msg);
        window = target->window;
    }
    // Posted after the lock is released. The empty message gives the application an event to hand
    // to MSG_PROCESSEVENT, where processEvent delivers what was queued.
    window->post(VLWM_NULL);
    return TWRC_SUCCESS;
}

// The source sees the event first; when it does not claim it, a queued notification is the event.
TW_UINT16 processEvent(DSENTRYPROC dsEntry, TW_IDENTITY* origin, TW_EVENT* event) {
    TW_UINT16 rc = dsEntry(origin, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, event);
    // When the source claims the event, the queue is not touched and its notifications wait for a
    // later event.
    if (!event || rc == TWRC_DSEVENT) return rc;
    std::lock_guard<std::mutex> lock(manager().mutex);
    Application* application = findApplication(origin);
    if (!application || application->pending.empty()) return rc;
    // One notification goes out per event, oldest first: two queued ones need two events.
    event->TWMessage = application->pending.front();
    application->pending.pop_front();
    return TWRC_DSEVENT;
}

TW_UINT16 route(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 dataGroup, TW_UINT16 dat,
                TW_UINT16 msg, TW_MEMREF data) {
    DSENTRYPROC dsEntry = nullptr;
    {
        std::lock_guard<std::mutex> lock(manager().mutex);
        Application* application = findApplication(origin);
        if (!application || !application->sourceOpen || destination->Id != kSourceId) {
            // Written directly and not through remember, which would lock the mutex again.
            manager().unknownCondition = TWCC_BADDEST;
            if (application) application->condition = TWCC_BADDEST;
            return TWRC_FAILURE;
        }
        dsEntry = manager().dsEntry;
    }
    // Events are the one kind of call the manager adds something to; all others go to the source
    // unchanged.
    if (dataGroup == DG_CONTROL && dat == DAT_EVENT && msg == MSG_PROCESSEVENT)
        return processEvent(dsEntry, origin, static_cast<TW_EVENT*>(data));
    return dsEntry(origin, dataGroup, dat, msg, data);
}

} // namespace

TW_UINT16 foreignDsmEntry(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 dataGroup, TW_UINT16 dat,
                          TW_UINT16 msg, TW_MEMREF data) {
    if (!origin) return TWRC_FAILURE;
    const bool control = dataGroup == DG_CONTROL;
    // Here the source is the origin and the application the destination. This must come before
    // route, which would refuse an application's Id as a destination.
    if (control && dat == DAT_NULL && destination) return notify(destination, msg);
    if (destination) return route(origin, destination, dataGroup, dat, msg, data);
    if (!control) return answer(origin, TWRC_FAILURE, TWCC_BADPROTOCOL);
    switch (dat) {
    case DAT_PARENT:
    case DAT_IDENTITY: {
        TW_UINT16 rc = TWRC_FAILURE;
        if (dat == DAT_IDENTITY) rc = identityOperation(origin, msg, static_cast<TW_IDENTITY*>(data));
        if (dat == DAT_PARENT && msg == MSG_OPENDSM) rc = openManager(origin, data);
        if (dat == DAT_PARENT && msg == MSG_CLOSEDSM) rc = closeManager(origin);
        // Reaching the end of the list is no error, so it clears the last condition as success
        // does.
        if (rc == TWRC_SUCCESS || rc == TWRC_ENDOFLIST) remember(origin, TWCC_SUCCESS);
        // openManager and closeManager can fail while holding the lock, so the condition is
        // recorded here, after they have let it go.
        if (rc == TWRC_FAILURE && dat == DAT_PARENT) remember(origin, TWCC_SEQERROR);
        return rc;
    }
    case DAT_STATUS:
        if (msg == MSG_GET && data) {
            std::lock_guard<std::mutex> lock(manager().mutex);
            const Application* application = findApplication(origin);
            auto* status = static_cast<TW_STATUS*>(data);
            // An origin that is not in the table is told the condition kept for unknown callers.
            status->ConditionCode = application ? application->condition : manager().unknownCondition;
            status->Data = 0;
            return TWRC_SUCCESS;
        }
        break;
    case DAT_ENTRYPOINT:
        if (msg == MSG_GET && data) {
            *static_cast<TW_ENTRYPOINT*>(data) = entryPointRecord();
            return TWRC_SUCCESS;
        }
        break;
    default:
        break;
    }
    // Reached by an unknown kind of data, and by a known one with the wrong message or no record
    // to fill.
    return answer(origin, TWRC_FAILURE, TWCC_BADPROTOCOL);
}

} // namespace dstest
