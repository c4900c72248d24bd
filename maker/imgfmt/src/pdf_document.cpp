#include "pdf_document.h"

#include "errors.h"
#include "file_format.h"
#include "file_io.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

namespace vl::imgfmt {

namespace {

std::mutex& popplerLock() {
    static std::mutex lock;
    return lock;
}

void ignorePopplerMessage(const std::string&, void*) {}

// Called with the lock held.
void silencePoppler() {
    static bool silenced = false;
    if (!silenced) poppler::set_debug_error_function(ignorePopplerMessage, nullptr);
    silenced = true;
}

uint32_t pixels(double points, double dpi) {
    return uint32_t(std::lround(points * dpi / 72.0));
}

// Page size in points as it shows, rotation applied.
void shownSize(const poppler::page& page, double& width, double& height) {
    const poppler::rectf box = page.page_rect(poppler::crop_box);
    width = box.width();
    height = box.height();
    const auto orientation = page.orientation();
    if (orientation == poppler::page::landscape || orientation == poppler::page::seascape)
        std::swap(width, height);
}

} // namespace

PdfDocument::PdfDocument(const std::string& path) {
    const Bytes head = readFileHead(path, kSniffBytes);
    if (formatFromContent(head.data(), head.size()) != FileFormat::Pdf) fail(kBadData, "not a PDF: " + path);
    std::lock_guard<std::mutex> hold(popplerLock());
    silencePoppler();
    document_.reset(poppler::document::load_from_file(path));
    if (!document_ || document_->is_locked()) {
        document_.reset();
        fail(kBadData, "PDF cannot be opened: " + path);
    }
    const int pages = document_->pages();
    pageCount_ = pages > 0 ? uint32_t(pages) : 0;
}

PdfDocument::~PdfDocument() {
    std::lock_guard<std::mutex> hold(popplerLock());
    document_.reset();
}

PageInfo PdfDocument::info(uint32_t page, double xDpi, double yDpi) {
    if (page >= pageCount_) fail(kInvalidArgument, "PDF: no such page");
    if (!(xDpi > 0 && yDpi > 0 && xDpi < 10000 && yDpi < 10000)) fail(kInvalidArgument, "PDF: bad scale");
    std::lock_guard<std::mutex> hold(popplerLock());
    std::unique_ptr<poppler::page> p(document_->create_page(int(page)));
    if (!p) fail(kBadData, "PDF: page cannot be read");
    double width = 0, height = 0;
    shownSize(*p, width, height);
    PageInfo info;
    info.width = pixels(width, xDpi);
    info.height = pixels(height, yDpi);
    info.type = PixelType::Bgr;
    info.resolution = {uint32_t(std::lround(xDpi)), uint32_t(std::lround(yDpi))};
    return info;
}

PageInfo PdfDocument::render(uint32_t page, double xDpi, double yDpi, PageSink& sink) {
    PageInfo expected = info(page, xDpi, yDpi);
    checkImageSize(expected.width, expected.height);
    std::unique_lock<std::mutex> hold(popplerLock());
    std::unique_ptr<poppler::page> p(document_->create_page(int(page)));
    if (!p) fail(kBadData, "PDF: page cannot be read");
    poppler::page_renderer renderer;
    renderer.set_render_hints(poppler::page_renderer::antialiasing |
                              poppler::page_renderer::text_antialiasing);
    renderer.set_image_format(poppler::image::format_bgr24);
    poppler::image image = renderer.render_page(p.get(), xDpi, yDpi);
    p.reset();
    hold.unlock();
    if (!image.is_valid() || image.width() <= 0 || image.height() <= 0)
        fail(kBadData, "PDF: page cannot be rendered");
    expected.width = uint32_t(image.width());
    expected.height = uint32_t(image.height());
    PageRows& rows = sink.allocate(expected.width, expected.height, PixelType::Bgr);
    const char* data = image.const_data();
    for (uint32_t y = 0; y < expected.height; ++y)
        std::memcpy(rows.row(y), data + size_t(y) * size_t(image.bytes_per_row()),
                    size_t(expected.width) * 3);
    return expected;
}

} // namespace vl::imgfmt
