#include "page_file.h"

#include "ScaleToFit.h"
#include "VLImageQt.h"
#include "vl_imgfmt_ptr.h"

namespace {

// A thumbnail's page is decoded at least this many times the item's size, so that the last smooth
// step still has several pixels to average for each of its own.
const uint32_t kThumbnailDecodeMargin = 2;

} // namespace

std::unique_ptr<QImage> loadThumbnail(const QString& path, int size, QSize* page) {
    if (size <= 0) return nullptr;
    VLImage image = nullptr;
    uint32_t fullWidth = 0;
    uint32_t fullHeight = 0;
    if (VLImgFmt_LoadImageReduced(path.toLocal8Bit().constData(), uint32_t(size) * kThumbnailDecodeMargin,
                                  VLBASE_IMGTYPE_RGB, VLBASE_IMGORIGIN_TOP, &fullWidth, &fullHeight,
                                  &image) != VL_OK)
        return nullptr;
    const vl::ImagePtr loaded(image);
    QImage wrapper = wrapVLImage(loaded.get());
    if (wrapper.isNull()) return nullptr;
    if (wrapper.format() == QImage::Format_Mono) wrapper = wrapper.convertToFormat(QImage::Format_Grayscale8);
    const QSize full(static_cast<int>(fullWidth), static_cast<int>(fullHeight));
    std::unique_ptr<QImage> thumbnail = scaleToFit(&wrapper, size, full);
    if (thumbnail && page) *page = full;
    return thumbnail;
}
