// Pixel layouts of VLBase images and views of pixel memory that the codecs read and write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vl::imgfmt {

// The pixel types of VLBase images: 1 bit black-and-white (bit 7 leftmost, a set bit white), grey,
// BGR, RGB, BGRA, RGBA.
enum class PixelType : uint32_t { Binary = 1, Gray = 2, Bgr = 3, Rgb = 4, Bgra = 5, Rgba = 6 };

bool isValidPixelType(uint32_t type);
int bitsPerPixel(PixelType type);
bool hasAlpha(PixelType type);
// The row length VLBase gives an image of this type and width.
size_t alignedRowBytes(PixelType type, uint32_t width);
// Bytes that hold the pixels of one row, without padding.
size_t packedRowBytes(PixelType type, uint32_t width);

// Resolution in dots per inch; 0 when not known.
struct Resolution {
    uint32_t x = 0;
    uint32_t y = 0;
};

// A word of text over a page: UTF-8 text and its box in the page's pixels, rows from the top.
struct TextBox {
    std::string text;
    uint32_t left = 0;
    uint32_t top = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

// Rows of pixel memory in picture order: row(0) is the top row. A negative stride walks a bottom-up
// image.
struct ConstView {
    const uint8_t* first = nullptr;
    ptrdiff_t stride = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    PixelType type = PixelType::Rgb;
    const uint8_t* row(uint32_t y) const { return first + stride * static_cast<ptrdiff_t>(y); }
};

struct MutableView {
    uint8_t* first = nullptr;
    ptrdiff_t stride = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    PixelType type = PixelType::Rgb;
    uint8_t* row(uint32_t y) const { return first + stride * static_cast<ptrdiff_t>(y); }
    ConstView view() const { return {first, stride, width, height, type}; }
};

// Pixels owned on the heap, top-down, rows padded as VLBase pads them.
class Bitmap {
public:
    Bitmap() = default;
    Bitmap(uint32_t width, uint32_t height, PixelType type);
    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    PixelType type() const { return type_; }
    size_t stride() const { return stride_; }
    uint8_t* data() { return pixels_.data(); }
    const uint8_t* data() const { return pixels_.data(); }
    MutableView mutableView() { return {pixels_.data(), ptrdiff_t(stride_), width_, height_, type_}; }
    ConstView view() const { return {pixels_.data(), ptrdiff_t(stride_), width_, height_, type_}; }
    Resolution resolution;

private:
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    PixelType type_ = PixelType::Rgb;
    size_t stride_ = 0;
    std::vector<uint8_t> pixels_;
};

// Converts one row of width pixels between two types. Grey from colour is
// (76 R + 150 G + 30 B) >> 8; black-and-white from grey sets the bit (white) at 128 and above. An alpha
// byte that the source lacks becomes 255.
void convertRow(const uint8_t* src, PixelType srcType, uint8_t* dst, PixelType dstType, uint32_t width);

// Converts a whole view into another of the same size.
void convertPixels(const ConstView& src, const MutableView& dst);

// Turns every bit of a packed black-and-white row of width pixels over (black <-> white).
void invertBits(uint8_t* row, uint32_t width);

} // namespace vl::imgfmt
