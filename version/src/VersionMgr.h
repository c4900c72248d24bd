// The manager behind a VersionMgr handle: the server's switches under a lock, the queue of
// statistics records with the worker thread that sends them, and what ends its requests early.
#pragma once

#include "HttpClient.h"
#include "VLVersion.h"

#include <VLBase.h>

#include <atomic>
#include <cstdint>
#include <mutex>

struct VersionMgrRecord {
    std::mutex lock; // guards switches, held for a copy and nothing else
    VersionServerConfig switches{0, 0, 0};
    VLMsgPump pump = nullptr;
    VLThread worker = nullptr;
    // Raised by every cancel: a caller's request that began before the raise ends.
    std::atomic<uint64_t> cancelRound{0};
    // Steady-clock time in nanoseconds at which the manager's end began; 0 until then.
    std::atomic<int64_t> closingSince{0};
    // Set once the end has taken kCloseBudgetMs: what still waits ends, the rest is dropped.
    std::atomic<bool> closeGaveUp{false};
};

namespace vlversion {

// How long the manager's end may take in all to send what is still queued (the switch request first
// when it is still under way): long enough for a server that answers slowly, say in a second, to get
// the closing records too; short enough that a server that never answers holds a closing program
// (whose window is already gone) only a few seconds. Statistics are not worth more.
inline constexpr int64_t kCloseBudgetMs = 3000;

// A new manager whose worker fetches the switches and then sends queued records;
// null when the manager, its queue or its worker cannot be made.
VersionMgr createManager();

// Refuses further records, lets the worker send what is queued, and frees all. Once the end has
// taken kCloseBudgetMs, the request under way is ended and the records after it are dropped.
void destroyManager(VersionMgr mgr);

VersionServerConfig switchesOf(VersionMgr mgr);

// Hands a record to the worker: 0 when queued (the record is then the worker's), else the queue's
// refusal (the record stays the caller's).
int queueRecord(VersionMgr mgr, uint32_t id, void* record);

// Ends, soon, every request of the manager that callers' threads have under way.
void cancelRequests(VersionMgr mgr);

// The abort check of a request beginning now on a caller's thread: true once the caller cancels or
// the manager's end has run out of its time.
AbortCheck callerRequestAbort(VersionMgr mgr);

// The abort check of a request of the worker: true once the manager's end has run out of its time.
AbortCheck workerRequestAbort(VersionMgr mgr);

} // namespace vlversion
