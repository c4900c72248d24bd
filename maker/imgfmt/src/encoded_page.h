// A page encoded once, the way a multi-page file embeds it, kept in a file of its own until the
// document is put together (a batch keeps its pages so while they arrive): grey and colour pages of
// PDF and OFD files as the JPEG the document holds, black-and-white OFD pages as the PNG it holds,
// and the pixels as they are where the document encodes them only when it is written
// (black-and-white PDF pages, GIF frames). A header tells the page's size, pixel type and
// resolution, the payload's length and its checksum, so that a page cut short or damaged is told
// from a whole one without decoding it.
#pragma once

#include "codec.h"
#include "file_format.h"
#include "file_io.h"

#include <string>

namespace vl::imgfmt {

struct SaveOptions;

enum class EncodedKind : uint16_t { Jpeg = 1, Png = 2, Pixels = 3 };

// A checked page: its payload points into the bytes it was read from.
struct EncodedPage {
    EncodedKind kind = EncodedKind::Pixels;
    PageInfo info;
    const uint8_t* payload = nullptr;
    size_t size = 0;
    // The pixels of a Pixels page, rows packed, top-down.
    ConstView pixels() const;
};

// Encodes the page for a file of the format (PDF, OFD or GIF) and writes it into a new file at path
// (never over one that is there), without syncing it. Throws 0x2001 for another format, 4 (12 on a
// full disk) when the file cannot be written; a file begun is removed again.
void saveEncodedPage(const ConstView& image, Resolution resolution, FileFormat format,
                     const SaveOptions& options, const std::string& path);

// Reads and checks a page file: throws 9 when it is missing, 11 when it is cut short or damaged.
// The page points into bytes.
EncodedPage readEncodedPage(const std::string& path, Bytes& bytes);

} // namespace vl::imgfmt
