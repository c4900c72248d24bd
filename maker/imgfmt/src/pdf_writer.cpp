#include "pdf_writer.h"

#include "errors.h"
#include "file_io.h"
#include "jpeg_codec.h"

#include <algorithm>
#include <hpdf.h>

namespace vl::imgfmt {

namespace {

void onHaruError(HPDF_STATUS error, HPDF_STATUS, void* user) {
    *static_cast<unsigned long*>(user) = error;
}

float pageSide(uint32_t pixels, uint32_t dpi) {
    const float points = float(pixels) * 72.0f / float(dpi ? dpi : 72);
    return std::clamp(points, float(HPDF_MIN_PAGE_SIZE), float(HPDF_MAX_PAGE_SIZE));
}

} // namespace

PdfWriter::PdfWriter(const std::string& target) : file_(std::make_unique<AtomicTarget>(target)) {
    doc_.reset(HPDF_New(onHaruError, &lastError_));
    if (!doc_) fail(kOutOfMemory, "PDF");
    HPDF_SetCompressionMode(doc_.get(), HPDF_COMP_ALL);
}

PdfWriter::~PdfWriter() = default;

void PdfWriter::addPage(const ConstView& image, Resolution resolution, int jpegQuality) {
    lastError_ = 0;
    HPDF_Doc doc = doc_.get();
    HPDF_Image picture = nullptr;
    if (image.type == PixelType::Binary) {
        const size_t rowBytes = packedRowBytes(PixelType::Binary, image.width);
        std::vector<uint8_t> bits(rowBytes * image.height);
        // libharu's group 4 encoder codes set bits as black runs, the fax sense, so our bits are turned
        // over; its flag then says that decoding gives black as 0, as DeviceGray shows it.
        for (uint32_t y = 0; y < image.height; ++y) {
            uint8_t* row = bits.data() + y * rowBytes;
            std::copy_n(image.row(y), rowBytes, row);
            invertBits(row, image.width);
        }
        picture = HPDF_Image_LoadRaw1BitImageFromMem(doc, bits.data(), image.width, image.height,
                                                     HPDF_UINT(rowBytes), HPDF_FALSE, HPDF_TRUE);
    } else {
        const std::vector<uint8_t> jpeg = encodeJpegToMemory(image, resolution, jpegQuality);
        picture = HPDF_LoadJpegImageFromMem(doc, jpeg.data(), HPDF_UINT(jpeg.size()));
    }
    if (!picture) fail(kFormatError, "PDF: image cannot be added");
    HPDF_Page page = HPDF_AddPage(doc);
    if (!page) fail(kFormatError, "PDF: page cannot be added");
    const float width = pageSide(image.width, resolution.x), height = pageSide(image.height, resolution.y);
    HPDF_Page_SetWidth(page, width);
    HPDF_Page_SetHeight(page, height);
    if (HPDF_Page_DrawImage(page, picture, 0, 0, width, height) != HPDF_OK || lastError_)
        fail(kFormatError, "PDF: page cannot be drawn");
    ++pages_;
}

void PdfWriter::commit() {
    if (pages_ == 0) fail(kFormatError, "PDF: no page");
    lastError_ = 0;
    if (HPDF_SaveToFile(doc_.get(), file_->tempPath().c_str()) != HPDF_OK || lastError_)
        failWriting(file_->tempPath(), "PDF: cannot write " + file_->tempPath());
    file_->commit();
}

} // namespace vl::imgfmt
