#include "ScaleToFit.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Reads one source pixel as red, green, blue, alpha.
struct Pixel {
    uint32_t r, g, b, a;
};

template <QImage::Format F>
inline Pixel fetch(const uchar* row, int x) {
    if constexpr (F == QImage::Format_Grayscale8) {
        return {row[x], row[x], row[x], 255};
    } else if constexpr (F == QImage::Format_RGB888) {
        return {row[3 * x], row[3 * x + 1], row[3 * x + 2], 255};
    } else if constexpr (F == QImage::Format_BGR888) {
        return {row[3 * x + 2], row[3 * x + 1], row[3 * x], 255};
    } else if constexpr (F == QImage::Format_RGBA8888) {
        return {row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]};
    } else if constexpr (F == QImage::Format_RGBX8888) {
        return {row[4 * x], row[4 * x + 1], row[4 * x + 2], 255};
    } else if constexpr (F == QImage::Format_RGB32) {
        const QRgb value = reinterpret_cast<const QRgb*>(row)[x];
        return {uint32_t(qRed(value)), uint32_t(qGreen(value)), uint32_t(qBlue(value)), 255};
    } else {
        const QRgb value = reinterpret_cast<const QRgb*>(row)[x];
        return {uint32_t(qRed(value)), uint32_t(qGreen(value)), uint32_t(qBlue(value)),
                uint32_t(qAlpha(value))};
    }
}

// Adds one source row into the sums of the target row.
template <QImage::Format F>
void accumulate(const uchar* line, int sourceWidth, const int* column, uint64_t* sums, uint32_t* counts) {
    for (int x = 0; x < sourceWidth; ++x) {
        const Pixel p = fetch<F>(line, x);
        const int target = column[x];
        uint64_t* sum = sums + size_t(target) * 4;
        sum[0] += p.r;
        sum[1] += p.g;
        sum[2] += p.b;
        sum[3] += p.a;
        ++counts[target];
    }
}

using Accumulator = void (*)(const uchar*, int, const int*, uint64_t*, uint32_t*);

Accumulator accumulatorFor(QImage::Format format) {
    switch (format) {
    case QImage::Format_Grayscale8:
        return &accumulate<QImage::Format_Grayscale8>;
    case QImage::Format_RGB888:
        return &accumulate<QImage::Format_RGB888>;
    case QImage::Format_BGR888:
        return &accumulate<QImage::Format_BGR888>;
    case QImage::Format_RGBA8888:
        return &accumulate<QImage::Format_RGBA8888>;
    case QImage::Format_RGBX8888:
        return &accumulate<QImage::Format_RGBX8888>;
    case QImage::Format_RGB32:
        return &accumulate<QImage::Format_RGB32>;
    case QImage::Format_ARGB32:
        return &accumulate<QImage::Format_ARGB32>;
    default:
        return nullptr;
    }
}

} // namespace

QImage scaleDown(const QImage& image, int width, int height) {
    if (image.isNull() || width <= 0 || height <= 0) return QImage();
    const int sourceWidth = image.width();
    const int sourceHeight = image.height();
    const QImage::Format format = image.format();
    const Accumulator add = accumulatorFor(format);
    if (!add || width > sourceWidth || height > sourceHeight)
        return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const bool alpha = image.hasAlphaChannel();
    QImage result(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (result.isNull()) return QImage();
    // Target column of every source column, and the sums of one target row.
    std::vector<int> column(static_cast<size_t>(sourceWidth));
    for (int x = 0; x < sourceWidth; ++x)
        column[size_t(x)] = int(int64_t(x) * width / sourceWidth);
    std::vector<uint64_t> sums(size_t(width) * 4);
    std::vector<uint32_t> counts(static_cast<size_t>(width));
    int targetRow = 0;
    auto flush = [&](int row) {
        QRgb* out = reinterpret_cast<QRgb*>(result.scanLine(row));
        for (int x = 0; x < width; ++x) {
            const uint64_t n = counts[size_t(x)];
            const uint64_t* sum = &sums[size_t(x) * 4];
            out[x] = n == 0 ? 0
                            : qRgba(int((sum[0] + n / 2) / n), int((sum[1] + n / 2) / n),
                                    int((sum[2] + n / 2) / n), int((sum[3] + n / 2) / n));
        }
        std::fill(sums.begin(), sums.end(), 0);
        std::fill(counts.begin(), counts.end(), 0);
    };
    for (int y = 0; y < sourceHeight; ++y) {
        const int row = int(int64_t(y) * height / sourceHeight);
        if (row != targetRow) {
            flush(targetRow);
            targetRow = row;
        }
        add(image.constScanLine(y), sourceWidth, column.data(), sums.data(), counts.data());
    }
    flush(targetRow);
    return result;
}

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
        result = std::make_unique<QImage>(scaleDown(*image, newWidth, newHeight));
    }
    if (result->isNull()) return nullptr;
    return result;
}
