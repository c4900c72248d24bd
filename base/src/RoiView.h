// The pixels of an image's ROI as the transforms walk them, and the SIMD support they may use.
#pragma once

#include "ImageRecord.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#define VL_IMAGE_SIMD 1
#define VL_SSSE3 __attribute__((target("ssse3")))
#include <emmintrin.h>
#else
#define VL_IMAGE_SIMD 0
#endif

namespace vl {

// Picture row y of the ROI starts at first + y * step; pixels are `width` wide, B bytes each.
struct RoiView {
    uint8_t* first;
    ptrdiff_t step;
    uint32_t width;
    uint32_t height;

    uint8_t* row(uint32_t y) const { return first + static_cast<ptrdiff_t>(y) * step; }
};

inline RoiView viewOf(const VLImageRecord& image) {
    const uint8_t* first = image.row(image.roi.top) + size_t(image.roi.left) * bytesPerPixel(image.type);
    return RoiView{const_cast<uint8_t*>(first), image.rowStep(), image.roiWidth(), image.roiHeight()};
}

#if VL_IMAGE_SIMD
// Copies `bytes` bytes into a destination row: whole 64-byte lines with streaming stores, which
// need not read the lines first and leave the caches to the source; the partial lines at both
// ends with ordinary stores. Callers end their work with _mm_sfence().
inline void streamRun(uint8_t* to, const uint8_t* from, size_t bytes) {
    const size_t head = (64 - (reinterpret_cast<uintptr_t>(to) & 63)) & 63;
    if (head >= bytes) {
        std::memcpy(to, from, bytes);
        return;
    }
    std::memcpy(to, from, head);
    size_t done = head;
    for (; done + 64 <= bytes; done += 64) {
        __m128i* line = reinterpret_cast<__m128i*>(to + done);
        const __m128i* in = reinterpret_cast<const __m128i*>(from + done);
        _mm_stream_si128(line, _mm_loadu_si128(in));
        _mm_stream_si128(line + 1, _mm_loadu_si128(in + 1));
        _mm_stream_si128(line + 2, _mm_loadu_si128(in + 2));
        _mm_stream_si128(line + 3, _mm_loadu_si128(in + 3));
    }
    std::memcpy(to + done, from + done, bytes - done);
}

// Whether the processor runs SSSE3 byte shuffles (checked once).
inline bool hasSsse3() {
    static const bool supported = __builtin_cpu_supports("ssse3");
    return supported;
}
#endif

// Upside down, left-right and half turn of the ROI of src into the ROI of dst (the same view in
// place), for pixels of 1, 3 or 4 bytes.
void flipRoi(const RoiView& src, const RoiView& dst, uint32_t bytesPerPixel);
void mirrorRoi(const RoiView& src, const RoiView& dst, uint32_t bytesPerPixel);
void rotate180Roi(const RoiView& src, const RoiView& dst, uint32_t bytesPerPixel);

// Quarter turns: source pixel (x, y) goes to destination row x (w - 1 - x when rowsReversed) and
// column y (h - 1 - y when columnsReversed). Never in place.
void quarterTurnRoi(const RoiView& src, const RoiView& dst, uint32_t bytesPerPixel, bool rowsReversed,
                    bool columnsReversed);

} // namespace vl
