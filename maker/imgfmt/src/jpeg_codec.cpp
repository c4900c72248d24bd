#include "jpeg_codec.h"

#include "errors.h"

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <jpeglib.h>
#include <jerror.h>

namespace vl::imgfmt {

namespace {

// libjpeg reports errors through error_exit, which must not return: it jumps back to the caller's
// setjmp, and the caller turns the stored message into an exception outside the setjmp region.
struct JpegErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
    bool rowsComplete; // every row is decoded: a missing end marker then costs nothing
    char message[JMSG_LENGTH_MAX];
};

void onJpegError(j_common_ptr cinfo) {
    auto* manager = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, manager->message);
    longjmp(manager->jump, 1);
}

// Warnings are silent, except data that ends before the page does (the file, or the entropy-coded
// segment at a marker): that makes the page an error at once, before libjpeg invents the missing rows
// and the memory they would take.
void onJpegMessage(j_common_ptr cinfo, int level) {
    auto* manager = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    const int code = cinfo->err->msg_code;
    if (level >= 0 || manager->rowsComplete || (code != JWRN_JPEG_EOF && code != JWRN_HIT_MARKER)) return;
    std::snprintf(manager->message, sizeof manager->message, "data ends early");
    longjmp(manager->jump, 1);
}

// Each block of a Huffman-coded scan takes at least one bit, so a whole file's coefficients
// (64 two-byte values a block) need at most 1024 bytes of memory for each byte of the file; libjpeg
// keeps them for progressive and multi-scan files and is held to that, with room for small files.
constexpr size_t kCoefficientBytesPerFileByte = 1024;
constexpr size_t kLeastDecoderMemory = size_t(64) << 20;

void installErrorManager(jpeg_error_mgr*& slot, JpegErrorManager& manager) {
    slot = jpeg_std_error(&manager.pub);
    manager.pub.error_exit = onJpegError;
    manager.pub.emit_message = onJpegMessage;
    manager.rowsComplete = false;
    manager.message[0] = 0;
}

Resolution densityOf(const jpeg_decompress_struct& cinfo) {
    if (cinfo.density_unit == 1) return {cinfo.X_density, cinfo.Y_density};
    if (cinfo.density_unit == 2)
        return {uint32_t(cinfo.X_density * 2.54 + 0.5), uint32_t(cinfo.Y_density * 2.54 + 0.5)};
    return {};
}

struct DecompressGuard {
    jpeg_decompress_struct* cinfo;
    ~DecompressGuard() { jpeg_destroy_decompress(cinfo); }
};

struct CompressGuard {
    jpeg_compress_struct* cinfo;
    ~CompressGuard() { jpeg_destroy_compress(cinfo); }
};

// Adobe CMYK (stored inverted) to RGB.
void cmykRowToRgb(const uint8_t* cmyk, uint8_t* rgb, uint32_t width) {
    for (uint32_t x = 0; x < width; ++x, cmyk += 4, rgb += 3) {
        const unsigned k = cmyk[3];
        rgb[0] = uint8_t(cmyk[0] * k / 255);
        rgb[1] = uint8_t(cmyk[1] * k / 255);
        rgb[2] = uint8_t(cmyk[2] * k / 255);
    }
}

// Reads the scanlines of a started decompression into the rows rowAt(y) answers, in batches as
// libjpeg-turbo prefers them; a CMYK page a row at a time through its conversion.
template <class RowAt>
void readScanlines(jpeg_decompress_struct& cinfo, RowAt rowAt, bool cmyk, std::vector<uint8_t>& cmykRow) {
    while (cinfo.output_scanline < cinfo.output_height) {
        if (cmyk) {
            JSAMPROW row = cmykRow.data();
            const uint32_t y = cinfo.output_scanline;
            jpeg_read_scanlines(&cinfo, &row, 1);
            cmykRowToRgb(cmykRow.data(), rowAt(y), cinfo.output_width);
            continue;
        }
        JSAMPROW rows[16];
        const uint32_t first = cinfo.output_scanline;
        const uint32_t count = std::min<uint32_t>(16, cinfo.output_height - first);
        for (uint32_t i = 0; i < count; ++i)
            rows[i] = rowAt(first + i);
        jpeg_read_scanlines(&cinfo, rows, count);
    }
}

// Bytes of decoded page that a byte of the file may stand for and the page still be decoded straight
// into its final memory, taken whole at once. Huffman-coded sequential data spends at least two bits
// on each 8x8 block of each component, so any such page is well within this; a page that stands for
// more (which arithmetic coding or a progressive file's end-of-band runs allow, or a header that
// lies) is decoded into rows taken only as its data fills them.
constexpr size_t kInPlaceBytesPerFileByte = 1024;

} // namespace

namespace {

// The reduction libjpeg is asked for: 8, 4 or 2 when the longer side divided by it is still at
// least minSide, else 1 (minSide 0: the whole page).
unsigned reductionFor(uint32_t longerSide, uint32_t minSide) {
    if (minSide == 0) return 1;
    for (unsigned denominator : {8u, 4u, 2u})
        if (uint64_t(longerSide) >= uint64_t(minSide) * denominator) return denominator;
    return 1;
}

uint32_t reducedDpi(uint32_t dpi, unsigned denominator) {
    return (dpi + denominator / 2) / denominator;
}

// Reads the page as stored into full and, with a sink, decodes it into the sink at the reduction
// minSide allows; answers what was decoded (the page as stored without a sink).
PageInfo decodeJpegInto(const uint8_t* data, size_t size, uint32_t minSide, PageSink* sink, PageInfo& full) {
    jpeg_decompress_struct cinfo;
    JpegErrorManager errors;
    installErrorManager(cinfo.err, errors);
    jpeg_create_decompress(&cinfo);
    DecompressGuard guard{&cinfo};
    PageInfo info;
    std::vector<uint8_t> cmykRow;
    if (setjmp(errors.jump)) fail(kBadData, std::string("JPEG: ") + errors.message);

    cinfo.mem->max_memory_to_use = long(std::min<size_t>(
        std::max(kLeastDecoderMemory, size * kCoefficientBytesPerFileByte), size_t(LONG_MAX)));
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    const bool grey = cinfo.num_components == 1;
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
    full.width = cinfo.image_width;
    full.height = cinfo.image_height;
    full.type = grey ? PixelType::Gray : PixelType::Rgb;
    full.resolution = densityOf(cinfo);
    if (!sink) return full;
    checkImageSize(full.width, full.height);

    const unsigned denominator = reductionFor(std::max(full.width, full.height), minSide);
    cinfo.scale_num = 1;
    cinfo.scale_denom = denominator;
    jpeg_start_decompress(&cinfo);
    info.width = cinfo.output_width;
    info.height = cinfo.output_height;
    info.type = full.type;
    info.resolution = {reducedDpi(full.resolution.x, denominator),
                       reducedDpi(full.resolution.y, denominator)};
    if (cmyk) cmykRow.resize(size_t(info.width) * 4);
    const size_t pageBytes = size_t(info.width) * info.height * (grey ? 1 : 3);
    const MutableView place = pageBytes / kInPlaceBytesPerFileByte <= size
                                  ? sink->rowsInPlace(info.width, info.height, info.type)
                                  : MutableView{};
    if (place.first) {
        readScanlines(
            cinfo, [&place](uint32_t y) { return place.row(y); }, cmyk, cmykRow);
    } else {
        PageRows& rows = sink->allocate(info.width, info.height, info.type);
        readScanlines(
            cinfo, [&rows](uint32_t y) { return rows.row(y); }, cmyk, cmykRow);
    }
    errors.rowsComplete = true;
    jpeg_finish_decompress(&cinfo);
    return info;
}

} // namespace

PageInfo decodeJpeg(const uint8_t* data, size_t size, PageSink* sink) {
    PageInfo full;
    return decodeJpegInto(data, size, 0, sink, full);
}

namespace {

J_COLOR_SPACE inputSpaceOf(PixelType type) {
    switch (type) {
    case PixelType::Rgb:
        return JCS_RGB;
    case PixelType::Bgr:
        return JCS_EXT_BGR;
    case PixelType::Bgra:
        return JCS_EXT_BGRX;
    case PixelType::Rgba:
        return JCS_EXT_RGBX;
    default:
        return JCS_GRAYSCALE;
    }
}

// Compresses the view into whatever destination setDestination installs.
template <class SetDestination>
void compress(const ConstView& image, Resolution resolution, int quality, SetDestination setDestination) {
    jpeg_compress_struct cinfo;
    JpegErrorManager errors;
    installErrorManager(cinfo.err, errors);
    jpeg_create_compress(&cinfo);
    CompressGuard guard{&cinfo};
    std::vector<uint8_t> greyRow;
    if (setjmp(errors.jump))
        fail(errors.pub.msg_code == JERR_FILE_WRITE ? writeFailureCode() : kFormatError,
             std::string("JPEG: ") + errors.message);

    setDestination(cinfo);
    cinfo.image_width = image.width;
    cinfo.image_height = image.height;
    const J_COLOR_SPACE space = inputSpaceOf(image.type);
    cinfo.in_color_space = space;
    cinfo.input_components = space == JCS_GRAYSCALE ? 1 : space == JCS_RGB || space == JCS_EXT_BGR ? 3 : 4;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, std::clamp(quality, 1, 100), TRUE);
    if (resolution.x && resolution.y) {
        cinfo.density_unit = 1;
        cinfo.X_density = uint16_t(std::min<uint32_t>(resolution.x, 65535));
        cinfo.Y_density = uint16_t(std::min<uint32_t>(resolution.y, 65535));
    }
    jpeg_start_compress(&cinfo, TRUE);
    const bool binary = image.type == PixelType::Binary;
    if (binary) greyRow.resize(image.width);
    while (cinfo.next_scanline < cinfo.image_height) {
        const uint32_t y = cinfo.next_scanline;
        JSAMPROW row;
        if (binary) {
            convertRow(image.row(y), PixelType::Binary, greyRow.data(), PixelType::Gray, image.width);
            row = greyRow.data();
        } else {
            row = const_cast<JSAMPROW>(image.row(y));
        }
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
}

// A file destination whose bytes head for the disk while the page is still being compressed: each
// full buffer is written to the file and its write-out started at once, so that the sync committing
// the file finds little left to wait for. The bytes are those the plain stdio destination writes.
struct EarlyWriteDestination {
    static constexpr size_t kChunk = size_t(64) << 10;

    jpeg_destination_mgr pub;
    FILE* file;
    JOCTET* buffer;

    static void init(j_compress_ptr cinfo) {
        auto* self = reinterpret_cast<EarlyWriteDestination*>(cinfo->dest);
        self->pub.next_output_byte = self->buffer;
        self->pub.free_in_buffer = kChunk;
    }

    static boolean emptyBuffer(j_compress_ptr cinfo) {
        auto* self = reinterpret_cast<EarlyWriteDestination*>(cinfo->dest);
        self->put(cinfo, kChunk);
        if (std::fflush(self->file) != 0) ERREXIT(cinfo, JERR_FILE_WRITE);
        // Only a start, of every page not yet under way: a write-out that fails shows in the sync of
        // the commit.
        ::sync_file_range(fileno(self->file), 0, 0, SYNC_FILE_RANGE_WRITE);
        init(cinfo);
        return TRUE;
    }

    static void term(j_compress_ptr cinfo) {
        auto* self = reinterpret_cast<EarlyWriteDestination*>(cinfo->dest);
        self->put(cinfo, kChunk - self->pub.free_in_buffer);
    }

    void put(j_compress_ptr cinfo, size_t count) {
        if (count && std::fwrite(buffer, 1, count, file) != count) ERREXIT(cinfo, JERR_FILE_WRITE);
    }
};

} // namespace

void encodeJpeg(const ConstView& image, Resolution resolution, int quality, FILE* out) {
    // Made before the compression, whose error path jumps over destructors.
    std::vector<JOCTET> buffer(EarlyWriteDestination::kChunk);
    EarlyWriteDestination destination{};
    destination.file = out;
    destination.buffer = buffer.data();
    destination.pub.init_destination = &EarlyWriteDestination::init;
    destination.pub.empty_output_buffer = &EarlyWriteDestination::emptyBuffer;
    destination.pub.term_destination = &EarlyWriteDestination::term;
    compress(image, resolution, quality,
             [&destination](jpeg_compress_struct& cinfo) { cinfo.dest = &destination.pub; });
}

std::vector<uint8_t> encodeJpegToMemory(const ConstView& image, Resolution resolution, int quality) {
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    struct Free {
        unsigned char*& buffer;
        ~Free() { std::free(buffer); }
    } freeBuffer{buffer};
    compress(image, resolution, quality,
             [&](jpeg_compress_struct& cinfo) { jpeg_mem_dest(&cinfo, &buffer, &length); });
    return std::vector<uint8_t>(buffer, buffer + length);
}

PageInfo decodeJpegReduced(const uint8_t* data, size_t size, uint32_t minSide, PageSink& sink,
                           PageInfo& full) {
    return decodeJpegInto(data, size, minSide, &sink, full);
}

} // namespace vl::imgfmt
