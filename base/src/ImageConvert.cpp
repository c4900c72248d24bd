#include "ImageConvert.h"

#include "RoiView.h"

#include <algorithm>
#include <cstring>

#if VL_IMAGE_SIMD
#include <tmmintrin.h>
#endif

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

// Pixels before the first whole byte of a black-and-white row that starts at column `left`.
uint32_t bitsBeforeWholeByte(uint32_t left, uint32_t width) {
    return std::min(width, (8 - left % 8) % 8);
}

void bitsToBits(RowSpan src, RowSpan dst, uint32_t width) {
    uint32_t x = 0;
    if (src.left % 8 == dst.left % 8) {
        // Equal bit positions: the whole bytes in between are copied as bytes.
        const uint32_t head = bitsBeforeWholeByte(src.left, width);
        for (; x < head; ++x)
            writeBit(dst.row, dst.left + x, readBit(src.row, src.left + x));
        const uint32_t bytes = (width - x) / 8;
        std::memcpy(dst.row + (dst.left + x) / 8, src.row + (src.left + x) / 8, bytes);
        x += bytes * 8;
    }
    for (; x < width; ++x)
        writeBit(dst.row, dst.left + x, readBit(src.row, src.left + x));
}

// The eight grey levels, 0 or 255, of each byte value of a black-and-white row.
struct ByteExpansion {
    uint8_t levels[256][8];
    constexpr ByteExpansion() : levels() {
        for (int value = 0; value < 256; ++value)
            for (int bit = 0; bit < 8; ++bit)
                levels[value][bit] = ((value >> (7 - bit)) & 1) ? 255 : 0;
    }
};
constexpr ByteExpansion kByteExpansion;

void bitsToGrey(RowSpan src, RowSpan dst, uint32_t width) {
    uint8_t* out = dst.row + dst.left;
    const uint32_t head = bitsBeforeWholeByte(src.left, width);
    uint32_t x = 0;
    for (; x < head; ++x)
        out[x] = readBit(src.row, src.left + x) ? 255 : 0;
    for (; x + 8 <= width; x += 8)
        std::memcpy(out + x, kByteExpansion.levels[src.row[(src.left + x) / 8]], 8);
    for (; x < width; ++x)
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
    const uint32_t head = bitsBeforeWholeByte(dst.left, width);
    uint32_t x = 0;
    for (; x < head; ++x)
        writeBit(dst.row, dst.left + x, in[x] >= 128);
    // Whole destination bytes: a level of 128 or more has its top bit set, which becomes the pixel.
    for (; x + 8 <= width; x += 8) {
        const uint8_t* p = in + x;
        dst.row[(dst.left + x) / 8] = static_cast<uint8_t>(
            (p[0] & 0x80) | (p[1] & 0x80) >> 1 | (p[2] & 0x80) >> 2 | (p[3] & 0x80) >> 3 |
            (p[4] & 0x80) >> 4 | (p[5] & 0x80) >> 5 | (p[6] & 0x80) >> 6 | (p[7] & 0x80) >> 7);
    }
    for (; x < width; ++x)
        writeBit(dst.row, dst.left + x, in[x] >= 128);
}

template <const ColourLayout& S>
void colourToBits(RowSpan src, RowSpan dst, uint32_t width) {
    const uint8_t* in = src.row + size_t(src.left) * S.bytes;
    for (uint32_t x = 0; x < width; ++x, in += S.bytes)
        writeBit(dst.row, dst.left + x, greyValue(in[S.red], in[1], in[S.blue]) >= 128);
}

#if VL_IMAGE_SIMD
// Shuffle masks that gather byte `offset` of sixteen 3-byte pixels from the three vectors holding
// their 48 bytes.
struct ChannelGather {
    __m128i fromFirst, fromSecond, fromThird;
};

VL_SSSE3 ChannelGather gatherOf(int offset) {
    alignas(16) int8_t masks[3][16];
    for (int i = 0; i < 16; ++i) {
        const int at = 3 * i + offset;
        for (int part = 0; part < 3; ++part)
            masks[part][i] = static_cast<int8_t>(at / 16 == part ? at % 16 : -1);
    }
    return ChannelGather{_mm_load_si128(reinterpret_cast<const __m128i*>(masks[0])),
                         _mm_load_si128(reinterpret_cast<const __m128i*>(masks[1])),
                         _mm_load_si128(reinterpret_cast<const __m128i*>(masks[2]))};
}

VL_SSSE3 inline __m128i gather(const ChannelGather& g, __m128i a, __m128i b, __m128i c) {
    return _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, g.fromFirst), _mm_shuffle_epi8(b, g.fromSecond)),
                        _mm_shuffle_epi8(c, g.fromThird));
}

// (76 R + 150 G + 30 B) >> 8 in 16-bit lanes, where the sum (at most 65280) fits exactly.
VL_SSSE3 inline __m128i weigh(__m128i red, __m128i green, __m128i blue) {
    const __m128i sum = _mm_add_epi16(
        _mm_add_epi16(_mm_mullo_epi16(red, _mm_set1_epi16(76)), _mm_mullo_epi16(green, _mm_set1_epi16(150))),
        _mm_mullo_epi16(blue, _mm_set1_epi16(30)));
    return _mm_srli_epi16(sum, 8);
}

// Sixteen 24-bit pixels a step turned into grey values. Answers the pixels done.
template <const ColourLayout& S>
VL_SSSE3 uint32_t greyOf24BitPixels(const uint8_t* in, uint8_t* out, uint32_t width) {
    const ChannelGather reds = gatherOf(int(S.red)), greens = gatherOf(1), blues = gatherOf(int(S.blue));
    const __m128i zero = _mm_setzero_si128();
    uint32_t x = 0;
    for (; x + 16 <= width; x += 16, in += 48) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 32));
        const __m128i red = gather(reds, a, b, c), green = gather(greens, a, b, c),
                      blue = gather(blues, a, b, c);
        const __m128i low = weigh(_mm_unpacklo_epi8(red, zero), _mm_unpacklo_epi8(green, zero),
                                  _mm_unpacklo_epi8(blue, zero));
        const __m128i high = weigh(_mm_unpackhi_epi8(red, zero), _mm_unpackhi_epi8(green, zero),
                                   _mm_unpackhi_epi8(blue, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(low, high));
    }
    return x;
}

// Sixteen grey levels a step spread to 48 bytes of equal channels. Answers the pixels done.
VL_SSSE3 uint32_t greyTo24BitPixels(const uint8_t* in, uint8_t* out, uint32_t width) {
    const __m128i first = _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5);
    const __m128i second = _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10);
    const __m128i third = _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15);
    uint32_t x = 0;
    for (; x + 16 <= width; x += 16, out += 48) {
        const __m128i levels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(levels, first));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_shuffle_epi8(levels, second));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32), _mm_shuffle_epi8(levels, third));
    }
    return x;
}
#endif

template <const ColourLayout& D>
void greyToColour(RowSpan src, RowSpan dst, uint32_t width) {
    const uint8_t* in = src.row + src.left;
    uint8_t* out = dst.row + size_t(dst.left) * D.bytes;
    uint32_t x = 0;
#if VL_IMAGE_SIMD
    if (D.bytes == 3 && hasSsse3()) {
        x = greyTo24BitPixels(in, out, width);
        out += size_t(x) * 3;
    }
#endif
    for (; x < width; ++x, out += D.bytes)
        out[0] = out[1] = out[2] = in[x];
}

template <const ColourLayout& S>
void colourToGrey(RowSpan src, RowSpan dst, uint32_t width) {
    const uint8_t* in = src.row + size_t(src.left) * S.bytes;
    uint8_t* out = dst.row + dst.left;
    uint32_t x = 0;
#if VL_IMAGE_SIMD
    if (S.bytes == 3 && hasSsse3()) {
        x = greyOf24BitPixels<S>(in, out, width);
        in += size_t(x) * 3;
    }
#endif
    for (; x < width; ++x, in += S.bytes)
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
