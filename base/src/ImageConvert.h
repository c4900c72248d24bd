// Copying one image's ROI into another's with conversion of pixel type and row order.
#pragma once

#include "ImageRecord.h"

namespace vl {

// Copies the ROI of src into the ROI of dst (callers make the sizes equal), converting the pixel
// type and the row order so that the picture stays upright. Nothing outside dst's ROI is written,
// not even the other bits of a shared black-and-white byte. Allocates nothing and cannot fail.
void convertImageRoi(const VLImageRecord& src, VLImageRecord& dst);

// Grey value of a colour pixel; the weights add up to 256 so white stays 255.
constexpr uint8_t greyValue(uint32_t red, uint32_t green, uint32_t blue) {
    return static_cast<uint8_t>((76 * red + 150 * green + 30 * blue) >> 8);
}

// Bit of column x in a black-and-white row: bit 7 - (x mod 8) of byte x / 8.
inline bool readBit(const uint8_t* row, uint32_t x) {
    return (row[x >> 3] >> (7 - (x & 7))) & 1;
}
inline void writeBit(uint8_t* row, uint32_t x, bool set) {
    const uint8_t mask = static_cast<uint8_t>(0x80u >> (x & 7));
    if (set)
        row[x >> 3] |= mask;
    else
        row[x >> 3] &= static_cast<uint8_t>(~mask);
}

} // namespace vl
