// Movable global memory blocks in place of the Windows HGLOBAL functions.
//
// A handle is the address of a block that starts with a small header {magic, lock count, size}; the
// caller's bytes follow it. Small blocks come from the C heap; a block of a huge page or more (a
// scanned page's DIB) is mapped on its own (large_block.h) and goes back to the system when freed,
// where the heap would keep it; it reads zero as mapped, so ZeroInit costs it nothing.
//
// A process whose large blocks come and go one after the other (the pages of a scan) may offer a
// spare slot, a SpareSlot exported under kSpareSlotName by one of its modules: a freed large block
// then waits there for the next block of its size instead of being mapped again, faulted in and
// zeroed by the kernel for every page; dropSpare() gives it back (at the end of a scan). Every
// module finds the one slot by its name, so a block allocated in one module and freed in another
// still meets it; without a slot, freed large blocks go back at once. Every module that
// hands TWAIN memory across (the Data Source Manager, the data source, the client library and VLBase) uses
// this one header, so a block allocated in one module can be locked and freed in another. Functions are
// noexcept and answer null or false for a null or foreign handle instead of touching it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "large_block.h"

#include <dlfcn.h>

namespace vl::gmem {

using Handle = void*;

enum Flags : unsigned {
    Fixed = 0,
    ZeroInit = 1u << 0,
};

// The slot of the process's one spare large block (see above); its block, when there is one, is a
// freed block that keeps its header with the size it was allocated with.
struct SpareSlot {
    std::atomic<void*> block{nullptr};
};

// The name under which a module exports the process's SpareSlot.
inline constexpr char kSpareSlotName[] = "vl_gmem_spare_slot";

namespace detail {

constexpr std::uint32_t kMagic = 0x4D424C47; // "GLBM"
constexpr std::uint32_t kFreedMagic = 0x44455246;

struct alignas(16) Header {
    std::uint32_t magic;
    std::atomic<std::uint32_t> lockCount;
    std::uint64_t size;
};
static_assert(sizeof(Header) % 16 == 0, "payload stays 16-byte aligned");

// Whether a block with `total` bytes (header included) is mapped on its own; alloc and free decide
// alike from the size the header keeps.
inline bool mappedOnItsOwn(std::size_t total) noexcept {
    return total >= largeblock::kHugePage;
}

// The process's spare slot, null when no module offers one; looked up once per module.
inline SpareSlot* spareSlot() noexcept {
    static SpareSlot* const slot = static_cast<SpareSlot*>(::dlsym(RTLD_DEFAULT, kSpareSlotName));
    return slot;
}

// Bytes of the mapping behind a mapped block's header.
inline std::size_t mappedBytes(const Header* h) noexcept {
    return largeblock::rounded(sizeof(Header) + static_cast<std::size_t>(h->size));
}

// The spare block when its mapping has `bytes`, else null (a spare of another size goes back).
inline void* takeSpare(std::size_t bytes) noexcept {
    SpareSlot* slot = spareSlot();
    void* spare = slot ? slot->block.exchange(nullptr, std::memory_order_acq_rel) : nullptr;
    if (!spare) return nullptr;
    const std::size_t spareBytes = mappedBytes(static_cast<const Header*>(spare));
    if (spareBytes == bytes) return spare;
    largeblock::unmap(spare, spareBytes);
    return nullptr;
}

// A freed mapped block: the spare from now on when the process has a slot (the one it replaces
// goes back), else back to the system.
inline void giveLarge(Header* h) noexcept {
    SpareSlot* slot = spareSlot();
    void* back = slot ? slot->block.exchange(h, std::memory_order_acq_rel) : h;
    if (back) largeblock::unmap(back, mappedBytes(static_cast<const Header*>(back)));
}

inline Header* header(Handle handle) noexcept {
    if (!handle) return nullptr;
    auto* h = static_cast<Header*>(handle);
    return h->magic == kMagic ? h : nullptr;
}

} // namespace detail

// Largest block size that can be asked for; larger requests answer null.
constexpr std::uint64_t kMaxBlockSize = (std::uint64_t(1) << 40);

// Allocates a block of `size` bytes (zeroed with ZeroInit); null when memory is short.
inline Handle alloc(std::uint64_t size, unsigned flags = Fixed) noexcept {
    if (size > kMaxBlockSize || size + sizeof(detail::Header) > SIZE_MAX) return nullptr;
    const std::size_t total = sizeof(detail::Header) + static_cast<std::size_t>(size);
    void* raw = nullptr;
    if (detail::mappedOnItsOwn(total)) {
        const std::size_t bytes = largeblock::rounded(total);
        raw = detail::takeSpare(bytes);
        if (raw && (flags & ZeroInit))
            std::memset(static_cast<unsigned char*>(raw) + sizeof(detail::Header), 0,
                        static_cast<std::size_t>(size));
        if (!raw) raw = largeblock::map(bytes);
    } else {
        raw = (flags & ZeroInit) ? std::calloc(1, total) : std::malloc(total);
    }
    if (!raw) return nullptr;
    auto* h = new (raw) detail::Header;
    h->magic = detail::kMagic;
    h->lockCount.store(0, std::memory_order_relaxed);
    h->size = size;
    return h;
}

// Whether `handle` is a live block of this allocator.
inline bool isValid(Handle handle) noexcept {
    return detail::header(handle) != nullptr;
}

// Size in bytes the block was allocated with; 0 for a null or foreign handle.
inline std::uint64_t size(Handle handle) noexcept {
    auto* h = detail::header(handle);
    return h ? h->size : 0;
}

// Counts a lock and answers the block's bytes; null for a null or foreign handle.
inline void* lock(Handle handle) noexcept {
    auto* h = detail::header(handle);
    if (!h) return nullptr;
    h->lockCount.fetch_add(1, std::memory_order_acq_rel);
    return h + 1;
}

// Releases one lock; answers false when the block was not locked.
inline bool unlock(Handle handle) noexcept {
    auto* h = detail::header(handle);
    if (!h) return false;
    std::uint32_t count = h->lockCount.load(std::memory_order_acquire);
    while (count != 0) {
        if (h->lockCount.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel)) return true;
    }
    return false;
}

// Number of locks held on the block.
inline std::uint32_t lockCount(Handle handle) noexcept {
    auto* h = detail::header(handle);
    return h ? h->lockCount.load(std::memory_order_acquire) : 0;
}

// Frees the block; answers false (and frees nothing) for a null or foreign handle.
inline bool free(Handle handle) noexcept {
    auto* h = detail::header(handle);
    if (!h) return false;
    const std::size_t total = sizeof(detail::Header) + static_cast<std::size_t>(h->size);
    h->magic = detail::kFreedMagic; // the size stays: a spare is known by it
    if (detail::mappedOnItsOwn(total)) {
        detail::giveLarge(h);
    } else {
        h->~Header();
        std::free(h);
    }
    return true;
}

// Gives the process's spare block back to the system (once the blocks that came and went, a
// scan's pages, are done).
inline void dropSpare() noexcept {
    SpareSlot* slot = detail::spareSlot();
    void* spare = slot ? slot->block.exchange(nullptr, std::memory_order_acq_rel) : nullptr;
    if (spare) largeblock::unmap(spare, detail::mappedBytes(static_cast<const detail::Header*>(spare)));
}

} // namespace vl::gmem
