// Flip, mirror and half turn. Rows are reversed with byte shuffles where the processor has them;
// work in place goes through stack buffers, so nothing is allocated.
#include "RoiView.h"

#include <algorithm>
#include <cstring>

#if VL_IMAGE_SIMD
#include <tmmintrin.h>
#endif

namespace vl {
namespace {

// Bytes of the stack buffers through which rows too long for a row buffer are reversed or
// exchanged in place, a chunk at a time.
constexpr uint32_t kChunkBytes = 3072;

// Writes the `width` pixels at `from` to `to` in reverse order, here destination pixels
// [begin, end) only. The reversals read and write exactly the row's pixels; `to` and `from` must
// not overlap.
template <uint32_t B>
void reverseCopyScalar(uint8_t* to, const uint8_t* from, uint32_t width, uint32_t begin, uint32_t end) {
    for (uint32_t x = begin; x < end; ++x)
        std::memcpy(to + size_t(x) * B, from + size_t(width - 1 - x) * B, B);
}

#if VL_IMAGE_SIMD
template <uint32_t B>
VL_SSSE3 void reverseCopySsse3(uint8_t* to, const uint8_t* from, uint32_t width) {
    uint32_t x = 0;
    if constexpr (B == 1) {
        const __m128i reverse = _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
        for (; x + 16 <= width; x += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + width - 16 - x));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), _mm_shuffle_epi8(v, reverse));
        }
    } else if constexpr (B == 3) {
        // Five pixels a vector: the source is read forwards and the destination filled backwards,
        // each store starting one byte early on a pixel that the next store (or the scalar
        // tail) writes again.
        const __m128i reverse = _mm_setr_epi8(15, 12, 13, 14, 9, 10, 11, 6, 7, 8, 3, 4, 5, 0, 1, 2);
        for (; x + 21 <= width; x += 20) {
            const uint8_t* in = from + size_t(x) * 3;
            uint8_t* out = to + size_t(width - 5 - x) * 3 - 1;
            const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
            const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 15));
            const __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 30));
            const __m128i v3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 45));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(v0, reverse));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out - 15), _mm_shuffle_epi8(v1, reverse));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out - 30), _mm_shuffle_epi8(v2, reverse));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out - 45), _mm_shuffle_epi8(v3, reverse));
        }
        for (; x + 6 <= width; x += 5) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + size_t(x) * 3));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + size_t(width - 5 - x) * 3 - 1),
                             _mm_shuffle_epi8(v, reverse));
        }
        return reverseCopyScalar<B>(to, from, width, 0, width - x);
    } else {
        for (; x + 4 <= width; x += 4) {
            const __m128i v =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + size_t(width - 4 - x) * 4));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + size_t(x) * 4), _mm_shuffle_epi32(v, 0x1B));
        }
    }
    reverseCopyScalar<B>(to, from, width, x, width);
}
#endif

template <uint32_t B>
void reverseCopy(uint8_t* to, const uint8_t* from, uint32_t width) {
#if VL_IMAGE_SIMD
    if (hasSsse3()) return reverseCopySsse3<B>(to, from, width);
#endif
    reverseCopyScalar<B>(to, from, width, 0, width);
}

// Rows up to this many bytes are reversed through whole-row stack buffers.
constexpr size_t kRowBufferBytes = 16384;

// Mirrors a row into the same row of another image. The row is reversed into a buffer first and
// then copied, so that the destination is written forwards from row to row: the row order of a
// mirror, unlike that of a half turn, would otherwise make every row a separate backward stream.
template <uint32_t B>
void mirrorRowInto(uint8_t* to, const uint8_t* from, uint32_t width) {
    const size_t bytes = size_t(width) * B;
    if (bytes > kRowBufferBytes) return reverseCopy<B>(to, from, width);
    uint8_t buffer[kRowBufferBytes];
    reverseCopy<B>(buffer, from, width);
    std::memcpy(to, buffer, bytes);
}

// Reverses the pixels of a long row in place: both ends are exchanged a chunk at a time.
template <uint32_t B>
void reverseInPlaceChunked(uint8_t* row, uint32_t width) {
    constexpr uint32_t chunk = kChunkBytes / B;
    uint8_t left[kChunkBytes], right[kChunkBytes];
    uint32_t done = 0; // pixels finished at each end
    while (width - 2 * done >= 2 * chunk) {
        uint8_t* a = row + size_t(done) * B;
        uint8_t* b = row + size_t(width - done - chunk) * B;
        std::memcpy(left, a, size_t(chunk) * B);
        std::memcpy(right, b, size_t(chunk) * B);
        reverseCopy<B>(a, right, chunk);
        reverseCopy<B>(b, left, chunk);
        done += chunk;
    }
    // The middle, shorter than two chunks, reversed as two halves (an odd middle pixel stays).
    const uint32_t rest = width - 2 * done, half = rest / 2;
    uint8_t* a = row + size_t(done) * B;
    uint8_t* b = row + size_t(width - done - half) * B;
    std::memcpy(left, a, size_t(half) * B);
    std::memcpy(right, b, size_t(half) * B);
    reverseCopy<B>(a, right, half);
    reverseCopy<B>(b, left, half);
}

// Exchanges two long rows, each written reversed into the other, a chunk at a time.
template <uint32_t B>
void exchangeReversedChunked(uint8_t* a, uint8_t* b, uint32_t width) {
    constexpr uint32_t chunk = kChunkBytes / B;
    uint8_t saved[kChunkBytes];
    for (uint32_t x = 0; x < width; x += chunk) {
        const uint32_t count = std::min(chunk, width - x);
        uint8_t* fromA = a + size_t(x) * B;
        uint8_t* fromB = b + size_t(width - x - count) * B;
        std::memcpy(saved, fromA, size_t(count) * B);
        reverseCopy<B>(fromA, fromB, count);
        reverseCopy<B>(fromB, saved, count);
    }
}

// Reverses the pixels of one row in place. A row that fits the buffer is reversed into it and
// copied back, so that memory is read and written forwards.
template <uint32_t B>
void reverseInPlace(uint8_t* row, uint32_t width) {
    const size_t bytes = size_t(width) * B;
    if (bytes > kRowBufferBytes) return reverseInPlaceChunked<B>(row, width);
    uint8_t buffer[kRowBufferBytes];
    reverseCopy<B>(buffer, row, width);
    std::memcpy(row, buffer, bytes);
}

// Exchanges two rows, each written reversed into the other: the half turn of a pair of rows.
template <uint32_t B>
void exchangeReversed(uint8_t* a, uint8_t* b, uint32_t width) {
    const size_t bytes = size_t(width) * B;
    if (bytes > kRowBufferBytes) return exchangeReversedChunked<B>(a, b, width);
    uint8_t reversedA[kRowBufferBytes], reversedB[kRowBufferBytes];
    reverseCopy<B>(reversedA, a, width);
    reverseCopy<B>(reversedB, b, width);
    std::memcpy(a, reversedB, bytes);
    std::memcpy(b, reversedA, bytes);
}

// Asks for every line of a row that will be read and written soon.
void prefetchRow(const uint8_t* row, size_t rowBytes) {
    for (size_t at = 0; at < rowBytes; at += 64)
        __builtin_prefetch(row + at, 1, 3);
}

void exchangeRows(uint8_t* a, uint8_t* b, size_t bytes) {
    uint8_t saved[kChunkBytes];
    for (size_t done = 0; done < bytes; done += kChunkBytes) {
        const size_t count = std::min<size_t>(kChunkBytes, bytes - done);
        std::memcpy(saved, a + done, count);
        std::memcpy(a + done, b + done, count);
        std::memcpy(b + done, saved, count);
    }
}

template <uint32_t B>
void mirror(const RoiView& src, const RoiView& dst) {
    for (uint32_t y = 0; y < src.height; ++y) {
        if (src.first == dst.first)
            reverseInPlace<B>(src.row(y), src.width);
        else
            mirrorRowInto<B>(dst.row(y), src.row(y), src.width);
    }
}

template <uint32_t B>
void rotate180(const RoiView& src, const RoiView& dst) {
    if (src.first != dst.first) {
        for (uint32_t y = 0; y < src.height; ++y)
            reverseCopy<B>(dst.row(src.height - 1 - y), src.row(y), src.width);
        return;
    }
    const size_t rowBytes = size_t(src.width) * B;
    // The lower rows are taken upwards, each read forwards: a way the processor does not foresee.
    // The whole lower row two pairs ahead is asked for, so that it has arrived when its turn comes.
    constexpr uint32_t kAhead = 2;
    for (uint32_t y = 0; y < src.height / 2; ++y) {
        if (y + kAhead < src.height / 2) prefetchRow(src.row(src.height - 1 - kAhead - y), rowBytes);
        exchangeReversed<B>(src.row(y), src.row(src.height - 1 - y), src.width);
    }
    if (src.height % 2) reverseInPlace<B>(src.row(src.height / 2), src.width);
}

} // namespace

void flipRoi(const RoiView& src, const RoiView& dst, uint32_t bytesPerPixel) {
    const size_t rowBytes = size_t(src.width) * bytesPerPixel;
    if (src.first == dst.first) {
        for (uint32_t y = 0; y < src.height / 2; ++y)
            exchangeRows(src.row(y), src.row(src.height - 1 - y), rowBytes);
        return;
    }
    for (uint32_t y = 0; y < src.height; ++y)
        std::memcpy(dst.row(src.height - 1 - y), src.row(y), rowBytes);
}

void mirrorRoi(const RoiView& src, const RoiView& dst, uint32_t bytesPerPixel) {
    if (bytesPerPixel == 1) return mirror<1>(src, dst);
    if (bytesPerPixel == 3) return mirror<3>(src, dst);
    mirror<4>(src, dst);
}

void rotate180Roi(const RoiView& src, const RoiView& dst, uint32_t bytesPerPixel) {
    if (bytesPerPixel == 1) return rotate180<1>(src, dst);
    if (bytesPerPixel == 3) return rotate180<3>(src, dst);
    rotate180<4>(src, dst);
}

} // namespace vl
