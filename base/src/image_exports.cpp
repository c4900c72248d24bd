// C exports of the image record: creation, conversion, properties and destruction.
#include "ImageRecord.h"
#include "vl_export_guard.h"
#include "ImageConvert.h"

using vl::ImagePtr;

namespace {

// The view of the caller's pixels that VLBase_CreateImageWithData and VLBase_CreateImageFromData
// build; 3 for an info that breaks the rules of a VLImageInfo.
int makeView(uint8_t* data, const VLImageInfo& info, ImagePtr& out) {
    if (info.width == 0 || info.height == 0 || !vl::isValidOrigin(info.origin) || !vl::isValidType(info.type))
        return VL_INVALID_ARG;
    if (info.widthStep < vl::minimumWidthStep(info.width, info.type)) return VL_INVALID_ARG;
    const uint64_t dataSize = uint64_t(info.widthStep) * info.height;
    if (dataSize > vl::kMaxImageDataSize) return VL_INVALID_ARG;
    ImagePtr image(new VLImageRecord);
    image->pixels = data;
    image->dataSize = static_cast<uint32_t>(dataSize);
    image->width = info.width;
    image->height = info.height;
    image->type = info.type;
    image->widthStep = info.widthStep;
    image->origin = info.origin;
    image->roi = VLImageRoi{0, 0, info.width, info.height};
    out = std::move(image);
    return VL_OK;
}

// A new image of `type` and `origin` (0: the source's) holding the source's region of interest. A
// copy of the same kind writes every byte of each row's pixels, so its memory is not zero-filled
// first: a page's copy would otherwise be written twice. Rows of bits (whose last byte may hold bits
// beyond the width) and conversions that leave bytes as they are (the alpha of a 24-bit source)
// start from zero.
int createConvertedCopy(const VLImageRecord& src, uint32_t type, uint32_t origin, ImagePtr& out) {
    const uint32_t copyType = type ? type : src.type;
    const bool writesEveryByte = copyType == src.type && copyType != VLBASE_IMGTYPE_BINARY;
    ImagePtr image;
    const int result =
        vl::createImage(src.roiWidth(), src.roiHeight(), copyType, origin ? origin : src.origin, image,
                        writesEveryByte ? vl::NewPixels::Unset : vl::NewPixels::Zeroed);
    if (result != VL_OK) return result;
    vl::convertImageRoi(src, *image);
    out = std::move(image);
    return VL_OK;
}

} // namespace

extern "C" {

VLBASE_API int VLBase_CreateImage(uint32_t width, uint32_t height, uint32_t type, uint32_t origin,
                                  VLImage* out) {
    if (!out) return VL_INVALID_ARG;
    return vl::guardedExport([&] {
        ImagePtr image;
        const int result = vl::createImage(width, height, type, origin, image);
        if (result == VL_OK) *out = image.release();
        return result;
    });
}

VLBASE_API int VLBase_CreateImageWithData(uint8_t* data, const VLImageInfo* info, VLImage* out) {
    if (!data || !info || !out) return VL_INVALID_ARG;
    return vl::guardedExport([&] {
        ImagePtr image;
        const int result = makeView(data, *info, image);
        if (result == VL_OK) *out = image.release();
        return result;
    });
}

VLBASE_API int VLBase_CreateImageFromData(const uint8_t* data, const VLImageInfo* info, const VLImageRoi* roi,
                                          uint32_t type, uint32_t origin, VLImage* out) {
    if (!data || !info) return VL_INVALID_ARG;
    return vl::guardedExport([&] {
        // The view is only read from; it never writes through the pointer.
        ImagePtr view;
        int result = makeView(const_cast<uint8_t*>(data), *info, view);
        if (result != VL_OK) return result;
        if (roi && !vl::isValidRoi(*roi, info->width, info->height)) return int(VL_INVALID_ARG);
        if (!out) return int(VL_INVALID_ARG);
        if (roi) view->roi = *roi;
        ImagePtr image;
        result = vl::createImage(view->roiWidth(), view->roiHeight(), type ? type : info->type,
                                 origin ? origin : info->origin, image);
        if (result != VL_OK) return result;
        vl::convertImageRoi(*view, *image);
        *out = image.release();
        return int(VL_OK);
    });
}

VLBASE_API int VLBase_CloneImage(VLImage src, uint32_t type, uint32_t origin, VLImage* out) {
    if (!src || !out) return VL_INVALID_ARG;
    return vl::guardedExport([&] {
        ImagePtr image;
        const int result = createConvertedCopy(*src, type, origin, image);
        if (result != VL_OK) return result;
        image->xDpi = src->xDpi;
        image->yDpi = src->yDpi;
        *out = image.release();
        return int(VL_OK);
    });
}

VLBASE_API int VLBase_CopyImage(VLImage src, VLImage dst) {
    if (!src || !dst || src == dst) return VL_INVALID_ARG;
    if (src->roiWidth() != dst->roiWidth() || src->roiHeight() != dst->roiHeight()) return VL_INVALID_DATA;
    vl::convertImageRoi(*src, *dst);
    return VL_OK;
}

VLBASE_API int VLBase_DestroyImage(VLImage image) {
    if (!image) return VL_INVALID_ARG;
    delete image;
    return VL_OK;
}

VLBASE_API int VLBase_GetImageInfo(VLImage image, VLImageInfo* out) {
    if (!image || !out) return VL_INVALID_ARG;
    *out = VLImageInfo{image->width, image->height, image->type, image->widthStep, image->origin};
    return VL_OK;
}

VLBASE_API int VLBase_GetImageData(VLImage image, uint8_t** data) {
    if (!image || !data) return VL_INVALID_ARG;
    *data = image->pixels;
    return VL_OK;
}

VLBASE_API int VLBase_GetHBITMAPOfImage(VLImage image, VLBitmap* out) {
    if (!image || !out) return VL_INVALID_ARG;
    *out = image->dibSection.get();
    return VL_OK;
}

VLBASE_API int VLBase_GetImageDpi(VLImage image, uint32_t* xDpi, uint32_t* yDpi) {
    if (!image || !xDpi || !yDpi) return VL_INVALID_ARG;
    *xDpi = image->xDpi;
    *yDpi = image->yDpi;
    return VL_OK;
}

VLBASE_API int VLBase_SetImageDpi(VLImage image, uint32_t xDpi, uint32_t yDpi) {
    if (!image) return VL_INVALID_ARG;
    image->xDpi = xDpi;
    image->yDpi = yDpi;
    return VL_OK;
}

VLBASE_API int VLBase_GetImageROI(VLImage image, VLImageRoi* out) {
    if (!image || !out) return VL_INVALID_ARG;
    *out = image->roi;
    return VL_OK;
}

VLBASE_API int VLBase_SetImageROI(VLImage image, const VLImageRoi* roi) {
    if (!image || !roi || !vl::isValidRoi(*roi, image->width, image->height)) return VL_INVALID_ARG;
    image->roi = *roi;
    return VL_OK;
}

VLBASE_API int VLBase_ResetImageROI(VLImage image) {
    if (!image) return VL_INVALID_ARG;
    image->roi = VLImageRoi{0, 0, image->width, image->height};
    return VL_OK;
}

VLBASE_API int VLBase_CreateHBITMAPFromImage(VLImage, VLBitmap*) {
    return VL_NOT_IMPLEMENTED;
}

VLBASE_API int VLBase_CreateDIBFromImage(VLImage, void**) {
    return VL_NOT_IMPLEMENTED;
}

} // extern "C"
