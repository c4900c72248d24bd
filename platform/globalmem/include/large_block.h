// Large blocks mapped on their own, for memory of a page's size and more.
//
// The C heap keeps what it frees: once a block of a few MB has come and gone, it serves blocks of
// that size from its arenas, and a freed one at the top of a thread's arena stays resident for good
// (trimming does not reach it). A mapped block goes back to the system whole when it is unmapped.
// Blocks are aligned to 2 MiB and rounded up to it, so that the kernel can back them with huge
// pages: turning or copying a page then walks few page-table entries. Fresh mappings read zero.
#pragma once

#include <cstddef>
#include <cstdint>

#include <sys/mman.h>

namespace vl::largeblock {

// Size and alignment of a huge page; blocks of at least this size are mapped on their own.
inline constexpr std::size_t kHugePage = std::size_t(2) << 20;

// bytes rounded up to whole huge pages; 0 when that would not fit in a size_t.
inline std::size_t rounded(std::size_t bytes) noexcept {
    if (bytes > SIZE_MAX - kHugePage) return 0;
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

// `bytes` (a multiple of kHugePage) of zeroed memory at a multiple of kHugePage, offered to the
// kernel for huge pages; null when none.
inline void* map(std::size_t bytes) noexcept {
    if (bytes == 0 || bytes > SIZE_MAX - kHugePage) return nullptr;
    void* mapped =
        mmap(nullptr, bytes + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~(std::uintptr_t(kHugePage) - 1);
    if (aligned > start) munmap(mapped, aligned - start);
    const std::size_t tail = kHugePage - (aligned - start);
    if (tail) munmap(reinterpret_cast<void*>(aligned + bytes), tail);
#ifdef MADV_HUGEPAGE
    madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE); // advice only
#endif
    return reinterpret_cast<void*>(aligned);
}

// Gives back a block of map(bytes).
inline void unmap(void* block, std::size_t bytes) noexcept {
    if (block) munmap(block, bytes);
}

} // namespace vl::largeblock
