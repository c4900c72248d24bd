/*
 * Carries pixels between VLBase images and QImage in both directions, with one switch per
 * direction deciding which pixel layouts match. Going to Qt, wrapVLImage() lays a QImage over the
 * handle's own memory and copyVLImage() detaches that result. Going back, copyQImage() hands Qt's
 * rows to VLBase, converting them first when the layouts differ. readVLImagePixel() uses no QImage
 * at all: it works out the address of one pixel from the row step, the origin and the type.
 */
#include "VLImageQt.h"

#include <QVector>

namespace {

QImage::Format qtFormatOf(uint32_t type) {
    switch (type) {
    case VLBASE_IMGTYPE_BINARY:
        return QImage::Format_Mono;
    case VLBASE_IMGTYPE_GRAY:
        return QImage::Format_Grayscale8;
    case VLBASE_IMGTYPE_BGR:
        return QImage::Format_BGR888;
    case VLBASE_IMGTYPE_RGB:
        return QImage::Format_RGB888;
    case VLBASE_IMGTYPE_BGRA:
        return QImage::Format_ARGB32; // blue, green, red, alpha in memory on little-endian machines
    case VLBASE_IMGTYPE_RGBA:
        return QImage::Format_RGBA8888;
    default:
        return QImage::Format_Invalid;
    }
}

// The VLBase pixel type of a picture whose pixels can be taken as they are, else 0.
uint32_t typeOfPicture(const QImage& picture) {
    switch (picture.format()) {
    case QImage::Format_Mono:
        // VLBase's black and white is 0 black, 1 white; another table needs a conversion.
        return picture.colorTable() == QVector<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)}
                   ? VLBASE_IMGTYPE_BINARY
                   : 0;
    case QImage::Format_Grayscale8:
        return VLBASE_IMGTYPE_GRAY;
    case QImage::Format_RGB888:
        return VLBASE_IMGTYPE_RGB;
    case QImage::Format_RGBA8888:
        return VLBASE_IMGTYPE_RGBA;
    // BGR888 and ARGB32 end here as well, although wrapVLImage() produces them: copyQImage() turns
    // such a picture into RGB, and its alpha is lost.
    default:
        return 0;
    }
}

} // namespace

QImage wrapVLImage(VLImage image) {
    VLImageInfo info{};
    uint8_t* data = nullptr;
    if (!image || VLBase_GetImageInfo(image, &info) != 0 || VLBase_GetImageData(image, &data) != 0 || !data)
        return QImage();
    const QImage::Format format = qtFormatOf(info.type);
    if (format == QImage::Format_Invalid || info.width == 0 || info.height == 0) return QImage();
    // The row step is passed on because rows may be padded beyond width times pixel size; Qt's own
    // assumption about alignment would shear the picture.
    QImage wrapper(data, int(info.width), int(info.height), int(info.widthStep), format);
    if (wrapper.isNull()) return QImage();
    if (format == QImage::Format_Mono)
        wrapper.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)}); // a set bit is white
    // The first row in memory is the bottom of the picture, so it is flipped vertically;
    // mirrored() makes new pixels, which is why this result does not depend on the handle's
    // memory.
    if (info.origin == VLBASE_IMGORIGIN_BOTTOM) return wrapper.mirrored(false, true);
    return wrapper;
}

QImage copyVLImage(VLImage image) {
    return wrapVLImage(image).copy();
}

bool readVLImagePixel(VLImage image, int x, int y, QRgb* colour) {
    VLImageInfo info{};
    uint8_t* data = nullptr;
    if (!image || !colour || VLBase_GetImageInfo(image, &info) != 0 ||
        VLBase_GetImageData(image, &data) != 0 || !data)
        return false;
    if (x < 0 || y < 0 || uint32_t(x) >= info.width || uint32_t(y) >= info.height) return false;
    // In a bottom-up image of 100 rows, y = 0 is memory row 99 and y = 99 is row 0.
    const uint32_t memoryRow =
        info.origin == VLBASE_IMGORIGIN_BOTTOM ? info.height - 1 - uint32_t(y) : uint32_t(y);
    const uint8_t* row = data + size_t(memoryRow) * info.widthStep;
    const size_t column = size_t(x);
    switch (info.type) {
    case VLBASE_IMGTYPE_BINARY: {
        // Eight pixels share a byte, the leftmost in the highest bit: x = 10 is byte 1, shifted
        // right by 5.
        const int value = (row[column / 8] >> (7 - column % 8)) & 1 ? 255 : 0;
        *colour = qRgb(value, value, value);
        return true;
    }
    case VLBASE_IMGTYPE_GRAY:
        *colour = qRgb(row[column], row[column], row[column]);
        return true;
    case VLBASE_IMGTYPE_BGR:
        *colour = qRgb(row[3 * column + 2], row[3 * column + 1], row[3 * column]);
        return true;
    case VLBASE_IMGTYPE_RGB:
        *colour = qRgb(row[3 * column], row[3 * column + 1], row[3 * column + 2]);
        return true;
    case VLBASE_IMGTYPE_BGRA:
        *colour = qRgb(row[4 * column + 2], row[4 * column + 1], row[4 * column]);
        return true;
    case VLBASE_IMGTYPE_RGBA:
        *colour = qRgb(row[4 * column], row[4 * column + 1], row[4 * column + 2]);
        return true;
    default:
        return false;
    }
}

vl::ImagePtr copyQImage(const QImage& picture) {
    if (picture.isNull()) return nullptr;
    uint32_t type = typeOfPicture(picture);
    // Without a conversion this shares the picture's pixels by reference count, so nothing is
    // copied until VLBase takes them below.
    const QImage taken = type ? picture : picture.convertToFormat(QImage::Format_RGB888);
    if (taken.isNull()) return nullptr;
    // Set only now, because a zero type was what asked for the conversion above.
    if (!type) type = VLBASE_IMGTYPE_RGB;
    const VLImageInfo info{static_cast<uint32_t>(taken.width()), static_cast<uint32_t>(taken.height()), type,
                           static_cast<uint32_t>(taken.bytesPerLine()), VLBASE_IMGORIGIN_TOP};
    VLImage copy = nullptr;
    if (VLBase_CreateImageFromData(taken.constBits(), &info, nullptr, 0, 0, &copy) != VL_OK) return nullptr;
    return vl::ImagePtr(copy);
}
