#include "ScaleToFit.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Where red, green, blue and alpha lie among the bytes of one source pixel (alpha -1: opaque).
struct Layout {
    int channels;
    int red, green, blue, alpha;
};

bool layoutOf(QImage::Format format, Layout* layout) {
    switch (format) {
    case QImage::Format_Grayscale8:
        *layout = {1, 0, 0, 0, -1};
        return true;
    case QImage::Format_RGB888:
        *layout = {3, 0, 1, 2, -1};
        return true;
    case QImage::Format_BGR888:
        *layout = {3, 2, 1, 0, -1};
        return true;
    case QImage::Format_RGBA8888:
        *layout = {4, 0, 1, 2, 3};
        return true;
    case QImage::Format_RGBX8888:
        *layout = {4, 0, 1, 2, -1};
        return true;
    // 0xAARRGGBB words: blue, green, red, alpha in memory on a little-endian machine.
    case QImage::Format_RGB32:
        *layout = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? Layout{4, 2, 1, 0, -1} : Layout{4, 1, 2, 3, -1};
        return true;
    case QImage::Format_ARGB32:
        *layout = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? Layout{4, 2, 1, 0, 3} : Layout{4, 1, 2, 3, 0};
        return true;
    default:
        return false;
    }
}

// Adds one source row into the running column sums, one byte per sample whatever the layout.
// Sixteen-bit sums (enough for 257 rows of 255) are added eight samples at a time.
using Bytes8 = uint8_t __attribute__((vector_size(8)));
using Words8 = uint16_t __attribute__((vector_size(16)));

void addRow(const uchar* line, size_t samples, uint16_t* sums) {
    size_t i = 0;
    for (; i + 8 <= samples; i += 8) {
        Bytes8 bytes;
        Words8 sum;
        std::memcpy(&bytes, line + i, sizeof bytes);
        std::memcpy(&sum, sums + i, sizeof sum);
        sum += __builtin_convertvector(bytes, Words8);
        std::memcpy(sums + i, &sum, sizeof sum);
    }
    for (; i < samples; ++i)
        sums[i] = uint16_t(sums[i] + line[i]);
}

void addRow(const uchar* line, size_t samples, uint32_t* sums) {
    for (size_t i = 0; i < samples; ++i)
        sums[i] += line[i];
}

// First source index of each of the `count` target cells over `source` indexes, and the end: source
// index i falls on target cell i × count / source.
std::vector<int> cellStarts(int source, int count) {
    std::vector<int> starts(size_t(count) + 1);
    for (int t = 0; t <= count; ++t)
        starts[size_t(t)] = int((int64_t(t) * source + count - 1) / count);
    return starts;
}

template <typename Sum>
void reduceRows(const QImage& image, const Layout& layout, QImage& result) {
    const int channels = layout.channels;
    const size_t samples = size_t(image.width()) * size_t(channels);
    const std::vector<int> rows = cellStarts(image.height(), result.height());
    const std::vector<int> columns = cellStarts(image.width(), result.width());
    std::vector<Sum> sums(samples);
    for (int row = 0; row < result.height(); ++row) {
        const int top = rows[size_t(row)];
        const int bottom = rows[size_t(row) + 1];
        std::fill(sums.begin(), sums.end(), Sum(0));
        for (int y = top; y < bottom; ++y)
            addRow(image.constScanLine(y), samples, sums.data());
        QRgb* out = reinterpret_cast<QRgb*>(result.scanLine(row));
        for (int x = 0; x < result.width(); ++x) {
            const int left = columns[size_t(x)];
            const int right = columns[size_t(x) + 1];
            uint64_t total[4] = {};
            const Sum* sum = sums.data() + size_t(left) * size_t(channels);
            for (int column = left; column < right; ++column)
                for (int c = 0; c < channels; ++c)
                    total[c] += *sum++;
            const uint64_t count = uint64_t(right - left) * uint64_t(bottom - top);
            const auto mean = [&](int channel) { return int((total[channel] + count / 2) / count); };
            out[x] = qRgba(mean(layout.red), mean(layout.green), mean(layout.blue),
                           layout.alpha < 0 ? 255 : mean(layout.alpha));
        }
    }
}

} // namespace

QImage scaleDown(const QImage& image, int width, int height) {
    if (image.isNull() || width <= 0 || height <= 0) return QImage();
    Layout layout{};
    if (!layoutOf(image.format(), &layout) || width > image.width() || height > image.height())
        return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage result(width, height, image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (result.isNull()) return QImage();
    // The tallest cell: sixteen-bit column sums hold up to 257 rows.
    const int tallest = (image.height() + height - 1) / height;
    if (tallest <= 257)
        reduceRows<uint16_t>(image, layout, result);
    else
        reduceRows<uint32_t>(image, layout, result);
    return result;
}

std::unique_ptr<QImage> scaleToFit(const QImage* image, int size) {
    if (!image) return nullptr;
    return scaleToFit(image, size, image->size());
}

std::unique_ptr<QImage> scaleToFit(const QImage* image, int size, QSize page) {
    if (!image || image->isNull() || size <= 0 || page.isEmpty()) return nullptr;
    const int width = page.width();
    const int height = page.height();
    std::unique_ptr<QImage> result;
    if (width <= size && height <= size) {
        result = std::make_unique<QImage>(image->copy());
    } else {
        // 64-bit products: a large page times the item size must not overflow.
        const int newWidth = width < height ? static_cast<int>(int64_t(width) * size / height) : size;
        const int newHeight = width < height ? size : static_cast<int>(int64_t(height) * size / width);
        // A large picture is first reduced in one pass to twice the thumbnail's size, each pixel the
        // mean of the source pixels it covers; Qt's smooth scaling makes the last step.
        // (scaleDown averages alpha unweighted, so pictures with alpha go to Qt whole.)
        const bool large =
            image->width() >= 4 * newWidth && image->height() >= 4 * newHeight && !image->hasAlphaChannel();
        const QImage reduced = large ? scaleDown(*image, 2 * newWidth, 2 * newHeight) : *image;
        result = std::make_unique<QImage>(
            reduced.isNull()
                ? QImage()
                : reduced.scaled(newWidth, newHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    if (result->isNull()) return nullptr;
    return result;
}
