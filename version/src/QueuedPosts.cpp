#include "QueuedPosts.h"

#include "VersionMgr.h"

#include <memory>

namespace vlversion {
namespace {

enum class CounterValue { One, RecordValue };

// The "/api/bhs" counter each device message sets, and to what.
struct DeviceMessage {
    uint32_t id;
    int DeviceCounters::*counter;
    CounterValue value;
};

//  id                                  counter                   value
constexpr DeviceMessage kDeviceMessages[] = {
    {VLVERSION_MSG_DEVICE_OPEN, &DeviceCounters::start, CounterValue::One},
    {VLVERSION_MSG_DEVICE_CLOSE, &DeviceCounters::close, CounterValue::One},
    {VLVERSION_MSG_DEVICE_SCANCOUNT, &DeviceCounters::scan, CounterValue::RecordValue},
    {VLVERSION_MSG_DEVICE_CLEARROLLER, &DeviceCounters::clean, CounterValue::One},
    {VLVERSION_MSG_DEVICE_HISTORYCOUNT, &DeviceCounters::pages, CounterValue::RecordValue},
    {VLVERSION_MSG_DEVICE_ROLLERCOUNT, &DeviceCounters::count, CounterValue::RecordValue},
    {VLVERSION_MSG_DEVICE_PAPERJAM, &DeviceCounters::stuck, CounterValue::One},
};

// The "/api/behaviors" flag each usage message sets to 1.
struct UserMessage {
    uint32_t id;
    int UserFlags::*flag;
};

constexpr UserMessage kUserMessages[] = {
    {VLVERSION_MSG_USER_OPEN, &UserFlags::powerOn},
    {VLVERSION_MSG_USER_CLOSE, &UserFlags::powerOff},
    {VLVERSION_MSG_USER_LOGIN, &UserFlags::login},
    {VLVERSION_MSG_USER_LOGOUT, &UserFlags::logout},
};

const DeviceMessage* deviceMessageOf(uint32_t id) {
    for (const DeviceMessage& message : kDeviceMessages)
        if (message.id == id) return &message;
    return nullptr;
}

const UserMessage* userMessageOf(uint32_t id) {
    for (const UserMessage& message : kUserMessages)
        if (message.id == id) return &message;
    return nullptr;
}

template <class Record>
int queueOwned(VersionMgr mgr, uint32_t id, std::unique_ptr<Record> record) {
    int result = queueRecord(mgr, id, record.get());
    if (result == VL_OK) record.release();
    return result;
}

} // namespace

int queueDeviceEvent(VersionMgr mgr, uint32_t id, const char* devName, const char* sn, const char* devType,
                     const char* fw, int value) {
    // The lock record goes out whatever the switches say and with any serial number.
    if (id != VLVERSION_MSG_DEVICE_LOCK) {
        if (!switchesOf(mgr).deviceInfo) return 1;
        if (!sn || !*sn) return 1;
    }
    auto record = std::make_unique<DeviceEventData>();
    record->device = {devName, sn, devType, fw};
    record->value = value;
    return queueOwned(mgr, id, std::move(record));
}

int queueUserEvent(VersionMgr mgr, uint32_t id, const char* appName, const char* oemName) {
    if (!switchesOf(mgr).usageReport) return 1;
    auto record = std::make_unique<UserEventData>();
    record->appName = appName;
    record->oemName = oemName;
    return queueOwned(mgr, id, std::move(record));
}

namespace {

void sendQueuedRecord(const VLMsg* msg, const AbortCheck& abort) {
    if (const DeviceMessage* message = deviceMessageOf(msg->id)) {
        std::unique_ptr<DeviceEventData> record(static_cast<DeviceEventData*>(msg->data));
        DeviceCounters counters;
        counters.*(message->counter) = message->value == CounterValue::One ? 1 : record->value;
        postDeviceStatistics(record->device, counters, abort);
        return;
    }
    if (const UserMessage* message = userMessageOf(msg->id)) {
        std::unique_ptr<UserEventData> record(static_cast<UserEventData*>(msg->data));
        UserFlags flags;
        flags.*(message->flag) = 1;
        postUserBehaviours(record->appName, record->oemName, flags, abort);
        return;
    }
    if (msg->id == VLVERSION_MSG_DEVICE_LOCK) {
        std::unique_ptr<DeviceEventData> record(static_cast<DeviceEventData*>(msg->data));
        postDeviceInfo(record->device, record->value, abort);
    }
}

} // namespace

void dispatchQueuedPost(VLMsgPump, const VLMsg* msg, void* mgr) {
    // Failures are in the info log; a record is sent once and then dropped (also unsent, once the
    // manager's end has run out of time).
    try {
        sendQueuedRecord(msg, workerRequestAbort(static_cast<VersionMgr>(mgr)));
    } catch (...) {
        // Out of memory while building the request: the record is dropped like a refused one.
    }
}

} // namespace vlversion
