// libVLImgFmtPdf.so: PDF pages rendered through poppler, for libVLImgFmt.so's PDF reader
// (pdf_document.cpp), which loads this library when a program first reads a PDF.
#include "pdf_rendering.h"

#include <algorithm>
#include <memory>
#include <new>
#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

// The handle given to callers. It owns the poppler document, so deleting the record frees both.
struct VLImgFmtPdfDocumentRec {
    std::unique_ptr<poppler::document> document;
};

namespace {

void ignorePopplerMessage(const std::string&, void*) {}

// The loaded document is owned before it is checked, so one that is locked is freed on the way
// out. When null is answered, *pages has not been written.
VLImgFmtPdfDocument openDocument(const char* path, uint32_t* pages) noexcept {
    try {
        std::unique_ptr<poppler::document> document(poppler::document::load_from_file(path));
        if (!document || document->is_locked()) return nullptr;
        const int count = document->pages();
        *pages = count > 0 ? uint32_t(count) : 0;
        return new VLImgFmtPdfDocumentRec{std::move(document)};
    } catch (...) {
        return nullptr;
    }
}

void closeDocument(VLImgFmtPdfDocument document) noexcept {
    // Deleting null does nothing, so a failed open needs no special case here.
    delete document;
}

int pageSize(VLImgFmtPdfDocument document, uint32_t page, double* width, double* height) noexcept {
    try {
        std::unique_ptr<poppler::page> p(document->document->create_page(int(page)));
        if (!p) return -1;
        const poppler::rectf box = p->page_rect(poppler::crop_box);
        *width = box.width();
        *height = box.height();
        // The crop box comes unrotated, so a quarter turn swaps its sides: 595 x 842 points turned
        // to landscape show as 842 x 595. Upside-down pages keep theirs.
        const auto orientation = p->orientation();
        if (orientation == poppler::page::landscape || orientation == poppler::page::seascape)
            std::swap(*width, *height);
        return 0;
    } catch (...) {
        return -1;
    }
}

int render(VLImgFmtPdfDocument document, uint32_t page, double xDpi, double yDpi, uint32_t width,
           uint32_t height, uint32_t stripeRows, VLImgFmtPdfStripeFunc stripe, void* context) noexcept {
    try {
        std::unique_ptr<poppler::page> p(document->document->create_page(int(page)));
        if (!p) return -1;
        poppler::page_renderer renderer;
        renderer.set_render_hints(poppler::page_renderer::antialiasing |
                                  poppler::page_renderer::text_antialiasing);
        renderer.set_image_format(poppler::image::format_bgr24);
        // A step of 0 would never advance the loop, so stripes have at least one row.
        const uint32_t step = std::max<uint32_t>(1, stripeRows);
        for (uint32_t top = 0; top < height; top += step) {
            // The last stripe takes what is left: 1000 rows in steps of 300 give 300, 300, 300 and
            // 100.
            const uint32_t count = std::min(step, height - top);
            // The offsets and sizes are pixels at the given resolution. The image lives for one
            // turn of the loop, so `stripe` must use or copy its rows before it returns.
            const poppler::image rows =
                renderer.render_page(p.get(), xDpi, yDpi, 0, int(top), int(width), int(count));
            if (!rows.is_valid() || rows.width() <= 0 || rows.height() <= 0 || rows.bytes_per_row() <= 0)
                return -1;
            const int answer =
                stripe(context, reinterpret_cast<const uint8_t*>(rows.const_data()),
                       size_t(rows.bytes_per_row()), uint32_t(rows.width()), uint32_t(rows.height()));
            if (answer != 0) return answer;
        }
        return 0;
    } catch (...) {
        // An exception thrown by `stripe` ends here too and is answered as -1.
        return -1;
    }
}

// The order must be that of the fields in VLImgFmtPdfRendering.
const VLImgFmtPdfRendering kRendering{openDocument, closeDocument, pageSize, render};

} // namespace

extern "C" __attribute__((visibility("default"))) const VLImgFmtPdfRendering* VLImgFmtPdf_Rendering(void) {
    // poppler's own messages would otherwise go to the terminal of a program that prints nothing.
    static const bool silenced = [] {
        // Runs once, on the first call, before the caller has the table and can open a document.
        poppler::set_debug_error_function(ignorePopplerMessage, nullptr);
        return true;
    }();
    (void)silenced;
    return &kRendering;
}
