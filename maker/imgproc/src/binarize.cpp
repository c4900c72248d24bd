#include "binarize.h"

#include "errors.h"
#include "pix_image.h"

#include <leptonica/allheaders.h>

#include <algorithm>

namespace vl::imgproc {

namespace {

// Pixels darker than this are taken for ink, not paper, when the paper's brightness is estimated.
constexpr int kInkLimit = 100;
// Brightness the paper is evened out to.
constexpr int kPaperLevel = 200;

} // namespace

void binarizeInPlace(VLImage image, const BinarizeOptions& options) {
    const ImageRows rows = rowsOf(image);
    if (rows.info.type == VLBASE_IMGTYPE_BINARY) return;
    const int tile = std::clamp(options.tileSize, 4, 1000);
    const int smoothing = std::clamp(options.smoothing, 0, 8);
    const int threshold = std::clamp(options.threshold, 1, 254);
    const int minPaper = std::clamp(options.minPaperPixels, 1, tile * tile);

    PixPtr grey = greyOf(pixFromImage(image).get());
    PixPtr even(pixBackgroundNorm(grey.get(), nullptr, nullptr, tile, tile, kInkLimit, minPaper, kPaperLevel,
                                  smoothing, smoothing));
    // A page too small or too dark for a paper estimate is thresholded as it is.
    Pix* source = even ? even.get() : grey.get();
    PixPtr ink = checked(pixThresholdToBinary(source, threshold), "threshold");

    const int wpl = pixGetWpl(ink.get());
    const l_uint32* lines = pixGetData(ink.get());
    const uint32_t bpp = bytesPerPixel(rows.info.type);
    const uint32_t colours = std::min<uint32_t>(bpp, 3);
    for (uint32_t y = 0; y < rows.info.height; ++y) {
        const l_uint32* line = lines + size_t(y) * wpl;
        uint8_t* row = rows.row(y);
        for (uint32_t x = 0; x < rows.info.width; ++x) {
            const uint8_t value = GET_DATA_BIT(line, x) ? 0 : 255;
            for (uint32_t c = 0; c < colours; ++c)
                row[size_t(x) * bpp + c] = value;
        }
    }
}

} // namespace vl::imgproc
