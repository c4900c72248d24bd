#include "ImageConvert.h"

#include <cstring>

namespace vl {
namespace {

// Byte layout of the colour types: bytes per pixel and where red and blue sit (green is byte 1).
struct ColourLayout {
    uint32_t bytes;
    uint32_t red;
    uint32_t blue;
};
constexpr ColourLayout kBgr{3, 2, 0};
constexpr ColourLayout kRgb{3, 0, 2};
constexpr ColourLayout kBgra{4, 2, 0};
constexpr ColourLayout kRgba{4, 0, 2};

// One row of the ROI: the first byte of its picture row and the ROI's first column.
struct RowSpan {
    uint8_t* row;
    uint32_t left;
};

using RowConverter = void (*)(RowSpan src, RowSpan dst, uint32_t width);

void bitsToBits(RowSpan src, RowSpan dst, uint32_t width) {
    for (uint32_t x = 0; x < width; ++x)
        writeBit(dst.row, dst.left + x, readBit(src.row, src.left + x));
}

void bitsToGrey(RowSpan src, RowSpan dst, uint32_t width) {
    uint8_t* out = dst.row + dst.left;
    for (uint32_t x = 0; x < width; ++x)
        out[x] = readBit(src.row, src.left + x) ? 255 : 0;
}

template <const ColourLayout& D>
void bitsToColour(RowSpan src, RowSpan dst, uint32_t width) {
    uint8_t* out = dst.row + size_t(dst.left) * D.bytes;
    for (uint32_t x = 0; x < width; ++x, out += D.bytes) {
        const uint8_t level = readBit(src.row, src.left + x) ? 255 : 0;
        out[0] = out[1] = out[2] = level;
    }
}

void greyToBits(RowSpan src, RowSpan dst, uint32_t width) {
    const uint8_t* in = src.row + src.left;
    for (uint32_t x = 0; x < width; ++x)
        writeBit(dst.row, dst.left + x, in[x] >= 128);
}

template <const ColourLayout& S>
void colourToBits(RowSpan src, RowSpan dst, uint32_t width) {
    const uint8_t* in = src.row + size_t(src.left) * S.bytes;
    for (uint32_t x = 0; x < width; ++x, in += S.bytes)
        writeBit(dst.row, dst.left + x, greyValue(in[S.red], in[1], in[S.blue]) >= 128);
}

template <const ColourLayout& D>
void greyToColour(RowSpan src, RowSpan dst, uint32_t width) {
    const uint8_t* in = src.row + src.left;
    uint8_t* out = dst.row + size_t(dst.left) * D.bytes;
    for (uint32_t x = 0; x < width; ++x, out += D.bytes)
        out[0] = out[1] = out[2] = in[x];
}

template <const ColourLayout& S>
void colourToGrey(RowSpan src, RowSpan dst, uint32_t width) {
    const uint8_t* in = src.row + size_t(src.left) * S.bytes;
    uint8_t* out = dst.row + dst.left;
    for (uint32_t x = 0; x < width; ++x, in += S.bytes)
        out[x] = greyValue(in[S.red], in[1], in[S.blue]);
}

// Colour to colour of another type: red, green and blue to their places. The alpha byte travels
// only between the two 32-bit types; a 32-bit destination of a 24-bit source keeps its own.
template <const ColourLayout& S, const ColourLayout& D>
void colourToColour(RowSpan src, RowSpan dst, uint32_t width) {
    constexpr bool carriesAlpha = S.bytes == 4 && D.bytes == 4;
    const uint8_t* in = src.row + size_t(src.left) * S.bytes;
    uint8_t* out = dst.row + size_t(dst.left) * D.bytes;
    for (uint32_t x = 0; x < width; ++x, in += S.bytes, out += D.bytes) {
        const uint8_t red = in[S.red], green = in[1], blue = in[S.blue];
        out[D.red] = red;
        out[1] = green;
        out[D.blue] = blue;
        if constexpr (carriesAlpha) out[3] = in[3];
    }
}

template <uint32_t Bytes>
void sameBytes(RowSpan src, RowSpan dst, uint32_t width) {
    std::memmove(dst.row + size_t(dst.left) * Bytes, src.row + size_t(src.left) * Bytes,
                 size_t(width) * Bytes);
}

// One converter per (source type, destination type), rows and columns indexed by type - 1.
constexpr RowConverter kConverters[6][6] = {
    {bitsToBits, bitsToGrey, bitsToColour<kBgr>, bitsToColour<kRgb>, bitsToColour<kBgra>,
     bitsToColour<kRgba>},
    {greyToBits, sameBytes<1>, greyToColour<kBgr>, greyToColour<kRgb>, greyToColour<kBgra>,
     greyToColour<kRgba>},
    {colourToBits<kBgr>, colourToGrey<kBgr>, sameBytes<3>, colourToColour<kBgr, kRgb>,
     colourToColour<kBgr, kBgra>, colourToColour<kBgr, kRgba>},
    {colourToBits<kRgb>, colourToGrey<kRgb>, colourToColour<kRgb, kBgr>, sameBytes<3>,
     colourToColour<kRgb, kBgra>, colourToColour<kRgb, kRgba>},
    {colourToBits<kBgra>, colourToGrey<kBgra>, colourToColour<kBgra, kBgr>, colourToColour<kBgra, kRgb>,
     sameBytes<4>, colourToColour<kBgra, kRgba>},
    {colourToBits<kRgba>, colourToGrey<kRgba>, colourToColour<kRgba, kBgr>, colourToColour<kRgba, kRgb>,
     colourToColour<kRgba, kBgra>, sameBytes<4>},
};

} // namespace

void convertImageRoi(const VLImageRecord& src, VLImageRecord& dst) {
    const RowConverter convert = kConverters[src.type - 1][dst.type - 1];
    const uint32_t width = src.roiWidth();
    const uint32_t height = src.roiHeight();
    for (uint32_t y = 0; y < height; ++y)
        convert(RowSpan{src.row(src.roi.top + y), src.roi.left},
                RowSpan{dst.row(dst.roi.top + y), dst.roi.left}, width);
}

} // namespace vl
