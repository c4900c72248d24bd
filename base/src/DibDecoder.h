// Decoder of packed DIBs: a BITMAPINFOHEADER (40 bytes) or its V4 (108) or V5 (124) form, the colour
// masks and colour table, then the pixels: 1, 4 or 8 bits with a palette, RLE4 and RLE8, 16 bits
// (5-5-5 or colour masks), 24 bits, 32 bits (plain or colour masks); rows bottom-up or top-down.
#pragma once

#include "DibPixels.h"
#include "VLBase.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vl {

// The kind of picture, which decides the pixel type derived for it.
enum class PictureFormat {
    Indexed, // a palette picture
    Rgb,     // colour without alpha
    Argb,    // colour with an alpha channel
};

struct DecodedPicture {
    PictureFormat format = PictureFormat::Rgb;
    std::vector<RgbQuad> palette;
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    std::vector<uint8_t> expanded; // run-length pictures: one palette index a pixel, top-down
    std::unique_ptr<DibPixels> pixels;
};

// Largest run-length picture that is expanded (its index bytes are allocated up front whatever
// the size of the compressed data, so a tiny block must not claim a huge picture).
constexpr uint64_t kMaxRunLengthPixels = uint64_t(1) << 28;

// Decodes the packed DIB of `size` bytes at `block`. Every read is checked against `size`:
// a malformed or truncated DIB answers 1; 2 when memory is short; 0 and `out` filled otherwise.
// The picture refers to the block's pixels, which must stay valid while it is used.
int decodePackedDib(const uint8_t* block, uint64_t size, DecodedPicture& out);

// Dots per inch of a pels-per-metre value, rounded to the nearest; 0 for zero or negative values.
uint32_t dpiOfPelsPerMeter(int32_t pelsPerMeter);

} // namespace vl
