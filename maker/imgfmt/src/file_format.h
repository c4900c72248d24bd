// File formats: recognised from a file's content, or chosen by a file name's suffix for writing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vl::imgfmt {

// Values are the file types of the public interface.
enum class FileFormat : uint32_t {
    Unknown = 0,
    Jpeg = 1,
    Bmp = 2,
    Png = 3,
    Tiff = 4,
    Gif = 5,
    Pdf = 6,
    Ofd = 7,
    Ppm = 8,
    Pgm = 9,
    Pbm = 10,
};

bool isValidFileFormat(uint32_t type);
// Enough leading bytes for formatFromContent.
constexpr size_t kSniffBytes = 1024;
// The format that the leading bytes of a file show; OFD is told from other zip files by the name of
// its first entry or, failing that, by the caller's further look (isOfdPackage).
FileFormat formatFromContent(const uint8_t* head, size_t size);
// A zip file is an OFD package when it holds the entry "OFD.xml".
bool isOfdPackage(const std::string& path);
// The format of an existing file by content; Unknown when the file cannot be read or is none of ours.
FileFormat formatOfFile(const std::string& path);
// The format that a file name's suffix names (case ignored: .jpg .jpeg .bmp .png .tif .tiff .gif .pdf
// .ofd .ppm .pgm .pbm); Unknown otherwise.
FileFormat formatFromSuffix(const std::string& path);

} // namespace vl::imgfmt
