// Transforms of types 2-6 move whole pixels (the alpha byte travels with its pixel); the
// black-and-white type goes through a grey image of the ROI's size and back with threshold 128,
// so only the target ROI's bits change.
#include "ImageTransforms.h"

#include "ImageConvert.h"
#include "RoiView.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace vl {
namespace {

bool isQuarterTurn(Transform t) {
    return t == Transform::RotateLeft || t == Transform::RotateRight || t == Transform::RotateLeftMirror ||
           t == Transform::RotateRightMirror;
}

// Complements every byte of the ROI's rows, eight bytes at a time where it can.
void reverseBytes(const RoiView& src, const RoiView& dst, uint32_t bytesPerPixel) {
    const size_t rowBytes = size_t(src.width) * bytesPerPixel;
    for (uint32_t y = 0; y < src.height; ++y) {
        const uint8_t* in = src.row(y);
        uint8_t* out = dst.row(y);
        size_t i = 0;
        for (; i + 8 <= rowBytes; i += 8) {
            uint64_t word;
            std::memcpy(&word, in + i, 8);
            word = ~word;
            std::memcpy(out + i, &word, 8);
        }
        for (; i < rowBytes; ++i)
            out[i] = static_cast<uint8_t>(~in[i]);
    }
}

// Grey value into the first three bytes of each pixel; the alpha byte of dst stays.
template <uint32_t B, uint32_t Red, uint32_t Blue>
void greyColours(const RoiView& src, const RoiView& dst) {
    for (uint32_t y = 0; y < src.height; ++y) {
        const uint8_t* in = src.row(y);
        uint8_t* out = dst.row(y);
        for (uint32_t x = 0; x < src.width; ++x, in += B, out += B)
            out[0] = out[1] = out[2] = greyValue(in[Red], in[1], in[Blue]);
    }
}

// Types 2-6: every pixel moved or changed directly.
void transformBytes(const VLImageRecord& src, const VLImageRecord& dst, Transform transform) {
    const RoiView from = viewOf(src);
    const RoiView to = viewOf(dst);
    const uint32_t bytes = bytesPerPixel(src.type);
    switch (transform) {
    case Transform::Flip:
        return flipRoi(from, to, bytes);
    case Transform::Mirror:
        return mirrorRoi(from, to, bytes);
    case Transform::Rotate180:
        return rotate180Roi(from, to, bytes);
    case Transform::RotateLeft: // (x, y) -> (y, w - 1 - x)
        return quarterTurnRoi(from, to, bytes, true, false);
    case Transform::RotateRight: // (x, y) -> (h - 1 - y, x)
        return quarterTurnRoi(from, to, bytes, false, true);
    case Transform::RotateLeftMirror: // (x, y) -> (h - 1 - y, w - 1 - x)
        return quarterTurnRoi(from, to, bytes, true, true);
    case Transform::RotateRightMirror: // (x, y) -> (y, x)
        return quarterTurnRoi(from, to, bytes, false, false);
    case Transform::Reverse:
        return reverseBytes(from, to, bytes);
    case Transform::Grayscale:
        return; // see greyscale()
    }
}

int greyscale(VLImageRecord& src, VLImageRecord& dst) {
    const bool inPlace = &src == &dst;
    switch (src.type) {
    case VLBASE_IMGTYPE_BINARY:
    case VLBASE_IMGTYPE_GRAY:
        if (!inPlace) convertImageRoi(src, dst);
        return VL_OK;
    case VLBASE_IMGTYPE_BGR:
        greyColours<3, 2, 0>(viewOf(src), viewOf(dst));
        return VL_OK;
    case VLBASE_IMGTYPE_RGB:
        greyColours<3, 0, 2>(viewOf(src), viewOf(dst));
        return VL_OK;
    case VLBASE_IMGTYPE_BGRA:
        greyColours<4, 2, 0>(viewOf(src), viewOf(dst));
        return VL_OK;
    default:
        greyColours<4, 0, 2>(viewOf(src), viewOf(dst));
        return VL_OK;
    }
}

// Black-and-white: expand the ROI to a grey image, transform that, and threshold the result back
// into the target ROI.
int transformBitsThroughGrey(VLImageRecord& src, VLImageRecord& target, Transform transform) {
    ImagePtr grey;
    int result = createImage(src.roiWidth(), src.roiHeight(), VLBASE_IMGTYPE_GRAY, src.origin, grey);
    if (result != VL_OK) return result;
    convertImageRoi(src, *grey);
    grey->xDpi = src.xDpi;
    grey->yDpi = src.yDpi;
    if (!isQuarterTurn(transform)) {
        transformBytes(*grey, *grey, transform);
        convertImageRoi(*grey, target);
        return VL_OK;
    }
    ImagePtr turned;
    result = createImage(grey->height, grey->width, VLBASE_IMGTYPE_GRAY, grey->origin, turned);
    if (result != VL_OK) return result;
    transformBytes(*grey, *turned, transform);
    convertImageRoi(*turned, target);
    return VL_OK;
}

} // namespace

int transformImage(VLImageRecord* src, VLImageRecord* dst, Transform transform) {
    if (!src) return VL_INVALID_ARG;
    const bool quarter = isQuarterTurn(transform);
    if (quarter && (!dst || dst == src)) return VL_INVALID_ARG;
    if (!dst) dst = src;
    if (dst != src) {
        const uint32_t wantWidth = quarter ? src->roiHeight() : src->roiWidth();
        const uint32_t wantHeight = quarter ? src->roiWidth() : src->roiHeight();
        if (dst->type != src->type || dst->roiWidth() != wantWidth || dst->roiHeight() != wantHeight)
            return VL_INVALID_DATA;
    }
    if (transform == Transform::Grayscale) return greyscale(*src, *dst);
    if (src->type == VLBASE_IMGTYPE_BINARY) return transformBitsThroughGrey(*src, *dst, transform);
    transformBytes(*src, *dst, transform);
    return VL_OK;
}

} // namespace vl
