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
std::atomic<TW_HANDLE> g_guard{nullptr};

std::size_t inlineInfoBytes() {
    return sizeof(TW_UINTPTR);
}

bool isItemType(std::uint16_t type) {
    return type <= TWTY_STR255 || type == TWTY_HANDLE;
}

// Releases what a TW_INFO entry's Item holds for its current item type and count.
void releaseInfoData(const Info& entry) {
    if (!isItemType(entry.ItemType)) return;
    const std::uint64_t oldSize = std::uint64_t(typeSize(Type(entry.ItemType))) * entry.NumItems;
    auto* itemHandle = reinterpret_cast<TW_HANDLE>(entry.Item);
    if (oldSize > inlineInfoBytes()) {
        if (entry.ItemType == TWTY_HANDLE && itemHandle) {
            LockedData list(itemHandle);
            const std::size_t storedHandles = list.size() / sizeof(TW_HANDLE);
            const std::size_t count = entry.NumItems < storedHandles ? entry.NumItems : storedHandles;
            for (std::size_t i = 0; i < count; ++i) {
                TW_HANDLE inner;
                std::memcpy(&inner, list.bytes() + i * sizeof(TW_HANDLE), sizeof inner);
                memFree(inner);
            }
        }
        memFree(itemHandle);
        return;
    }
    if (entry.ItemType == TWTY_HANDLE && entry.NumItems >= 1) memFree(itemHandle);
}

} // namespace

DsmMemoryEntries defaultDsmMemory() noexcept {
    return DsmMemoryEntries{&globalAllocate, &globalFree, &globalLock, &globalUnlock};
}

DsmMemoryEntries dsmMemory() noexcept {
    return DsmMemoryEntries{g_allocate.load(), g_free.load(), g_lock.load(), g_unlock.load()};
}

void setDsmMemory(const DsmMemoryEntries& entries) noexcept {
    g_allocate.store(entries.allocate);
    g_free.store(entries.free);
    g_lock.store(entries.lock);
    g_unlock.store(entries.unlock);
}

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

std::size_t memSize(TW_HANDLE handle) noexcept {
    return static_cast<std::size_t>(vl::gmem::size(handle));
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

void MemHandle::reset(TW_HANDLE handle) noexcept {
    if (handle == m_handle) return;
    freeUnlessGuarded(m_handle);
    m_handle = handle;
}

LockedData::LockedData(TW_HANDLE handle) : m_handle(handle) {
    if (!handle) return;
    DSM_MEMLOCK lock = g_lock.load();
    m_data = lock ? lock(handle) : nullptr;
    if (!m_data) {
        m_handle = nullptr;
        throw std::bad_alloc();
    }
    m_size = memSize(handle);
}

LockedData::LockedData(LockedData&& other) noexcept
    : m_handle(other.m_handle), m_data(other.m_data), m_size(other.m_size) {
    other.m_handle = nullptr;
    other.m_data = nullptr;
    other.m_size = 0;
}

LockedData::~LockedData() {
    if (!m_handle) return;
    DSM_MEMUNLOCK unlock = g_unlock.load();
    if (unlock) unlock(m_handle);
}

Capability::Capability(Capability&& other) noexcept
    : m_type(other.m_type), m_conType(other.m_conType), m_container(other.releaseContainer()) {}

Capability& Capability::moveAssign(Capability& target, Capability& source) noexcept {
    target.m_type = source.m_type;
    target.m_conType = source.m_conType;
    if (&target == &source) return target;
    freeUnlessGuarded(target.m_container);
    target.m_container = source.releaseContainer();
    return target;
}

Capability& Capability::fromRecord(TW_CAPABILITY& record) noexcept {
    return *reinterpret_cast<Capability*>(&record);
}

TW_HANDLE Capability::releaseContainer() noexcept {
    TW_HANDLE handle = m_container;
    m_container = nullptr;
    return handle;
}

void allocateInfo(Info& entry, Type type, std::uint16_t count) {
    if (entry.ItemType == static_cast<std::uint16_t>(type) && entry.NumItems == count) return;
    const std::uint64_t newSize = std::uint64_t(typeSize(type)) * count;
    MemHandle fresh;
    if (newSize > inlineInfoBytes()) fresh.reset(memAllocate(static_cast<std::uint32_t>(newSize)));
    releaseInfoData(entry);
    // Inline data starts cleared rather than keeping the value of a handle just freed.
    entry.Item = fresh.get() ? reinterpret_cast<TW_UINTPTR>(fresh.release()) : 0;
    entry.ItemType = static_cast<std::uint16_t>(type);
    entry.NumItems = count;
}

} // namespace Twpp
