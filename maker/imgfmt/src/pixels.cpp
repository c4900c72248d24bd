/*
 * Computes row sizes and converts pixels between the six types, a row at a time. convertPixels
 * walks the rows of two views and convertRow picks the loop for the pair of types; for colour
 * types a Layout tells where each channel lies, so one loop serves BGR and RGB orders with or
 * without alpha. Nothing is allocated except by Bitmap, so the caller provides destination rows
 * that are large enough.
 */
#include "pixels.h"

#include <cstring>

namespace vl::imgfmt {

// The bounds are the first and last values of PixelType; a new type must widen them.
bool isValidPixelType(uint32_t type) {
    return type >= 1 && type <= 6;
}

int bitsPerPixel(PixelType type) {
    switch (type) {
    case PixelType::Binary:
        return 1;
    case PixelType::Gray:
        return 8;
    case PixelType::Bgr:
    case PixelType::Rgb:
        return 24;
    case PixelType::Bgra:
    case PixelType::Rgba:
        return 32;
    }
    return 0;
}

bool hasAlpha(PixelType type) {
    return type == PixelType::Bgra || type == PixelType::Rgba;
}

size_t alignedRowBytes(PixelType type, uint32_t width) {
    if (hasAlpha(type)) return size_t(width) * 4;
    // Rounds up to whole 4-byte units: 3 BGR pixels are 72 bits, (72 + 31) >> 3 is 12, so 9 bytes
    // of pixels take a 12-byte row.
    return ((size_t(width) * bitsPerPixel(type) + 31) >> 3) & ~size_t(3);
}

size_t packedRowBytes(PixelType type, uint32_t width) {
    return (size_t(width) * bitsPerPixel(type) + 7) >> 3;
}

// pixels_ is sized from stride_, which works because the class declares stride_ first. The pixels
// start as zero: black, and fully transparent where there is alpha.
Bitmap::Bitmap(uint32_t width, uint32_t height, PixelType type)
    : width_(width), height_(height), type_(type), stride_(alignedRowBytes(type, width)),
      pixels_(stride_ * height) {}

namespace {

// Channel positions of a colour type.
struct Layout {
    // Byte offsets within a pixel; alpha is -1 when there is none, and bytes is the step to the
    // next pixel.
    int r, g, b, alpha, bytes;
};

Layout layoutOf(PixelType type) {
    switch (type) {
    case PixelType::Bgr:
        return {2, 1, 0, -1, 3};
    case PixelType::Rgb:
        return {0, 1, 2, -1, 3};
    case PixelType::Bgra:
        return {2, 1, 0, 3, 4};
    case PixelType::Rgba:
        return {0, 1, 2, 3, 4};
    default:
        return {0, 0, 0, -1, 1};
    }
}

// The weights add up to 256, so white stays 255; pure red gives 76 * 255 >> 8 = 75.
inline uint8_t greyOf(uint8_t r, uint8_t g, uint8_t b) {
    return uint8_t((76 * r + 150 * g + 30 * b) >> 8);
}

// Pixel 10 is in byte 1, shifted right by 5.
inline bool bitAt(const uint8_t* row, uint32_t x) {
    return (row[x >> 3] >> (7 - (x & 7))) & 1;
}

void unpackBinaryToGrey(const uint8_t* src, uint8_t* dst, uint32_t width) {
    for (uint32_t x = 0; x < width; ++x)
        dst[x] = bitAt(src, x) ? 255 : 0;
}

void packGreyToBinary(const uint8_t* src, uint8_t* dst, uint32_t width) {
    // The loop only sets bits, so the row must start cleared; this also leaves the unused bits of
    // the last byte at 0.
    std::memset(dst, 0, (width + 7) >> 3);
    for (uint32_t x = 0; x < width; ++x)
        if (src[x] >= 128) dst[x >> 3] |= uint8_t(0x80 >> (x & 7));
}

void colourToGrey(const uint8_t* src, const Layout& s, uint8_t* dst, uint32_t width) {
    for (uint32_t x = 0; x < width; ++x, src += s.bytes)
        dst[x] = greyOf(src[s.r], src[s.g], src[s.b]);
}

void greyToColour(const uint8_t* src, uint8_t* dst, const Layout& d, uint32_t width) {
    for (uint32_t x = 0; x < width; ++x, dst += d.bytes) {
        dst[0] = dst[1] = dst[2] = src[x];
        if (d.alpha >= 0) dst[d.alpha] = 255;
    }
}

void colourToColour(const uint8_t* src, const Layout& s, uint8_t* dst, const Layout& d, uint32_t width) {
    for (uint32_t x = 0; x < width; ++x, src += s.bytes, dst += d.bytes) {
        // All three are read before any is written, so swapping BGR and RGB also works within one
        // row.
        uint8_t r = src[s.r], g = src[s.g], b = src[s.b];
        dst[d.r] = r;
        dst[d.g] = g;
        dst[d.b] = b;
        if (d.alpha >= 0) dst[d.alpha] = s.alpha >= 0 ? src[s.alpha] : 255;
    }
}

} // namespace

void convertRow(const uint8_t* src, PixelType srcType, uint8_t* dst, PixelType dstType, uint32_t width) {
    if (srcType == dstType) {
        // Copies only the bytes that hold pixels; padding in the destination row keeps its
        // content.
        std::memcpy(dst, src, packedRowBytes(srcType, width));
        return;
    }
    const Layout s = layoutOf(srcType), d = layoutOf(dstType);
    if (srcType == PixelType::Binary) {
        if (dstType == PixelType::Gray) return unpackBinaryToGrey(src, dst, width);
        for (uint32_t x = 0; x < width; ++x, dst += d.bytes) {
            dst[0] = dst[1] = dst[2] = bitAt(src, x) ? 255 : 0;
            if (d.alpha >= 0) dst[d.alpha] = 255;
        }
        return;
    }
    if (srcType == PixelType::Gray) {
        if (dstType == PixelType::Binary) return packGreyToBinary(src, dst, width);
        return greyToColour(src, dst, d, width);
    }
    if (dstType == PixelType::Gray) return colourToGrey(src, s, dst, width);
    // Applies the threshold to each grey value directly, which needs no grey row in between.
    if (dstType == PixelType::Binary) {
        std::memset(dst, 0, (width + 7) >> 3);
        for (uint32_t x = 0; x < width; ++x, src += s.bytes)
            if (greyOf(src[s.r], src[s.g], src[s.b]) >= 128) dst[x >> 3] |= uint8_t(0x80 >> (x & 7));
        return;
    }
    colourToColour(src, s, dst, d, width);
}

// The size comes from src alone, so dst must be at least as large. Strides of opposite sign turn a
// bottom-up image top-down.
void convertPixels(const ConstView& src, const MutableView& dst) {
    for (uint32_t y = 0; y < src.height; ++y)
        convertRow(src.row(y), src.type, dst.row(y), dst.type, src.width);
}

void invertBits(uint8_t* row, uint32_t width) {
    const size_t full = width >> 3;
    for (size_t i = 0; i < full; ++i)
        row[i] = uint8_t(~row[i]);
    // Only the bits that are pixels are turned: for width 10 the mask is 0xC0, the top two bits of
    // byte 1. At a multiple of 8 row[full] is not touched, as it may lie past the row.
    if (width & 7) row[full] ^= uint8_t(0xFF << (8 - (width & 7)));
}

} // namespace vl::imgfmt
