// What the single-image codecs share: where a decoded page goes and what a decoder tells of it.
#pragma once

#include "pixels.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace vl::imgfmt {

// The rows of a page as a decoder fills them, in picture order, rows padded as VLBase pads them.
// Memory is taken a block of rows at a time when a row of the block is first asked for, so a file
// that claims more rows than it holds costs only the rows it delivers. Rows never asked for read as
// zero.
class PageRows {
public:
    PageRows() = default;
    PageRows(uint32_t width, uint32_t height, PixelType type);
    PageRows(PageRows&& other) noexcept;
    PageRows& operator=(PageRows&& other) noexcept;
    ~PageRows();

    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    PixelType type() const { return type_; }
    // Row y (below height), zero until written. Throws 2 when its memory cannot be had.
    uint8_t* row(uint32_t y);
    // Copies every row into out, of the same size, converting when its type differs, and gives each
    // block of rows back once it is copied.
    void moveInto(const MutableView& out);

private:
    void release();
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    PixelType type_ = PixelType::Rgb;
    size_t stride_ = 0;
    uint32_t rowsPerBlock_ = 1;
    size_t blockBytes_ = 0;
    std::vector<uint8_t*> blocks_; // null until a row of the block is asked for
};

// Where a decoder puts one page: allocate is called once, with the page's size and the pixel type
// it decodes to, and answers the rows for the decoder to fill.
class PageSink {
public:
    virtual ~PageSink() = default;
    virtual PageRows& allocate(uint32_t width, uint32_t height, PixelType type) = 0;

    // Instead of allocate, for a decoder that writes every row of a page whose size it has bounded
    // itself (a rendered PDF page): beginRows once, then putRow for each row, in the page's type. A
    // sink may take the rows straight into the page's final memory, with no staging copy of the
    // page; by default they are staged in allocate's rows.
    virtual void beginRows(uint32_t width, uint32_t height, PixelType type) {
        staged_ = &allocate(width, height, type);
    }
    virtual void putRow(uint32_t y, const uint8_t* pixels) {
        std::memcpy(staged_->row(y), pixels, packedRowBytes(staged_->type(), staged_->width()));
    }

    // Instead of allocate, for a decoder whose input is large enough for every row it claims (so that
    // taking the whole page's memory at once is no risk): the page's final rows, to decode into in
    // place. Empty (first null) when the sink keeps the page in another type; the decoder then uses
    // allocate.
    virtual MutableView rowsInPlace(uint32_t, uint32_t, PixelType) { return {}; }

private:
    PageRows* staged_ = nullptr;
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
