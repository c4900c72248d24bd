#include "pdf_document.h"

#include "errors.h"
#include "file_format.h"
#include "file_io.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>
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

// A lower resolution in the same proportion to the asked one: whole dots per inch where there are
// any, so that the page's resolution fields state it exactly.
double reducedDpi(double dpi, double factor) {
    const double reduced = dpi * factor;
    return reduced >= 1.0 ? std::floor(reduced) : reduced;
}

PageInfo pageInfoOf(const PageLayout& layout) {
    PageInfo info;
    info.width = layout.width;
    info.height = layout.height;
    info.type = PixelType::Bgr;
    info.resolution = {uint32_t(std::lround(layout.xDpi)), uint32_t(std::lround(layout.yDpi))};
    return info;
}

// Bytes of BGR rendered at a time: a page is rendered in stripes of about this size.
constexpr size_t kStripeBytes = 32u << 20;

// Rows of a stripe: about kStripeBytes of BGR, at least one row.
uint32_t stripeRows(uint32_t width) {
    const size_t rowBytes = size_t(width) * 3;
    return uint32_t(std::max<size_t>(1, std::min<size_t>(kStripeBytes / rowBytes, UINT32_MAX)));
}

} // namespace

PageLayout fitPageToBudget(double widthPoints, double heightPoints, double xDpi, double yDpi) {
    PageLayout layout{xDpi, yDpi, pixels(widthPoints, xDpi), pixels(heightPoints, yDpi)};
    const double asked = double(layout.width) * double(layout.height);
    if (asked <= double(kMaxRenderedPixels)) return layout;
    // Pixels grow with the square of the resolution; rounding may leave the page a row or a column
    // over the budget, which the next, slightly smaller factor takes away.
    double factor = std::sqrt(double(kMaxRenderedPixels) / asked);
    for (int attempt = 0; attempt < 8; ++attempt, factor *= 0.999) {
        layout.xDpi = reducedDpi(xDpi, factor);
        layout.yDpi = reducedDpi(yDpi, factor);
        layout.width = std::max<uint32_t>(1, pixels(widthPoints, layout.xDpi));
        layout.height = std::max<uint32_t>(1, pixels(heightPoints, layout.yDpi));
        if (uint64_t(layout.width) * layout.height <= kMaxRenderedPixels) break;
    }
    return layout;
}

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

PageLayout PdfDocument::layout(uint32_t page, double xDpi, double yDpi) {
    if (page >= pageCount_) fail(kInvalidArgument, "PDF: no such page");
    if (!(xDpi > 0 && yDpi > 0 && xDpi < 10000 && yDpi < 10000)) fail(kInvalidArgument, "PDF: bad scale");
    std::lock_guard<std::mutex> hold(popplerLock());
    std::unique_ptr<poppler::page> p(document_->create_page(int(page)));
    if (!p) fail(kBadData, "PDF: page cannot be read");
    double width = 0, height = 0;
    shownSize(*p, width, height);
    return fitPageToBudget(width, height, xDpi, yDpi);
}

PageInfo PdfDocument::info(uint32_t page, double xDpi, double yDpi) {
    return pageInfoOf(layout(page, xDpi, yDpi));
}

PageInfo PdfDocument::render(uint32_t page, double xDpi, double yDpi, PageSink& sink) {
    const PageLayout fitted = layout(page, xDpi, yDpi);
    checkImageSize(fitted.width, fitted.height);
    // The page goes into the sink a stripe at a time: poppler renders a stripe into a bitmap of its
    // own and hands a copy of it, so a whole page rendered at once would cost three pages of memory.
    sink.beginRows(fitted.width, fitted.height, PixelType::Bgr);
    std::vector<uint8_t> white(size_t(fitted.width) * 3, 0xFF);
    std::lock_guard<std::mutex> hold(popplerLock());
    std::unique_ptr<poppler::page> p(document_->create_page(int(page)));
    if (!p) fail(kBadData, "PDF: page cannot be read");
    poppler::page_renderer renderer;
    renderer.set_render_hints(poppler::page_renderer::antialiasing |
                              poppler::page_renderer::text_antialiasing);
    renderer.set_image_format(poppler::image::format_bgr24);
    const uint32_t step = stripeRows(fitted.width);
    for (uint32_t top = 0; top < fitted.height; top += step) {
        const uint32_t count = std::min(step, fitted.height - top);
        const poppler::image stripe = renderer.render_page(p.get(), fitted.xDpi, fitted.yDpi, 0, int(top),
                                                           int(fitted.width), int(count));
        if (!stripe.is_valid() || stripe.width() <= 0 || stripe.height() <= 0)
            fail(kBadData, "PDF: page cannot be rendered");
        const auto* data = reinterpret_cast<const uint8_t*>(stripe.const_data());
        if (uint32_t(stripe.width()) >= fitted.width && uint32_t(stripe.height()) >= count) {
            for (uint32_t y = 0; y < count; ++y)
                sink.putRow(top + y, data + size_t(y) * size_t(stripe.bytes_per_row()));
            continue;
        }
        // poppler may round a stripe's edge a pixel short; what it leaves out stays white.
        const size_t copied = std::min<size_t>(fitted.width, size_t(stripe.width())) * 3;
        for (uint32_t y = 0; y < count; ++y) {
            std::vector<uint8_t> row = white;
            if (y < uint32_t(stripe.height()))
                std::memcpy(row.data(), data + size_t(y) * size_t(stripe.bytes_per_row()), copied);
            sink.putRow(top + y, row.data());
        }
    }
    return pageInfoOf(fitted);
}

} // namespace vl::imgfmt
