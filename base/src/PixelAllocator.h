// Allocator of pixel memory. Large blocks are aligned to 2 MiB and offered to the kernel for huge
// pages: turning a page by a quarter touches every row of the destination, each in another 4 KiB
// page, and huge pages keep those rows within reach of the TLB.
//
// Freed large blocks are kept for reuse (see LargeBlockCache): a page-sized image made and dropped
// for every scanned page would otherwise get fresh pages from the kernel, faulted in and zeroed
// one by one, each time.
//
// Elements are default-initialised: resize() leaves pixel bytes as they are, for images whose
// every byte is written anyway; assign(n, value) still fills.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <type_traits>
#include <utility>

#include <sys/mman.h>

namespace vl {

namespace detail {

// A small cache of freed large blocks: at most two, so the memory it holds is bounded by two of
// the largest images recently dropped.
inline constexpr size_t kAlignment = size_t(2) << 20;
inline constexpr int kKeptBlocks = 2;

struct KeptBlock {
    void* block = nullptr;
    size_t bytes = 0;
};

class LargeBlockCache {
public:
    void* take(size_t bytes) noexcept {
        std::lock_guard<std::mutex> lock(mutex_);
        for (KeptBlock& kept : kept_) {
            if (!kept.block || kept.bytes != bytes) continue;
            void* block = kept.block;
            kept = KeptBlock{};
            return block;
        }
        return nullptr;
    }

    // Keeps the block in a free place, else in place of the block kept longest (which is freed).
    void give(void* block, size_t bytes) noexcept {
        void* dropped = nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            KeptBlock* place = nullptr;
            for (KeptBlock& kept : kept_)
                if (!kept.block) place = &kept;
            if (!place) {
                place = &kept_[oldest_];
                dropped = place->block;
                oldest_ = (oldest_ + 1) % kKeptBlocks;
            }
            *place = KeptBlock{block, bytes};
        }
        std::free(dropped);
    }

private:
    std::mutex mutex_;
    KeptBlock kept_[kKeptBlocks];
    int oldest_ = 0;
};

// Never destroyed: images may be freed while the process ends.
inline LargeBlockCache& largeBlockCache() {
    static LargeBlockCache* instance = new LargeBlockCache;
    return *instance;
}

inline void* takeLargeBlock(size_t bytes) noexcept {
    return largeBlockCache().take(bytes);
}

inline void* allocateLargeBlock(size_t bytes) noexcept {
    void* memory = nullptr;
    if (posix_memalign(&memory, kAlignment, bytes) != 0) return nullptr;
#ifdef MADV_HUGEPAGE
    madvise(memory, bytes, MADV_HUGEPAGE); // advice only: without huge pages all still works
#endif
    return memory;
}

inline void giveLargeBlock(void* block, size_t bytes) noexcept {
    largeBlockCache().give(block, bytes);
}

} // namespace detail

template <class T>
struct PixelAllocator {
    using value_type = T;

    static constexpr size_t kHugePage = size_t(2) << 20;

    PixelAllocator() = default;
    template <class U>
    PixelAllocator(const PixelAllocator<U>&) noexcept {}

    static size_t roundedLarge(size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

    T* allocate(size_t count) {
        if (count > SIZE_MAX / sizeof(T) - kHugePage) throw std::bad_alloc();
        const size_t bytes = count * sizeof(T);
        void* memory = nullptr;
        if (bytes >= kHugePage) {
            const size_t rounded = roundedLarge(bytes);
            memory = detail::takeLargeBlock(rounded);
            if (!memory) memory = detail::allocateLargeBlock(rounded);
        } else {
            memory = std::malloc(bytes ? bytes : 1);
        }
        if (!memory) throw std::bad_alloc();
        return static_cast<T*>(memory);
    }

    void deallocate(T* memory, size_t count) noexcept {
        const size_t bytes = count * sizeof(T);
        if (memory && bytes >= kHugePage) {
            detail::giveLargeBlock(memory, roundedLarge(bytes));
            return;
        }
        std::free(memory);
    }

    template <class U>
    void construct(U* at) noexcept(std::is_nothrow_default_constructible<U>::value) {
        ::new (static_cast<void*>(at)) U;
    }
    template <class U, class... Args>
    void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }

    template <class U>
    bool operator==(const PixelAllocator<U>&) const noexcept {
        return true;
    }
    template <class U>
    bool operator!=(const PixelAllocator<U>&) const noexcept {
        return false;
    }
};

} // namespace vl
