/*
 * Tells a file's format from its leading bytes, or from its name's suffix where there is no
 * content to look at. formatOfFile reads the head, passes it to formatFromContent and, for a zip
 * file, has the OFD library confirm the result. Functions that find no match answer Unknown and
 * don't throw for it.
 */
#include "file_format.h"

#include "file_io.h"
#include "format_libraries.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace vl::imgfmt {

// Must follow the values of FileFormat; Unknown, 0, is not valid.
bool isValidFileFormat(uint32_t type) {
    return type >= 1 && type <= 10;
}

namespace {

// The length is passed along because some signatures contain zero bytes, at which strlen would
// stop.
bool startsWith(const uint8_t* head, size_t size, const char* magic, size_t length) {
    return size >= length && std::memcmp(head, magic, length) == 0;
}

FileFormat pnmFormat(const uint8_t* head, size_t size) {
    // "P5" followed by a newline passes, "P5x" does not: without the white space, plain text
    // starting with P and a digit would count as an image.
    if (size < 3 || head[0] != 'P' || !std::isspace(head[2])) return FileFormat::Unknown;
    // Each format has two digits, the lower for its text form and the higher for its binary form.
    switch (head[1]) {
    case '1':
    case '4':
        return FileFormat::Pbm;
    case '2':
    case '5':
        return FileFormat::Pgm;
    case '3':
    case '6':
        return FileFormat::Ppm;
    default:
        return FileFormat::Unknown;
    }
}

// A PDF's header may follow some junk within its first kilobyte.
bool looksLikePdf(const uint8_t* head, size_t size) {
    static const char kMagic[] = "%PDF-";
    const uint8_t* end = head + size;
    // The 5 leaves out the string's closing zero.
    return std::search(head, end, kMagic, kMagic + 5) != end;
}

} // namespace

FileFormat formatFromContent(const uint8_t* head, size_t size) {
    // Signatures at a fixed place come before the PDF search, which matches anywhere in the head:
    // a PNG with "%PDF-" in an early text chunk stays a PNG.
    if (startsWith(head, size, "\xFF\xD8\xFF", 3)) return FileFormat::Jpeg;
    if (startsWith(head, size, "\x89PNG\r\n\x1A\n", 8)) return FileFormat::Png;
    if (startsWith(head, size, "II*\0", 4) || startsWith(head, size, "MM\0*", 4) ||
        startsWith(head, size, "II+\0", 4) || startsWith(head, size, "MM\0+", 4))
        return FileFormat::Tiff;
    if (startsWith(head, size, "GIF87a", 6) || startsWith(head, size, "GIF89a", 6)) return FileFormat::Gif;
    // Two letters alone are a weak sign, hence the minimum size.
    if (startsWith(head, size, "BM", 2) && size >= 18) return FileFormat::Bmp;
    // True of zip files in general, so the answer is provisional until isOfdPackage has looked
    // inside.
    if (startsWith(head, size, "PK\3\4", 4)) return FileFormat::Ofd;
    if (looksLikePdf(head, size)) return FileFormat::Pdf;
    return pnmFormat(head, size);
}

bool isOfdPackage(const std::string& path) {
    return ofdLibrary().isPackage(path);
}

FileFormat formatOfFile(const std::string& path) {
    try {
        const Bytes head = readFileHead(path, kSniffBytes);
        const FileFormat format = formatFromContent(head.data(), head.size());
        if (format == FileFormat::Ofd && !isOfdPackage(path)) return FileFormat::Unknown;
        return format;
    } catch (...) {
        // Also reached when the OFD library throws, not just when the file can't be read.
        return FileFormat::Unknown;
    }
}

FileFormat formatFromSuffix(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    // A dot before the last slash belongs to a folder: "/a.b/scan" has no suffix, "/a.b/scan.TIF"
    // has "tif". A name ending in a dot yields an empty suffix, which matches no entry.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return FileFormat::Unknown;
    std::string suffix = path.substr(dot + 1);
    std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    // Taken as unsigned char because tolower is undefined for negative values, which bytes above
    // 127 can be as char.
    static const struct {
        const char* suffix;
        FileFormat format;
    } kSuffixes[] = {
        {"jpg", FileFormat::Jpeg}, {"jpeg", FileFormat::Jpeg}, {"jpe", FileFormat::Jpeg},
        {"bmp", FileFormat::Bmp},  {"dib", FileFormat::Bmp},   {"png", FileFormat::Png},
        {"tif", FileFormat::Tiff}, {"tiff", FileFormat::Tiff}, {"gif", FileFormat::Gif},
        {"pdf", FileFormat::Pdf},  {"ofd", FileFormat::Ofd},   {"ppm", FileFormat::Ppm},
        {"pgm", FileFormat::Pgm},  {"pbm", FileFormat::Pbm},
    };
    for (const auto& entry : kSuffixes)
        if (suffix == entry.suffix) return entry.format;
    return FileFormat::Unknown;
}

} // namespace vl::imgfmt
