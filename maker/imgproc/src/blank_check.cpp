#include "blank_check.h"

#include "pix_image.h"

#include <leptonica/allheaders.h>

#include <algorithm>
#include <cmath>

namespace vl::imgproc {

namespace {

// Share of each side left out: scanner edges, shadows of the sheet's border, punch holes.
constexpr double kMarginShare = 0.04;
// Ink spots that fit in a square of this share of an inch are dust and paper texture.
constexpr double kSpeckInches = 1.0 / 50;
// Resolution assumed for images that carry none.
constexpr uint32_t kDefaultDpi = 200;
// A page with less ink than this share of its area is blank.
constexpr double kBlankInkShare = 0.0001;
// Ink is darker than this share of the paper's brightness.
constexpr double kInkShareOfPaper = 0.6;

// Brightness that most of the page reaches: the paper.
int paperLevel(Pix* grey) {
    const CPtr<NUMA, numaDestroy> histogram(pixGetGrayHistogram(grey, 2));
    if (!histogram) return 255;
    float rank = 255;
    numaHistogramGetValFromRank(histogram.get(), 0.5f, &rank);
    return int(rank);
}

} // namespace

bool isBlankPage(VLImage image) {
    PixPtr pix = pixFromImage(image);
    PixPtr ink;
    if (pixGetDepth(pix.get()) == 1) {
        ink = checked(pixClone(pix.get()), "ink");
    } else {
        PixPtr grey = greyOf(pix.get());
        const int limit = std::max(1, int(paperLevel(grey.get()) * kInkShareOfPaper));
        ink = checked(pixThresholdToBinary(grey.get(), limit), "ink");
    }
    const int width = pixGetWidth(ink.get()), height = pixGetHeight(ink.get());
    const int marginX = int(width * kMarginShare), marginY = int(height * kMarginShare);
    const BoxPtr inner(boxCreate(marginX, marginY, width - 2 * marginX, height - 2 * marginY));
    PixPtr clipped(pixClipRectangle(ink.get(), inner.get(), nullptr));
    if (!clipped) return true;

    uint32_t xDpi = 0, yDpi = 0;
    VLBase_GetImageDpi(image, &xDpi, &yDpi);
    const int speckX = std::max(1, int(std::lround((xDpi ? xDpi : kDefaultDpi) * kSpeckInches)));
    const int speckY = std::max(1, int(std::lround((yDpi ? yDpi : kDefaultDpi) * kSpeckInches)));
    PixPtr content = checked(
        pixSelectBySize(clipped.get(), speckX, speckY, 8, L_SELECT_IF_EITHER, L_SELECT_IF_GT, nullptr),
        "specks");
    l_int32 count = 0;
    pixCountPixels(content.get(), &count, nullptr);
    const double area = double(pixGetWidth(clipped.get())) * pixGetHeight(clipped.get());
    return count < area * kBlankInkShare;
}

} // namespace vl::imgproc
