// The manager behind a VersionMgr handle: the server's switches under a lock, and the queue of
// statistics records with the worker thread that sends them.
#pragma once

#include "VLVersion.h"

#include <VLBase.h>

#include <cstdint>
#include <mutex>

struct VersionMgrRecord {
    std::mutex lock; // guards switches, held for a copy and nothing else
    VersionServerConfig switches{0, 0, 0};
    VLMsgPump pump = nullptr;
    VLThread worker = nullptr;
};

namespace vlversion {

// A new manager whose worker fetches the switches and then sends queued records;
// null when the manager, its queue or its worker cannot be made.
VersionMgr createManager();

// Refuses further records, waits for the worker to send every record queued so far, frees all.
void destroyManager(VersionMgr mgr);

VersionServerConfig switchesOf(VersionMgr mgr);

// Hands a record to the worker: 0 when queued (the record is then the worker's), else the queue's
// refusal (the record stays the caller's).
int queueRecord(VersionMgr mgr, uint32_t id, void* record);

} // namespace vlversion
