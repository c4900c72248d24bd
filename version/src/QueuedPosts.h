// Usage and device statistics records: queued by the posting exports, sent by the worker.
#pragma once

#include "Records.h"
#include "VLVersion.h"

#include <VLBase.h>

#include <cstdint>
#include <string>

namespace vlversion {

// Payload of the device messages (ids 1-7 and 12); value is the count or the lock state.
struct DeviceEventData {
    DeviceStrings device;
    int value = 0;
};

// Payload of the usage messages (ids 8-11).
struct UserEventData {
    std::string appName;
    std::string oemName;
};

// Copies the device strings into a record and queues it under id: 0 queued; 1 the switch is off,
// sn is empty (unless the id needs neither) or the queue refused the record.
int queueDeviceEvent(VersionMgr mgr, uint32_t id, const char* devName, const char* sn, const char* devType,
                     const char* fw, int value);

// Copies the names into a record and queues it under id: 0 queued; 1 the usage switch is off or
// the queue refused the record.
int queueUserEvent(VersionMgr mgr, uint32_t id, const char* appName, const char* oemName);

// The worker's handler: sends the record of one message, then frees it. Unknown ids are ignored.
void dispatchQueuedPost(VLMsgPump pump, const VLMsg* msg, void* mgr);

} // namespace vlversion
