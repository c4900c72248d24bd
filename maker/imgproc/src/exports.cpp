// The C interface: argument checks and thin shims over the processing code, no exception crossing it.
#include "VLImgProc.h"

#include "auto_crop.h"
#include "binarize.h"
#include "blank_check.h"
#include "color_adjust.h"
#include "errors.h"
#include "ocr_manager.h"

#include <cmath>

using namespace vl::imgproc;

struct VLImgProcOcrMgrRec {
    OcrManager manager;
};

extern "C" {

VLIMGPROC_API int VLImgProc_ImageAdjustColors(VLImage src, VLImage dst, int brightness, int contrast,
                                              float gamma) {
    if (!src || !dst || !std::isfinite(gamma)) return kInvalidArgument;
    return guarded([&] {
        adjustColors(src, dst, adjustmentTable(brightness, contrast, gamma));
        return kOk;
    });
}

VLIMGPROC_API int VLImgProc_ImageAutoCrop(VLImage src, uint32_t crop, uint32_t deskew, uint32_t fillBlank,
                                          const VLImgProcAutoCropParam* param, uint32_t width,
                                          uint32_t height, uint32_t type, uint32_t /*flags*/, VLImage* out) {
    if (!src || !param || !out || !std::isfinite(param->threshold)) return kInvalidArgument;
    return guarded([&] {
        VLImageInfo info{};
        if (VLBase_GetImageInfo(src, &info) != VL_OK) return int(kInvalidArgument);
        if (info.width != width || info.height != height || info.type != type) return int(kInvalidArgument);
        AutoCropOptions options;
        options.crop = crop != 0;
        options.deskew = deskew != 0;
        options.fillBlank = fillBlank != 0;
        options.convex = param->convex != 0;
        options.autoColor = param->autoColor != 0;
        options.threshold = int(std::lround(std::fmin(std::fmax(param->threshold, 0.0), 255.0)));
        options.noise = param->noise;
        options.indent = param->indent;
        *out = autoCrop(src, options).release();
        return int(kOk);
    });
}

VLIMGPROC_API int VLImgProc_ImageBinarization(VLImage src, VLImage dst, int smoothing, int threshold,
                                              int tileSize, int minPaperPixels) {
    if (!src || dst != src) return kInvalidArgument;
    return guarded([&] {
        binarizeInPlace(src, {smoothing, threshold, tileSize, minPaperPixels});
        return kOk;
    });
}

VLIMGPROC_API int VLImgProc_ImageBlankCheck(VLImage image, const void* params, int* blank) {
    if (!image || params || !blank) return kInvalidArgument;
    return guarded([&] {
        *blank = isBlankPage(image) ? 1 : 0;
        return kOk;
    });
}

VLIMGPROC_API int VLImgProc_CreateOCRMgr(uint32_t flags, VLImgProcOcrMgr* manager) {
    if (flags != 0 || !manager) return kInvalidArgument;
    return guarded(
        [&] {
            *manager = new VLImgProcOcrMgrRec;
            return kOk;
        },
        kOcrInitFailed);
}

VLIMGPROC_API int VLImgProc_DestroyOCRMgr(VLImgProcOcrMgr manager) {
    delete manager;
    return kOk;
}

VLIMGPROC_API int VLImgProc_ImageOCRToFile(VLImgProcOcrMgr manager, VLImage image, uint32_t flags,
                                           const char* path) {
    if (!manager || !image || flags != 0 || !path) return kInvalidArgument;
    return guarded(
        [&] {
            manager->manager.writeDocument({image}, path);
            return kOk;
        },
        kOcrFailed);
}

VLIMGPROC_API int VLImgProc_AddToImageOCRList(VLImgProcOcrMgr manager, VLImage image) {
    if (!manager || !image) return kInvalidArgument;
    return guarded(
        [&] {
            manager->manager.queue(image);
            return kOk;
        },
        kOcrFailed);
}

VLIMGPROC_API int VLImgProc_ImageListOCRToFile(VLImgProcOcrMgr manager, uint32_t flags, const char* path,
                                               const void* reserved0, const void* reserved1) {
    if (!manager || flags != 0 || !path || reserved0 || reserved1) return kInvalidArgument;
    return guarded(
        [&] {
            manager->manager.writeQueue(path);
            return kOk;
        },
        kOcrFailed);
}

VLIMGPROC_API int VLImgProc_ImageListOCRToFileWithProgress(VLImgProcOcrMgr manager, uint32_t flags,
                                                           const char* path, VLImgProcOcrProgress progress,
                                                           void* context) {
    if (!manager || flags != 0 || !path) return kInvalidArgument;
    OcrProgress report;
    if (progress)
        report = [progress, context](size_t done, size_t pages) {
            return progress(uint32_t(done), uint32_t(pages), context) != 0;
        };
    return guarded(
        [&] {
            manager->manager.writeQueue(path, report);
            return kOk;
        },
        kOcrFailed);
}

} // extern "C"
