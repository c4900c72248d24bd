/*
 * Changes an image's tones through a 256-entry table, so the floating-point curve is worked out
 * once and each pixel costs only lookups. adjustmentTable builds the table first; adjustColors
 * then applies it row by row, in place or into a matching destination. Grey and colour images
 * index it by colour byte, while black-and-white ones consult just its two ends. No state is kept
 * between calls.
 */
#include "color_adjust.h"

#include "errors.h"
#include "pix_image.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vl::imgproc {

LookupTable adjustmentTable(int brightness, int contrast, float gamma) {
    if (!std::isfinite(gamma)) fail(kInvalidArgument, "gamma is no number");
    brightness = std::clamp(brightness, -255, 255);
    contrast = std::clamp(contrast, -127, 127);
    const double g = std::clamp(double(gamma), 0.01, 5.0);
    // Contrast steepens or flattens the curve around the middle grey; at -127 it is almost flat, at
    // 127 almost a step.
    const double c = contrast * 2.0;
    // The clamp holds c at 254 or less, so the divisor cannot reach zero. Contrast 64 gives about
    // 2.97, which takes level 120 to 104.
    const double contrastFactor = (259.0 * (c + 255.0)) / (255.0 * (259.0 - c));
    LookupTable table{};
    for (int v = 0; v < 256; ++v) {
        double value = v + brightness;
        if (contrast != 0) value = contrastFactor * (value - 128.0) + 128.0;
        // Must precede the power: a negative base with a fractional exponent gives NaN. With gamma
        // 2, level 64 becomes 128.
        value = std::clamp(value, 0.0, 255.0);
        if (g != 1.0) value = 255.0 * std::pow(value / 255.0, 1.0 / g);
        table[size_t(v)] = uint8_t(std::lround(std::clamp(value, 0.0, 255.0)));
    }
    return table;
}

void adjustColors(VLImage src, VLImage dst, const LookupTable& table) {
    const ImageRows in = rowsOf(src);
    const ImageRows out = src == dst ? in : rowsOf(dst);
    // Origin and row stride may differ, since row() resolves them for each image separately.
    if (out.info.width != in.info.width || out.info.height != in.info.height || out.info.type != in.info.type)
        fail(kInvalidArgument, "destination of another size or type");
    const uint32_t type = in.info.type;
    const uint32_t width = in.info.width;
    if (type == VLBASE_IMGTYPE_BINARY) {
        // Two levels: each bit takes the side of 128 that its level maps to.
        const bool whiteStaysWhite = table[255] >= 128, blackTurnsWhite = table[0] >= 128;
        const size_t bytes = (size_t(width) + 7) / 8;
        for (uint32_t y = 0; y < in.info.height; ++y) {
            const uint8_t* s = in.row(y);
            uint8_t* d = out.row(y);
            for (size_t j = 0; j < bytes; ++j)
                d[j] = uint8_t((whiteStaysWhite ? s[j] : 0) | (blackTurnsWhite ? uint8_t(~s[j]) : 0));
        }
        return;
    }
    const uint32_t bpp = bytesPerPixel(type);
    // Alpha is left out of the lookup. The channels share one table, so their order does not
    // matter.
    const uint32_t colours = std::min<uint32_t>(bpp, 3);
    for (uint32_t y = 0; y < in.info.height; ++y) {
        const uint8_t* s = in.row(y);
        uint8_t* d = out.row(y);
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = s + size_t(x) * bpp;
            uint8_t* q = d + size_t(x) * bpp;
            for (uint32_t c = 0; c < colours; ++c)
                q[c] = table[p[c]];
            if (bpp == 4) q[3] = p[3];
        }
    }
}

} // namespace vl::imgproc
