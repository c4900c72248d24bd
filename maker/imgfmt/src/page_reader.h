// One reader for every format: pages counted and decoded the same way whatever the file holds.
#pragma once

#include "codec.h"

#include <memory>
#include <string>

namespace vl::imgfmt {

class PageReader {
public:
    virtual ~PageReader() = default;
    virtual uint32_t pageCount() const = 0;
    // Size, type and resolution of the page as decode would give them. Throws 3 for a page beyond
    // the last.
    virtual PageInfo info(uint32_t page) = 0;
    virtual PageInfo decode(uint32_t page, PageSink& sink) = 0;
};

// Resolution at which the generic reader renders PDF pages.
constexpr double kPdfReaderDpi = 200.0;

// Opens any supported file, recognised by content. Throws 9 when it does not exist and 11 when it
// is none of the supported formats or cannot be read.
std::unique_ptr<PageReader> openPageReader(const std::string& path);

} // namespace vl::imgfmt
