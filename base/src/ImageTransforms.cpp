// Transforms of types 2-6 move whole pixels (the alpha byte travels with its pixel); the
// black-and-white type goes through a grey image of the ROI's size and back with threshold 128,
// so only the target ROI's bits change.
#include "ImageTransforms.h"

#include "ImageConvert.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace vl {
namespace {

bool isQuarterTurn(Transform t) {
    return t == Transform::RotateLeft || t == Transform::RotateRight || t == Transform::RotateLeftMirror ||
           t == Transform::RotateRightMirror;
}

// The pixels of one ROI: picture row y of the ROI starts at first + y * step.
struct RoiView {
    uint8_t* first;
    ptrdiff_t step;
    uint32_t width;
    uint32_t height;

    uint8_t* row(uint32_t y) const { return first + static_cast<ptrdiff_t>(y) * step; }
};

RoiView viewOf(const VLImageRecord& image) {
    const uint8_t* first = image.row(image.roi.top) + size_t(image.roi.left) * bytesPerPixel(image.type);
    return RoiView{const_cast<uint8_t*>(first), image.rowStep(), image.roiWidth(), image.roiHeight()};
}

template <uint32_t B>
inline void copyPixel(uint8_t* to, const uint8_t* from) {
    std::memcpy(to, from, B);
}

template <uint32_t B>
inline void swapPixels(uint8_t* a, uint8_t* b) {
    uint8_t tmp[B];
    std::memcpy(tmp, a, B);
    std::memcpy(a, b, B);
    std::memcpy(b, tmp, B);
}

// Row of `width` pixels written in reverse order.
template <uint32_t B>
void reverseCopyRow(uint8_t* to, const uint8_t* from, uint32_t width) {
    const uint8_t* in = from + size_t(width) * B;
    for (uint32_t x = 0; x < width; ++x) {
        in -= B;
        copyPixel<B>(to + size_t(x) * B, in);
    }
}

template <uint32_t B>
void reverseRowInPlace(uint8_t* row, uint32_t width) {
    uint8_t* left = row;
    uint8_t* right = row + size_t(width - 1) * B;
    for (; left < right; left += B, right -= B)
        swapPixels<B>(left, right);
}

// Exchanges two rows with the pixels of both reversed: the half turn of a pair of rows.
template <uint32_t B>
void swapRowsReversed(uint8_t* a, uint8_t* b, uint32_t width) {
    uint8_t* fromA = a;
    uint8_t* fromB = b + size_t(width) * B;
    for (uint32_t x = 0; x < width; ++x, fromA += B) {
        fromB -= B;
        swapPixels<B>(fromA, fromB);
    }
}

template <uint32_t B>
void flip(const RoiView& src, const RoiView& dst) {
    const size_t rowBytes = size_t(src.width) * B;
    if (src.first == dst.first) {
        for (uint32_t y = 0; y < src.height / 2; ++y)
            std::swap_ranges(src.row(y), src.row(y) + rowBytes, src.row(src.height - 1 - y));
        return;
    }
    for (uint32_t y = 0; y < src.height; ++y)
        std::memcpy(dst.row(src.height - 1 - y), src.row(y), rowBytes);
}

template <uint32_t B>
void mirror(const RoiView& src, const RoiView& dst) {
    for (uint32_t y = 0; y < src.height; ++y) {
        if (src.first == dst.first)
            reverseRowInPlace<B>(src.row(y), src.width);
        else
            reverseCopyRow<B>(dst.row(y), src.row(y), src.width);
    }
}

template <uint32_t B>
void rotate180(const RoiView& src, const RoiView& dst) {
    if (src.first != dst.first) {
        for (uint32_t y = 0; y < src.height; ++y)
            reverseCopyRow<B>(dst.row(src.height - 1 - y), src.row(y), src.width);
        return;
    }
    for (uint32_t y = 0; y < src.height / 2; ++y)
        swapRowsReversed<B>(src.row(y), src.row(src.height - 1 - y), src.width);
    if (src.height % 2) reverseRowInPlace<B>(src.row(src.height / 2), src.width);
}

// Side of the square tiles the quarter turns walk: a tile of source rows and the destination rows
// it feeds both stay in the first-level cache, so source and destination are each read or written
// in runs of whole cache lines.
constexpr uint32_t kTurnTile = 32;

// Quarter turns: source pixel (x, y) lands on destination row x (or w - 1 - x when RowsReversed)
// and column y (or h - 1 - y when ColumnsReversed).
template <uint32_t B, bool RowsReversed, bool ColumnsReversed>
void quarterTurn(const RoiView& src, const RoiView& dst) {
    const ptrdiff_t columnStep = ColumnsReversed ? -ptrdiff_t(B) : ptrdiff_t(B);
    const uint8_t* sourceRows[kTurnTile];
    for (uint32_t y0 = 0; y0 < src.height; y0 += kTurnTile) {
        const uint32_t rows = std::min(kTurnTile, src.height - y0);
        for (uint32_t i = 0; i < rows; ++i)
            sourceRows[i] = src.row(y0 + i);
        const uint32_t firstColumn = ColumnsReversed ? src.height - 1 - y0 : y0;
        for (uint32_t x0 = 0; x0 < src.width; x0 += kTurnTile) {
            const uint32_t columns = std::min(kTurnTile, src.width - x0);
            for (uint32_t x = x0; x < x0 + columns; ++x) {
                uint8_t* out = dst.row(RowsReversed ? src.width - 1 - x : x) + size_t(firstColumn) * B;
                const size_t offset = size_t(x) * B;
                for (uint32_t i = 0; i < rows; ++i, out += columnStep)
                    copyPixel<B>(out, sourceRows[i] + offset);
            }
        }
    }
}

template <uint32_t B>
void reverseBytes(const RoiView& src, const RoiView& dst) {
    const size_t rowBytes = size_t(src.width) * B;
    for (uint32_t y = 0; y < src.height; ++y) {
        const uint8_t* in = src.row(y);
        uint8_t* out = dst.row(y);
        for (size_t i = 0; i < rowBytes; ++i)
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

template <uint32_t B>
void runOnBytes(Transform transform, const RoiView& src, const RoiView& dst) {
    switch (transform) {
    case Transform::Flip:
        return flip<B>(src, dst);
    case Transform::Mirror:
        return mirror<B>(src, dst);
    case Transform::Rotate180:
        return rotate180<B>(src, dst);
    case Transform::RotateLeft: // (x, y) -> (y, w - 1 - x)
        return quarterTurn<B, true, false>(src, dst);
    case Transform::RotateRight: // (x, y) -> (h - 1 - y, x)
        return quarterTurn<B, false, true>(src, dst);
    case Transform::RotateLeftMirror: // (x, y) -> (h - 1 - y, w - 1 - x)
        return quarterTurn<B, true, true>(src, dst);
    case Transform::RotateRightMirror: // (x, y) -> (y, x)
        return quarterTurn<B, false, false>(src, dst);
    case Transform::Reverse:
        return reverseBytes<B>(src, dst);
    case Transform::Grayscale:
        return; // handled by greyscale()
    }
}

// Types 2-6: every pixel moved or changed directly.
void transformBytes(const VLImageRecord& src, const VLImageRecord& dst, Transform transform) {
    const RoiView from = viewOf(src);
    const RoiView to = viewOf(dst);
    switch (bytesPerPixel(src.type)) {
    case 1:
        return runOnBytes<1>(transform, from, to);
    case 3:
        return runOnBytes<3>(transform, from, to);
    default:
        return runOnBytes<4>(transform, from, to);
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
