/*
 * Turns one page of a file into an image, trying the PDF reader first and falling back to the
 * general image reader when that one does not open the file. Opened readers and finished images go
 * straight into owning pointers, so the early returns release them. Counting pages uses the image
 * reader alone, and turning a page builds a new image and leaves the source as it was.
 */
#include "PageFile.h"

#include "vl_imgfmt_ptr.h"

namespace {

// PDF lengths are in points, 72 to the inch, so this scale gives 200 dpi: a page 595 points wide
// becomes about 1653 pixels wide.
const float kPdfScale = 200.0f / 72.0f;

} // namespace

vl::ImagePtr loadFilePage(const QString& path, int page, int* result) {
    int ignored = 0;
    int& code = result ? *result : ignored;
    // The answer for a negative page, refused before the casts below could turn -1 into
    // 4294967295.
    code = VL_INVALID_ARG;
    if (page < 0) return nullptr;
    const QByteArray local = path.toLocal8Bit();
    VLImage image = nullptr;
    VLImgFmtPdfReader pdf = nullptr;
    if (VLImgFmt_OpenPdfReader(local.constData(), &pdf) == VL_OK && pdf) {
        const vl::ImgFmtPdfReaderPtr reader(pdf);
        code = VLImgFmt_LoadImageFromPdfReader(pdf, uint32_t(page), kPdfScale, kPdfScale, 0,
                                               VLBASE_IMGORIGIN_TOP, &image);
        if (code != VL_OK || !image) return nullptr;
        // The page keeps the resolution it was rendered at: lower than asked for a page beyond the
        // library's pixel budget.
        return vl::ImagePtr(image);
    }
    // A file the PDF reader does not open is no failure yet: its code is dropped and the image
    // reader's counts.
    VLImgFmtReader opened = nullptr;
    code = VLImgFmt_OpenImageReader(local.constData(), 0, &opened);
    if (code != VL_OK || !opened) return nullptr;
    const vl::ImgFmtReaderPtr reader(opened);
    code = VLImgFmt_LoadImageFromReader(opened, uint32_t(page), nullptr, 0, VLBASE_IMGORIGIN_TOP, &image);
    if (code != VL_OK) return nullptr;
    return vl::ImagePtr(image);
}

int filePageCount(const QString& path) {
    VLImgFmtReader opened = nullptr;
    if (VLImgFmt_OpenImageReader(path.toLocal8Bit().constData(), 0, &opened) != VL_OK || !opened) return 0;
    const vl::ImgFmtReaderPtr reader(opened);
    uint32_t count = 0;
    return VLImgFmt_GetImagePageCount(opened, &count) == VL_OK ? int(count) : 0;
}

int quarterTurned(VLImage page, bool left, vl::ImagePtr* turned) {
    VLImageInfo info{};
    int result = VLBase_GetImageInfo(page, &info);
    if (result != 0) return result;
    VLImage created = nullptr;
    // Width and height change places: a page of 1000 by 600 needs a target of 600 by 1000.
    result = VLBase_CreateImage(info.height, info.width, info.type, VLBASE_IMGORIGIN_TOP, &created);
    if (result != 0) return result;
    vl::ImagePtr made(created);
    uint32_t xDpi = 0;
    uint32_t yDpi = 0;
    if (VLBase_GetImageDpi(page, &xDpi, &yDpi) == 0) VLBase_SetImageDpi(made.get(), yDpi, xDpi);
    result = left ? VLBase_ImageRotateLeft(page, made.get()) : VLBase_ImageRotateRight(page, made.get());
    // The caller's pointer is assigned only past this check, so after a failure it still holds
    // what it held.
    if (result != 0) return result;
    *turned = std::move(made);
    return 0;
}
