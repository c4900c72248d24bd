// TIFF files through libtiff: a multi-page reader and a multi-page writer.
#pragma once

#include "c_free.h"
#include "codec.h"

#include <tiffio.h>

#include <memory>
#include <string>
#include <vector>

namespace vl::imgfmt {

class AtomicTarget;
struct TiffJournalFile;

struct TiffPageHeader {
    PageInfo page;
    uint16_t bitsPerSample = 0;
    uint16_t samplesPerPixel = 0;
    uint16_t compression = 0;
    uint16_t photometric = 0;
    float xResolution = 0;
    float yResolution = 0;
    uint16_t resolutionUnit = 0;
};

using TiffPtr = CPtr<TIFF, TIFFClose>;

// Owns its open file, so it is never copied.
class TiffReader {
public:
    // Throws 9 when the file does not exist, 11 when it is no readable TIFF.
    explicit TiffReader(const std::string& path);
    TiffReader(const TiffReader&) = delete;
    TiffReader& operator=(const TiffReader&) = delete;
    uint32_t pageCount() const { return pageCount_; }
    // Throws 3 for a page beyond the last.
    TiffPageHeader header(uint32_t page);
    // Decodes the page: 1-bit as black-and-white, 8-bit grey as grey, RGB as RGB, with alpha RGBA;
    // every other layout through libtiff's RGBA reader. Throws 11 for damaged data.
    PageInfo decode(uint32_t page, PageSink& sink);

private:
    void select(uint32_t page);
    TiffPtr tiff_;
    uint32_t pageCount_ = 0;
};

struct TiffPageOptions {
    uint16_t compression = 0; // 0: CCITT group 4 for black-and-white, else LZW
    int jpegQuality = 80;
    Resolution resolution; // used when the fields below are 0
    uint16_t resolutionUnit = 2;
    float xResolution = 0;
    float yResolution = 0;
};

// Bytes of raw pixels a written strip holds about. libtiff's own default (8 KiB) makes a strip of
// one row of a colour page, and LZW begins its table anew with every strip: strips this large compress
// like whole pages, while a reader still needs only this much for one strip.
inline constexpr size_t kTiffStripBytes = size_t(256) << 10;

// Rows per strip of a page written with the compression: about kTiffStripBytes of rows, at least
// one; JPEG strips a multiple of 16 rows; a Group 4 page one strip.
uint32_t tiffRowsPerStrip(uint16_t compression, size_t rowBytes, uint32_t height);

// Owns its temporary file and the TIFF handle on it, so it is never copied.
class TiffWriter {
public:
    // Opens a temporary file beside the target; throws 4 when it cannot.
    explicit TiffWriter(const std::string& target);
    // A file that is its own journal: written straight into `path`, created new (never over a file
    // that is there; 4 then, 12 on a full disk). Each page is a whole directory of the file, linked
    // from the one before, once addPage returns, so the file holds every page added whatever becomes
    // of the process. A page that fails leaves the pages before it as they were, and nothing more is
    // written. commit() syncs the file; without a commit it stays as it is.
    struct Journal {};
    TiffWriter(const std::string& path, Journal);
    ~TiffWriter();
    TiffWriter(const TiffWriter&) = delete;
    TiffWriter& operator=(const TiffWriter&) = delete;
    // Appends one page. Compressions that do not suit the pixels are replaced: JPEG on
    // black-and-white by CCITT group 4, CCITT on grey or colour by LZW. BGR and BGRA are stored as
    // RGB and RGBA.
    void addPage(const ConstView& image, const TiffPageOptions& options);
    uint32_t pages() const { return pages_; }
    // Completes the file and replaces the target; throws 4 when that fails.
    void commit();

private:
    void failPage();

    std::unique_ptr<AtomicTarget> file_;
    std::unique_ptr<TiffJournalFile> journal_; // instead of file_
    TiffPtr tiff_;                             // closed before the temporary file goes
    uint32_t pages_ = 0;
    bool failed_ = false;
};

// Completes a journal that its writer left without a commit (its process ended): the file keeps
// every page that can be read, in order, and is synced. A page that cannot be read (the one being
// written when the writer ended, or a damaged one) goes; the numbers (from 0) of those that went
// are answered, `pages` receives the number kept. A file with no whole page keeps none. Throws 9
// when the file is missing, 4 (12 on a full disk) when it cannot be written.
std::vector<uint32_t> completeTiffJournal(const std::string& path, uint32_t& pages);

} // namespace vl::imgfmt
