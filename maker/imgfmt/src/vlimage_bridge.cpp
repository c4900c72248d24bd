#include "vlimage_bridge.h"

#include "errors.h"

namespace vl::imgfmt {

namespace {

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

ImagePtr ImageSink::createImage(uint32_t width, uint32_t height, PixelType type) {
    VLImage image = nullptr;
    check(VLBase_CreateImage(width, height, uint32_t(type), origin_, &image));
    return ImagePtr(image);
}

MutableView ImageSink::allocate(uint32_t width, uint32_t height, PixelType type) {
    if (type_ == 0 || PixelType(type_) == type) {
        image_ = createImage(width, height, type);
        return mutableViewOf(image_.get());
    }
    staging_ = Bitmap(width, height, type);
    staged_ = true;
    return staging_.mutableView();
}

ImagePtr ImageSink::finish(Resolution resolution) {
    if (staged_) {
        image_ = createImage(staging_.width(), staging_.height(), PixelType(type_));
        convertPixels(staging_.view(), mutableViewOf(image_.get()));
        staging_ = Bitmap();
        staged_ = false;
    }
    if (!image_) fail(kBadData, "nothing decoded");
    check(VLBase_SetImageDpi(image_.get(), resolution.x, resolution.y));
    return std::move(image_);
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
