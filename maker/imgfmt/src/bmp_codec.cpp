/*
 * Decodes bitmap files held in memory into rows of pixels, and encodes an image view back to such
 * a file. Decoding settles header, palette, channel masks and page type first, and a call without
 * a sink stops there. With a sink, run-length data is expanded into palette indexes and other data
 * is checked for length, and only then are rows allocated and converted one by one. Encoding
 * builds the header and palette in memory, then streams rows from the bottom up. The palettes it
 * writes are ones the decoder recognises, so black-and-white and grey pages keep their type.
 */
#include "bmp_codec.h"

#include "errors.h"

#include <array>
#include <cstring>

namespace vl::imgfmt {

namespace {

constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kAlphaBitfields = 6;

// Assembled byte by byte, low byte first, so neither alignment nor host byte order matters.
// Callers check the bounds.
uint16_t le16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}
uint32_t le32(const uint8_t* p) {
    // Each byte is widened before shifting, because a high byte shifted by 24 would not fit a
    // signed int.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

struct BmpHeader {
    uint32_t pixelOffset = 0;
    uint32_t headerSize = 0;
    int64_t width = 0;
    int64_t height = 0;
    bool topDown = false;
    uint16_t bits = 0;
    uint32_t compression = kRgb;
    uint32_t colours = 0;
    uint32_t masks[4] = {0, 0, 0, 0};
    Resolution resolution;
    std::vector<std::array<uint8_t, 3>> palette; // blue, green, red
};

// The 26 bytes asked for first cover the 14-byte file header and the 12-byte core header. Longer
// headers are checked against their own stated length before any field is read.
BmpHeader parseHeader(const uint8_t* data, size_t size) {
    if (size < 26 || data[0] != 'B' || data[1] != 'M') fail(kBadData, "BMP: no header");
    BmpHeader h;
    h.pixelOffset = le32(data + 10);
    h.headerSize = le32(data + 14);
    const uint8_t* info = data + 14;
    if (h.headerSize == 12) { // OS/2 core header
        h.width = le16(info + 4);
        // The 16-bit value is read as signed, so a negative height marks a top-down file here too.
        h.height = int16_t(le16(info + 6));
        h.bits = le16(info + 10);
    } else if (h.headerSize >= 40 && size >= 14 + size_t(h.headerSize)) {
        h.width = int32_t(le32(info + 4));
        h.height = int32_t(le32(info + 8));
        h.bits = le16(info + 14);
        h.compression = le32(info + 16);
        h.resolution = {dpiFromDotsPerMetre(int32_t(le32(info + 24))),
                        dpiFromDotsPerMetre(int32_t(le32(info + 28)))};
        h.colours = le32(info + 32);
        if (h.headerSize >= 52)
            for (int i = 0; i < 3; ++i)
                h.masks[i] = le32(info + 40 + 4 * i);
        if (h.headerSize >= 56) h.masks[3] = le32(info + 52);
    } else {
        fail(kBadData, "BMP: unknown header");
    }
    // Height is held in 64 bits, so negating even the lowest 32-bit value cannot overflow. Zero
    // height is left for checkImageSize to refuse.
    if (h.height < 0) {
        h.topDown = true;
        h.height = -h.height;
    }
    if (h.width <= 0) fail(kBadData, "BMP: bad size");
    checkImageSize(uint64_t(h.width), uint64_t(h.height));
    return h;
}

void readPalette(BmpHeader& h, const uint8_t* data, size_t size) {
    if (h.bits > 8) return;
    const size_t entrySize = h.headerSize == 12 ? 3 : 4;
    // A colour count of zero means the full palette, 16 entries at 4 bits. Larger counts are
    // capped, so 300 at 8 bits becomes 256.
    size_t count = h.colours ? h.colours : size_t(1) << h.bits;
    count = std::min<size_t>(count, size_t(1) << h.bits);
    const size_t start =
        14 + size_t(h.headerSize) + (h.compression == kBitfields && h.headerSize == 40 ? 12 : 0);
    if (start + count * entrySize > size) fail(kBadData, "BMP: palette cut short");
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* e = data + start + i * entrySize;
        h.palette.push_back({e[0], e[1], e[2]});
    }
}

// Only the exact ramp counts, where each index equals its grey level. Any other 8-bit palette,
// even an all-grey one, is decoded as colour.
bool isGreyRamp(const BmpHeader& h) {
    if (h.bits != 8 || h.palette.size() != 256) return false;
    for (size_t i = 0; i < 256; ++i)
        if (h.palette[i][0] != i || h.palette[i][1] != i || h.palette[i][2] != i) return false;
    return true;
}

// 0 when the palette is black then white, 1 when white then black, -1 when it is anything else.
int binaryPolarity(const BmpHeader& h) {
    if (h.bits != 1 || h.palette.size() != 2) return -1;
    const std::array<uint8_t, 3> black{0, 0, 0}, white{255, 255, 255};
    if (h.palette[0] == black && h.palette[1] == white) return 0;
    if (h.palette[0] == white && h.palette[1] == black) return 1;
    return -1;
}

// Most pixels one byte of run-length data may stand for. Runs give at most 255 pixels for two bytes;
// beyond that only skips (delta, end of line, end of bitmap) reach, which leave the background, so a
// file that claims far more than its data draws is refused instead of costing a page of background.
constexpr uint64_t kMaxRlePixelsPerByte = 4096;

// Expands RLE4/RLE8 data into one palette index per pixel, rows bottom-up as stored.
std::vector<uint8_t> expandRle(const BmpHeader& h, const uint8_t* src, size_t size) {
    const size_t width = size_t(h.width), height = size_t(h.height);
    // A 1000 by 1000 page needs at least 245 bytes of data, since 244 times 4096 falls just short
    // of a million. The test comes before the index buffer is allocated.
    if (uint64_t(width) * height > uint64_t(size) * kMaxRlePixelsPerByte)
        fail(kBadData, "BMP: run-length data too short for the size");
    std::vector<uint8_t> indexes(width * height, 0);
    size_t x = 0, y = 0, i = 0;
    const bool four = h.compression == kRle4;
    // Pixels past the right edge or beyond the last row are dropped, yet x still advances. A run
    // that is too long therefore never wraps into the next row.
    auto put = [&](uint8_t value) {
        if (x < width && y < height) indexes[y * width + x] = value;
        ++x;
    };
    while (i + 1 < size) {
        const uint8_t count = src[i], value = src[i + 1];
        i += 2;
        if (count) {
            // An RLE4 run alternates the two halves of its byte, high half first: count 5 with
            // value 0x12 gives 1, 2, 1, 2, 1.
            for (int n = 0; n < count; ++n)
                put(four ? uint8_t(n & 1 ? value & 15 : value >> 4) : value);
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++y;
        } else if (value == 1) { // end of bitmap
            // This marker is the only successful way out. Data that runs out before it reaches the
            // failure below the loop.
            return indexes;
        } else if (value == 2) { // delta
            if (i + 1 >= size) break;
            x += src[i];
            y += src[i + 1];
            i += 2;
        } else { // absolute run
            // Counts 0 to 2 are the escapes above, so a literal run has 3 to 255 pixels. Five RLE4
            // pixels take 3 bytes.
            const size_t bytes = four ? (value + 1) / 2 : value;
            if (i + bytes > size) break;
            for (int n = 0; n < value; ++n)
                put(four ? uint8_t(n & 1 ? src[i + n / 2] & 15 : src[i + n / 2] >> 4) : src[i + n]);
            // Literal runs are padded to an even length, so those 3 bytes advance the position by
            // 4.
            i += (bytes + 1) & ~size_t(1);
        }
    }
    fail(kBadData, "BMP: run-length data ends early");
}

// Scales a masked field to 0..255, rounding down. With mask 0x03E0 the shift is 5 and the maximum
// 31, so a field of 16 becomes 131. A zero mask must return early, as it has no set bit to end the
// shift loop.
uint8_t channelOf(uint32_t pixel, uint32_t mask) {
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    const uint32_t max = mask >> shift;
    return uint8_t(((pixel & mask) >> shift) * 255 / max);
}

// Converts one row. With indexed set, src holds one palette index per byte from expandRle;
// otherwise it holds the packed bits of the file.
void decodeRow(const BmpHeader& h, const uint8_t* src, uint8_t* dst, PixelType type, int polarity,
               bool indexed) {
    const uint32_t width = uint32_t(h.width);
    if (type == PixelType::Binary) {
        std::memcpy(dst, src, (width + 7) / 8);
        // Polarity 0 is copied as it stands, so in the output a set bit means white. The opposite
        // palette needs its bits flipped.
        if (polarity == 1) invertBits(dst, width);
        return;
    }
    for (uint32_t x = 0; x < width; ++x) {
        uint32_t index = 0;
        if (indexed) {
            index = src[x];
        } else if (h.bits <= 8) {
            const size_t bit = size_t(x) * h.bits;
            // Pixels are packed from the high bits down. At 4 bits, pixel 3 starts at bit 12, so
            // it is the low half of the second byte.
            index = (src[bit / 8] >> (8 - h.bits - bit % 8)) & ((1u << h.bits) - 1);
        }
        if (h.bits <= 8) {
            // An index beyond a short palette draws the first entry instead of reading past the
            // end.
            const auto& entry = index < h.palette.size() ? h.palette[index] : h.palette.front();
            if (type == PixelType::Gray) {
                dst[x] = entry[0];
            } else {
                std::memcpy(dst + 3 * x, entry.data(), 3);
            }
            continue;
        }
        if (h.bits == 24) {
            std::memcpy(dst + 3 * x, src + 3 * x, 3);
            continue;
        }
        const uint32_t pixel = h.bits == 16 ? le16(src + 2 * x) : le32(src + 4 * x);
        uint8_t* out = dst + (type == PixelType::Bgra ? 4 : 3) * x;
        out[0] = channelOf(pixel, h.masks[2]);
        out[1] = channelOf(pixel, h.masks[1]);
        out[2] = channelOf(pixel, h.masks[0]);
        // Without an alpha mask the fourth stored byte is passed through. BGRA is chosen only for
        // 32-bit files, so that byte exists.
        if (type == PixelType::Bgra) out[3] = h.masks[3] ? channelOf(pixel, h.masks[3]) : src[4 * x + 3];
    }
}

// Masks from the file count only when the compression announces them and at least one colour mask
// is set. Otherwise 16-bit pixels are read as 5-5-5 and wider ones as 8-8-8. The alpha mask is
// left as parsed.
void setDefaultMasks(BmpHeader& h) {
    const bool given = h.compression == kBitfields || h.compression == kAlphaBitfields;
    if (given && h.masks[0] | h.masks[1] | h.masks[2]) return;
    if (h.bits == 16) {
        h.masks[0] = 0x7C00, h.masks[1] = 0x03E0, h.masks[2] = 0x001F;
    } else {
        h.masks[0] = 0xFF0000, h.masks[1] = 0xFF00, h.masks[2] = 0xFF;
    }
}

} // namespace

PageInfo decodeBmp(const uint8_t* data, size_t size, PageSink* sink) {
    BmpHeader h = parseHeader(data, size);
    const bool rle = h.compression == kRle8 || h.compression == kRle4;
    const bool supportedBits =
        h.bits == 1 || h.bits == 4 || h.bits == 8 || h.bits == 16 || h.bits == 24 || h.bits == 32;
    if (!supportedBits ||
        (h.compression != kRgb && !rle && h.compression != kBitfields && h.compression != kAlphaBitfields))
        fail(kBadData, "BMP: unsupported encoding");
    if ((h.compression == kRle8 && h.bits != 8) || (h.compression == kRle4 && h.bits != 4))
        fail(kBadData, "BMP: unsupported encoding");
    readPalette(h, data, size);
    if (h.bits <= 8 && h.palette.empty()) fail(kBadData, "BMP: no palette");
    // Here the three colour masks follow the 40-byte header, at 14 + 40 = 54. This must run before
    // setDefaultMasks, which fills in masks that are still zero.
    if (h.bits == 32 && h.compression == kBitfields && h.headerSize == 40 && 14 + 52 <= size)
        for (int i = 0; i < 3; ++i)
            h.masks[i] = le32(data + 54 + 4 * i);
    if (h.bits > 8) setDefaultMasks(h);
    const int polarity = binaryPolarity(h);

    PageInfo page;
    page.width = uint32_t(h.width);
    page.height = uint32_t(h.height);
    page.resolution = h.resolution;
    page.type = polarity >= 0   ? PixelType::Binary
                : isGreyRamp(h) ? PixelType::Gray
                : h.bits == 32  ? PixelType::Bgra
                                : PixelType::Bgr;
    // The type is already final here, but the pixel data has not been looked at, so a header-only
    // call can succeed on a file whose pixels are cut short.
    if (!sink) return page;
    if (h.pixelOffset >= size) fail(kBadData, "BMP: no pixel data");

    const uint8_t* pixels = data + h.pixelOffset;
    const size_t available = size - h.pixelOffset;
    std::vector<uint8_t> indexes;
    // Stored rows are padded to four bytes: 10 pixels of 24 bits need 30 bytes and take 32.
    size_t rowBytes = ((size_t(h.width) * h.bits + 31) / 32) * 4;
    if (rle) {
        indexes = expandRle(h, pixels, available);
        pixels = indexes.data();
        // Expanded rows have one byte per pixel and no padding, so the stride changes together
        // with the pointer.
        rowBytes = size_t(h.width);
    } else if (rowBytes * size_t(h.height) > available) {
        fail(kBadData, "BMP: pixel data cut short");
    }
    PageRows& rows = sink->allocate(page.width, page.height, page.type);
    for (uint32_t y = 0; y < page.height; ++y) {
        // Output rows run from the top. In a bottom-up page of 3 rows, row 0 comes from stored row
        // 2.
        const uint32_t stored = h.topDown ? y : page.height - 1 - y;
        decodeRow(h, pixels + stored * rowBytes, rows.row(y), page.type, polarity, rle);
    }
    return page;
}

namespace {

void put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

} // namespace

// Writes a 40-byte info header without compression. Pixel data starts at byte 62 for
// black-and-white, 1078 for grey and 54 for colour.
void encodeBmp(const ConstView& image, Resolution resolution, ByteSink& out) {
    const PixelType stored = image.type == PixelType::Rgb    ? PixelType::Bgr
                             : image.type == PixelType::Rgba ? PixelType::Bgra
                                                             : image.type;
    const uint32_t bits = uint32_t(bitsPerPixel(stored));
    const uint32_t paletteEntries = stored == PixelType::Binary ? 2 : stored == PixelType::Gray ? 256 : 0;
    const size_t rowBytes = ((size_t(image.width) * bits + 31) / 32) * 4;
    const uint32_t offset = 14 + 40 + 4 * paletteEntries;
    const uint64_t fileSize = offset + uint64_t(rowBytes) * image.height;
    // The file's size field has 32 bits, so anything larger is refused before a byte is written.
    if (fileSize > 0xFFFFFFFFu) fail(kFormatError, "BMP: image too large");

    std::vector<uint8_t> header;
    header.push_back('B');
    header.push_back('M');
    put32(header, uint32_t(fileSize));
    put32(header, 0);
    put32(header, offset);
    put32(header, 40);
    put32(header, image.width);
    // A positive height declares bottom-up order, which the row loop at the end must match.
    put32(header, image.height);
    put16(header, 1);
    put16(header, bits);
    put32(header, kRgb);
    put32(header, uint32_t(rowBytes * image.height));
    put32(header, dotsPerMetreFromDpi(resolution.x));
    put32(header, dotsPerMetreFromDpi(resolution.y));
    put32(header, paletteEntries);
    put32(header, 0);
    for (uint32_t i = 0; i < paletteEntries; ++i) {
        // Black-and-white gets levels 0 and 255, grey gets level i at entry i. binaryPolarity and
        // isGreyRamp look for exactly these.
        const uint8_t level = uint8_t(stored == PixelType::Binary ? i * 255 : i);
        header.insert(header.end(), {level, level, level, 0});
    }
    out.write(header.data(), header.size());
    std::vector<uint8_t> row(rowBytes, 0);
    // The unsigned counter is tested before it is decremented, so the loop ends after row 0
    // without wrapping.
    for (uint32_t y = image.height; y-- > 0;) {
        convertRow(image.row(y), image.type, row.data(), stored, image.width);
        out.write(row.data(), row.size());
    }
}

} // namespace vl::imgfmt
