// The record behind a VLImage handle and the row addressing every image routine uses.
#pragma once

#include "VLBase.h"
#include "DibSection.h"
#include "vl_image_ptr.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

struct VLImageRecord {
    std::unique_ptr<VLBitmapRecord> dibSection; // pixels of types 1, 2, 3, 5 the library allocated
    std::vector<uint8_t, vl::PixelAllocator<uint8_t>>
        heapPixels;            // pixels of types 4, 6 the library allocated
    uint8_t* pixels = nullptr; // memory row 0, column 0
    uint32_t dataSize = 0;     // widthStep * height
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t type = 0;
    uint32_t widthStep = 0;
    uint32_t origin = 0;
    VLImageRoi roi{};
    uint32_t xDpi = 0;
    uint32_t yDpi = 0;

    bool ownsPixels() const { return !heapPixels.empty(); }
    uint32_t roiWidth() const { return roi.right - roi.left; }
    uint32_t roiHeight() const { return roi.bottom - roi.top; }

    // Start of picture row y (counted from the top whatever the origin).
    uint8_t* row(uint32_t y) const {
        const uint32_t memoryRow = origin == VLBASE_IMGORIGIN_TOP ? y : height - 1 - y;
        return pixels + static_cast<size_t>(memoryRow) * widthStep;
    }
    // Byte distance from one picture row to the next one down.
    ptrdiff_t rowStep() const {
        return origin == VLBASE_IMGORIGIN_TOP ? static_cast<ptrdiff_t>(widthStep)
                                              : -static_cast<ptrdiff_t>(widthStep);
    }
};

namespace vl {

constexpr bool isValidType(uint32_t type) {
    return type >= VLBASE_IMGTYPE_BINARY && type <= VLBASE_IMGTYPE_RGBA;
}
constexpr bool isValidOrigin(uint32_t origin) {
    return origin == VLBASE_IMGORIGIN_TOP || origin == VLBASE_IMGORIGIN_BOTTOM;
}

// Bits of one pixel: 1, 8, 24, 24, 32, 32 for types 1-6.
constexpr uint32_t bitsPerPixel(uint32_t type) {
    constexpr uint32_t bits[] = {0, 1, 8, 24, 24, 32, 32};
    return isValidType(type) ? bits[type] : 0;
}
// Bytes of one pixel of types 2-6 (0 for the packed type 1).
constexpr uint32_t bytesPerPixel(uint32_t type) {
    return bitsPerPixel(type) / 8;
}

// Largest pixel memory an image may have: its data size is a 32-bit value.
constexpr uint64_t kMaxImageDataSize = UINT32_MAX;

// Least widthStep that holds one row: (width * bits + 7) >> 3, in 64 bits.
constexpr uint64_t minimumWidthStep(uint64_t width, uint32_t type) {
    return (width * bitsPerPixel(type) + 7) >> 3;
}

// widthStep of an image the library allocates: 4-byte padded rows, width * 4 for the 32-bit types.
constexpr uint64_t allocatedWidthStep(uint64_t width, uint32_t type) {
    if (bitsPerPixel(type) == 32) return width * 4;
    return ((width * bitsPerPixel(type) + 31) >> 3) & ~uint64_t(3);
}

constexpr bool isValidRoi(const VLImageRoi& roi, uint32_t width, uint32_t height) {
    return roi.left < roi.right && roi.top < roi.bottom && roi.right <= width && roi.bottom <= height;
}

// What the pixels of a new image hold: zero (32-bit types: opaque black), or whatever the memory
// held, for a caller that writes every pixel at once (the row padding is zero either way).
enum class NewPixels { Zeroed, Unset };

// Makes a new image the way VLBase_CreateImage does: a result code, and `out` only on success.
int createImage(uint32_t width, uint32_t height, uint32_t type, uint32_t origin, ImagePtr& out,
                NewPixels pixels = NewPixels::Zeroed);

} // namespace vl
