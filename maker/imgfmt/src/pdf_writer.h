// PDF files through libharu: one image per page, the page as large as the image at its resolution.
#pragma once

#include "c_free.h"
#include "codec.h"

#include <hpdf.h>

#include <memory>
#include <type_traits>
#include <string>

namespace vl::imgfmt {

class AtomicTarget;
struct EncodedPage;

class PdfWriter {
public:
    // Throws 4 when the target's folder cannot take a new file.
    explicit PdfWriter(const std::string& target);
    ~PdfWriter();
    PdfWriter(const PdfWriter&) = delete;
    PdfWriter& operator=(const PdfWriter&) = delete;
    // Black-and-white pages are stored losslessly (CCITT group 4), grey and colour as JPEG of the
    // given quality. The page measures pixels x 72 / dpi points (72 dpi when the resolution is
    // unknown).
    void addPage(const ConstView& image, Resolution resolution, int jpegQuality);
    // A page encoded before (a JPEG, or black-and-white pixels), embedded as it is; throws 0x2001 for
    // a page of another kind.
    void addEncodedPage(const EncodedPage& page);
    uint32_t pages() const { return pages_; }
    // Writes the file and replaces the target; throws 4 when that fails.
    void commit();

private:
    void addBinaryPage(const ConstView& image, Resolution resolution);
    void addJpegPage(const uint8_t* jpeg, size_t size, uint32_t width, uint32_t height,
                     Resolution resolution);
    // Puts the picture on a new page of the image's size at its resolution.
    void placePicture(HPDF_Image picture, uint32_t width, uint32_t height, Resolution resolution);

    std::unique_ptr<AtomicTarget> file_;
    CPtr<std::remove_pointer_t<HPDF_Doc>, HPDF_Free> doc_;
    uint32_t pages_ = 0;
    unsigned long lastError_ = 0;
};

} // namespace vl::imgfmt
