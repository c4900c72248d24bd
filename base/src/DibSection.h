// The library's stand-in for a GDI bitmap: a device-independent bitmap section, i.e. a bitmap info
// header, a colour table and bottom-up or top-down rows padded to 4 bytes. Images of the types that
// live in a DIB section hold their pixels here; VLBase_GetHBITMAPOfImage hands the section out and
// VLBase_CreateImageFromHBITMAP copies any section back into an image.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "PixelAllocator.h"

namespace vl {

// The fields of a BITMAPINFOHEADER that a section keeps (biSize is always 40 here).
struct BitmapInfoHeader {
    int32_t width = 0;
    int32_t height = 0; // negative: top-down rows
    uint16_t planes = 1;
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t sizeImage = 0;
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    uint32_t clrUsed = 0;
    uint32_t clrImportant = 0;
};

struct RgbQuad {
    uint8_t blue = 0;
    uint8_t green = 0;
    uint8_t red = 0;
    uint8_t reserved = 0;
};

enum DibCompression : uint32_t {
    kBiRgb = 0,
    kBiRle8 = 1,
    kBiRle4 = 2,
    kBiBitfields = 3,
    kBiAlphaBitfields = 6,
};

// Colour masks of 16- and 32-bit pixels; all zero means the default layout of BI_RGB.
struct ColourMasks {
    uint32_t red = 0;
    uint32_t green = 0;
    uint32_t blue = 0;
    uint32_t alpha = 0;
};

// Row length in bytes of a DIB: rows are padded to 4 bytes.
constexpr uint64_t dibStride(uint64_t width, uint64_t bitCount) {
    return ((width * bitCount + 31) >> 5) << 2;
}

} // namespace vl

// The record behind a VLBitmap handle.
struct VLBitmapRecord {
    enum class Kind : uint32_t {
        DibSection = 0x53424456,      // "VDBS"
        DeviceDependent = 0x42444456, // a bitmap without DIB layout: no header to read
    };

    Kind kind = Kind::DibSection;
    vl::BitmapInfoHeader header;
    vl::ColourMasks masks;                  // for BI_BITFIELDS sections
    std::array<vl::RgbQuad, 256> colours{}; // colour table
    uint32_t colourCount = 0;               // entries of the colour table in use
    std::vector<uint8_t, vl::PixelAllocator<uint8_t>>
        bits; // the rows, as many as |height|, each dibStride bytes

    uint32_t width() const { return static_cast<uint32_t>(header.width); }
    uint32_t height() const {
        return header.height < 0 ? 0u - static_cast<uint32_t>(header.height)
                                 : static_cast<uint32_t>(header.height);
    }
    bool topDown() const { return header.height < 0; }
    uint64_t stride() const { return vl::dibStride(width(), header.bitCount); }
};
