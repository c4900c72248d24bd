// The C interface: argument checks and thin shims over the libraries beside this one that do the work
// (image_calls.h, ocr_calls.h); no exception crosses it.
#include "VLImgProc.h"

#include "errors.h"
#include "image_calls.h"
#include "ocr_calls.h"
#include "vl_module_plugin.h"

#include <cmath>

using namespace vl::imgproc;

namespace {

// Text recognition, its library loaded on first use; null when it cannot be (the log tells why).
const VLImgProcOcrCalls* recognition() {
    // Being a function-local static, the plugin object is built on the first call, once even when
    // threads race for it. The function's own address is a point inside this library, and the last
    // argument must match the exported C name exactly.
    static vl::ModulePlugin library("libVLImgProcOcr.so", reinterpret_cast<const void*>(&recognition),
                                    "VLImgProcOcr_Calls");
    const auto entry = reinterpret_cast<VLImgProcOcrCallsFunc>(library.entry());
    // The entry only returns the address of a constant table, so asking again on each call costs
    // little.
    return entry ? entry() : nullptr;
}

// The image operations, their library (and Leptonica with it) loaded on first use; null when it
// cannot be (the log tells why).
const VLImgProcImageCalls* imageOperations() {
    static vl::ModulePlugin library("libVLImgProcImage.so", reinterpret_cast<const void*>(&imageOperations),
                                    "VLImgProcImage_Calls");
    const auto entry = reinterpret_cast<VLImgProcImageCallsFunc>(library.entry());
    return entry ? entry() : nullptr;
}

} // namespace

extern "C" {

VLIMGPROC_API int VLImgProc_ImageAdjustColors(VLImage src, VLImage dst, int brightness, int contrast,
                                              float gamma) {
    // Refused before imageOperations(), so a bad call does not load the image library.
    if (!src || !dst || !std::isfinite(gamma)) return kInvalidArgument;
    const VLImgProcImageCalls* calls = imageOperations();
    return calls ? calls->adjustColors(src, dst, brightness, contrast, gamma) : int(kProcessFailed);
}

// On success *out receives a new image that the caller owns; on failure it is not written.
VLIMGPROC_API int VLImgProc_ImageAutoCrop(VLImage src, uint32_t crop, uint32_t deskew, uint32_t fillBlank,
                                          const VLImgProcAutoCropParam* param, uint32_t width,
                                          uint32_t height, uint32_t type, uint32_t /*flags*/, VLImage* out) {
    if (!src || !param || !out || !std::isfinite(param->threshold)) return kInvalidArgument;
    VLImageInfo info{};
    if (VLBase_GetImageInfo(src, &info) != VL_OK) return kInvalidArgument;
    // The caller's idea of the image must agree with its record: stating 1000 x 800 for an image
    // of 1000 x 801 is refused before any work is done.
    if (info.width != width || info.height != height || info.type != type) return kInvalidArgument;
    const VLImgProcImageCalls* calls = imageOperations();
    return calls ? calls->autoCrop(src, crop, deskew, fillBlank, param, out) : int(kProcessFailed);
}

// Works in place only, so both handles must be the same. Once src is known to be non-null, the
// comparison also refuses a null dst.
VLIMGPROC_API int VLImgProc_ImageBinarization(VLImage src, VLImage dst, int smoothing, int threshold,
                                              int tileSize, int minPaperPixels) {
    if (!src || dst != src) return kInvalidArgument;
    const VLImgProcImageCalls* calls = imageOperations();
    return calls ? calls->binarize(src, smoothing, threshold, tileSize, minPaperPixels) : int(kProcessFailed);
}

// params has to be null. On success *blank becomes 1 for a blank page and 0 otherwise; on failure
// it keeps its value.
VLIMGPROC_API int VLImgProc_ImageBlankCheck(VLImage image, const void* params, int* blank) {
    if (!image || params || !blank) return kInvalidArgument;
    const VLImgProcImageCalls* calls = imageOperations();
    return calls ? calls->blankCheck(image, blank) : int(kProcessFailed);
}

// Loads the recognition library if nothing has yet, then builds the engine with its languages. A
// library that cannot be loaded answers the same code as an engine that cannot start.
VLIMGPROC_API int VLImgProc_CreateOCRMgr(uint32_t flags, VLImgProcOcrMgr* manager) {
    if (flags != 0 || !manager) return kInvalidArgument;
    // Without its library the engine cannot start.
    const VLImgProcOcrCalls* calls = recognition();
    return calls ? calls->createManager(manager) : int(kOcrInitFailed);
}

// A manager exists only when the recognition library was loaded to make it; without that library
// every handle is foreign.
VLIMGPROC_API int VLImgProc_DestroyOCRMgr(VLImgProcOcrMgr manager) {
    // Destroying null succeeds, and does so without loading the recognition library.
    if (!manager) return kOk;
    const VLImgProcOcrCalls* calls = recognition();
    return calls ? calls->destroyManager(manager) : int(kInvalidArgument);
}

// Recognises this one image into its own document; pages already queued in the manager stay
// queued. Only null is checked here, so a non-null handle must come from VLImgProc_CreateOCRMgr
// and not have been destroyed.
VLIMGPROC_API int VLImgProc_ImageOCRToFile(VLImgProcOcrMgr manager, VLImage image, uint32_t flags,
                                           const char* path) {
    if (!manager || !image || flags != 0 || !path) return kInvalidArgument;
    const VLImgProcOcrCalls* calls = recognition();
    return calls ? calls->recogniseImage(manager, image, path) : int(kInvalidArgument);
}

// The manager queues a copy, so the caller keeps ownership of its image and may free it after the
// call.
VLIMGPROC_API int VLImgProc_AddToImageOCRList(VLImgProcOcrMgr manager, VLImage image) {
    if (!manager || !image) return kInvalidArgument;
    const VLImgProcOcrCalls* calls = recognition();
    return calls ? calls->queueImage(manager, image) : int(kInvalidArgument);
}

VLIMGPROC_API int VLImgProc_ImageListOCRToFile(VLImgProcOcrMgr manager, uint32_t flags, const char* path,
                                               const void* reserved0, const void* reserved1) {
    // A refusal here leaves the queue as it was. Once the manager starts writing, the queue is
    // emptied even if recognition fails, so a retry has to add the pages again.
    if (!manager || flags != 0 || !path || reserved0 || reserved1) return kInvalidArgument;
    const VLImgProcOcrCalls* calls = recognition();
    return calls ? calls->recogniseQueue(manager, path, nullptr, nullptr) : int(kInvalidArgument);
}

// A null progress is allowed and makes this the same as the call without progress. Otherwise it
// receives the pages done, the total and context; a non-zero answer ends the run with kOcrStopped
// and no document. For three pages the done count goes from 0 to 3, with repeated calls inside a
// page.
VLIMGPROC_API int VLImgProc_ImageListOCRToFileWithProgress(VLImgProcOcrMgr manager, uint32_t flags,
                                                           const char* path, VLImgProcOcrProgress progress,
                                                           void* context) {
    if (!manager || flags != 0 || !path) return kInvalidArgument;
    const VLImgProcOcrCalls* calls = recognition();
    return calls ? calls->recogniseQueue(manager, path, progress, context) : int(kInvalidArgument);
}

} // extern "C"
