/*
 * Decodes a packed DIB, a header followed by optional colour masks, an optional colour table and
 * the pixels, into a DecodedPicture. decodePackedDib walks the block front to back with one
 * running offset; each helper checks its part against the block's size before reading it, and each
 * later step relies on the checks before it. Uncompressed pixels are described where they lie in
 * the block, while run-length pixels are first expanded into out.expanded as one palette index a
 * byte. Both paths fill the same Layout, from which the DibPixels object is built.
 */
#include "DibDecoder.h"

#include <cmath>
#include <cstring>

namespace vl {
namespace {

constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kV4HeaderSize = 108;
constexpr uint32_t kV5HeaderSize = 124;

// Assembles the value byte by byte, so p needs no alignment and the result does not depend on the
// machine's byte order.
uint32_t readU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t readU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
int32_t readI32(const uint8_t* p) {
    return static_cast<int32_t>(readU32(p));
}

struct Header {
    uint32_t size = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    uint32_t clrUsed = 0;
};

// The first four bytes give the header's own size, which must be one of the three known sizes and
// fit the block. The fields read here end at byte 36, inside even the 40-byte header, so they need
// no further checks. A negative height is allowed and marks a top-down picture.
bool readHeader(const uint8_t* block, uint64_t size, Header& h) {
    if (size < 4) return false;
    h.size = readU32(block);
    if (h.size != kInfoHeaderSize && h.size != kV4HeaderSize && h.size != kV5HeaderSize) return false;
    if (size < h.size) return false;
    h.width = readI32(block + 4);
    h.height = readI32(block + 8);
    h.bitCount = readU16(block + 14);
    h.compression = readU32(block + 16);
    h.xPelsPerMeter = readI32(block + 24);
    h.yPelsPerMeter = readI32(block + 28);
    h.clrUsed = readU32(block + 32);
    return h.width > 0 && h.height != 0 && h.height != INT32_MIN;
}

bool isRunLength(uint32_t compression) {
    return compression == kBiRle8 || compression == kBiRle4;
}

// Bit counts and compressions that belong together.
bool isSupportedCombination(const Header& h) {
    switch (h.compression) {
    case kBiRgb:
        return h.bitCount == 1 || h.bitCount == 4 || h.bitCount == 8 || h.bitCount == 16 ||
               h.bitCount == 24 || h.bitCount == 32;
    case kBiRle8:
        return h.bitCount == 8 && h.height > 0; // run-length pictures are always bottom-up
    case kBiRle4:
        return h.bitCount == 4 && h.height > 0;
    case kBiBitfields:
    case kBiAlphaBitfields:
        return h.bitCount == 16 || h.bitCount == 32;
    default:
        return false;
    }
}

// Reads the colour masks of a bitfield DIB: inside a V4/V5 header, else right after the 40-byte
// header (three masks, four for BI_ALPHABITFIELDS). Advances `offset` past masks that follow the
// header.
bool readMasks(const uint8_t* block, uint64_t size, const Header& h, uint64_t& offset, ColourMasks& masks) {
    const bool withAlpha = h.compression == kBiAlphaBitfields || h.size >= kV4HeaderSize;
    // On entry offset equals h.size, so this is also where masks behind a 40-byte header start.
    const uint8_t* at = block + h.size;
    // The larger headers hold the masks at bytes 40 to 55, which readHeader has already found to
    // be present, so offset stays put. Behind a 40-byte header, offset moves from 40 to 52, or to
    // 56 with an alpha mask.
    if (h.size >= kV4HeaderSize) {
        at = block + kInfoHeaderSize;
    } else {
        const uint64_t maskBytes = withAlpha ? 16 : 12;
        if (size < offset + maskBytes) return false;
        offset += maskBytes;
    }
    masks.red = readU32(at);
    masks.green = readU32(at + 4);
    masks.blue = readU32(at + 8);
    masks.alpha = withAlpha ? readU32(at + 12) : 0;
    return masksAreValid(masks, h.bitCount);
}

// Entries of the colour table: biClrUsed, or all 2^bits of a palette picture when it is 0.
bool colourTableSize(const Header& h, uint64_t& entries) {
    if (h.bitCount <= 8) {
        const uint32_t full = 1u << h.bitCount;
        // An 8-bit picture has at most 256 entries, so a count of 300 is refused.
        if (h.clrUsed > full) return false;
        entries = h.clrUsed ? h.clrUsed : full;
        return true;
    }
    entries = h.clrUsed; // an optional table of a colour picture, skipped
    return true;
}

// Expands run-length data into one palette index a pixel, top-down. Every read is checked against
// the data's end; runs that leave the row or picture make the data malformed.
class RunLengthExpander {
public:
    // out must already hold width * height bytes, because put() writes by index and never grows
    // it. Pixels the data skips keep the value they had.
    RunLengthExpander(const uint8_t* data, uint64_t size, uint32_t width, uint32_t height, bool fourBits,
                      std::vector<uint8_t>& out)
        : data_(data), size_(size), width_(width), height_(height), fourBits_(fourBits), out_(out) {}

    bool run() {
        while (true) {
            uint8_t count = 0, value = 0;
            // Only the end-of-line and move codes advance y_, so data without an end-of-picture
            // code passes only once such a code has closed the last row.
            if (!next(count) || !next(value)) return y_ >= height_; // data ended after the last row
            if (count > 0) {
                if (!repeat(count, value)) return false;
                continue;
            }
            switch (value) {
            case 0: // end of line
                x_ = 0;
                ++y_;
                break;
            case 1: // end of picture
                return true;
            case 2: { // move right and up
                uint8_t dx = 0, dy = 0;
                if (!next(dx) || !next(dy)) return false;
                x_ += dx;
                y_ += dy;
                // x_ may rest at width_, just past a full row, and y_ at height_ only in column 0.
                // In a 10 by 5 picture, a move to column 0 of row 5 passes, while column 3 of row
                // 5 fails.
                if (x_ > width_ || (y_ >= height_ && (y_ > height_ || x_ > 0))) return false;
                break;
            }
            default:
                if (!absolute(value)) return false;
            }
        }
    }

private:
    bool next(uint8_t& byte) {
        if (pos_ >= size_) return false;
        byte = data_[pos_++];
        return true;
    }

    bool put(uint8_t index) {
        if (x_ >= width_ || y_ >= height_) return false;
        // Rows arrive bottom-up and are stored top-down: with a height of 3, row 0 goes to memory
        // row 2. Widening to size_t keeps the product out of 32-bit arithmetic.
        out_[size_t(height_ - 1 - y_) * width_ + x_] = index;
        ++x_;
        return true;
    }

    // A run: 8 bits repeat the value; 4 bits alternate its high and low nibble.
    bool repeat(uint32_t count, uint8_t value) {
        for (uint32_t i = 0; i < count; ++i) {
            // With 4 bits, a count of 3 and the value 0x12 give the indexes 1, 2, 1.
            const uint8_t index = fourBits_ ? ((i % 2) ? value & 0x0F : value >> 4) : value;
            if (!put(index)) return false;
        }
        return true;
    }

    // `count` literal pixels, their bytes padded to a 16-bit boundary.
    bool absolute(uint32_t count) {
        const uint32_t bytes = fourBits_ ? (count + 1) / 2 : count;
        uint8_t byte = 0;
        for (uint32_t i = 0; i < count; ++i) {
            if (!fourBits_ || i % 2 == 0) {
                if (!next(byte)) return false;
            }
            const uint8_t index = fourBits_ ? ((i % 2) ? byte & 0x0F : byte >> 4) : byte;
            if (!put(index)) return false;
        }
        // Five 4-bit pixels take 3 bytes, so one fill byte follows; it must be consumed or the
        // next code would be read one byte off.
        if (bytes % 2) return next(byte);
        return true;
    }

    const uint8_t* data_;
    uint64_t size_;
    uint64_t pos_ = 0;
    uint32_t width_, height_;
    bool fourBits_;
    std::vector<uint8_t>& out_;
    uint32_t x_ = 0; // column
    uint32_t y_ = 0; // row counted from the bottom
};

PictureFormat formatOf(const Header& h, const ColourMasks& masks, bool useMasks) {
    if (h.bitCount <= 8) return PictureFormat::Indexed;
    // Without masks a 32-bit picture counts as Rgb, so its fourth byte is not taken for alpha.
    return useMasks && masks.alpha != 0 ? PictureFormat::Argb : PictureFormat::Rgb;
}

} // namespace

uint32_t dpiOfPelsPerMeter(int32_t pelsPerMeter) {
    if (pelsPerMeter <= 0) return 0;
    // An inch is 0.0254 m: 3780 pixels per metre give 96.012, rounded to 96.
    return static_cast<uint32_t>(std::lround(pelsPerMeter * 0.0254));
}

// Every failure answers VL_FAILURE. The members of out are set only at the end, except expanded,
// which may already hold part of a run-length picture when the data proves malformed.
int decodePackedDib(const uint8_t* block, uint64_t size, DecodedPicture& out) {
    Header h;
    if (!block || !readHeader(block, size, h) || !isSupportedCombination(h)) return VL_FAILURE;

    uint64_t offset = h.size;
    ColourMasks masks;
    const bool useMasks = h.compression == kBiBitfields || h.compression == kBiAlphaBitfields;
    if (useMasks && !readMasks(block, size, h, offset, masks)) return VL_FAILURE;
    // A 16-bit picture is always read through masks, so one that brings none gets these.
    if (!useMasks && h.bitCount == 16) masks = kMasks555;

    uint64_t entries = 0;
    // entries is 64 bits wide, so even the largest 32-bit clrUsed times 4 cannot wrap past this
    // check.
    if (!colourTableSize(h, entries) || offset + entries * 4 > size) return VL_FAILURE;
    std::vector<RgbQuad> palette;
    if (h.bitCount <= 8) {
        palette.resize(entries);
        for (uint64_t i = 0; i < entries; ++i) {
            const uint8_t* p = block + offset + i * 4;
            palette[i] = RgbQuad{p[0], p[1], p[2], 0};
        }
    }
    offset += entries * 4;

    const uint32_t width = static_cast<uint32_t>(h.width);
    // Subtracting as unsigned turns -100 into 100 without negating a signed value.
    const uint32_t height =
        h.height < 0 ? 0u - static_cast<uint32_t>(h.height) : static_cast<uint32_t>(h.height);
    DibPixels::Layout layout;
    layout.width = width;
    layout.height = height;
    layout.bitCount = h.bitCount;
    layout.useMasks = h.bitCount == 16 || useMasks;
    layout.masks = masks;
    layout.palette = palette;

    if (isRunLength(h.compression)) {
        // The data's length says nothing about the picture's size here, since a lone
        // end-of-picture code satisfies any dimensions. The limit therefore has to stand before
        // the allocation.
        if (uint64_t(width) * height > kMaxRunLengthPixels) return VL_FAILURE;
        out.expanded.assign(size_t(width) * height, 0);
        RunLengthExpander expander(block + offset, size - offset, width, height, h.compression == kBiRle4,
                                   out.expanded);
        if (!expander.run()) return VL_FAILURE;
        layout.bits = out.expanded.data();
        // The expander has already put the rows top-down, without padding and at one byte a pixel,
        // so these values replace the header's, for 4-bit sources too.
        layout.stride = width;
        layout.topDown = true;
        layout.bitCount = 8;
    } else {
        const uint64_t stride = dibStride(width, h.bitCount);
        // Counts the whole rows that fit: 1000 bytes left at a stride of 300 hold 3, so a height
        // of 4 is refused. Bytes after the last row are ignored.
        if (height > (size - offset) / stride) return VL_FAILURE; // stride is at least 4
        // Points into the caller's block; nothing is copied here.
        layout.bits = block + offset;
        layout.stride = stride;
        layout.topDown = h.height < 0;
    }
    out.format = formatOf(h, masks, layout.useMasks);
    out.palette = std::move(palette);
    out.xPelsPerMeter = h.xPelsPerMeter;
    out.yPelsPerMeter = h.yPelsPerMeter;
    out.pixels = std::make_unique<DibPixels>(std::move(layout));
    return VL_OK;
}

} // namespace vl
