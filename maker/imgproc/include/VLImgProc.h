// VLImgProc: image processing and text recognition of the scanner suite, a plain C API over VLBase
// images.
//
// Ownership: an image handed in stays the caller's; an image or manager handed out through the final
// out-parameter belongs to the caller, who releases it with VLBase_DestroyImage or
// VLImgProc_DestroyOCRMgr. An out-parameter is written only on success. Paths are bytes in the local
// code page (UTF-8).
//
// Results: 0 success, 3 a null or invalid argument, 2 memory exhausted, 0x3001 image processing
// failed (also when libVLImgProcImage.so, loaded beside this library with the first image call, is
// missing or cannot be loaded; the log tells why), 0x3002 text recognition cannot start, 0x3003 text
// recognition failed, 0x3004 text recognition stopped by its caller.
//
// Threads: the image calls keep no state and may run on any thread at the same time. A recognition
// manager belongs to one thread at a time.
//
// Text recognition uses the languages "chi_sim+eng" unless VLIMGPROC_OCR_LANGUAGES names others
// (tests narrow it to "eng"); the language data is looked for where TESSDATA_PREFIX points, else where
// the system installs it.
#ifndef VLIMGPROC_H
#define VLIMGPROC_H

#include <stdint.h>

#include "VLBase.h"

#if defined(VLIMGPROC_BUILDING)
#define VLIMGPROC_API __attribute__((visibility("default")))
#else
#define VLIMGPROC_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

enum {
    VLIMGPROC_PROCESS_FAILED = 0x3001,
    VLIMGPROC_OCR_INIT_FAILED = 0x3002,
    VLIMGPROC_OCR_FAILED = 0x3003,
    VLIMGPROC_OCR_STOPPED = 0x3004
};

/* Parameters of the automatic crop. */
typedef struct VLImgProcAutoCropParam {
    uint32_t convex;    /* 1: fill outside the convex outline of the document, 0: outside its own outline */
    uint32_t autoColor; /* 1: fill with the document's background colour, 0: with white */
    double threshold; /* 0..255: pixels brighter than this belong to the document, darker ones to the frame */
    int32_t noise;    /* 2..80: bright specks of the frame smaller than this many pixels are ignored */
    int32_t indent;   /* 0..20: pixels cut off inside the document's edges */
    int32_t reserved0; /* callers pass 0 */
    int32_t reserved1; /* callers pass 1 */
} VLImgProcAutoCropParam;

typedef struct VLImgProcOcrMgrRec* VLImgProcOcrMgr;

/* Told how far the recognition of a document is: `done` of its `pages` are recognised. Called before
   the first page, after every page and, while a page is recognised, every few words; on the thread
   that recognises. A nonzero answer stops the recognition. */
typedef int (*VLImgProcOcrProgress)(uint32_t done, uint32_t pages, void* context);

/* Brightness (-255..255), contrast (-127..127) and gamma (0.01..5.00, above 1 brightens) through one
   lookup table per channel; alpha stays. dst is the source itself or an image of the source's size
   and type. (0, 0, 1.0) leaves every byte as it is. Values outside the ranges are clamped; 3 for a
   gamma that is no number or a dst of another size or type. */
VLIMGPROC_API int VLImgProc_ImageAdjustColors(VLImage src, VLImage dst, int brightness, int contrast,
                                              float gamma);

/* A new image of the source's type and resolution: deskewed by the document's skew angle when deskew
   is set, cropped to the document (less param->indent) when crop is set, the frame left inside it
   filled when fillBlank is set. The document is told from the dark frame around it by
   param->threshold. A page without a frame comes back whole. width, height and type must be the
   image's own (3 otherwise); flags is reserved (callers pass 1). */
VLIMGPROC_API int VLImgProc_ImageAutoCrop(VLImage src, uint32_t crop, uint32_t deskew, uint32_t fillBlank,
                                          const VLImgProcAutoCropParam* param, uint32_t width,
                                          uint32_t height, uint32_t type, uint32_t flags, VLImage* out);

/* Text enhancement: the page turned black-and-white in place by adaptive binarisation (the paper's
   brightness estimated in tiles and evened out, then one threshold), keeping handle, type and size;
   afterwards every colour byte is 0 or 255 (alpha stays). dst must be src. The values are the
   smoothing of the background map (0..8), the threshold on the evened page (1..254), the tile size
   in pixels (4..1000) and the fewest paper pixels a tile needs (1..) - callers pass 4, 120, 51, 41. */
VLIMGPROC_API int VLImgProc_ImageBinarization(VLImage src, VLImage dst, int smoothing, int threshold,
                                              int tileSize, int minPaperPixels);

/* *blank = 1 when the page holds no content: inside a margin of 4 % per side, the ink left after
   removing specks smaller than 1/50 inch covers less than 0.01 % of the page. params must be null. */
VLIMGPROC_API int VLImgProc_ImageBlankCheck(VLImage image, const void* params, int* blank);

/* A recognition manager with the languages loaded; 0x3002 when the recognition engine or its
   languages cannot start. flags must be 0. */
VLIMGPROC_API int VLImgProc_CreateOCRMgr(uint32_t flags, VLImgProcOcrMgr* manager);
/* Accepts a null manager. */
VLIMGPROC_API int VLImgProc_DestroyOCRMgr(VLImgProcOcrMgr manager);

/* Recognises the image and writes the document to path, its format by the suffix: ".pdf" (the page
   image with an invisible text layer), ".ofd" (likewise) or ".rtf" (the text). The file is replaced
   only when complete. 3 for another suffix, 0x3003 when recognition or writing fails. flags must be 0. */
VLIMGPROC_API int VLImgProc_ImageOCRToFile(VLImgProcOcrMgr manager, VLImage image, uint32_t flags,
                                           const char* path);

/* Queues a copy of the image as the next page; the caller may destroy its image afterwards. */
VLIMGPROC_API int VLImgProc_AddToImageOCRList(VLImgProcOcrMgr manager, VLImage image);

/* Recognises the queued pages and writes one document of them in order, as VLImgProc_ImageOCRToFile
   does; the queue is emptied either way. 0x3003 for an empty queue. flags must be 0; the two reserved
   pointers must be null. */
VLIMGPROC_API int VLImgProc_ImageListOCRToFile(VLImgProcOcrMgr manager, uint32_t flags, const char* path,
                                               const void* reserved0, const void* reserved1);

/* VLImgProc_ImageListOCRToFile telling `progress` (may be null) how far it is. When `progress` answers
   nonzero the recognition ends within the word being read (or once the page's layout is found):
   nothing is written, an existing file at
   path stays as it was, the queue is emptied and the result is 0x3004. */
VLIMGPROC_API int VLImgProc_ImageListOCRToFileWithProgress(VLImgProcOcrMgr manager, uint32_t flags,
                                                           const char* path, VLImgProcOcrProgress progress,
                                                           void* context);

#ifdef __cplusplus
}
#endif

#endif /* VLIMGPROC_H */
