/*
 * Lets codecs read and write VLBase images as rows in picture order, whichever way the memory
 * runs. Decoded pixels reach a new image by two paths: allocate hands out separate rows that
 * finish moves across, while beginRows, called directly or through rowsInPlace, creates the image
 * first and rows are written into it. finish prefers the direct image and throws if neither path
 * was started.
 */
#include "vlimage_bridge.h"

#include "errors.h"

#include <cstring>

namespace vl::imgfmt {

namespace {

// Only running out of memory keeps its own code; every other VLBase failure is thrown as an
// invalid argument.
void check(int result) {
    if (result != VL_OK) fail(result == VL_OUT_OF_MEMORY ? kOutOfMemory : kInvalidArgument, "VLBase image");
}

MutableView viewOf(uint8_t* data, const VLImageInfo& info) {
    MutableView view;
    view.width = info.width;
    view.height = info.height;
    view.type = PixelType(info.type);
    view.stride = ptrdiff_t(info.widthStep);
    view.first = data;
    if (info.origin == VLBASE_IMGORIGIN_BOTTOM) {
        // The top picture row is last in memory, so the view starts there and steps backwards:
        // with height 3 and widthStep 8, row 0 is at byte 16 and row 2 at byte 0. The size_t cast
        // keeps the product from wrapping at 32 bits.
        view.first = data + size_t(info.widthStep) * (info.height - 1);
        view.stride = -view.stride;
    }
    return view;
}

MutableView mutableViewOf(VLImage image) {
    VLImageInfo info{};
    uint8_t* data = nullptr;
    check(VLBase_GetImageInfo(image, &info));
    check(VLBase_GetImageData(image, &data));
    // Zero height must be refused before viewOf, whose unsigned height - 1 would wrap.
    if (!data || !isValidPixelType(info.type) || info.width == 0 || info.height == 0)
        fail(kInvalidArgument, "image without pixels");
    return viewOf(data, info);
}

} // namespace

ConstView viewOfImage(VLImage image) {
    return mutableViewOf(image).view();
}

Resolution resolutionOfImage(VLImage image) {
    Resolution resolution;
    check(VLBase_GetImageDpi(image, &resolution.x, &resolution.y));
    return resolution;
}

ImageSink::ImageSink(uint32_t type, uint32_t origin)
    : type_(type), origin_(origin ? origin : uint32_t(VLBASE_IMGORIGIN_TOP)) {
    if (type != 0 && !isValidPixelType(type)) fail(kInvalidArgument, "bad pixel type");
    if (origin_ != VLBASE_IMGORIGIN_TOP && origin_ != VLBASE_IMGORIGIN_BOTTOM)
        fail(kInvalidArgument, "bad origin");
}

PageRows& ImageSink::allocate(uint32_t width, uint32_t height, PixelType type) {
    rows_ = PageRows(width, height, type);
    allocated_ = true;
    return rows_;
}

void ImageSink::beginRows(uint32_t width, uint32_t height, PixelType type) {
    VLImage created = nullptr;
    check(VLBase_CreateImage(width, height, type_ ? type_ : uint32_t(type), origin_, &created));
    // Owned before mutableViewOf, which can throw.
    direct_.reset(created);
    directView_ = mutableViewOf(created);
    directType_ = type;
}

void ImageSink::putRow(uint32_t y, const uint8_t* pixels) {
    if (!direct_ || y >= directView_.height) fail(kFormatError, "row beyond the page");
    // Only the packed pixel bytes are copied, so row padding stays untouched.
    if (directView_.type == directType_)
        std::memcpy(directView_.row(y), pixels, packedRowBytes(directType_, directView_.width));
    else
        convertRow(pixels, directType_, directView_.row(y), directView_.type, directView_.width);
}

MutableView ImageSink::rowsInPlace(uint32_t width, uint32_t height, PixelType type) {
    // An empty view means the rows would need converting; no image has been created then.
    if (type_ != 0 && type_ != uint32_t(type)) return {};
    beginRows(width, height, type);
    return directView_;
}

ImagePtr ImageSink::finish(Resolution resolution) {
    if (direct_) {
        ImagePtr image = std::move(direct_);
        check(VLBase_SetImageDpi(image.get(), resolution.x, resolution.y));
        return image;
    }
    if (!allocated_) fail(kBadData, "nothing decoded");
    const uint32_t type = type_ ? type_ : uint32_t(rows_.type());
    VLImage created = nullptr;
    check(VLBase_CreateImage(rows_.width(), rows_.height(), type, origin_, &created));
    ImagePtr image(created);
    // type may differ from the rows' own type here, so this step also converts.
    rows_.moveInto(mutableViewOf(image.get()));
    rows_ = PageRows();
    allocated_ = false;
    check(VLBase_SetImageDpi(image.get(), resolution.x, resolution.y));
    return image;
}

VLImageInfo loadedImageInfo(const PageInfo& page, uint32_t type, uint32_t origin) {
    const PixelType loaded = type ? PixelType(type) : page.type;
    VLImageInfo info{};
    info.width = page.width;
    info.height = page.height;
    info.type = uint32_t(loaded);
    info.widthStep = uint32_t(alignedRowBytes(loaded, page.width));
    info.origin = origin ? origin : uint32_t(VLBASE_IMGORIGIN_TOP);
    return info;
}

} // namespace vl::imgfmt
