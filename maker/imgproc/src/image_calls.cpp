// libVLImgProcImage.so: the image operations for libVLImgProc.so, which loads this library when a
// program first runs one of them (image_calls.h).
#include "image_calls.h"

#include "auto_crop.h"
#include "binarize.h"
#include "blank_check.h"
#include "color_adjust.h"
#include "errors.h"

#include <cmath>

using namespace vl::imgproc;

namespace {

// The table is complete before adjustColors starts, so a gamma that is refused leaves dst
// untouched.
int adjust(VLImage src, VLImage dst, int brightness, int contrast, float gamma) {
    return guarded([&] {
        adjustColors(src, dst, adjustmentTable(brightness, contrast, gamma));
        return kOk;
    });
}

// The result is released to the caller only after autoCrop has returned, so an exception leaves
// *out unwritten.
int crop(VLImage src, uint32_t crop, uint32_t deskew, uint32_t fillBlank, const VLImgProcAutoCropParam* param,
         VLImage* out) {
    return guarded([&] {
        AutoCropOptions options;
        options.crop = crop != 0;
        options.deskew = deskew != 0;
        options.fillBlank = fillBlank != 0;
        options.convex = param->convex != 0;
        options.autoColor = param->autoColor != 0;
        // Clamping comes before rounding so that a huge threshold still fits an int: 300.7 gives
        // 255, -5 gives 0 and 127.5 gives 128.
        options.threshold = int(std::lround(std::fmin(std::fmax(param->threshold, 0.0), 255.0)));
        options.noise = param->noise;
        options.indent = param->indent;
        *out = autoCrop(src, options).release();
        return int(kOk);
    });
}

int binarize(VLImage image, int smoothing, int threshold, int tileSize, int minPaperPixels) {
    return guarded([&] {
        // The settings are filled in by position and are all ints, so a swapped pair would still
        // compile.
        binarizeInPlace(image, {smoothing, threshold, tileSize, minPaperPixels});
        return kOk;
    });
}

int blankCheck(VLImage image, int* blank) {
    return guarded([&] {
        *blank = isBlankPage(image) ? 1 : 0;
        return kOk;
    });
}

const VLImgProcImageCalls kCalls = {adjust, crop, binarize, blankCheck};

} // namespace

// C linkage and default visibility keep the name findable at run time. The table is static:
// callers must not free it.
extern "C" __attribute__((visibility("default"))) const VLImgProcImageCalls* VLImgProcImage_Calls(void) {
    return &kCalls;
}
