/*
 * Gives the framework its memory through four replaceable functions, which start out as the
 * built-in global memory and can be swapped for the manager's. MemHandle and Capability own
 * handles and release them through freeUnlessGuarded, which spares the container registered as the
 * guard; LockedData pairs each successful lock with an unlock. A handle has to be freed by the set
 * of functions that allocated it, so a swap belongs before handles are in use.
 */
#include "twpp/memory.h"

#include "globalmem.h"

#include <atomic>
#include <new>

namespace Twpp {
namespace {

TW_HANDLE globalAllocate(TW_UINT32 size) {
    return vl::gmem::alloc(size, vl::gmem::ZeroInit);
}
void globalFree(TW_HANDLE handle) {
    vl::gmem::free(handle);
}
TW_MEMREF globalLock(TW_HANDLE handle) {
    return vl::gmem::lock(handle);
}
void globalUnlock(TW_HANDLE handle) {
    vl::gmem::unlock(handle);
}

// Set once by DAT_ENTRYPOINT on the application's thread, read by every allocation.
std::atomic<DSM_MEMALLOCATE> g_allocate{&globalAllocate};
std::atomic<DSM_MEMFREE> g_free{&globalFree};
std::atomic<DSM_MEMLOCK> g_lock{&globalLock};
std::atomic<DSM_MEMUNLOCK> g_unlock{&globalUnlock};
// The container that must survive the running capability call. One value serves the whole process,
// not each thread.
std::atomic<TW_HANDLE> g_guard{nullptr};

std::size_t inlineInfoBytes() {
    return sizeof(TW_UINTPTR);
}

} // namespace

DsmMemoryEntries defaultDsmMemory() noexcept {
    return DsmMemoryEntries{&globalAllocate, &globalFree, &globalLock, &globalUnlock};
}

DsmMemoryEntries dsmMemory() noexcept {
    return DsmMemoryEntries{g_allocate.load(), g_free.load(), g_lock.load(), g_unlock.load()};
}

// The entries are replaced one after another, so a thread allocating meanwhile could see a mixture
// of both sets.
void setDsmMemory(const DsmMemoryEntries& entries) noexcept {
    g_allocate.store(entries.allocate);
    g_free.store(entries.free);
    g_lock.store(entries.lock);
    g_unlock.store(entries.unlock);
}

// Never returns null: a missing allocator counts as out of memory, like a failed allocation.
TW_HANDLE memAllocate(std::uint32_t size) {
    DSM_MEMALLOCATE allocate = g_allocate.load();
    TW_HANDLE handle = allocate ? allocate(size) : nullptr;
    if (!handle) throw std::bad_alloc();
    return handle;
}

void memFree(TW_HANDLE handle) noexcept {
    DSM_MEMFREE release = g_free.load();
    if (handle && release) release(handle);
}

void setAppContainerGuard(TW_HANDLE handle) noexcept {
    g_guard.store(handle);
}

void clearAppContainerGuard() noexcept {
    g_guard.store(nullptr);
}

TW_HANDLE appContainerGuard() noexcept {
    return g_guard.load();
}

void freeUnlessGuarded(TW_HANDLE handle) noexcept {
    if (!handle || handle == g_guard.load()) return;
    memFree(handle);
}

MemHandle& MemHandle::operator=(MemHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
}

TW_HANDLE MemHandle::release() noexcept {
    TW_HANDLE handle = m_handle;
    m_handle = nullptr;
    return handle;
}

// Resetting to the handle already held must do nothing, or the block would be freed and then kept.
void MemHandle::reset(TW_HANDLE handle) noexcept {
    if (handle == m_handle) return;
    freeUnlessGuarded(m_handle);
    m_handle = handle;
}

// A null handle gives an object without data and without an unlock.
LockedData::LockedData(TW_HANDLE handle) : m_handle(handle) {
    if (!handle) return;
    DSM_MEMLOCK lock = g_lock.load();
    m_data = lock ? lock(handle) : nullptr;
    if (!m_data) {
        m_handle = nullptr;
        throw std::bad_alloc();
    }
}

// Empties the source so that the block is unlocked once.
LockedData::LockedData(LockedData&& other) noexcept : m_handle(other.m_handle), m_data(other.m_data) {
    other.m_handle = nullptr;
    other.m_data = nullptr;
}

LockedData::~LockedData() {
    if (!m_handle) return;
    DSM_MEMUNLOCK unlock = g_unlock.load();
    if (unlock) unlock(m_handle);
}

Capability::Capability(Capability&& other) noexcept
    : m_type(other.m_type), m_conType(other.m_conType), m_container(other.releaseContainer()) {}

// A guarded container is dropped without being freed, so replacing the content of the
// application's record leaves its old container to the application.
Capability& Capability::moveAssign(Capability& target, Capability& source) noexcept {
    target.m_type = source.m_type;
    target.m_conType = source.m_conType;
    if (&target == &source) return target;
    freeUnlessGuarded(target.m_container);
    target.m_container = source.releaseContainer();
    return target;
}

// A view of the record, not a copy: changes go straight into it, which requires both types to
// share one layout.
Capability& Capability::fromRecord(TW_CAPABILITY& record) noexcept {
    return *reinterpret_cast<Capability*>(&record);
}

TW_HANDLE Capability::releaseContainer() noexcept {
    TW_HANDLE handle = m_container;
    m_container = nullptr;
    return handle;
}

// An entry that already has this type and count keeps its Item. Allocation comes before any field
// changes, so a failure leaves the entry as it was.
void allocateInfo(Info& entry, Type type, std::uint16_t count) {
    if (entry.ItemType == static_cast<std::uint16_t>(type) && entry.NumItems == count) return;
    const std::uint64_t newSize = std::uint64_t(typeSize(type)) * count;
    TW_HANDLE fresh = nullptr;
    // With an 8-byte Item, four UInt16 values fit inline, while five need 10 bytes and get a
    // handle.
    if (newSize > inlineInfoBytes()) fresh = memAllocate(static_cast<std::uint32_t>(newSize));
    // Inline data starts cleared rather than keeping what the application put there.
    entry.Item = reinterpret_cast<TW_UINTPTR>(fresh);
    entry.ItemType = static_cast<std::uint16_t>(type);
    entry.NumItems = count;
}

} // namespace Twpp
