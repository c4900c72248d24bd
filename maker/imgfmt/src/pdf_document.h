// PDF pages rendered through poppler, which lies in libVLImgFmtPdf.so beside the library and is loaded
// when the first PDF is opened (pdf_rendering.h). poppler is not safe for use from several threads at
// once, so every call into it is serialised inside this class.
#pragma once

#include "codec.h"
#include "pdf_rendering.h"

#include <string>

namespace vl::imgfmt {

// The most pixels a PDF page is rendered with: the largest page a scanner makes, A3 at 600 dpi. A PDF
// page may claim 200 inches a side; rendered at the asked resolution it would take gigabytes.
constexpr uint64_t kMaxRenderedPixels = uint64_t(7016) * 9921;

// The resolution a page is rendered at and its size in pixels there.
struct PageLayout {
    double xDpi = 0;
    double yDpi = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

// The page at the asked resolution when that keeps it within kMaxRenderedPixels; else at the highest
// lower resolution in the same proportion that does (whole dots per inch where there are any).
PageLayout fitPageToBudget(double widthPoints, double heightPoints, double xDpi, double yDpi);

class PdfDocument {
public:
    // Throws 9 when the file does not exist, 11 when it is not a PDF by content or cannot be opened,
    // 10 when libVLImgFmtPdf.so cannot be loaded (a line in the log tells why).
    explicit PdfDocument(const std::string& path);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;
    uint32_t pageCount() const { return pageCount_; }
    // The size of the page rendered at that many dots per inch (lowered for a page beyond the pixel
    // budget), as BGR, with the resolution it is rendered at. Throws 3 for a page beyond the last.
    PageInfo info(uint32_t page, double xDpi, double yDpi);
    // Renders the page into the sink's rows, with the size and resolution info() gives.
    PageInfo render(uint32_t page, double xDpi, double yDpi, PageSink& sink);

private:
    PageLayout layout(uint32_t page, double xDpi, double yDpi);

    const VLImgFmtPdfRendering* poppler_ = nullptr;
    VLImgFmtPdfDocument document_ = nullptr;
    uint32_t pageCount_ = 0;
};

} // namespace vl::imgfmt
