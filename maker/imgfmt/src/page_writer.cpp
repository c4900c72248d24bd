/*
 * Chooses a PageWriter for a format and passes pages on to the encoder behind it. Writers from
 * openPageWriter build a file that takes the target's place on commit, save for single-page
 * formats in Direct mode; those from openJournalWriter write into the path itself. Either way the
 * caller adds pages in order and then commits. completeJournal repairs a journal whose writer
 * never got that far, dispatching on the same four formats as openJournalWriter.
 */
#include "page_writer.h"

#include "bmp_codec.h"
#include "encoded_page.h"
#include "errors.h"
#include "file_io.h"
#include "format_libraries.h"
#include "gif_codec.h"
#include "gif_journal.h"
#include "jpeg_codec.h"
#include "ofd_journal.h"
#include "pdf_journal.h"
#include "png_codec.h"
#include "pnm_codec.h"
#include "tiff_file.h"

#include <algorithm>

namespace vl::imgfmt {

namespace {

// JPEG, PNG, BMP and PNM: the one page is encoded straight into the temporary file, or into the
// caller's own file.
class SinglePageWriter : public PageWriter {
public:
    // The first branch is converted to the base pointer by hand because the two unique_ptr types
    // have no common type of their own for the conditional; the second then converts by itself.
    SinglePageWriter(const std::string& target, FileFormat format, TargetMode mode)
        : file_(mode == TargetMode::Direct
                    ? std::unique_ptr<FileTarget>(std::make_unique<DirectTarget>(target))
                    : std::make_unique<AtomicTarget>(target)),
          format_(format) {}
    void addPage(const ConstView& image, Resolution resolution, const SaveOptions& options) override {
        // The flag is set only once the encoder has returned, so a page that threw leaves it false
        // and commit() still refuses the file.
        if (written_) fail(kFormatError, "this format holds one page only");
        AtomicFileSink sink(*file_);
        switch (format_) {
        case FileFormat::Jpeg:
            encodeJpeg(image, resolution, options.jpegQuality, file_->stream());
            break;
        case FileFormat::Png:
            encodePng(image, resolution, sink);
            break;
        case FileFormat::Bmp:
            encodeBmp(image, resolution, sink);
            break;
        // openPageWriter passes just Ppm, Pgm and Pbm besides the three above; format_ goes along
        // to tell the encoder which of them to write.
        default:
            encodePnm(image, format_, sink);
            break;
        }
        written_ = true;
    }
    void commit() override {
        if (!written_) fail(kFormatError, "no page");
        file_->commit();
    }

private:
    std::unique_ptr<FileTarget> file_;
    FileFormat format_;
    bool written_ = false;
};

class TiffPageWriter : public PageWriter {
public:
    explicit TiffPageWriter(const std::string& target) : tiff_(target) {}
    // Writes into `path` as a journal; the second argument's type selects this constructor over
    // the one for a target to be replaced.
    TiffPageWriter(const std::string& path, TiffWriter::Journal journal) : tiff_(path, journal) {}
    void addPage(const ConstView& image, Resolution resolution, const SaveOptions& options) override {
        TiffPageOptions page;
        page.compression = options.tiffCompression;
        // TIFF has a JPEG quality of its own; options.jpegQuality has no effect here.
        page.jpegQuality = options.tiffJpegQuality;
        page.resolution = resolution;
        tiff_.addPage(image, page);
    }
    void commit() override { tiff_.commit(); }

private:
    TiffWriter tiff_;
};

class PdfJournalPageWriter : public PageWriter {
public:
    explicit PdfJournalPageWriter(const std::string& path) : pdf_(path) {}
    void addPage(const ConstView& image, Resolution resolution, const SaveOptions& options) override {
        pdf_.addPage(image, resolution, options.jpegQuality);
    }
    void commit() override { pdf_.commit(); }

private:
    PdfJournalWriter pdf_;
};

class GifJournalPageWriter : public PageWriter {
public:
    explicit GifJournalPageWriter(const std::string& path) : gif_(path) {}
    // Resolution and save options are dropped, as addFrame takes the image alone.
    void addPage(const ConstView& image, Resolution, const SaveOptions&) override { gif_.addFrame(image); }
    void commit() override { gif_.commit(); }

private:
    GifJournalWriter gif_;
};

class OfdJournalPageWriter : public PageWriter {
public:
    explicit OfdJournalPageWriter(const std::string& path) : ofd_(path) {}
    void addPage(const ConstView& image, Resolution resolution, const SaveOptions& options) override {
        ofd_.addPage(image, resolution, options.jpegQuality);
    }
    void commit() override { ofd_.commit(); }

private:
    OfdJournalWriter ofd_;
};

// Frames are reduced to palettes as they come and written on a canvas of the largest size at the end.
class GifPageWriter : public PageWriter {
public:
    explicit GifPageWriter(const std::string& target) : file_(target) {}
    void addPage(const ConstView& image, Resolution, const SaveOptions&) override {
        frames_.push_back(toPaletteFrame(image));
    }
    void addEncodedPage(const EncodedPage& page) override {
        // Only a page kept as pixels fits here; its palette is made the same way as in addPage, so
        // both kinds of page can be mixed in one file.
        if (page.kind != EncodedKind::Pixels) fail(kFormatError, "GIF: no page of this kind");
        frames_.push_back(toPaletteFrame(page.pixels()));
    }
    void commit() override {
        if (frames_.empty()) fail(kFormatError, "GIF: no frame");
        // The canvas takes the largest width and the largest height separately: frames of 100x50
        // and 80x90 give 100x90. That is known only after the last page, which is why no frame is
        // encoded before commit.
        uint32_t width = 0, height = 0;
        for (const auto& frame : frames_) {
            width = std::max(width, frame.width);
            height = std::max(height, frame.height);
        }
        AtomicFileSink sink(file_);
        GifEncoder encoder(sink, width, height);
        for (const auto& frame : frames_)
            encoder.addFrame(frame, kFrameDelayMs, -1);
        // The encoder has to finish its output before the file is committed.
        encoder.finish();
        file_.commit();
    }

private:
    static constexpr uint32_t kFrameDelayMs = 2000;
    AtomicTarget file_;
    // Every frame stays in memory until commit, in the order the pages were added.
    std::vector<PaletteFrame> frames_;
};

} // namespace

// The mode reaches the single-page writer only. A suffix that names no format leaves `format`
// Unknown, which falls out of the switch to the failure at the end.
std::unique_ptr<PageWriter> openPageWriter(const std::string& target, FileFormat format, TargetMode mode) {
    if (format == FileFormat::Unknown) format = formatFromSuffix(target);
    switch (format) {
    case FileFormat::Jpeg:
    case FileFormat::Png:
    case FileFormat::Bmp:
    case FileFormat::Ppm:
    case FileFormat::Pgm:
    case FileFormat::Pbm:
        return std::make_unique<SinglePageWriter>(target, format, mode);
    case FileFormat::Tiff:
        return std::make_unique<TiffPageWriter>(target);
    case FileFormat::Pdf:
        // PDF and OFD writers come from separate format libraries here, unlike their journal
        // writers, which are constructed directly in openJournalWriter.
        return pdfWritingLibrary().openWriter(target);
    case FileFormat::Ofd:
        return ofdLibrary().openWriter(target);
    case FileFormat::Gif:
        return std::make_unique<GifPageWriter>(target);
    case FileFormat::Unknown:
        break;
    }
    fail(kFormatError, "no image format for " + target);
}

std::unique_ptr<PageWriter> openTiffJournalWriter(const std::string& path) {
    return std::make_unique<TiffPageWriter>(path, TiffWriter::Journal{});
}

std::unique_ptr<PageWriter> openJournalWriter(const std::string& path, FileFormat format) {
    if (format == FileFormat::Unknown) format = formatFromSuffix(path);
    switch (format) {
    case FileFormat::Tiff:
        return openTiffJournalWriter(path);
    case FileFormat::Pdf:
        return std::make_unique<PdfJournalPageWriter>(path);
    case FileFormat::Gif:
        return std::make_unique<GifJournalPageWriter>(path);
    case FileFormat::Ofd:
        return std::make_unique<OfdJournalPageWriter>(path);
    // Reached by the single-page formats, which have no journal, and by a suffix that names no
    // format.
    default:
        fail(kFormatError, "no journal of this format: " + path);
    }
}

// The format must be the one the journal was written with, since each completion function looks
// for its own format's traces of a whole page. `pages` is an output; for a format without a
// journal the call throws and leaves it as it was.
std::vector<uint32_t> completeJournal(const std::string& path, FileFormat format, uint32_t& pages) {
    if (format == FileFormat::Unknown) format = formatFromSuffix(path);
    switch (format) {
    case FileFormat::Tiff:
        return completeTiffJournal(path, pages);
    case FileFormat::Pdf:
        return completePdfJournal(path, pages);
    case FileFormat::Gif:
        return completeGifJournal(path, pages);
    case FileFormat::Ofd:
        return completeOfdJournal(path, pages);
    default:
        fail(kFormatError, "no journal of this format: " + path);
    }
}

} // namespace vl::imgfmt
