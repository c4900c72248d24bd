// The plain interface between libVLImgFmt.so and libVLImgFmtPdf.so, the library beside it that renders
// PDF pages through poppler. poppler and what it needs (NSS, lcms, OpenJPEG and more) are loaded only
// when a program first reads a PDF, not with every program that links the image file library.
//
// The functions take no lock: the caller serialises every call, since poppler is not safe for use
// from several threads at once. No exception crosses the interface.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// Called for each stripe render() made: BGR rows of stripeWidth pixels, bytesPerRow apart. Answers 0
// to go on; any other answer ends the rendering and is handed back by render().
typedef int (*VLImgFmtPdfStripeFunc)(void* context, const uint8_t* rows, size_t bytesPerRow,
                                     uint32_t stripeWidth, uint32_t stripeHeight);

typedef struct VLImgFmtPdfDocumentRec* VLImgFmtPdfDocument;

typedef struct VLImgFmtPdfRendering {
    // The document and its page count; null when it cannot be opened or is locked by a password.
    VLImgFmtPdfDocument (*open)(const char* path, uint32_t* pages);
    void (*close)(VLImgFmtPdfDocument document);
    // The page's size in points as it shows (crop box, rotation applied); 0 on success, nonzero when
    // the page cannot be read.
    int (*pageSize)(VLImgFmtPdfDocument document, uint32_t page, double* width, double* height);
    // Renders the rows top .. top + height - 1 of the page at that resolution, in stripes of at most
    // stripeRows rows, each handed to `stripe`. 0 when all were rendered; -1 when the page cannot be
    // read or a stripe cannot be rendered; else the first nonzero answer of `stripe`.
    int (*render)(VLImgFmtPdfDocument document, uint32_t page, double xDpi, double yDpi, uint32_t width,
                  uint32_t height, uint32_t stripeRows, VLImgFmtPdfStripeFunc stripe, void* context);
} VLImgFmtPdfRendering;

// The one export of libVLImgFmtPdf.so.
const VLImgFmtPdfRendering* VLImgFmtPdf_Rendering(void);
typedef const VLImgFmtPdfRendering* (*VLImgFmtPdfRenderingFunc)(void);
}
