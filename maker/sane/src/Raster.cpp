/*
 * Holds page images as plain pixel rows, converts, scales and stores them, and draws numbered test
 * pages whose number can be read back from the pixels. Drawing goes through a Canvas, which hides
 * whether the target is a Raster or part of a BMP's pixel rows, so the same page code can fill a
 * whole image or only some rows or columns of it. The page geometry depends on the page size
 * alone, and pieces drawn separately fit together as long as each canvas carries the full page
 * width. A page gets its body first and its marks second, because the marks have to cover the text
 * bars. The reader of the mark relies on the same cell count and band height as the drawing code.
 */
#include "Raster.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>

namespace vlsane {
namespace {

// The drawing code and readPageMark share these two values; pages already drawn with other values
// could no longer be read.
constexpr int MarkCells = 16; // guard, 14 bits of page * 2 + side, guard
constexpr int MarkBandRows = 12;
// At this limit a 24-bit image takes 1.2 billion bytes, which still fits in 32 bits.
constexpr int MaxSide = 20000; // pixels; larger images are refused as broken input
// Resolutions a file may state, in dots per inch: what every written format can carry (a JFIF density
// is 16 bits), so that no conversion of a stated resolution overflows.
constexpr int64_t MinDpi = 1;
constexpr int64_t MaxDpi = 65535;

// Stores the low 16 bits, lowest byte first, as BMP fields need on any host; higher bits are
// dropped.
void put16(uint8_t* out, size_t at, uint32_t value) {
    out[at] = static_cast<uint8_t>(value);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
}
void put32(uint8_t* out, size_t at, uint32_t value) {
    put16(out, at, value & 0xFFFF);
    put16(out, at + 2, value >> 16);
}
uint32_t get16(const uint8_t* p) {
    return p[0] | (p[1] << 8);
}
uint32_t get32(const uint8_t* p) {
    return get16(p) | (get16(p + 2) << 16);
}

// The weights add up to 1000, so white gives exactly 255 and the result always fits in a byte.
// Raster::grayAt repeats the formula, and the two have to stay equal.
uint8_t luminance(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<uint8_t>((r * 299 + g * 587 + b * 114) / 1000);
}

// Takes page coordinates and checks no bounds, so the caller has to stay within the canvas. Below
// 24 bits the colour is reduced to luminance first.
void setPixel(const Canvas& canvas, int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    uint8_t* row = canvas.row(y);
    x -= canvas.firstX;
    if (canvas.bits == 24) {
        row[x * 3] = canvas.bgr ? b : r;
        row[x * 3 + 1] = g;
        row[x * 3 + 2] = canvas.bgr ? r : b;
        return;
    }
    const uint8_t gray = luminance(r, g, b);
    if (canvas.bits == 8) {
        row[x] = gray;
        return;
    }
    // The leftmost pixel is the highest bit. This holds only because firstX is a multiple of 8 on
    // a 1-bit canvas; otherwise the bit positions would shift.
    const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
    if (gray >= 128)
        row[x / 8] |= bit;
    else
        row[x / 8] &= static_cast<uint8_t>(~bit);
}

void setPixel(Raster& raster, int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    setPixel(canvasOf(raster), x, y, r, g, b);
}

// Fills the rectangle, clipped to the canvas; the first row is drawn pixel by pixel and copied
// to the others.
void fillRect(const Canvas& canvas, int x0, int y0, int x1, int y1, uint8_t r, uint8_t g, uint8_t b) {
    // Clipping comes before any address is computed, so callers may pass rectangles that lie
    // partly or wholly outside, even with negative coordinates.
    x0 = std::max(canvas.firstX, x0);
    x1 = std::min(canvas.endX, x1);
    y0 = std::max(canvas.firstY, y0);
    y1 = std::min(canvas.endY, y1);
    if (x0 >= x1 || y0 >= y1) return;
    if (canvas.bits == 1) { // bits shared with neighbouring pixels: every row on its own
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                setPixel(canvas, x, y, r, g, b);
        return;
    }
    const size_t pixelBytes = static_cast<size_t>(canvas.bits / 8);
    for (int x = x0; x < x1; ++x)
        setPixel(canvas, x, y0, r, g, b);
    const size_t at = static_cast<size_t>(x0 - canvas.firstX) * pixelBytes;
    const uint8_t* first = canvas.row(y0) + at;
    for (int y = y0 + 1; y < y1; ++y)
        std::memcpy(canvas.row(y) + at, first, (x1 - x0) * pixelBytes);
}

// Takes long because loadPnm parses long values; they have to be checked before they are narrowed
// to int.
bool validSize(long width, long height) {
    return width > 0 && height > 0 && width <= MaxSide && height <= MaxSide;
}

} // namespace

// Gives 0 or 255 for a 1-bit pixel, so a threshold of 128 works at every depth. The position is
// not checked.
uint8_t Raster::grayAt(int x, int y) const {
    const uint8_t* row = rows.data() + static_cast<size_t>(y) * rowBytes();
    if (bits == 24)
        return static_cast<uint8_t>((row[x * 3] * 299 + row[x * 3 + 1] * 587 + row[x * 3 + 2] * 114) / 1000);
    if (bits == 8) return row[x];
    return (row[x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
}

// The canvas borrows the raster's memory and is valid only until rows is resized, reassigned or
// destroyed.
Canvas canvasOf(Raster& raster) {
    Canvas canvas;
    canvas.anchor = raster.rows.data();
    canvas.step = static_cast<ptrdiff_t>(raster.rowBytes());
    canvas.endY = raster.height;
    canvas.endX = raster.width;
    canvas.width = raster.width;
    canvas.bits = raster.bits;
    return canvas;
}

Raster makeRaster(int width, int height, int bits, int dpi) {
    Raster raster;
    raster.width = width;
    raster.height = height;
    raster.bits = bits;
    raster.dpi = dpi;
    // All bits set means white at 1, 8 and 24 bits alike, so a new raster is a blank page. The
    // size comes from rowBytes, which needs width and bits to be set already.
    raster.rows.assign(raster.rowBytes() * static_cast<size_t>(height), 0xFF);
    return raster;
}

Raster convertBits(const Raster& source, int bits) {
    if (source.bits == bits) return source;
    Raster target = makeRaster(source.width, source.height, bits, source.dpi);
    for (int y = 0; y < source.height; ++y) {
        const uint8_t* row = source.rows.data() + static_cast<size_t>(y) * source.rowBytes();
        for (int x = 0; x < source.width; ++x) {
            if (source.bits == 24)
                setPixel(target, x, y, row[x * 3], row[x * 3 + 1], row[x * 3 + 2]);
            else {
                // One grey level for all three channels: setPixel keeps it as it is for 8 bits,
                // spreads it over R, G and B for 24, and compares it with 128 for 1 bit.
                const uint8_t gray = source.grayAt(x, y);
                setPixel(target, x, y, gray, gray, gray);
            }
        }
    }
    return target;
}

namespace {

// For each target position: the two source positions around it and the weight of the second (0-256).
struct Tap {
    int first;
    int second;
    int weight;
};

std::vector<Tap> taps(int sourceSize, int targetSize) {
    std::vector<Tap> result(static_cast<size_t>(targetSize));
    const double scale = static_cast<double>(sourceSize) / targetSize;
    for (int i = 0; i < targetSize; ++i) {
        // Pixel centres are mapped, not edges. From 4 to 2 pixels, target 0 lies at 0.5 * 2 - 0.5
        // = 0.5, so it mixes sources 0 and 1 with weight 128. When enlarging, the first positions
        // fall below 0 and are held at the first pixel.
        const double position = std::max(0.0, (i + 0.5) * scale - 0.5);
        const int first = std::min(sourceSize - 1, static_cast<int>(position));
        // At the last pixel both indices are the same, so the weight has no effect there and
        // nothing beyond the row is read.
        const int second = std::min(sourceSize - 1, first + 1);
        result[static_cast<size_t>(i)] = {first, second, static_cast<int>((position - first) * 256.0 + 0.5)};
    }
    return result;
}

} // namespace

Raster scaleRaster(const Raster& source, int width, int height) {
    // A 1-bit source comes back with 8 bits even when the size does not change.
    if (source.bits == 1) return scaleRaster(convertBits(source, 8), width, height);
    if (source.width == width && source.height == height) return source;
    Raster target = makeRaster(width, height, source.bits, source.dpi);
    // Has to come before taps, which divides by the target size and would produce index -1 for an
    // empty source.
    if (source.width <= 0 || source.height <= 0 || width <= 0 || height <= 0) return target;
    const int channels = source.bits / 8;
    // The taps are worked out once per column and once per row, not per pixel. Only two neighbours
    // count in each direction, so a strong reduction skips the pixels between them: from 10 to 1,
    // only pixels 4 and 5 are used.
    const std::vector<Tap> columns = taps(source.width, width);
    const std::vector<Tap> rows = taps(source.height, height);
    const size_t sourceStride = source.rowBytes();
    for (int y = 0; y < height; ++y) {
        const Tap& row = rows[static_cast<size_t>(y)];
        const uint8_t* top = source.rows.data() + static_cast<size_t>(row.first) * sourceStride;
        const uint8_t* bottom = source.rows.data() + static_cast<size_t>(row.second) * sourceStride;
        uint8_t* out = target.rows.data() + static_cast<size_t>(y) * target.rowBytes();
        for (int x = 0; x < width; ++x) {
            const Tap& column = columns[static_cast<size_t>(x)];
            for (int c = 0; c < channels; ++c) {
                const int left = column.first * channels + c;
                const int right = column.second * channels + c;
                const int upper = top[left] * (256 - column.weight) + top[right] * column.weight;
                const int lower = bottom[left] * (256 - column.weight) + bottom[right] * column.weight;
                // Both weights are out of 256, so the sum is scaled by 65536 and the added half
                // rounds it. The largest sum, 255 * 65536 + 32768, fits in an int and gives 255.
                const int value = (upper * (256 - row.weight) + lower * row.weight + (1 << 15)) >> 16;
                out[x * channels + c] = static_cast<uint8_t>(value);
            }
        }
    }
    return target;
}

// Rounds a row up to a multiple of 4 bytes: 10 pixels of 24 bits are 30 bytes and take 32.
size_t bmpStride(int width, int bits) {
    return (static_cast<size_t>(width) * bits + 31) / 32 * 4;
}

// The palette has 4 bytes for each possible pixel value, so pixels start at byte 62 for 1 bit,
// 1078 for 8 bits and 54 for 24 bits.
size_t bmpPixelOffset(int bits) {
    return 14 + 40 + (bits == 24 ? 0 : (size_t(1) << bits) * 4);
}

size_t bmpFileSize(int width, int height, int bits) {
    return bmpPixelOffset(bits) + bmpStride(width, bits) * static_cast<size_t>(height);
}

void writeBlankBmp(uint8_t* out, int width, int height, int bits, int dpi) {
    const uint32_t paletteEntries = bits == 24 ? 0 : (1u << bits);
    const size_t stride = bmpStride(width, bits);
    const size_t pixelOffset = bmpPixelOffset(bits);
    const uint32_t imageSize = static_cast<uint32_t>(stride * static_cast<size_t>(height));
    // Clears the headers and the palette only. Fields not set below, such as the compression, rely
    // on being zero here.
    std::memset(out, 0, pixelOffset);
    out[0] = 'B';
    out[1] = 'M';
    put32(out, 2, static_cast<uint32_t>(pixelOffset + imageSize));
    put32(out, 10, static_cast<uint32_t>(pixelOffset));
    put32(out, 14, 40);
    put32(out, 18, static_cast<uint32_t>(width));
    // A positive height declares the rows as bottom-up, which bmpCanvas and encodeBmp depend on.
    put32(out, 22, static_cast<uint32_t>(height));
    put16(out, 26, 1);
    put16(out, 28, static_cast<uint32_t>(bits));
    put32(out, 34, imageSize);
    // An inch is 0.0254 m, so 200 dpi become 200 * 10000 / 254 = 7874 per metre. The division cuts
    // off the fraction, and decodeBmp rounds to get back to 200.
    const auto pixelsPerMeter =
        static_cast<uint32_t>(std::clamp<int64_t>(dpi, 0, MaxDpi) * 10000 / 254); // 65535 dpi fit
    put32(out, 38, pixelsPerMeter);
    put32(out, 42, pixelsPerMeter);
    put32(out, 46, paletteEntries);
    for (uint32_t i = 0; i < paletteEntries; ++i) {
        // Two entries give black and white, 256 give a grey ramp. Pixel values of a Raster can
        // therefore be stored unchanged as palette indices.
        const uint8_t level = static_cast<uint8_t>(paletteEntries == 2 ? i * 255 : i);
        std::memset(out + 54 + i * 4, level, 3);
    }
    const size_t rowBytes = (static_cast<size_t>(width) * bits + 7) / 8;
    for (int y = 0; y < height; ++y) { // white pixels, zero padding
        uint8_t* row = out + pixelOffset + static_cast<size_t>(y) * stride;
        std::memset(row, 0xFF, rowBytes);
        std::memset(row + rowBytes, 0, stride - rowBytes);
    }
}

std::vector<uint8_t> blankBmp(int width, int height, int bits, int dpi) {
    std::vector<uint8_t> out(bmpFileSize(width, height, bits));
    writeBlankBmp(out.data(), width, height, bits, dpi);
    return out;
}

// With rows 0 to 2 and a stride of 32, row 2 lies at the start and row 0 at byte 64, hence the
// negative step. A strip's canvas needs only the memory of its own rows.
Canvas bmpCanvas(uint8_t* rows, int firstY, int endY, int width, int bits) {
    Canvas canvas;
    canvas.anchor = rows;
    canvas.anchorY = endY - 1; // rows are stored bottom-up: the first stored is the lowest
    canvas.step = -static_cast<ptrdiff_t>(bmpStride(width, bits));
    canvas.firstY = firstY;
    canvas.endY = endY;
    canvas.endX = width;
    canvas.width = width;
    canvas.bits = bits;
    canvas.bgr = true;
    return canvas;
}

// Only row y exists, so step stays 0 and row(y) is the start of the bytes. The full page width is
// still passed, because the layout is computed from it.
Canvas bmpSpanCanvas(uint8_t* bytes, int y, int firstX, int endX, int width, int bits) {
    Canvas canvas;
    canvas.anchor = bytes;
    canvas.anchorY = y;
    canvas.firstY = y;
    canvas.endY = y + 1;
    canvas.firstX = firstX;
    canvas.endX = endX;
    canvas.width = width;
    canvas.bits = bits;
    canvas.bgr = true;
    return canvas;
}

std::vector<uint8_t> encodeBmp(const Raster& raster) {
    std::vector<uint8_t> out = blankBmp(raster.width, raster.height, raster.bits, raster.dpi);
    const size_t stride = bmpStride(raster.width, raster.bits);
    const size_t pixelOffset = bmpPixelOffset(raster.bits);
    const size_t rowBytes = raster.rowBytes();
    for (int y = 0; y < raster.height; ++y) {
        const uint8_t* source = raster.rows.data() + static_cast<size_t>(y) * rowBytes;
        uint8_t* target = out.data() + pixelOffset + static_cast<size_t>(raster.height - 1 - y) * stride;
        if (raster.bits != 24) {
            // Grey and 1-bit rows need no conversion; the padding after them is already zero from
            // blankBmp.
            std::memcpy(target, source, rowBytes);
            continue;
        }
        for (int x = 0; x < raster.width; ++x) {
            target[x * 3] = source[x * 3 + 2];
            target[x * 3 + 1] = source[x * 3 + 1];
            target[x * 3 + 2] = source[x * 3];
        }
    }
    return out;
}

// Every check comes before the raster is assigned, so it is unchanged when the answer is false. A
// palette image becomes grey or black-and-white by the luminance of its colours.
bool decodeBmp(const uint8_t* bytes, size_t length, Raster& raster) {
    if (!bytes || length < 54 || bytes[0] != 'B' || bytes[1] != 'M') return false;
    const uint32_t pixelOffset = get32(bytes + 10);
    const uint32_t headerSize = get32(bytes + 14);
    const int32_t width = static_cast<int32_t>(get32(bytes + 18));
    const int32_t rawHeight = static_cast<int32_t>(get32(bytes + 22));
    const uint32_t bits = get16(bytes + 28);
    const uint32_t compression = get32(bytes + 30);
    if (headerSize < 40 || compression != 0 || (bits != 1 && bits != 8 && bits != 24)) return false;
    // The lowest int32 has no positive counterpart, so negating it below would overflow.
    if (rawHeight == std::numeric_limits<int32_t>::min()) return false;
    const bool topDown = rawHeight < 0;
    const int32_t height = topDown ? -rawHeight : rawHeight;
    if (!validSize(width, height)) return false;
    const size_t stride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
    // The offset is compared first so that the subtraction cannot wrap below zero.
    if (pixelOffset > length || stride * height > length - pixelOffset) return false;
    uint8_t palette[256][3] = {};
    const uint32_t entries = bits == 24 ? 0 : (1u << bits);
    const uint64_t paletteStart = uint64_t(14) + headerSize;
    // Reads only entries that lie wholly before the pixels; the rest stay black. An index from the
    // pixel data thus always finds an entry. The stored order is B, G, R, hence 2 - c.
    for (uint32_t i = 0; i < entries && paletteStart + uint64_t(i) * 4 + 3 <= pixelOffset; ++i)
        for (int c = 0; c < 3; ++c)
            palette[i][c] = bytes[paletteStart + uint64_t(i) * 4 + (2 - c)];
    raster = makeRaster(width, height, static_cast<int>(bits == 1 ? 1 : (bits == 8 ? 8 : 24)), 200);
    const uint32_t pixelsPerMeter = get32(bytes + 38);
    // Without a stated resolution the raster keeps 200 dpi. Otherwise it is rounded: 7874 per
    // metre give (1999996 + 5000) / 10000 = 200.
    if (pixelsPerMeter > 0)
        raster.dpi = static_cast<int>(
            std::clamp<int64_t>((int64_t(pixelsPerMeter) * 254 + 5000) / 10000, MinDpi, MaxDpi));
    for (int y = 0; y < height; ++y) {
        const uint8_t* source =
            bytes + pixelOffset + stride * static_cast<size_t>(topDown ? y : height - 1 - y);
        for (int x = 0; x < width; ++x) {
            if (bits == 24) {
                setPixel(raster, x, y, source[x * 3 + 2], source[x * 3 + 1], source[x * 3]);
                continue;
            }
            const uint32_t index = bits == 8 ? source[x] : ((source[x / 8] >> (7 - x % 8)) & 1);
            setPixel(raster, x, y, palette[index][0], palette[index][1], palette[index][2]);
        }
    }
    return true;
}

bool loadPnm(const std::string& path, Raster& raster) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    long width = 0;
    long height = 0;
    long maxValue = 255;
    if (!(in >> magic >> width >> height)) return false;
    const bool bilevel = magic == "P4";
    // A P4 header has no maximum value, so reading one would eat into the samples.
    if (!bilevel && !(in >> maxValue)) return false;
    if ((magic != "P4" && magic != "P5" && magic != "P6") || maxValue != 255 || !validSize(width, height))
        return false;
    // Exactly one byte is skipped, since the first sample may itself look like white space.
    in.get(); // the single white space before the samples
    const int bits = bilevel ? 1 : (magic == "P6" ? 24 : 8);
    // The samples must be in the file before memory is taken for them: a header alone claims nothing.
    const size_t sampleBytes = (static_cast<size_t>(width) * bits + 7) / 8 * static_cast<size_t>(height);
    const std::streamoff start = in.tellg();
    if (!in || start < 0 || !in.seekg(0, std::ios::end)) return false;
    const std::streamoff end = in.tellg();
    if (end < start || static_cast<uint64_t>(end - start) < sampleBytes || !in.seekg(start)) return false;
    raster = makeRaster(static_cast<int>(width), static_cast<int>(height), bits, 200);
    // The raster has been replaced by now, so a failed read answers false but leaves a changed
    // raster, unlike the earlier exits.
    if (!in.read(reinterpret_cast<char*>(raster.rows.data()),
                 static_cast<std::streamsize>(raster.rows.size())))
        return false;
    if (bilevel)
        for (uint8_t& byte : raster.rows)
            byte = static_cast<uint8_t>(~byte); // PBM: 1 = black
    return true;
}

PageLayout pageLayout(int width, int height) {
    PageLayout layout;
    // The band never gets lower than MarkBandRows, so the rows that readPageMark samples lie
    // inside it. A page of 1654 x 2339 gets a band of 29 rows, lines of 23, a margin of 137 and
    // the block in rows 1910 to 2201.
    layout.bandRows = std::max(MarkBandRows, height / 80);
    // At least 2, because drawPageBody advances by twice this height and would never end with 0.
    layout.lineHeight = std::max(2, height / 100);
    layout.margin = std::max(2, width / 12);
    layout.blockTop = height - layout.margin - height / 8;
    layout.blockBottom = height - layout.margin;
    return layout;
}

// Takes the page height as a parameter because the canvas may hold only some rows. The bars start
// below the mark band but can run through the coloured block, so drawPageMarks has to come
// afterwards.
void drawPageBody(const Canvas& canvas, int height) {
    const PageLayout layout = pageLayout(canvas.width, height);
    const int width = canvas.width;
    // Lines of "text": dark bars of varying length, the same on every page.
    for (int line = 0, y = layout.bandRows + 2 * layout.lineHeight;
         y + layout.lineHeight < height - layout.margin; ++line, y += 2 * layout.lineHeight) {
        const int length = (width - 2 * layout.margin) * (40 + (line * 37) % 60) / 100;
        fillRect(canvas, layout.margin, y, layout.margin + length, y + layout.lineHeight, 30, 30, 30);
    }
}

namespace {

// The two marks of every page, before clipping to it: the coloured block, then the cells of the
// mark (MarkCells of them, each cellWidth wide, side by side from column 0).
struct MarkPlaces {
    MarkArea block;
    MarkArea cells;
    int cellWidth = 1;
};

MarkPlaces markPlaces(int width, int height) {
    const PageLayout layout = pageLayout(width, height);
    MarkPlaces places;
    places.block = {layout.blockTop, layout.blockBottom, width - layout.margin - width / 6,
                    width - layout.margin};
    // A width of 1654 gives cells of 103 pixels, which end at column 1648; the last 6 columns stay
    // outside the mark. Below 16 pixels the cells are 1 wide and reach past the page.
    places.cellWidth = std::max(1, width / MarkCells);
    places.cells = {0, layout.bandRows, 0, MarkCells * places.cellWidth};
    return places;
}

} // namespace

std::vector<MarkArea> pageMarkAreas(int width, int height) {
    const MarkPlaces places = markPlaces(width, height);
    std::vector<MarkArea> areas;
    // Clips each rectangle to the page and drops what is left empty, so a very small page may
    // yield fewer areas or none.
    for (MarkArea area : {places.block, places.cells}) {
        area.firstY = std::max(0, area.firstY);
        area.endY = std::min(height, area.endY);
        area.firstX = std::max(0, area.firstX);
        area.endX = std::min(width, area.endX);
        if (area.firstY < area.endY && area.firstX < area.endX) areas.push_back(area);
    }
    return areas;
}

void drawPageMarks(const Canvas& canvas, int height, int page, int side) {
    const MarkPlaces places = markPlaces(canvas.width, height);
    // A coloured block whose colour depends on page and side.
    const uint8_t red = static_cast<uint8_t>(60 + (page * 53) % 190);
    const uint8_t green = static_cast<uint8_t>(side ? 200 : 60);
    const MarkArea& block = places.block;
    fillRect(canvas, block.firstX, block.firstY, block.endX, block.endY, red, green, 160);
    // The mark: guard cell, 14 bits of page * 2 + side, guard cell; black = 1.
    const int code = (page * 2 + side) & 0x3FFF;
    // Page 5 with side 1 gives code 11, binary 1011, so cells 1, 2 and 4 are black besides the
    // guards. The 14 bits hold pages up to 8191; page 8192 wraps round to 0.
    const int cellWidth = places.cellWidth;
    for (int cell = 0; cell < MarkCells; ++cell) {
        const bool black = cell == 0 || cell == MarkCells - 1 || ((code >> (cell - 1)) & 1);
        const uint8_t level = black ? 0 : 255;
        // White cells are painted too, so the marks of another page can be drawn over old ones.
        // The cells come after the block and win where the two overlap on a small page.
        fillRect(canvas, cell * cellWidth, places.cells.firstY, (cell + 1) * cellWidth, places.cells.endY,
                 level, level, level);
    }
}

Raster generatePage(int width, int height, int bits, int dpi, int page, int side) {
    Raster raster = makeRaster(width, height, bits, dpi);
    drawPageBody(canvasOf(raster), height);
    drawPageMarks(canvasOf(raster), height, page, side);
    return raster;
}

Raster blankPage(int width, int height, int bits, int dpi) {
    return makeRaster(width, height, bits, dpi);
}

// Reads the mark drawn by drawPageMarks, at any depth. The outputs are written only once all the
// cells have been read, but that includes page 0, which still answers false.
bool readPageMark(const Raster& raster, int& page, int& side) {
    if (raster.width < MarkCells || raster.height < MarkBandRows) return false;
    const int cellWidth = raster.width / MarkCells;
    auto black = [&](int cell) {
        // Samples the middle of the cell in rows 1, 6 and 10, away from the edges, where scaling
        // may have blurred the mark.
        const int x = cell * cellWidth + cellWidth / 2;
        for (int y : {1, MarkBandRows / 2, MarkBandRows - 2})
            if (raster.grayAt(x, y) >= 128) return false;
        return true;
    };
    auto white = [&](int cell) {
        const int x = cell * cellWidth + cellWidth / 2;
        for (int y : {1, MarkBandRows / 2, MarkBandRows - 2})
            if (raster.grayAt(x, y) < 128) return false;
        return true;
    };
    // A blank page fails here because its guard cells are white.
    if (!black(0) || !black(MarkCells - 1)) return false;
    int code = 0;
    for (int cell = 1; cell < MarkCells - 1; ++cell) {
        if (black(cell))
            code |= 1 << (cell - 1);
        else if (!white(cell))
            return false;
    }
    page = code >> 1;
    side = code & 1;
    return page > 0;
}

} // namespace vlsane
