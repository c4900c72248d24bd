// Allocator of pixel memory. Large blocks are aligned to 2 MiB and offered to the kernel for huge
// pages: turning a page by a quarter touches every row of the destination, each in another 4 KiB
// page, and huge pages keep those rows within reach of the TLB.
//
// Freed large blocks are kept for reuse (see LargeBlockCache): a page-sized image made and dropped
// for every scanned page would otherwise get fresh pages from the kernel, faulted in and zeroed
// one by one, each time. What the cache holds is bounded, and follows what is in use: once the pages
// of a scan are gone, one block stays; the rest goes back to the system.
//
// Elements are default-initialised: resize() leaves pixel bytes as they are, for images whose
// every byte is written anyway; assign(n, value) still fills.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <type_traits>
#include <utility>

#include "large_block.h"

namespace vl {

namespace detail {

inline constexpr size_t kAlignment = largeblock::kHugePage;
// What the cache of freed large blocks may hold in all: a few pages' worth. A block above it (or
// what it pushes out) goes back to the system at once.
inline constexpr size_t kKeptBytes = size_t(256) << 20;

struct KeptBlock {
    void* block = nullptr;
    size_t bytes = 0;
};

// Freed large blocks kept for reuse by a block of the same size; the block kept longest goes first.
// The cache holds at most kKeptBytes, and no more than the large blocks still in use or the block
// just freed, whichever is more: while pages come and go (a scan, a run of transforms) that is about
// what the next pages take again, and once they are gone (the scan has ended) one block is left.
class LargeBlockCache {
public:
    void* take(size_t bytes) noexcept {
        std::lock_guard<std::mutex> lock(mutex_);
        for (size_t i = count_; i-- > 0;) {
            if (kept_[i].bytes != bytes) continue;
            void* block = kept_[i].block;
            removeAt(i);
            inUseBytes_ += bytes;
            return block;
        }
        return nullptr;
    }

    // A block newly had from the system is in use.
    void allocated(size_t bytes) noexcept {
        std::lock_guard<std::mutex> lock(mutex_);
        inUseBytes_ += bytes;
    }

    void give(void* block, size_t bytes) noexcept {
        KeptBlock dropped[kMaxKept + 1];
        size_t droppedCount = 0;
        std::unique_lock<std::mutex> lock(mutex_);
        inUseBytes_ -= std::min(inUseBytes_, bytes);
        if (bytes > kKeptBytes) {
            dropped[droppedCount++] = KeptBlock{block, bytes};
        } else {
            const size_t limit = std::min(kKeptBytes, std::max(bytes, inUseBytes_));
            while (count_ > 0 && (count_ == kMaxKept || keptBytes_ + bytes > limit)) {
                dropped[droppedCount++] = kept_[0];
                removeAt(0);
            }
            kept_[count_++] = KeptBlock{block, bytes};
            keptBytes_ += bytes;
        }
        lock.unlock(); // the system calls outside the lock
        for (size_t i = 0; i < droppedCount; ++i)
            largeblock::unmap(dropped[i].block, dropped[i].bytes);
    }

    size_t keptBytes() noexcept {
        std::lock_guard<std::mutex> lock(mutex_);
        return keptBytes_;
    }

private:
    static constexpr size_t kMaxKept = kKeptBytes / kAlignment;

    void removeAt(size_t i) noexcept {
        keptBytes_ -= kept_[i].bytes;
        for (; i + 1 < count_; ++i)
            kept_[i] = kept_[i + 1];
        --count_;
    }

    std::mutex mutex_;
    KeptBlock kept_[kMaxKept];
    size_t count_ = 0;
    size_t keptBytes_ = 0;
    size_t inUseBytes_ = 0; // large blocks handed out and not given back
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
    void* memory = largeblock::map(bytes); // on its own: it goes back to the system whole
    if (!memory) return nullptr;
    largeBlockCache().allocated(bytes);
    return memory;
}

inline void giveLargeBlock(void* block, size_t bytes) noexcept {
    largeBlockCache().give(block, bytes);
}

} // namespace detail

template <class T>
struct PixelAllocator {
    using value_type = T;

    static constexpr size_t kHugePage = largeblock::kHugePage;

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
