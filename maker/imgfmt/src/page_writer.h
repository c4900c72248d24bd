// One writer for every format: pages appended, the file replacing the target on commit.
#pragma once

#include "errors.h"
#include "file_format.h"
#include "pixels.h"

#include <memory>
#include <string>
#include <vector>

namespace vl::imgfmt {

struct EncodedPage;

// Save parameters with every default filled in.
struct SaveOptions {
    int jpegQuality = 90;
    uint16_t tiffCompression = 0; // 0: by pixel type
    int tiffJpegQuality = 80;
};

class PageWriter {
public:
    virtual ~PageWriter() = default;
    virtual void addPage(const ConstView& image, Resolution resolution, const SaveOptions& options) = 0;
    // A page with searchable words over it; only formats with a text layer (OFD) take one.
    // (Defined here, as every virtual function of the class: the format libraries beside the library
    // derive their writers from it.)
    virtual void addPageWithText(const ConstView&, Resolution, const SaveOptions&,
                                 const std::vector<TextBox>&) {
        fail(kFormatError, "this format holds no text layer");
    }
    // A page encoded before for this format (saveEncodedPage), taken without encoding it again; only
    // PDF, OFD and GIF take one.
    virtual void addEncodedPage(const EncodedPage&) {
        fail(kFormatError, "this format takes no encoded pages");
    }
    // Completes the file and renames it over the target; throws 4 when that fails.
    virtual void commit() = 0;
};

// How the writer reaches its target.
enum class TargetMode {
    Replace, // through a temporary file of its own, synced and renamed over the target on commit
    Direct,  // the single-page formats straight into the target, which the caller owns and commits
             // (the others as Replace)
};

// A writer of the given format (Unknown: by the target's suffix). Single-page formats take one page.
// Throws 0x2001 for a target whose format cannot be written, 4 when the folder cannot take the file.
std::unique_ptr<PageWriter> openPageWriter(const std::string& target, FileFormat format,
                                           TargetMode mode = TargetMode::Replace);
// A TIFF written straight into `path`, its own journal (TiffWriter's Journal); its commit syncs it.
std::unique_ptr<PageWriter> openTiffJournalWriter(const std::string& path);
// A multi-page file of the format (TIFF, PDF, OFD or GIF; Unknown: by the suffix) written straight
// into `path`, created new, its own journal: whole after every page (TiffWriter's Journal,
// PdfJournalWriter, OfdJournalWriter, GifJournalWriter); its commit syncs it. Throws 0x2001 for
// another format.
std::unique_ptr<PageWriter> openJournalWriter(const std::string& path, FileFormat format);
// Completes such a journal that its writer left without a commit (completeTiffJournal,
// completePdfJournal, completeOfdJournal, completeGifJournal): the numbers (from 0) of the pages lost, the
// pages kept in `pages`.
std::vector<uint32_t> completeJournal(const std::string& path, FileFormat format, uint32_t& pages);

} // namespace vl::imgfmt
