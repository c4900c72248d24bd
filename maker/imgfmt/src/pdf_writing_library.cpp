// PDF writing as libVLImgFmtPdfWriting.so offers it: the page writer over PdfWriter.
#include "format_libraries.h"

#include "errors.h"
#include "pdf_writer.h"

namespace vl::imgfmt {

namespace {

// Passes each call on to the PdfWriter it owns; of the save options only the JPEG quality matters
// to a PDF.
class PdfPageWriter : public PageWriter {
public:
    explicit PdfPageWriter(const std::string& target) : pdf_(target) {}
    void addPage(const ConstView& image, Resolution resolution, const SaveOptions& options) override {
        pdf_.addPage(image, resolution, options.jpegQuality);
    }
    void addEncodedPage(const EncodedPage& page) override { pdf_.addEncodedPage(page); }
    void commit() override { pdf_.commit(); }

private:
    PdfWriter pdf_;
};

// What the PdfWriter constructor throws reaches the caller; no half-made writer is returned.
std::unique_ptr<PageWriter> openWriter(const std::string& target) {
    return std::make_unique<PdfPageWriter>(target);
}

} // namespace

const PdfWritingLibrary& pdfWritingLibraryTable() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const PdfWritingLibrary table{openWriter};
    return table;
}

} // namespace vl::imgfmt
