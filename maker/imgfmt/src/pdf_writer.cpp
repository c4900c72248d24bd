/*
 * Builds a PDF document in memory with libharu, one picture per page, and saves it at commit.
 * Black-and-white pixels go in as packed rows, other pages as JPEG data, and both ways meet in
 * placePicture, which makes, sizes and counts the page. libharu's errors arrive through a callback
 * that stores the code in lastError_, so adding a page or committing clears it first and checks it
 * afterwards. The save goes to the temporary path of the AtomicTarget, whose own commit comes
 * last.
 */
#include "pdf_writer.h"

#include "encoded_page.h"
#include "errors.h"
#include "file_io.h"
#include "jpeg_codec.h"

#include <algorithm>
#include <hpdf.h>

namespace vl::imgfmt {

namespace {

// Only records the code and returns, so no C++ exception passes through libharu's C code. The
// callers turn it into a failure.
void onHaruError(HPDF_STATUS error, HPDF_STATUS, void* user) {
    *static_cast<unsigned long*>(user) = error;
}

// 2480 pixels at 300 dpi give 595.2 points. Sides outside libharu's limits are clamped, each on
// its own, and the picture is then stretched to the clamped page.
float pageSide(uint32_t pixels, uint32_t dpi) {
    const float points = float(pixels) * 72.0f / float(dpi ? dpi : 72);
    return std::clamp(points, float(HPDF_MIN_PAGE_SIZE), float(HPDF_MAX_PAGE_SIZE));
}

} // namespace

PdfWriter::PdfWriter(const std::string& target) : file_(std::make_unique<AtomicTarget>(target)) {
    // libharu keeps the address of lastError_, so this object must not move while the document
    // exists.
    doc_.reset(HPDF_New(onHaruError, &lastError_));
    if (!doc_) fail(kOutOfMemory, "PDF");
    HPDF_SetCompressionMode(doc_.get(), HPDF_COMP_ALL);
}

// Defined here because the header only declares AtomicTarget, and unique_ptr needs the whole type
// to delete it.
PdfWriter::~PdfWriter() = default;

void PdfWriter::addBinaryPage(const ConstView& image, Resolution resolution) {
    const size_t rowBytes = packedRowBytes(PixelType::Binary, image.width);
    std::vector<uint8_t> bits(rowBytes * image.height);
    // libharu's group 4 encoder codes set bits as black runs, the fax sense, so our bits are turned
    // over; its flag then says that decoding gives black as 0, as DeviceGray shows it.
    for (uint32_t y = 0; y < image.height; ++y) {
        uint8_t* row = bits.data() + y * rowBytes;
        std::copy_n(image.row(y), rowBytes, row);
        invertBits(row, image.width);
    }
    HPDF_Image picture = HPDF_Image_LoadRaw1BitImageFromMem(
        doc_.get(), bits.data(), image.width, image.height, HPDF_UINT(rowBytes), HPDF_FALSE, HPDF_TRUE);
    placePicture(picture, image.width, image.height, resolution);
}

void PdfWriter::addJpegPage(const uint8_t* jpeg, size_t size, uint32_t width, uint32_t height,
                            Resolution resolution) {
    // libharu takes a 32-bit size; a larger one would be cut off by the cast.
    if (size > 0xFFFFFFFFu) fail(kFormatError, "PDF: image too large");
    // A JPEG that libharu refuses gives a null picture, which placePicture reports.
    placePicture(HPDF_LoadJpegImageFromMem(doc_.get(), jpeg, HPDF_UINT(size)), width, height, resolution);
}

void PdfWriter::placePicture(HPDF_Image picture, uint32_t width, uint32_t height, Resolution resolution) {
    if (!picture) fail(kFormatError, "PDF: image cannot be added");
    HPDF_Page page = HPDF_AddPage(doc_.get());
    if (!page) fail(kFormatError, "PDF: page cannot be added");
    const float pageWidth = pageSide(width, resolution.x), pageHeight = pageSide(height, resolution.y);
    HPDF_Page_SetWidth(page, pageWidth);
    HPDF_Page_SetHeight(page, pageHeight);
    // The results of the two size calls are not looked at; an error in them shows here through
    // lastError_.
    if (HPDF_Page_DrawImage(page, picture, 0, 0, pageWidth, pageHeight) != HPDF_OK || lastError_)
        fail(kFormatError, "PDF: page cannot be drawn");
    ++pages_;
}

void PdfWriter::addPage(const ConstView& image, Resolution resolution, int jpegQuality) {
    lastError_ = 0;
    if (image.type == PixelType::Binary) {
        addBinaryPage(image, resolution);
    } else {
        const std::vector<uint8_t> jpeg = encodeJpegToMemory(image, resolution, jpegQuality);
        addJpegPage(jpeg.data(), jpeg.size(), image.width, image.height, resolution);
    }
}

void PdfWriter::addEncodedPage(const EncodedPage& page) {
    lastError_ = 0;
    const PageInfo& info = page.info;
    // JPEG data goes in without being encoded again; pixels are taken only when black-and-white,
    // as there is no quality here to encode others with.
    if (page.kind == EncodedKind::Jpeg)
        addJpegPage(page.payload, page.size, info.width, info.height, info.resolution);
    else if (page.kind == EncodedKind::Pixels && info.type == PixelType::Binary)
        addBinaryPage(page.pixels(), info.resolution);
    else
        fail(kFormatError, "PDF: no page of this kind");
}

void PdfWriter::commit() {
    if (pages_ == 0) fail(kFormatError, "PDF: no page");
    lastError_ = 0;
    if (HPDF_SaveToFile(doc_.get(), file_->tempPath().c_str()) != HPDF_OK || lastError_)
        failWriting(file_->tempPath(), "PDF: cannot write " + file_->tempPath());
    file_->commit();
}

} // namespace vl::imgfmt
