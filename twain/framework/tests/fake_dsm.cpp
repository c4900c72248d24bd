#include "fake_dsm.h"

#include "globalmem.h"

#include <sstream>

namespace fake {
namespace {

std::string describe(const char* what, TW_HANDLE handle) {
    std::ostringstream text;
    text << what << ' ' << handle;
    return text.str();
}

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
    for (const auto& block : m_locks) {
        while (vl::gmem::unlock(block.first)) {
        }
        vl::gmem::free(block.first);
    }
    m_locks.clear();
    m_freed.clear();
    m_errors.clear();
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
    ++m_allocations;
    if (m_failAt != 0 && --m_failAt == 0) return nullptr;
    TW_HANDLE handle = vl::gmem::alloc(size, vl::gmem::ZeroInit);
    if (!handle) return nullptr;
    m_locks[handle] = 0;
    m_freed.erase(handle);
    return handle;
}

void FakeDsm::free(TW_HANDLE handle) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_locks.find(handle);
    if (it == m_locks.end()) {
        m_errors.push_back(describe(m_freed.count(handle) ? "double free of" : "foreign free of", handle));
        return;
    }
    if (it->second != 0) m_errors.push_back(describe("free of a locked block", handle));
    while (vl::gmem::unlock(handle)) {
    }
    vl::gmem::free(handle);
    m_locks.erase(it);
    m_freed.insert(handle);
    ++m_frees;
}

TW_MEMREF FakeDsm::lock(TW_HANDLE handle) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_locks.find(handle);
    if (it == m_locks.end()) {
        m_errors.push_back(describe("lock of unknown block", handle));
        return nullptr;
    }
    if (m_failLocks) return nullptr;
    ++it->second;
    return vl::gmem::lock(handle);
}

void FakeDsm::unlock(TW_HANDLE handle) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_locks.find(handle);
    if (it == m_locks.end() || it->second == 0) {
        m_errors.push_back(describe("unbalanced unlock of", handle));
        return;
    }
    --it->second;
    vl::gmem::unlock(handle);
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
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_locks.size();
}

std::size_t FakeDsm::heldLocks() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::size_t held = 0;
    for (const auto& block : m_locks)
        held += block.second;
    return held;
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
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_locks.count(handle) != 0;
}

std::size_t FakeDsm::lockCount(TW_HANDLE handle) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_locks.find(handle);
    return it == m_locks.end() ? 0 : it->second;
}

std::vector<std::string> FakeDsm::errors() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_errors;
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
