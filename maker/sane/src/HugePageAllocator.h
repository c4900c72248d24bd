// Allocator of large byte buffers the scanner reads for every page (the drawn page template, the
// rows of a page's marks): aligned to 2 MiB and offered to the kernel for huge pages, so that
// copying a page out of them walks few page-table entries; their bytes are not cleared first.
// Large buffers are mapped on their own, so that a freed one goes back to the system at once (the C
// heap keeps freed blocks of a few MB for itself once it has seen blocks of that size come and go).
#ifndef VLSANE_HUGE_PAGE_ALLOCATOR_H
#define VLSANE_HUGE_PAGE_ALLOCATOR_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

#include "large_block.h"

namespace vlsane {

template <class T>
struct HugePageAllocator {
    using value_type = T;

    static constexpr size_t kHugePage = vl::largeblock::kHugePage;

    static size_t roundedLarge(size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

    HugePageAllocator() = default;
    template <class U>
    HugePageAllocator(const HugePageAllocator<U>&) noexcept {}

    T* allocate(size_t count) {
        if (count > (SIZE_MAX - kHugePage) / sizeof(T)) throw std::bad_alloc();
        const size_t bytes = count * sizeof(T);
        void* memory = nullptr;
        if (bytes < kHugePage) {
            memory = std::malloc(bytes ? bytes : 1);
        } else {
            memory = vl::largeblock::map(roundedLarge(bytes));
        }
        if (!memory) throw std::bad_alloc();
        return static_cast<T*>(memory);
    }

    void deallocate(T* memory, size_t count) noexcept {
        const size_t bytes = count * sizeof(T);
        if (memory && bytes >= kHugePage) {
            vl::largeblock::unmap(memory, roundedLarge(bytes));
            return;
        }
        std::free(memory);
    }

    // Elements made without a value are left uninitialised: these buffers are filled at once.
    template <class U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible<U>::value) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

    template <class U>
    bool operator==(const HugePageAllocator<U>&) const noexcept {
        return true;
    }
    template <class U>
    bool operator!=(const HugePageAllocator<U>&) const noexcept {
        return false;
    }
};

} // namespace vlsane

#endif
