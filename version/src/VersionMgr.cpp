/*
 * Runs one worker thread per manager, which fetches the switches and then sends queued records
 * from the message pump. Callers' threads share the manager with it through the lock, the pump and
 * atomics. Destroying stamps closingSince, from which the abort checks measure the closing budget.
 */
#include "VersionMgr.h"

#include "CurlHandles.h"
#include "QueuedPosts.h"
#include "ServerRequests.h"

#include <chrono>
#include <memory>
#include <new>

namespace vlversion {
namespace {

int64_t steadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Whether the manager's end has run out of its time: every request still waiting then ends, and
// the records after it are dropped.
bool closeTimeIsUp(VersionMgr mgr) {
    const int64_t closing = mgr->closingSince.load();
    if (closing == 0) return false;
    if (mgr->closeGaveUp.load()) return true;
    if (steadyNowNs() - closing < kCloseBudgetMs * 1000000) return false;
    mgr->closeGaveUp.store(true);
    return true;
}

void runVersionWorker(VLThread, void* param) {
    auto* mgr = static_cast<VersionMgr>(param);
    // Whatever the answer, the switches hold what it gave (0 for each one it did not).
    VersionServerConfig fetched{0, 0, 0};
    fetchServerSetting(fetched, workerRequestAbort(mgr));
    {
        // The fetch ran without the lock, so switchesOf does not wait for the network.
        std::lock_guard<std::mutex> guard(mgr->lock);
        mgr->switches = fetched;
    }
    VLBase_RunMsgPump(mgr->pump, dispatchQueuedPost, mgr);
}

} // namespace

VersionMgr createManager() {
    std::unique_ptr<VersionMgrRecord> mgr(new (std::nothrow) VersionMgrRecord);
    if (!mgr) return nullptr;
    if (VLBase_CreateMsgPump(&mgr->pump) != VL_OK) return nullptr;
    if (VLBase_OpenThread(runVersionWorker, mgr.get(), &mgr->worker) != VL_OK) {
        VLBase_DestroyMsgPump(mgr->pump);
        return nullptr;
    }
    return mgr.release();
}

void destroyManager(VersionMgr mgr) {
    // Stamped before the pump is told to exit, so that a request already under way is on the
    // budget at once.
    mgr->closingSince.store(steadyNowNs());
    VLBase_ExitMsgPump(mgr->pump);
    // The worker uses both the pump and the manager, so its thread is closed before either is
    // freed.
    VLBase_CloseThread(mgr->worker);
    VLBase_DestroyMsgPump(mgr->pump);
    delete mgr;
}

VersionServerConfig switchesOf(VersionMgr mgr) {
    std::lock_guard<std::mutex> guard(mgr->lock);
    return mgr->switches;
}

int queueRecord(VersionMgr mgr, uint32_t id, void* record) {
    VLMsg message{id, record};
    return VLBase_PostPumpMessage(mgr->pump, &message);
}

void cancelRequests(VersionMgr mgr) {
    mgr->cancelRound.fetch_add(1);
}

AbortCheck callerRequestAbort(VersionMgr mgr) {
    // The round is copied now: a cancel that raises 4 to 5 ends this request, while one begun
    // afterwards copies 5 and runs on.
    const uint64_t round = mgr->cancelRound.load();
    return [mgr, round] { return mgr->cancelRound.load() != round || closeTimeIsUp(mgr); };
}

AbortCheck workerRequestAbort(VersionMgr mgr) {
    return [mgr] { return closeTimeIsUp(mgr); };
}

} // namespace vlversion
