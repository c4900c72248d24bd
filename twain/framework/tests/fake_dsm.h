// In-process stand-in for the Data Source Manager as a source sees it: the four memory functions
// (the table memory of table_memory.h: opaque handles, every operation recorded, double, foreign and
// unbalanced operations recorded as errors; an allocation or the locks can be made to fail) and a
// DSM_Entry that records the notifications a source sends.
#pragma once

#include "table_memory.h"
#include "twain_protocol.h"
#include "twpp/types.h"

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace fake {

struct Notification {
    TW_UINT32 sourceId;
    TW_UINT32 applicationId;
    TW_UINT32 dataGroup;
    TW_UINT16 dat;
    TW_UINT16 msg;
    bool hadData;
};

class FakeDsm {
public:
    static FakeDsm& instance();

    // Forgets all blocks, errors and notifications.
    void reset();
    // DAT_ENTRYPOINT record with the fake manager's entry and memory functions.
    TW_ENTRYPOINT entryPoint() const;

    // Memory.
    TW_HANDLE allocate(TW_UINT32 size);
    void free(TW_HANDLE handle);
    TW_MEMREF lock(TW_HANDLE handle);
    void unlock(TW_HANDLE handle);
    // The nth allocation from now (1 = the next) answers null.
    void failAllocation(std::size_t nth);
    void failLocks(bool fail);

    std::size_t liveBlocks() const;
    std::size_t heldLocks() const;
    std::size_t allocationCount() const;
    std::size_t freeCount() const;
    bool isLive(TW_HANDLE handle) const;
    std::size_t lockCount(TW_HANDLE handle) const;
    // The size a live block was allocated with: what the source asked for.
    std::uint32_t blockSize(TW_HANDLE handle) const;
    std::vector<twtest::TableMemory::Record> records() const;
    std::vector<std::string> errors() const;

    // Manager entry.
    TW_UINT16 entry(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 dataGroup, TW_UINT16 dat,
                    TW_UINT16 msg, TW_MEMREF data);
    void setNotifyAnswer(TW_UINT16 answer);
    // Runs inside every notification (after it is recorded).
    void setOnNotify(std::function<void()> hook);
    std::vector<Notification> notifications() const;

private:
    FakeDsm() = default;

    mutable std::mutex m_mutex;
    twtest::TableMemory m_memory;
    std::size_t m_allocations = 0;
    std::size_t m_frees = 0;
    std::size_t m_failAt = 0;
    bool m_failLocks = false;
    std::vector<Notification> m_notifications;
    TW_UINT16 m_notifyAnswer = TWRC_SUCCESS;
    std::function<void()> m_onNotify;
};

} // namespace fake
