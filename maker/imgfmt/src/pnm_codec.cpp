/*
 * Reads and writes the PNM family of image files. Decoding runs a scanner with one forward-moving
 * position over the caller's buffer: the header fields first, then the pixels row by row into the
 * rows the sink allocates. Header and data share that position, so the reads must follow the order
 * of the file. Encoding builds a text header and then converts and writes one row at a time.
 * Bitmap rows are inverted in both directions, because PBM and VLBase give a set bit opposite
 * meanings.
 */
#include "pnm_codec.h"

#include "errors.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace vl::imgfmt {

namespace {

class PnmScanner {
public:
    PnmScanner(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    // The next decimal number, skipping white space and comments.
    uint32_t number() {
        skipSpaceAndComments();
        if (pos_ >= size_ || !std::isdigit(data_[pos_])) fail(kBadData, "PNM: number expected");
        uint64_t value = 0;
        while (pos_ < size_ && std::isdigit(data_[pos_])) {
            value = value * 10 + (data_[pos_++] - '0');
            // Checked after each digit, so the 64-bit value stays far from overflow however long
            // the run of digits is.
            if (value > 0xFFFFFFFFu) fail(kBadData, "PNM: number too large");
        }
        return uint32_t(value);
    }
    // A plain PBM digit, which need not be separated from the next.
    uint8_t bitDigit() {
        skipSpaceAndComments();
        if (pos_ >= size_ || (data_[pos_] != '0' && data_[pos_] != '1')) fail(kBadData, "PNM: bit expected");
        return data_[pos_++] - '0';
    }
    // After the header: exactly one white-space byte precedes binary data.
    void skipOneSpace() {
        if (pos_ >= size_ || !std::isspace(data_[pos_])) fail(kBadData, "PNM: header ends badly");
        ++pos_;
    }
    // Checks without advancing. The subtraction cannot wrap because pos_ never passes size_,
    // whereas pos_ + need could overflow for a huge claim.
    const uint8_t* remaining(size_t need) const {
        if (size_ - pos_ < need) fail(kBadData, "PNM: pixel data cut short");
        return data_ + pos_;
    }
    // Unchecked: call remaining() with the same count first, or pos_ could pass size_.
    void skip(size_t count) { pos_ += count; }

private:
    void skipSpaceAndComments() {
        while (pos_ < size_) {
            if (data_[pos_] == '#') {
                // Stops on the newline, which the next turn of the outer loop takes as white
                // space.
                while (pos_ < size_ && data_[pos_] != '\n')
                    ++pos_;
            } else if (std::isspace(data_[pos_])) {
                ++pos_;
            } else {
                break;
            }
        }
    }

    const uint8_t* data_;
    size_t size_;
    // Starts behind the two signature bytes; decodePnm refuses input shorter than 3 bytes before
    // it builds a scanner.
    size_t pos_ = 2;
};

// Maps 0..max to 0..255, rounding to nearest: 7 of 15 gives (1785 + 7) / 15 = 119. Values above
// max are clamped, as the narrowing to 8 bits would otherwise wrap them.
uint8_t scaled(uint32_t value, uint32_t max) {
    if (value > max) value = max;
    return uint8_t(max == 255 ? value : (value * 255 + max / 2) / max);
}

} // namespace

PageInfo decodePnm(const uint8_t* data, size_t size, PageSink* sink) {
    if (size < 3 || data[0] != 'P' || data[1] < '1' || data[1] > '6') fail(kBadData, "PNM: no header");
    const int kind = data[1] - '0';
    const bool plain = kind <= 3;
    const bool bitmap = kind == 1 || kind == 4;
    const int channels = (kind == 3 || kind == 6) ? 3 : 1;
    PnmScanner scan(data, size);
    PageInfo page;
    page.width = scan.number();
    page.height = scan.number();
    // Bitmaps have no maximum in the header; reading one would swallow pixel data.
    const uint32_t max = bitmap ? 1 : scan.number();
    if (max == 0 || max > 65535) fail(kBadData, "PNM: bad maximum value");
    page.type = bitmap ? PixelType::Binary : channels == 3 ? PixelType::Rgb : PixelType::Gray;
    checkImageSize(page.width, page.height);
    if (!sink) return page;
    // Only one byte may go here, since the first pixel byte can itself look like white space or
    // '#'.
    if (!plain) scan.skipOneSpace();

    const size_t samples = size_t(page.width) * channels;
    const size_t sampleBytes = max > 255 ? 2 : 1;
    // Rows are padded to whole bytes: a width of 10 takes 2.
    const size_t packedBytes = (page.width + 7) / 8;
    // The claim checked against what the file holds before memory is taken: binary data has its exact
    // size, plain text at least one character for every sample.
    if (plain)
        scan.remaining(bitmap ? size_t(page.width) * page.height : samples * page.height);
    else
        scan.remaining(bitmap ? packedBytes * page.height : samples * sampleBytes * page.height);
    // Plain text that passed the check above can still run out later; the scanner then throws with
    // the rows partly filled.
    PageRows& rows = sink->allocate(page.width, page.height, page.type);
    for (uint32_t y = 0; y < page.height; ++y) {
        uint8_t* row = rows.row(y);
        if (bitmap) {
            if (plain) {
                // Cleared first because the loop only sets bits, leftmost pixel highest: x = 10
                // sets 0x20 in byte 1.
                std::fill(row, row + packedBytes, 0);
                for (uint32_t x = 0; x < page.width; ++x)
                    if (scan.bitDigit()) row[x >> 3] |= uint8_t(0x80 >> (x & 7));
            } else {
                std::copy_n(scan.remaining(packedBytes), packedBytes, row);
                scan.skip(packedBytes);
            }
            invertBits(row, page.width); // PBM: 1 is black; VLBase: 1 is white
            continue;
        }
        for (size_t i = 0; i < samples; ++i) {
            uint32_t value;
            if (plain) {
                value = scan.number();
            } else if (sampleBytes == 2) {
                const uint8_t* p = scan.remaining(2);
                // Two-byte samples come high byte first: 0x01 0x02 is 258.
                value = uint32_t(p[0]) << 8 | p[1];
                scan.skip(2);
            } else {
                value = *scan.remaining(1);
                scan.skip(1);
            }
            row[i] = scaled(value, max);
        }
    }
    return page;
}

void encodePnm(const ConstView& image, FileFormat format, ByteSink& out) {
    const PixelType stored = format == FileFormat::Pbm   ? PixelType::Binary
                             : format == FileFormat::Pgm ? PixelType::Gray
                                                         : PixelType::Rgb;
    const char* magic = format == FileFormat::Pbm ? "P4" : format == FileFormat::Pgm ? "P5" : "P6";
    // A bitmap header ends after the height; a maximum there would be read as pixels.
    std::string header = std::string(magic) + "\n" + std::to_string(image.width) + " " +
                         std::to_string(image.height) + "\n" + (stored == PixelType::Binary ? "" : "255\n");
    out.write(header.data(), header.size());
    std::vector<uint8_t> row(packedRowBytes(stored, image.width));
    for (uint32_t y = 0; y < image.height; ++y) {
        convertRow(image.row(y), image.type, row.data(), stored, image.width);
        // Inverts the converted copy, so the caller's image stays unchanged.
        if (stored == PixelType::Binary) invertBits(row.data(), image.width);
        out.write(row.data(), row.size());
    }
}

} // namespace vl::imgfmt
