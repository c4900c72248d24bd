#include "VersionMgr.h"

#include "CurlHandles.h"
#include "QueuedPosts.h"
#include "ServerRequests.h"

#include <memory>
#include <new>

namespace vlversion {
namespace {

void runVersionWorker(VLThread, void* param) {
    auto* mgr = static_cast<VersionMgr>(param);
    // Whatever the answer, the switches hold what it gave (0 for each one it did not).
    VersionServerConfig fetched{0, 0, 0};
    fetchServerSetting(fetched);
    {
        std::lock_guard<std::mutex> guard(mgr->lock);
        mgr->switches = fetched;
    }
    VLBase_RunMsgPump(mgr->pump, dispatchQueuedPost, mgr);
}

} // namespace

VersionMgr createManager() {
    ensureCurlGlobalInit();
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
    VLBase_ExitMsgPump(mgr->pump);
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

} // namespace vlversion
