#include "ScaleToFit.h"

std::unique_ptr<QImage> scaleToFit(const QImage* image, int size) {
    if (!image || image->isNull() || size <= 0) return nullptr;
    const int width = image->width();
    const int height = image->height();
    std::unique_ptr<QImage> result;
    if (width <= size && height <= size) {
        result = std::make_unique<QImage>(image->copy());
    } else {
        // 64-bit products: a large page times the item size must not overflow.
        const int newWidth = width < height ? static_cast<int>(int64_t(width) * size / height) : size;
        const int newHeight = width < height ? size : static_cast<int>(int64_t(height) * size / width);
        result = std::make_unique<QImage>(
            image->scaled(newWidth, newHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    if (result->isNull()) return nullptr;
    return result;
}
