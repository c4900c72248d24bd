// Memory handed between the source and its application: movable blocks reached through a handle and
// allocated, freed, locked and unlocked through the four entries the Data Source Manager hands over
// with DAT_ENTRYPOINT (the platform's global memory until then). Owners of a handle free it under the
// application-container guard: the application's own container, attached to the capability call that
// is running, is never freed by the source.
#pragma once

#include "twpp/types.h"

#include <cstddef>
#include <cstdint>

namespace Twpp {

struct DsmMemoryEntries {
    DSM_MEMALLOCATE allocate = nullptr;
    DSM_MEMFREE free = nullptr;
    DSM_MEMLOCK lock = nullptr;
    DSM_MEMUNLOCK unlock = nullptr;
};

// The platform's global memory: zero-filled movable blocks.
DsmMemoryEntries defaultDsmMemory() noexcept;
// The entries in force; they keep the manager's functions for the life of the library once handed.
DsmMemoryEntries dsmMemory() noexcept;
void setDsmMemory(const DsmMemoryEntries& entries) noexcept;

// Allocates a block; throws std::bad_alloc when the manager answers null. No manager tells a block's
// size afterwards: the length of a block is what the record carrying it states, or what was allocated.
TW_HANDLE memAllocate(std::uint32_t size);
void memFree(TW_HANDLE handle) noexcept;

// The application-container guard (set by the capability call of the routing).
void setAppContainerGuard(TW_HANDLE handle) noexcept;
void clearAppContainerGuard() noexcept;
TW_HANDLE appContainerGuard() noexcept;
// Frees the handle unless it is null or the application's own container of the running call.
void freeUnlessGuarded(TW_HANDLE handle) noexcept;

// Owns one handle and frees it under the guard rule.
class MemHandle {
public:
    MemHandle() = default;
    explicit MemHandle(TW_HANDLE handle) noexcept : m_handle(handle) {}
    ~MemHandle() { freeUnlessGuarded(m_handle); }

    MemHandle(MemHandle&& other) noexcept : m_handle(other.release()) {}
    MemHandle& operator=(MemHandle&& other) noexcept;
    MemHandle(const MemHandle&) = delete;
    MemHandle& operator=(const MemHandle&) = delete;

    TW_HANDLE get() const noexcept { return m_handle; }
    // Gives up ownership without freeing.
    TW_HANDLE release() noexcept;
    // Frees the held handle (guard rule) and takes the new one.
    void reset(TW_HANDLE handle = nullptr) noexcept;

private:
    TW_HANDLE m_handle = nullptr;
};

// Holds the lock of one handle for its lifetime; does not own the handle.
class LockedData {
public:
    // Locks the handle; a lock that answers null throws std::bad_alloc. A null handle locks nothing.
    explicit LockedData(TW_HANDLE handle);
    ~LockedData();

    LockedData(LockedData&& other) noexcept;
    LockedData& operator=(LockedData&&) = delete;
    LockedData(const LockedData&) = delete;
    LockedData& operator=(const LockedData&) = delete;

    TW_HANDLE handle() const noexcept { return m_handle; }
    void* data() const noexcept { return m_data; }
    std::uint8_t* bytes() const noexcept { return static_cast<std::uint8_t*>(m_data); }

private:
    TW_HANDLE m_handle = nullptr;
    void* m_data = nullptr;
};

#pragma pack(push, 2)
// The TW_CAPABILITY record as an object that owns its container. A handler receives the
// application's own record viewed as a Capability (fromRecord); such a view is never destroyed.
class Capability {
public:
    Capability() = default;
    Capability(CapType type, ConType conType, TW_HANDLE container = nullptr) noexcept
        : m_type(type), m_conType(conType), m_container(container) {}
    Capability(std::uint16_t type, ConType conType, TW_HANDLE container = nullptr) noexcept
        : m_type(static_cast<CapType>(type)), m_conType(conType), m_container(container) {}
    ~Capability() { freeUnlessGuarded(m_container); }

    Capability(Capability&& other) noexcept;
    Capability& operator=(Capability&& other) noexcept { return moveAssign(*this, other); }
    Capability(const Capability&) = delete;
    Capability& operator=(const Capability&) = delete;

    // Copies the ids; between different objects frees the target's container (guard rule) and takes
    // the source's, leaving the source without one.
    static Capability& moveAssign(Capability& target, Capability& source) noexcept;

    static Capability& fromRecord(TW_CAPABILITY& record) noexcept;

    CapType type() const noexcept { return m_type; }
    std::uint16_t id() const noexcept { return static_cast<std::uint16_t>(m_type); }
    ConType conType() const noexcept { return m_conType; }
    TW_HANDLE container() const noexcept { return m_container; }
    void setType(CapType type) noexcept { m_type = type; }
    void setConType(ConType conType) noexcept { m_conType = conType; }
    // Gives up the container without freeing it.
    TW_HANDLE releaseContainer() noexcept;

private:
    CapType m_type = CapType(0);
    ConType m_conType = ConType::DontCare;
    TW_HANDLE m_container = nullptr;
};
#pragma pack(pop)
static_assert(sizeof(Capability) == sizeof(TW_CAPABILITY), "Capability is a TW_CAPABILITY");

// Makes a TW_INFO entry hold `count` items of `type`: data over the size of Item lives in a new
// handle, smaller data is left in Item (cleared) for the caller to fill. What the application sent in
// Item is overwritten, never freed: it is the application's, and no block the source handed out.
// Throws std::bad_alloc, leaving the entry as it was, when the allocation fails.
void allocateInfo(Info& entry, Type type, std::uint16_t count);

} // namespace Twpp
