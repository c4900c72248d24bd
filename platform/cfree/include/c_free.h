// Owners of C handles: every handle a C library hands out gets its owner as it is acquired, and the
// library's own function frees it on every path. Header-only, for every module including those that
// link nothing of ours.
#pragma once

#include <cstdio>
#include <memory>

namespace vl {

// Deleter that hands a handle to the C function F that frees it. A function that takes the
// handle's address instead (as those that null the caller's pointer do) is given the address.
//   using TiffPtr = vl::CPtr<TIFF, TIFFClose>;
//   using PixPtr = vl::CPtr<Pix, pixDestroy>;
template <auto F>
struct CFree {
    template <class T>
    void operator()(T* handle) const noexcept {
        release(handle, 0);
    }

private:
    // Chosen when F takes the handle itself.
    template <class T>
    static auto release(T* handle, int) noexcept -> decltype(F(handle), void()) {
        F(handle);
    }
    // Otherwise F takes the handle's address.
    template <class T>
    static void release(T* handle, long) noexcept {
        F(&handle);
    }
};

// A handle of type T owned until F frees it.
template <class T, auto F>
using CPtr = std::unique_ptr<T, CFree<F>>;

// A stdio stream, closed when its owner goes.
using FilePtr = CPtr<std::FILE, std::fclose>;

} // namespace vl
