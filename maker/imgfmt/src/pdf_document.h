// PDF pages rendered through poppler. poppler is not safe for use from several threads at once, so
// every call into it is serialised inside this class.
#pragma once

#include "codec.h"

#include <memory>
#include <string>

namespace poppler {
class document;
}

namespace vl::imgfmt {

class PdfDocument {
public:
    // Throws 9 when the file does not exist, 11 when it is not a PDF by content or cannot be opened.
    explicit PdfDocument(const std::string& path);
    ~PdfDocument();
    uint32_t pageCount() const { return pageCount_; }
    // The size of the page rendered at that many dots per inch, as BGR. Throws 3 for a page beyond the
    // last.
    PageInfo info(uint32_t page, double xDpi, double yDpi);
    // Renders the page; the result carries the rendering resolution.
    PageInfo render(uint32_t page, double xDpi, double yDpi, PageSink& sink);

private:
    std::unique_ptr<poppler::document> document_;
    uint32_t pageCount_ = 0;
};

} // namespace vl::imgfmt
