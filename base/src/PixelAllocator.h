// Allocator of pixel memory. Large blocks are aligned to 2 MiB and offered to the kernel for huge
// pages: turning a page by a quarter touches every row of the destination, each in another 4 KiB
// page, and huge pages keep those rows within reach of the TLB.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace vl {

template <class T>
struct PixelAllocator {
    using value_type = T;

    static constexpr size_t kHugePage = size_t(2) << 20;

    PixelAllocator() = default;
    template <class U>
    PixelAllocator(const PixelAllocator<U>&) noexcept {}

    T* allocate(size_t count) {
        if (count > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
        const size_t bytes = count * sizeof(T);
        void* memory = nullptr;
        if (bytes >= kHugePage) {
            const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
            if (posix_memalign(&memory, kHugePage, rounded) != 0) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
            madvise(memory, rounded, MADV_HUGEPAGE); // advice only: without huge pages all still works
#endif
        } else {
            memory = std::malloc(bytes ? bytes : 1);
            if (!memory) throw std::bad_alloc();
        }
        return static_cast<T*>(memory);
    }

    void deallocate(T* memory, size_t) noexcept {
        std::free(memory);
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
