// Helpers shared by the image tests: an owner for VLImage handles and pixel access by picture row.
#pragma once

#include "VLBase.h"
#include "vl_image_ptr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace vltest {

using Image = vl::ImagePtr;

inline Image makeImage(uint32_t width, uint32_t height, uint32_t type,
                       uint32_t origin = VLBASE_IMGORIGIN_TOP) {
    VLImage raw = nullptr;
    EXPECT_EQ(VLBase_CreateImage(width, height, type, origin, &raw), VL_OK);
    return Image(raw);
}

inline VLImageInfo infoOf(VLImage image) {
    VLImageInfo info{};
    EXPECT_EQ(VLBase_GetImageInfo(image, &info), VL_OK);
    return info;
}

inline VLImageRoi roiOf(VLImage image) {
    VLImageRoi roi{};
    EXPECT_EQ(VLBase_GetImageROI(image, &roi), VL_OK);
    return roi;
}

inline uint8_t* dataOf(VLImage image) {
    uint8_t* data = nullptr;
    EXPECT_EQ(VLBase_GetImageData(image, &data), VL_OK);
    return data;
}

// Start of picture row y, whatever the origin.
inline uint8_t* pictureRow(VLImage image, uint32_t y) {
    const VLImageInfo info = infoOf(image);
    const uint32_t memoryRow = info.origin == VLBASE_IMGORIGIN_TOP ? y : info.height - 1 - y;
    return dataOf(image) + size_t(memoryRow) * info.widthStep;
}

inline uint32_t bytesPerPixel(uint32_t type) {
    constexpr uint32_t bytes[] = {0, 0, 1, 3, 3, 4, 4};
    return bytes[type];
}

inline bool bitAt(VLImage image, uint32_t x, uint32_t y) {
    return (pictureRow(image, y)[x / 8] >> (7 - x % 8)) & 1;
}

// The bytes of pixel (x, y) of types 2-6, or 0/1 for the bit of type 1.
inline std::vector<uint8_t> pixelAt(VLImage image, uint32_t x, uint32_t y) {
    const uint32_t type = infoOf(image).type;
    if (type == VLBASE_IMGTYPE_BINARY) return {uint8_t(bitAt(image, x, y))};
    const uint32_t bytes = bytesPerPixel(type);
    const uint8_t* p = pictureRow(image, y) + size_t(x) * bytes;
    return std::vector<uint8_t>(p, p + bytes);
}

// Fills the whole pixel memory, padding included, with bytes from a seeded generator.
inline void fillRandom(VLImage image, uint32_t seed) {
    const VLImageInfo info = infoOf(image);
    std::mt19937 generator(seed);
    uint8_t* data = dataOf(image);
    for (size_t i = 0; i < size_t(info.widthStep) * info.height; ++i)
        data[i] = uint8_t(generator());
}

// Copy of the whole pixel memory, padding included.
inline std::vector<uint8_t> memoryOf(VLImage image) {
    const VLImageInfo info = infoOf(image);
    const uint8_t* data = dataOf(image);
    return std::vector<uint8_t>(data, data + size_t(info.widthStep) * info.height);
}

inline bool operator==(const VLImageRoi& a, const VLImageRoi& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace vltest

namespace vltest {

// Every pixel of the ROI as bytes (type 1: one byte 0 or 1 per pixel), row after row.
inline std::vector<uint8_t> roiPixels(VLImage image) {
    const VLImageRoi roi = roiOf(image);
    std::vector<uint8_t> out;
    for (uint32_t y = roi.top; y < roi.bottom; ++y)
        for (uint32_t x = roi.left; x < roi.right; ++x) {
            const std::vector<uint8_t> p = pixelAt(image, x, y);
            out.insert(out.end(), p.begin(), p.end());
        }
    return out;
}

// Checks that no bit outside the ROI differs from `before` (a copy of the memory taken earlier),
// row padding included.
inline void expectOnlyRoiChanged(VLImage image, const std::vector<uint8_t>& before) {
    const VLImageInfo info = infoOf(image);
    const VLImageRoi roi = roiOf(image);
    const std::vector<uint8_t> after = memoryOf(image);
    const uint32_t bits = info.type == VLBASE_IMGTYPE_BINARY ? 1 : 8 * bytesPerPixel(info.type);
    for (uint32_t y = 0; y < info.height; ++y) {
        const uint32_t memoryRow = info.origin == VLBASE_IMGORIGIN_TOP ? y : info.height - 1 - y;
        const bool rowInRoi = y >= roi.top && y < roi.bottom;
        for (uint32_t bit = 0; bit < info.widthStep * 8; ++bit) {
            const uint32_t x = bit / bits;
            if (rowInRoi && x >= roi.left && x < roi.right) continue;
            const size_t index = size_t(memoryRow) * info.widthStep + bit / 8;
            const int mask = 0x80 >> (bit % 8);
            ASSERT_EQ(after[index] & mask, before[index] & mask)
                << "picture row " << y << " bit " << bit << " outside the ROI changed";
        }
    }
}

} // namespace vltest
