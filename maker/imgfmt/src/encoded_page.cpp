/*
 * Keeps one page in a file of its own: a fixed 40-byte header, then the payload. Saving picks the
 * encoding from the document format and the pixel type, builds the payload in memory, checksums it
 * and writes both parts to a newly created file. Reading loads the file into the caller's buffer,
 * tests header, lengths and checksum, and returns a page whose payload points into that buffer.
 * The buffer must therefore stay alive and unchanged for as long as the page is used.
 */
#include "encoded_page.h"

#include "errors.h"
#include "jpeg_codec.h"
#include "page_writer.h"
#include "png_codec.h"

#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

namespace vl::imgfmt {

namespace {

constexpr char kMagic[4] = {'V', 'L', 'E', 'P'};
constexpr uint16_t kVersion = 1;

// Native byte order: a page file is read back on the machine that wrote it.
struct Header {
    char magic[4];
    uint16_t version;
    uint16_t kind;
    uint32_t pixelType;
    uint32_t width;
    uint32_t height;
    uint32_t dpiX;
    uint32_t dpiY;
    uint32_t checksum; // CRC-32 of the payload
    // Starts at offset 32, a multiple of 8, so no gap comes before it. The struct goes to disk as
    // raw bytes, so a change of fields changes the file's layout.
    uint64_t payloadBytes;
};
static_assert(sizeof(Header) == 40, "the page file's header has no padding");

uint32_t checksumOf(const uint8_t* data, size_t size) {
    uLong crc = crc32(0L, Z_NULL, 0);
    // crc32 takes at most a uInt at a time.
    constexpr size_t kChunk = size_t(1) << 30;
    // Each call carries on from the last crc: 2.5 GiB take three calls, of 1, 1 and 0.5 GiB. Empty
    // data takes none and keeps the start value.
    for (size_t done = 0; done < size; done += kChunk)
        crc = crc32(crc, data + done, uInt(std::min(kChunk, size - done)));
    return uint32_t(crc);
}

std::vector<uint8_t> packedPixels(const ConstView& image) {
    const size_t rowBytes = packedRowBytes(image.type, image.width);
    std::vector<uint8_t> pixels(rowBytes * image.height);
    // Going through image.row for each line leaves out whatever lies between rows in the source;
    // row y lands at y * rowBytes.
    for (uint32_t y = 0; y < image.height; ++y)
        std::memcpy(pixels.data() + y * rowBytes, image.row(y), rowBytes);
    return pixels;
}

// Writes all of it, through interruptions and short writes.
bool writeAll(int fd, const Header& header, const std::vector<uint8_t>& payload) {
    // iovec has no const pointers, but writev only reads from them.
    iovec parts[2] = {{const_cast<Header*>(&header), sizeof header},
                      {const_cast<uint8_t*>(payload.data()), payload.size()}};
    int first = 0;
    while (first < 2) {
        const ssize_t written = ::writev(fd, parts + first, 2 - first);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        size_t left = size_t(written);
        // Skips the parts that are done. With a 40-byte header and a 100-byte payload, a write of
        // 60 finishes the header and leaves 20, so the payload goes on from byte 20 with 80 to go.
        // An empty payload counts as done as well.
        while (first < 2 && left >= parts[first].iov_len) {
            left -= parts[first].iov_len;
            ++first;
        }
        if (first < 2) {
            parts[first].iov_base = static_cast<uint8_t*>(parts[first].iov_base) + left;
            parts[first].iov_len -= left;
        }
    }
    return true;
}

} // namespace

ConstView EncodedPage::pixels() const {
    // Meaningful for a Pixels page only, where readEncodedPage has matched the payload's length to
    // these rows.
    return {payload, ptrdiff_t(packedRowBytes(info.type, info.width)), info.width, info.height, info.type};
}

void saveEncodedPage(const ConstView& image, Resolution resolution, FileFormat format,
                     const SaveOptions& options, const std::string& path) {
    const bool binary = image.type == PixelType::Binary;
    EncodedKind kind = EncodedKind::Pixels;
    std::vector<uint8_t> payload;
    switch (format) {
    case FileFormat::Pdf:
        kind = binary ? EncodedKind::Pixels : EncodedKind::Jpeg;
        break;
    case FileFormat::Ofd:
        kind = binary ? EncodedKind::Png : EncodedKind::Jpeg;
        break;
    case FileFormat::Gif:
        break;
    default:
        fail(kFormatError, "no encoded pages for this format");
    }
    if (kind == EncodedKind::Jpeg) {
        payload = encodeJpegToMemory(image, resolution, options.jpegQuality);
    } else if (kind == EncodedKind::Png) {
        VectorSink sink;
        encodePng(image, resolution, sink);
        payload = std::move(sink.out);
    } else {
        payload = packedPixels(image);
    }
    Header header{};
    std::memcpy(header.magic, kMagic, sizeof kMagic);
    header.version = kVersion;
    header.kind = uint16_t(kind);
    header.pixelType = uint32_t(image.type);
    header.width = image.width;
    header.height = image.height;
    header.dpiX = resolution.x;
    header.dpiY = resolution.y;
    header.checksum = checksumOf(payload.data(), payload.size());
    header.payloadBytes = payload.size();
    // With O_EXCL a file already there makes open fail, so the unlink below can only hit the file
    // created here.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) failWriting(path, "cannot create " + path);
    bool good = writeAll(fd, header, payload);
    // Kept because close and unlink may change errno, from which failWriting derives the result
    // code. A failed write takes precedence over a failed close.
    int error = errno;
    if (::close(fd) != 0 && good) {
        good = false;
        error = errno;
    }
    if (!good) {
        ::unlink(path.c_str());
        errno = error;
        failWriting(path, "cannot write " + path);
    }
}

EncodedPage readEncodedPage(const std::string& path, Bytes& bytes) {
    bytes = readWholeFile(path);
    Header header{};
    // Tested first: the copy needs a full header, and the subtraction after it would wrap around
    // on a shorter file.
    if (bytes.size() < sizeof header) fail(kBadData, "page cut short: " + path);
    std::memcpy(&header, bytes.data(), sizeof header);
    const uint64_t payload = bytes.size() - sizeof header;
    // The range test on kind relies on the values of EncodedKind running without a gap from Jpeg
    // to Pixels.
    if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0 || header.version != kVersion ||
        header.kind < uint16_t(EncodedKind::Jpeg) || header.kind > uint16_t(EncodedKind::Pixels) ||
        !isValidPixelType(header.pixelType))
        fail(kBadData, "no encoded page: " + path);
    if (header.payloadBytes != payload) fail(kBadData, "page cut short: " + path);
    checkImageSize(header.width, header.height);
    EncodedPage page;
    page.kind = EncodedKind(header.kind);
    page.info.width = header.width;
    page.info.height = header.height;
    page.info.type = PixelType(header.pixelType);
    page.info.resolution = {header.dpiX, header.dpiY};
    page.payload = bytes.data() + sizeof header;
    page.size = size_t(payload);
    // Raw pixels have just one right length, rows times row bytes; the length of a JPEG or PNG
    // payload can't be predicted from the page's size.
    if (page.kind == EncodedKind::Pixels &&
        payload != uint64_t(packedRowBytes(page.info.type, page.info.width)) * page.info.height)
        fail(kBadData, "damaged page: " + path);
    if (checksumOf(page.payload, page.size) != header.checksum) fail(kBadData, "damaged page: " + path);
    return page;
}

} // namespace vl::imgfmt
