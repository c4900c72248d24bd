#include "tiff_file.h"

#include "errors.h"
#include "file_io.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <sys/stat.h>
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

// The journal's own file under libtiff: once sealed (a page failed), nothing more reaches it, so
// that libtiff's flush at the close cannot link a half-written page.
struct TiffJournalFile {
    std::string path;
    int fd = -1;
    bool sealed = false;
    off_t wholeSize = 0; // the file's size after the last whole page
    ~TiffJournalFile() {
        if (fd >= 0) ::close(fd);
    }
};

namespace {

TiffJournalFile& journalOf(thandle_t handle) {
    return *static_cast<TiffJournalFile*>(handle);
}

tmsize_t journalRead(thandle_t handle, void* buffer, tmsize_t size) {
    return ::read(journalOf(handle).fd, buffer, size_t(size));
}

tmsize_t journalWrite(thandle_t handle, void* buffer, tmsize_t size) {
    TiffJournalFile& file = journalOf(handle);
    if (file.sealed) {
        errno = EIO;
        return -1;
    }
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    tmsize_t done = 0;
    while (done < size) {
        const ssize_t written = ::write(file.fd, bytes + done, size_t(size - done));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return -1;
        done += written;
    }
    return done;
}

toff_t journalSeek(thandle_t handle, toff_t offset, int whence) {
    return toff_t(::lseek(journalOf(handle).fd, off_t(offset), whence));
}

int journalClose(thandle_t) {
    return 0; // the descriptor is the journal's
}

toff_t journalSize(thandle_t handle) {
    struct stat st {};
    return ::fstat(journalOf(handle).fd, &st) == 0 ? toff_t(st.st_size) : 0;
}

int journalMap(thandle_t, void**, toff_t*) {
    return 0;
}

void journalUnmap(thandle_t, void*, toff_t) {}

} // namespace

TiffWriter::TiffWriter(const std::string& path, Journal) : journal_(std::make_unique<TiffJournalFile>()) {
    journal_->path = path;
    journal_->fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (journal_->fd < 0) failWriting(path, "TIFF: cannot create " + path);
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) fail(kOutOfMemory, "TIFF");
    TIFFOpenOptionsSetErrorHandlerExtR(options, ignoreTiffMessage, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, ignoreTiffMessage, nullptr);
    tiff_.reset(TIFFClientOpenExt(path.c_str(), "w", journal_.get(), journalRead, journalWrite, journalSeek,
                                  journalClose, journalSize, journalMap, journalUnmap, options));
    TIFFOpenOptionsFree(options);
    if (!tiff_) {
        ::unlink(path.c_str());
        failWriting(path, "TIFF: cannot write " + path);
    }
}

TiffWriter::~TiffWriter() {
    // A journal without a commit stays as its last whole page left it.
    if (journal_) journal_->sealed = true;
}

void TiffWriter::failPage() {
    const int error = errno;
    failed_ = true;
    if (journal_) {
        journal_->sealed = true;
        // What the failed page began goes; the pages before stay linked as they were.
        if (::ftruncate(journal_->fd, journal_->wholeSize) != 0) {
            // Its bytes stay at the end then, linked from nowhere.
        }
    }
    errno = error;
    failWriting(file_ ? file_->tempPath() : journal_->path, "TIFF: cannot write page");
}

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

uint32_t tiffRowsPerStrip(uint16_t compression, size_t rowBytes, uint32_t height) {
    // Group 4 codes each row against the one above: one strip, the page, codes it best.
    if (compression == COMPRESSION_CCITTFAX4) return std::max<uint32_t>(1, height);
    uint32_t rows = uint32_t(std::clamp<size_t>(kTiffStripBytes / std::max<size_t>(1, rowBytes), 1, height));
    // JPEG strips hold whole rows of 16 x 16 blocks (YCbCr pages are subsampled 2 x 2).
    if (compression == COMPRESSION_JPEG) rows = std::max<uint32_t>(16, rows / 16 * 16);
    return std::max<uint32_t>(1, rows);
}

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
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP,
                 tiffRowsPerStrip(compression, packedRowBytes(stored, image.width), image.height));

    std::vector<uint8_t> row(packedRowBytes(stored, image.width));
    for (uint32_t y = 0; y < image.height; ++y) {
        convertRow(image.row(y), image.type, row.data(), stored, image.width);
        if (minIsWhite) invertBits(row.data(), image.width);
        if (TIFFWriteScanline(tiff, row.data(), y, 0) < 0) failPage();
    }
    if (!TIFFWriteDirectory(tiff)) failPage();
    if (journal_) journal_->wholeSize = ::lseek(journal_->fd, 0, SEEK_END);
    ++pages_;
}

void TiffWriter::commit() {
    if (journal_) {
        // The whole pages are in the file already, also after a failed page.
        if (pages_ == 0) fail(kFormatError, "TIFF: no page");
        journal_->sealed = true;
        tiff_.reset();
        if (::fsync(journal_->fd) != 0) failWriting(journal_->path, "TIFF: cannot write");
        return;
    }
    if (failed_) fail(kCannotWrite, "TIFF: a page failed");
    if (pages_ == 0) fail(kFormatError, "TIFF: no page");
    const bool flushed = TIFFFlush(tiff_.get()) == 1;
    tiff_.reset();
    if (!flushed) failWriting(file_->tempPath(), "TIFF: cannot write");
    file_->commit();
}

namespace {

// Keeps the rows a decoder delivers, to check that a page can be read or to write it again.
class KeptRows : public PageSink {
public:
    PageRows& allocate(uint32_t width, uint32_t height, PixelType type) override {
        rows = PageRows(width, height, type);
        return rows;
    }
    PageRows rows;
};

// Ends the chain of directories after the directory at `offset` (a classic TIFF's): its link to the
// next goes to 0.
void endChainAfter(TIFF* tiff, int fd, toff_t offset, const std::string& path) {
    uint16_t entries = 0;
    if (::pread(fd, &entries, sizeof entries, off_t(offset)) != sizeof entries)
        fail(kBadData, "TIFF: directory cannot be read");
    if (TIFFIsByteSwapped(tiff)) TIFFSwabShort(&entries);
    const uint32_t none = 0;
    const off_t link = off_t(offset) + 2 + 12 * off_t(entries);
    if (::pwrite(fd, &none, sizeof none, link) != sizeof none)
        failWriting(path, "TIFF: cannot write " + path);
}

} // namespace

std::vector<uint32_t> completeTiffJournal(const std::string& path, uint32_t& pages) {
    pages = 0;
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) fail(kFileMissing, "no such file: " + path);
        failWriting(path, "TIFF: cannot open " + path);
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    TiffPtr tiff(openTiff(path, "r"));
    // Not even the first page was whole: the one being written is lost.
    if (!tiff) return {0};
    // The directories linked one after the other; the chain ends cleanly when the last one links to
    // none, and else at the page whose linking the writer did not finish.
    uint32_t linked = 1;
    bool clean = false;
    for (;;) {
        if (TIFFLastDirectory(tiff.get())) {
            clean = true;
            break;
        }
        if (linked >= 100000 || !TIFFReadDirectory(tiff.get())) break;
        ++linked;
    }
    tiff.reset();
    std::vector<uint32_t> lost;
    std::vector<uint32_t> readable;
    {
        TiffReader reader(path);
        for (uint32_t page = 0; page < std::min(linked, reader.pageCount()); ++page) {
            try {
                KeptRows sink;
                reader.decode(page, sink);
                readable.push_back(page);
            } catch (const FormatError&) {
                lost.push_back(page);
            }
        }
        for (uint32_t page = reader.pageCount(); page < linked; ++page)
            lost.push_back(page);
    }
    if (!clean) lost.push_back(linked);
    pages = uint32_t(readable.size());
    if (readable.empty()) return lost;
    if (readable.size() == linked && lost.size() <= 1) {
        if (!clean) {
            // Every linked page is whole: the link the writer began goes.
            TiffPtr last(openTiff(path, "r"));
            if (!last || !TIFFSetDirectory(last.get(), tdir_t(linked - 1)))
                fail(kBadData, "TIFF: cannot read " + path);
            if (TIFFIsBigTIFF(last.get())) fail(kBadData, "TIFF: unexpected layout " + path);
            endChainAfter(last.get(), fd, TIFFCurrentDirOffset(last.get()), path);
        }
        if (::fsync(fd) != 0) failWriting(path, "TIFF: cannot write " + path);
        return lost;
    }
    // A damaged page between readable ones: the readable pages are written again, each as it was
    // compressed, into a file that replaces the journal's.
    TiffReader reader(path);
    TiffWriter rewritten(path);
    for (uint32_t page : readable) {
        const TiffPageHeader header = reader.header(page);
        KeptRows sink;
        const PageInfo info = reader.decode(page, sink);
        Bitmap pixels(info.width, info.height, info.type);
        sink.rows.moveInto(pixels.mutableView());
        TiffPageOptions options;
        options.compression = header.compression;
        options.resolutionUnit = header.resolutionUnit;
        options.xResolution = header.xResolution;
        options.yResolution = header.yResolution;
        rewritten.addPage(pixels.view(), options);
    }
    rewritten.commit();
    return lost;
}

} // namespace vl::imgfmt
