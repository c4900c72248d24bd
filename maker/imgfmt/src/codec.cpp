#include "codec.h"

#include "errors.h"

#include <cmath>

namespace vl::imgfmt {

void checkImageSize(uint64_t width, uint64_t height) {
    if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide ||
        width * height > kMaxImagePixels)
        fail(kBadData, "image size out of range");
}

uint32_t dpiFromDotsPerMetre(double perMetre) {
    if (!(perMetre > 0) || perMetre > 1e9) return 0;
    return uint32_t(std::lround(perMetre * 0.0254));
}

uint32_t dotsPerMetreFromDpi(uint32_t dpi) {
    return uint32_t(std::lround(dpi / 0.0254));
}

} // namespace vl::imgfmt
