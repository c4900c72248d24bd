#include "tiff_file.h"

#include "errors.h"
#include "file_io.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <fcntl.h>
#include <tiffio.h>
#include <unistd.h>

namespace vl::imgfmt {

namespace {

// libtiff prints warnings and errors to stderr by default; this library reports through result codes.
// The handlers belong to each handle, so other users of libtiff in the process keep theirs.
int ignoreTiffMessage(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

// The largest single block libtiff may take for one handle, against damaged sizes (a strip or tile
// that claims more than this is refused).
constexpr tmsize_t kMaxTiffAllocation = tmsize_t(256) << 20;

TIFF* openTiff(const std::string& path, const char* mode) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) fail(kOutOfMemory, "TIFF");
    TIFFOpenOptionsSetErrorHandlerExtR(options, ignoreTiffMessage, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, ignoreTiffMessage, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxTiffAllocation);
    TIFF* tiff = TIFFOpenExt(path.c_str(), mode, options);
    TIFFOpenOptionsFree(options);
    return tiff;
}

} // namespace

TiffReader::TiffReader(const std::string& path) {
    if (!fileExists(path) && ::access(path.c_str(), F_OK) != 0) fail(kFileMissing, "no such file: " + path);
    tiff_.reset(openTiff(path, "r"));
    if (!tiff_) fail(kBadData, "TIFF: cannot open " + path);
    do {
        ++pageCount_;
    } while (pageCount_ < 100000 && TIFFReadDirectory(tiff_.get()));
    TIFFSetDirectory(tiff_.get(), 0);
}

void TiffReader::select(uint32_t page) {
    if (page >= pageCount_) fail(kInvalidArgument, "TIFF: no such page");
    if (TIFFCurrentDirectory(tiff_.get()) != page && !TIFFSetDirectory(tiff_.get(), tdir_t(page)))
        fail(kBadData, "TIFF: cannot read page");
}

namespace {
bool directlyReadable(TIFF* tiff, const TiffPageHeader& h);
} // namespace

TiffPageHeader TiffReader::header(uint32_t page) {
    select(page);
    TIFF* const tiff = tiff_.get();
    TiffPageHeader h;
    uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &h.bitsPerSample);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &h.samplesPerPixel);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &h.compression);
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &h.photometric))
        h.photometric = h.samplesPerPixel >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &h.resolutionUnit);
    TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &h.xResolution);
    TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &h.yResolution);
    h.page.width = width;
    h.page.height = height;
    const double perInch = h.resolutionUnit == RESUNIT_CENTIMETER ? 2.54
                           : h.resolutionUnit == RESUNIT_INCH     ? 1
                                                                  : 0;
    auto dpi = [perInch](float value) {
        const double inches = value * perInch;
        return inches > 0 && inches < 1e6 ? uint32_t(inches + 0.5) : 0u;
    };
    h.page.resolution = {dpi(h.xResolution), dpi(h.yResolution)};
    const bool grey = h.photometric == PHOTOMETRIC_MINISBLACK || h.photometric == PHOTOMETRIC_MINISWHITE;
    if (grey && h.samplesPerPixel == 1 && h.bitsPerSample == 1)
        h.page.type = PixelType::Binary;
    else if (grey && h.samplesPerPixel == 1)
        h.page.type = PixelType::Gray;
    else if (h.samplesPerPixel >= 4 || (grey && h.samplesPerPixel == 2))
        h.page.type = PixelType::Rgba;
    else
        h.page.type = PixelType::Rgb;
    // Layouts read through libtiff's RGBA reader come out as colour.
    if (!directlyReadable(tiff, h) && h.page.type != PixelType::Rgba) h.page.type = PixelType::Rgb;
    return h;
}

namespace {

// Strip- or scanline-readable layouts decoded directly; the rest goes through libtiff's RGBA reader.
bool directlyReadable(TIFF* tiff, const TiffPageHeader& h) {
    uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    if (TIFFIsTiled(tiff) || planar != PLANARCONFIG_CONTIG) return false;
    const bool grey = h.photometric == PHOTOMETRIC_MINISBLACK || h.photometric == PHOTOMETRIC_MINISWHITE;
    if (grey && h.samplesPerPixel == 1 && (h.bitsPerSample == 1 || h.bitsPerSample == 8)) return true;
    const bool rgb = h.photometric == PHOTOMETRIC_RGB ||
                     (h.photometric == PHOTOMETRIC_YCBCR && h.compression == COMPRESSION_JPEG);
    return rgb && h.bitsPerSample == 8 && (h.samplesPerPixel == 3 || h.samplesPerPixel == 4);
}

// Strips are decoded whole up to this size; a taller strip is decoded a row at a time, so that what
// it claims costs memory only as its rows decode.
constexpr size_t kMaxStripBuffer = size_t(16) << 20;

void putRow(uint8_t* out, const uint8_t* in, size_t bytes, bool invert, const PageRows& rows) {
    std::memcpy(out, in, bytes);
    if (!invert) return;
    if (rows.type() == PixelType::Binary)
        invertBits(out, rows.width());
    else
        for (size_t i = 0; i < bytes; ++i)
            out[i] = uint8_t(255 - out[i]);
}

void readStrips(TIFF* tiff, const TiffPageHeader& h, PageRows& rows) {
    const tmsize_t scanline = TIFFScanlineSize(tiff);
    const size_t needed = packedRowBytes(rows.type(), rows.width());
    if (scanline <= 0 || size_t(scanline) < needed) fail(kBadData, "TIFF: bad row size");
    uint32_t rowsPerStrip = h.page.height;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    rowsPerStrip = std::clamp<uint32_t>(rowsPerStrip, 1, h.page.height);
    const bool invert = h.photometric == PHOTOMETRIC_MINISWHITE;
    if (size_t(scanline) * rowsPerStrip > kMaxStripBuffer) {
        std::vector<uint8_t> line(static_cast<size_t>(scanline));
        for (uint32_t y = 0; y < h.page.height; ++y) {
            if (TIFFReadScanline(tiff, line.data(), y, 0) < 0) fail(kBadData, "TIFF: row cannot be read");
            putRow(rows.row(y), line.data(), needed, invert, rows);
        }
        return;
    }
    std::vector<uint8_t> strip(size_t(scanline) * rowsPerStrip);
    for (uint32_t first = 0; first < h.page.height; first += rowsPerStrip) {
        const uint32_t count = std::min(rowsPerStrip, h.page.height - first);
        const tmsize_t want = tmsize_t(scanline) * count;
        if (TIFFReadEncodedStrip(tiff, TIFFComputeStrip(tiff, first, 0), strip.data(), want) < want)
            fail(kBadData, "TIFF: strip cannot be read");
        for (uint32_t r = 0; r < count; ++r)
            putRow(rows.row(first + r), strip.data() + size_t(r) * size_t(scanline), needed, invert, rows);
    }
}

// Rows the RGBA reader is asked for at a time: a whole strip or row of tiles when that is small,
// else as many rows as fit this size (the reader then decodes a tall strip again for each part).
constexpr size_t kMaxRgbaBuffer = size_t(16) << 20;

void readThroughRgba(TIFF* tiff, const TiffPageHeader& h, PageRows& rows) {
    char message[1024] = "";
    TIFFRGBAImage image;
    if (!TIFFRGBAImageOK(tiff, message) || !TIFFRGBAImageBegin(&image, tiff, 0, message))
        fail(kBadData, std::string("TIFF: page cannot be read: ") + message);
    struct End {
        TIFFRGBAImage* image;
        ~End() { TIFFRGBAImageEnd(image); }
    } end{&image};
    image.req_orientation = ORIENTATION_TOPLEFT;
    uint32_t band = 0;
    if (TIFFIsTiled(tiff))
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &band);
    else
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &band);
    const uint32_t fitting = uint32_t(std::max<size_t>(kMaxRgbaBuffer / (size_t(h.page.width) * 4), 1));
    band = std::clamp<uint32_t>(band, 1, std::min(fitting, h.page.height));
    std::vector<uint32_t> raster(size_t(h.page.width) * band);
    const int bytes = rows.type() == PixelType::Rgba ? 4 : 3;
    for (uint32_t first = 0; first < h.page.height; first += band) {
        const uint32_t count = std::min(band, h.page.height - first);
        image.row_offset = int(first);
        image.col_offset = 0;
        if (!TIFFRGBAImageGet(&image, raster.data(), h.page.width, count))
            fail(kBadData, "TIFF: page cannot be read");
        for (uint32_t r = 0; r < count; ++r) {
            const uint32_t* in = raster.data() + size_t(r) * h.page.width;
            uint8_t* out = rows.row(first + r);
            for (uint32_t x = 0; x < h.page.width; ++x, out += bytes) {
                out[0] = uint8_t(TIFFGetR(in[x]));
                out[1] = uint8_t(TIFFGetG(in[x]));
                out[2] = uint8_t(TIFFGetB(in[x]));
                if (bytes == 4) out[3] = uint8_t(TIFFGetA(in[x]));
            }
        }
    }
}

} // namespace

PageInfo TiffReader::decode(uint32_t page, PageSink& sink) {
    TiffPageHeader h = header(page);
    checkImageSize(h.page.width, h.page.height);
    const bool direct = directlyReadable(tiff_.get(), h);
    if (direct && h.photometric == PHOTOMETRIC_YCBCR)
        TIFFSetField(tiff_.get(), TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    PageRows& rows = sink.allocate(h.page.width, h.page.height, h.page.type);
    if (direct)
        readStrips(tiff_.get(), h, rows);
    else
        readThroughRgba(tiff_.get(), h, rows);
    return h.page;
}

TiffWriter::TiffWriter(const std::string& target) : file_(std::make_unique<AtomicTarget>(target)) {
    tiff_.reset(openTiff(file_->tempPath(), "w"));
    if (!tiff_) failWriting(target, "TIFF: cannot write beside " + target);
}

TiffWriter::~TiffWriter() = default;

namespace {

uint16_t suitableCompression(uint16_t wanted, PixelType type) {
    const bool binary = type == PixelType::Binary;
    switch (wanted) {
    case COMPRESSION_NONE:
    case COMPRESSION_LZW:
        return wanted;
    case COMPRESSION_CCITTFAX4:
        return binary ? wanted : COMPRESSION_LZW;
    case COMPRESSION_JPEG:
        return binary ? COMPRESSION_CCITTFAX4 : wanted;
    default:
        return binary ? COMPRESSION_CCITTFAX4 : COMPRESSION_LZW;
    }
}

} // namespace

void TiffWriter::addPage(const ConstView& image, const TiffPageOptions& options) {
    if (failed_) fail(kCannotWrite, "TIFF: an earlier page failed");
    TIFF* const tiff = tiff_.get();
    const PixelType stored = image.type == PixelType::Bgr    ? PixelType::Rgb
                             : image.type == PixelType::Bgra ? PixelType::Rgba
                                                             : image.type;
    const uint16_t compression = suitableCompression(options.compression, stored);
    const uint16_t samples = stored == PixelType::Rgb ? 3 : stored == PixelType::Rgba ? 4 : 1;
    const bool binary = stored == PixelType::Binary;
    // CCITT pages follow the fax convention (a set bit is black); the others store VLBase's sense.
    const bool minIsWhite = compression == COMPRESSION_CCITTFAX4;
    const bool ycbcr = compression == COMPRESSION_JPEG && samples == 3;

    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, pages_ ? FILETYPE_PAGE : 0);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, image.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, image.height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, binary ? 1 : 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
    if (samples == 4) {
        const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    uint16_t photometric = samples >= 3 ? PHOTOMETRIC_RGB
                           : minIsWhite ? PHOTOMETRIC_MINISWHITE
                                        : PHOTOMETRIC_MINISBLACK;
    if (ycbcr) photometric = PHOTOMETRIC_YCBCR;
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
    if (compression == COMPRESSION_JPEG) {
        TIFFSetField(tiff, TIFFTAG_JPEGQUALITY, std::clamp(options.jpegQuality, 1, 100));
        if (ycbcr) TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
    float xRes = options.xResolution, yRes = options.yResolution;
    uint16_t unit = options.resolutionUnit;
    if (!(xRes > 0 && yRes > 0)) {
        xRes = float(options.resolution.x);
        yRes = float(options.resolution.y);
        unit = RESUNIT_INCH;
    }
    if (xRes > 0 && yRes > 0) {
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT,
                     unit == RESUNIT_CENTIMETER ? RESUNIT_CENTIMETER : RESUNIT_INCH);
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, xRes);
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, yRes);
    }
    TIFFSetField(tiff, TIFFTAG_PAGENUMBER, uint16_t(pages_), uint16_t(0));
    uint32_t rowsPerStrip = TIFFDefaultStripSize(tiff, 0);
    if (compression == COMPRESSION_JPEG) rowsPerStrip = std::max<uint32_t>(16, rowsPerStrip / 16 * 16);
    if (compression == COMPRESSION_CCITTFAX4) rowsPerStrip = image.height;
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);

    std::vector<uint8_t> row(packedRowBytes(stored, image.width));
    for (uint32_t y = 0; y < image.height; ++y) {
        convertRow(image.row(y), image.type, row.data(), stored, image.width);
        if (minIsWhite) invertBits(row.data(), image.width);
        if (TIFFWriteScanline(tiff, row.data(), y, 0) < 0) {
            failed_ = true;
            failWriting(file_->tempPath(), "TIFF: cannot write page");
        }
    }
    if (!TIFFWriteDirectory(tiff)) {
        failed_ = true;
        failWriting(file_->tempPath(), "TIFF: cannot write page");
    }
    ++pages_;
}

void TiffWriter::commit() {
    if (failed_) fail(kCannotWrite, "TIFF: a page failed");
    if (pages_ == 0) fail(kFormatError, "TIFF: no page");
    const bool flushed = TIFFFlush(tiff_.get()) == 1;
    tiff_.reset();
    if (!flushed) failWriting(file_->tempPath(), "TIFF: cannot write");
    file_->commit();
}

} // namespace vl::imgfmt
