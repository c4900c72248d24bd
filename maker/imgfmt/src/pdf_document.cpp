#include "pdf_document.h"

#include "errors.h"
#include "file_format.h"
#include "file_io.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <mutex>
#include <vector>

#include "vl_module_plugin.h"

namespace vl::imgfmt {

namespace {

std::mutex& popplerLock() {
    static std::mutex lock;
    return lock;
}

// The renderer, its library loaded on first use; throws 10 when it cannot be.
const VLImgFmtPdfRendering& rendering() {
    static ModulePlugin library("libVLImgFmtPdf.so", reinterpret_cast<const void*>(&fitPageToBudget),
                                "VLImgFmtPdf_Rendering");
    const auto entry = reinterpret_cast<VLImgFmtPdfRenderingFunc>(library.entry());
    const VLImgFmtPdfRendering* table = entry ? entry() : nullptr;
    if (!table) fail(kLibraryMissing, "PDF reading needs " + library.path() + ", which cannot be loaded");
    return *table;
}

uint32_t pixels(double points, double dpi) {
    return uint32_t(std::lround(points * dpi / 72.0));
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
    const VLImgFmtPdfRendering& poppler = rendering();
    std::lock_guard<std::mutex> hold(popplerLock());
    uint32_t pages = 0;
    document_ = poppler.open(path.c_str(), &pages);
    if (!document_) fail(kBadData, "PDF cannot be opened: " + path);
    poppler_ = &poppler;
    pageCount_ = pages;
}

PdfDocument::~PdfDocument() {
    std::lock_guard<std::mutex> hold(popplerLock());
    poppler_->close(document_);
}

PageLayout PdfDocument::layout(uint32_t page, double xDpi, double yDpi) {
    if (page >= pageCount_) fail(kInvalidArgument, "PDF: no such page");
    if (!(xDpi > 0 && yDpi > 0 && xDpi < 10000 && yDpi < 10000)) fail(kInvalidArgument, "PDF: bad scale");
    double width = 0, height = 0;
    {
        std::lock_guard<std::mutex> hold(popplerLock());
        if (poppler_->pageSize(document_, page, &width, &height) != 0)
            fail(kBadData, "PDF: page cannot be read");
    }
    return fitPageToBudget(width, height, xDpi, yDpi);
}

PageInfo PdfDocument::info(uint32_t page, double xDpi, double yDpi) {
    return pageInfoOf(layout(page, xDpi, yDpi));
}

namespace {

// Takes the renderer's stripes into the sink, top to bottom. What the sink throws is kept for the
// caller to throw again once the renderer has returned: no exception crosses the renderer.
struct StripeTaker {
    StripeTaker(PageSink& s, uint32_t w, uint32_t h, uint32_t rows)
        : sink(s), width(w), height(h), step(rows) {}

    PageSink& sink;
    uint32_t width;
    uint32_t height;
    uint32_t step;
    uint32_t top = 0;
    std::vector<uint8_t> white;
    std::exception_ptr failure;

    static int take(void* context, const uint8_t* data, size_t bytesPerRow, uint32_t stripeWidth,
                    uint32_t stripeHeight) {
        auto& self = *static_cast<StripeTaker*>(context);
        try {
            self.put(data, bytesPerRow, stripeWidth, stripeHeight);
            return 0;
        } catch (...) {
            self.failure = std::current_exception();
            return 1;
        }
    }

    void put(const uint8_t* data, size_t bytesPerRow, uint32_t stripeWidth, uint32_t stripeHeight) {
        const uint32_t count = std::min(step, height - top);
        if (stripeWidth >= width && stripeHeight >= count) {
            for (uint32_t y = 0; y < count; ++y)
                sink.putRow(top + y, data + size_t(y) * bytesPerRow);
        } else {
            // poppler may round a stripe's edge a pixel short; what it leaves out stays white.
            if (white.empty()) white.assign(size_t(width) * 3, 0xFF);
            const size_t copied = std::min<size_t>(width, stripeWidth) * 3;
            std::vector<uint8_t> row;
            for (uint32_t y = 0; y < count; ++y) {
                row = white;
                if (y < stripeHeight) std::memcpy(row.data(), data + size_t(y) * bytesPerRow, copied);
                sink.putRow(top + y, row.data());
            }
        }
        top += count;
    }
};

} // namespace

PageInfo PdfDocument::render(uint32_t page, double xDpi, double yDpi, PageSink& sink) {
    const PageLayout fitted = layout(page, xDpi, yDpi);
    checkImageSize(fitted.width, fitted.height);
    // The page goes into the sink a stripe at a time: poppler renders a stripe into a bitmap of its
    // own and hands a copy of it, so a whole page rendered at once would cost three pages of memory.
    sink.beginRows(fitted.width, fitted.height, PixelType::Bgr);
    StripeTaker taker{sink, fitted.width, fitted.height, stripeRows(fitted.width)};
    int result = 0;
    {
        std::lock_guard<std::mutex> hold(popplerLock());
        result = poppler_->render(document_, page, fitted.xDpi, fitted.yDpi, fitted.width, fitted.height,
                                  taker.step, &StripeTaker::take, &taker);
    }
    if (taker.failure) std::rethrow_exception(taker.failure);
    if (result != 0) fail(kBadData, "PDF: page cannot be rendered");
    return pageInfoOf(fitted);
}

} // namespace vl::imgfmt
