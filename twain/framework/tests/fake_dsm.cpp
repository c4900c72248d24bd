/*
 * Puts plain C function pointers in front of one process-wide object, so that the code under test
 * calls it as a manager while the test steers and inspects the same object directly. The free
 * functions forward to the singleton, and entryPoint packs their addresses into the record that a
 * source is handed. Counters, failure switches and recorded notifications are kept here, the
 * blocks themselves in the table memory. This state outlives a single test, so reset has to run
 * between tests.
 */
#include "fake_dsm.h"

namespace fake {
namespace {

TW_HANDLE fakeAllocate(TW_UINT32 size) {
    return FakeDsm::instance().allocate(size);
}
void fakeFree(TW_HANDLE handle) {
    FakeDsm::instance().free(handle);
}
TW_MEMREF fakeLock(TW_HANDLE handle) {
    return FakeDsm::instance().lock(handle);
}
void fakeUnlock(TW_HANDLE handle) {
    FakeDsm::instance().unlock(handle);
}
TW_UINT16 fakeEntry(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 dataGroup, TW_UINT16 dat,
                    TW_UINT16 msg, TW_MEMREF data) {
    return FakeDsm::instance().entry(origin, destination, dataGroup, dat, msg, data);
}

} // namespace

FakeDsm& FakeDsm::instance() {
    static FakeDsm dsm;
    return dsm;
}

void FakeDsm::reset() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_memory.reset();
    m_allocations = 0;
    m_frees = 0;
    m_failAt = 0;
    m_failLocks = false;
    m_notifications.clear();
    m_notifyAnswer = TWRC_SUCCESS;
    m_onNotify = nullptr;
}

TW_ENTRYPOINT FakeDsm::entryPoint() const {
    TW_ENTRYPOINT entries{};
    entries.Size = sizeof(TW_ENTRYPOINT);
    entries.DSM_Entry = &fakeEntry;
    entries.DSM_MemAllocate = &fakeAllocate;
    entries.DSM_MemFree = &fakeFree;
    entries.DSM_MemLock = &fakeLock;
    entries.DSM_MemUnlock = &fakeUnlock;
    return entries;
}

TW_HANDLE FakeDsm::allocate(TW_UINT32 size) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Counts attempts: a request that is about to be refused below is included.
    ++m_allocations;
    // Zero means that no failure is planned, and the short circuit keeps it at zero. After
    // failAllocation(2) the next call lowers the counter to 1 and succeeds, the one after reaches
    // 0 and answers null, and later calls succeed again.
    if (m_failAt != 0 && --m_failAt == 0) return nullptr;
    return m_memory.allocate(size);
}

void FakeDsm::free(TW_HANDLE handle) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Liveness has to be asked before the block is released. A double or foreign free is not
    // counted, but still reaches the table memory, which records it as an error.
    if (m_memory.isLive(handle)) ++m_frees;
    m_memory.free(handle);
}

TW_MEMREF FakeDsm::lock(TW_HANDLE handle) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Dead or foreign handles skip the planned failure, so that the table memory still sees the
    // bad lock.
    if (m_failLocks && m_memory.isLive(handle)) return nullptr;
    return m_memory.lock(handle);
}

void FakeDsm::unlock(TW_HANDLE handle) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_memory.unlock(handle);
}

void FakeDsm::failAllocation(std::size_t nth) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failAt = nth;
}

void FakeDsm::failLocks(bool fail) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failLocks = fail;
}

std::size_t FakeDsm::liveBlocks() const {
    return m_memory.liveBlocks();
}

std::size_t FakeDsm::heldLocks() const {
    return m_memory.heldLocks();
}

std::size_t FakeDsm::allocationCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_allocations;
}

std::size_t FakeDsm::freeCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frees;
}

bool FakeDsm::isLive(TW_HANDLE handle) const {
    return m_memory.isLive(handle);
}

std::size_t FakeDsm::lockCount(TW_HANDLE handle) const {
    return m_memory.lockCount(handle);
}

std::uint32_t FakeDsm::blockSize(TW_HANDLE handle) const {
    return m_memory.blockSize(handle);
}

std::vector<twtest::TableMemory::Record> FakeDsm::records() const {
    return m_memory.records();
}

std::vector<std::string> FakeDsm::errors() const {
    return m_memory.errors();
}

TW_UINT16 FakeDsm::entry(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 dataGroup, TW_UINT16 dat,
                         TW_UINT16 msg, TW_MEMREF data) {
    std::function<void()> hook;
    TW_UINT16 answer;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_notifications.push_back(Notification{origin ? origin->Id : 0, destination ? destination->Id : 0,
                                               dataGroup, dat, msg, data != nullptr});
        hook = m_onNotify;
        answer = m_notifyAnswer;
    }
    // Called after m_mutex is released, because a hook that reads notifications or sets a new
    // answer takes the same non-recursive mutex. The answer was copied earlier, so a change made
    // by the hook applies from the next notification.
    if (hook) hook();
    return answer;
}

void FakeDsm::setNotifyAnswer(TW_UINT16 answer) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_notifyAnswer = answer;
}

void FakeDsm::setOnNotify(std::function<void()> hook) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_onNotify = std::move(hook);
}

std::vector<Notification> FakeDsm::notifications() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_notifications;
}

} // namespace fake
