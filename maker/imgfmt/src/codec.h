// What the single-image codecs share: where a decoded page goes and what a decoder tells of it.
#pragma once

#include "pixels.h"

#include <cstdint>
#include <vector>

namespace vl::imgfmt {

// Where a decoder puts one page: allocate is called once, with the page's size and the pixel type
// it decodes to, and answers rows for the decoder to fill.
class PageSink {
public:
    virtual ~PageSink() = default;
    virtual MutableView allocate(uint32_t width, uint32_t height, PixelType type) = 0;
};

// A sink that keeps the page in a Bitmap.
class BitmapSink : public PageSink {
public:
    MutableView allocate(uint32_t width, uint32_t height, PixelType type) override {
        bitmap = Bitmap(width, height, type);
        return bitmap.mutableView();
    }
    Bitmap bitmap;
};

// What a decoder learns from a page's header.
struct PageInfo {
    uint32_t width = 0;
    uint32_t height = 0;
    PixelType type = PixelType::Rgb;
    Resolution resolution;
};

// Where an encoder's bytes go.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void write(const void* data, size_t size) = 0;
};

class VectorSink : public ByteSink {
public:
    void write(const void* data, size_t size) override {
        const auto* bytes = static_cast<const uint8_t*>(data);
        out.insert(out.end(), bytes, bytes + size);
    }
    std::vector<uint8_t> out;
};

// Largest image side any decoder accepts; guards against absurd headers before memory is taken.
constexpr uint32_t kMaxImageSide = 1u << 16;
// Largest pixel count (about 1.5 GB of RGBA).
constexpr uint64_t kMaxImagePixels = 400ull * 1000 * 1000;

// Throws 11 for a size outside the limits.
void checkImageSize(uint64_t width, uint64_t height);

// Dots per inch from dots per metre, rounded.
uint32_t dpiFromDotsPerMetre(double perMetre);
uint32_t dotsPerMetreFromDpi(uint32_t dpi);

} // namespace vl::imgfmt
