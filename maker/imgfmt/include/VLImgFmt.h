// VLImgFmt: image files of the scanner suite (JPEG, BMP, PNG, PPM/PGM/PBM, TIFF, GIF, PDF, OFD),
// a plain C API over VLBase images.
//
// Ownership: an image handed in stays the caller's; an image or handle handed out through the final
// out-parameter belongs to the caller, who releases it with VLBase_DestroyImage or the matching Close
// call. An out-parameter is written only on success. A reader detects the format from the file's
// content, never from its name; writers choose the format by the name's suffix unless a file type is
// given. Every file is written to a temporary file in the target's folder and renamed over the target
// when complete, so a failed write leaves the old file as it was (VLImgFmt_SaveImageDirect leaves that
// to its caller).
//
// Results: 0 success, 3 a null or invalid argument, 4 the target cannot be written, 9 the input file
// does not exist, 10 a format's library is not available (libVLImgFmtPdf.so for PDF reading,
// libVLImgFmtPdfWriting.so for PDF writing, libVLImgFmtOfd.so for OFD, each loaded beside this library
// when first needed, is missing or cannot be loaded; the log tells why), 11 the file's data
// is damaged or unreadable, 12 the disk is full, 13 the file name is longer than the file system
// allows, 15 the target's folder does not exist, 16 the target's folder may not be written (its
// permissions, a read-only disk), 0x2001 any other format error.
// Paths are bytes in the local code page (UTF-8). Different readers and writers may be used on
// different threads at the same time; one reader or writer belongs to one thread at a time.
#ifndef VLIMGFMT_H
#define VLIMGFMT_H

#include <stdint.h>

#include "VLBase.h"

#if defined(VLIMGFMT_BUILDING)
#define VLIMGFMT_API __attribute__((visibility("default")))
#else
#define VLIMGFMT_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Result code of a format error (the shared codes are VLBase's). */
enum { VLIMGFMT_FORMAT_ERROR = 0x2001 };

/* File types. 0 chooses by the file name's suffix when writing. */
enum {
    VLIMGFMT_TYPE_BY_SUFFIX = 0,
    VLIMGFMT_TYPE_JPEG = 1,
    VLIMGFMT_TYPE_BMP = 2,
    VLIMGFMT_TYPE_PNG = 3,
    VLIMGFMT_TYPE_TIFF = 4,
    VLIMGFMT_TYPE_GIF = 5,
    VLIMGFMT_TYPE_PDF = 6,
    VLIMGFMT_TYPE_OFD = 7,
    VLIMGFMT_TYPE_PPM = 8,
    VLIMGFMT_TYPE_PGM = 9,
    VLIMGFMT_TYPE_PBM = 10
};

/* TIFF compression tag values. */
enum { VLIMGFMT_TIFF_NONE = 1, VLIMGFMT_TIFF_CCITT_G4 = 4, VLIMGFMT_TIFF_LZW = 5, VLIMGFMT_TIFF_JPEG = 7 };

/* Save parameters. A zero field (or a null record) takes the default: JPEG quality 90; TIFF
   compression CCITT group 4 for black-and-white pages and LZW for the others; TIFF JPEG quality 80.
   PDF and OFD pages: colour and grey as JPEG of jpegQuality, black-and-white losslessly. */
typedef struct VLImgFmtSaveInfo {
    uint32_t jpegQuality;     /* 1..100 */
    uint32_t tiffCompression; /* VLIMGFMT_TIFF_* */
    uint32_t tiffJpegQuality; /* 1..100, for VLIMGFMT_TIFF_JPEG */
} VLImgFmtSaveInfo;

/* Parameters of the TIFF writer. Resolutions of 0 keep the image's own. */
typedef struct VLImgFmtTiffSaveInfo {
    uint32_t compression; /* VLIMGFMT_TIFF_* */
    uint32_t jpegQuality;
    uint16_t resolutionUnit; /* 2 inch, 3 centimetre */
    uint16_t reserved;
    float xResolution;
    float yResolution;
} VLImgFmtTiffSaveInfo;

/* What the TIFF reader tells of a page without decoding it. */
typedef struct VLImgFmtTiffPageInfo {
    uint32_t width;
    uint32_t height;
    uint16_t bitsPerSample;
    uint16_t samplesPerPixel;
    uint16_t compression; /* the page's TIFF compression tag, at byte offset 12 */
    uint16_t photometric;
    float xResolution;
    float yResolution;
    uint16_t resolutionUnit;
    uint16_t reserved;
} VLImgFmtTiffPageInfo;

/* Canvas of a multi-frame GIF: the largest frame's width and height. */
typedef struct VLImgFmtGifInfo {
    uint32_t width;
    uint32_t height;
} VLImgFmtGifInfo;

typedef struct VLImgFmtReaderRec* VLImgFmtReader;
typedef struct VLImgFmtPdfReaderRec* VLImgFmtPdfReader;
typedef struct VLImgFmtTiffReaderRec* VLImgFmtTiffReader;
typedef struct VLImgFmtWriterRec* VLImgFmtWriter;
typedef struct VLImgFmtTiffWriterRec* VLImgFmtTiffWriter;
typedef struct VLImgFmtGifWriterRec* VLImgFmtGifWriter;

/* The file's format by content (by suffix when the file cannot be read): 0 when it is not readable
   by this library, 4 for TIFF, another VLIMGFMT_TYPE_* otherwise. */
VLIMGFMT_API int VLImgFmt_GetImgFmtTypeFromFileName(const char* path, uint32_t* type);

/* Loads one page of any supported file. info, when given, receives the page's VLImageInfo as loaded.
   type 0 keeps the page's own pixel type (VLBase types 1-6); origin 0 means 1 (top-down). The image
   carries the file's resolution. */
VLIMGFMT_API int VLImgFmt_LoadImage(const char* path, uint32_t page, VLImageInfo* info, uint32_t type,
                                    uint32_t origin, VLImage* image);

/* Loads the first page of a file for a picture much smaller than the page, such as a thumbnail: a JPEG
   file is decoded at the smallest of the scales 1/8, 1/4 and 1/2 whose longer side stays at least
   minSide pixels (at full size when none does), any other file at full size as VLImgFmt_LoadImage
   loads page 0. type and origin as there; the image's resolution is scaled with it. fullWidth and
   fullHeight, when given, receive the page's size at full scale. 3 for a minSide of 0. */
VLIMGFMT_API int VLImgFmt_LoadImageReduced(const char* path, uint32_t minSide, uint32_t type, uint32_t origin,
                                           uint32_t* fullWidth, uint32_t* fullHeight, VLImage* image);

/* Writes one image as the whole file. fileType 0 chooses by the suffix; info may be null. */
VLIMGFMT_API int VLImgFmt_SaveImage(VLImage image, uint32_t fileType, const VLImgFmtSaveInfo* info,
                                    const char* path);

/* VLImgFmt_SaveImage for a caller that writes into a temporary file of its own and then syncs it and
   gives it its name itself (one sync and one rename for the file): JPEG, PNG, BMP and PNM are
   written straight into path (created, or emptied when it exists; never through a symbolic link)
   and not synced; what a failed write left there stays for the caller to remove. Other formats are
   written as VLImgFmt_SaveImage writes them. */
VLIMGFMT_API int VLImgFmt_SaveImageDirect(VLImage image, uint32_t fileType, const VLImgFmtSaveInfo* info,
                                          const char* path);

/* Generic reader of every supported format, multi-page TIFF, PDF (rendered at 200 dpi), OFD and GIF
   (frames composed on the canvas) included. flags must be 0. */
VLIMGFMT_API int VLImgFmt_OpenImageReader(const char* path, uint32_t flags, VLImgFmtReader* reader);
VLIMGFMT_API int VLImgFmt_CloseImageReader(VLImgFmtReader reader);
VLIMGFMT_API int VLImgFmt_GetImagePageCount(VLImgFmtReader reader, uint32_t* count);
/* Loads page (from 0). With a null image only info is filled. */
VLIMGFMT_API int VLImgFmt_LoadImageFromReader(VLImgFmtReader reader, uint32_t page, VLImageInfo* info,
                                              uint32_t type, uint32_t origin, VLImage* image);

/* PDF reader: answers an error and no reader for anything that is not a PDF by content. A page is
   rendered at xScale x 72 by yScale x 72 dots per inch and carries that resolution. */
VLIMGFMT_API int VLImgFmt_OpenPdfReader(const char* path, VLImgFmtPdfReader* reader);
VLIMGFMT_API int VLImgFmt_ClosePdfReader(VLImgFmtPdfReader reader);
VLIMGFMT_API int VLImgFmt_LoadImageFromPdfReader(VLImgFmtPdfReader reader, uint32_t page, float xScale,
                                                 float yScale, uint32_t type, uint32_t origin,
                                                 VLImage* image);

/* TIFF reader: pageInfo, when given, is filled without decoding; a null image loads nothing else. */
VLIMGFMT_API int VLImgFmt_OpenTiffReader(const char* path, VLImgFmtTiffReader* reader);
VLIMGFMT_API int VLImgFmt_CloseTiffReader(VLImgFmtTiffReader reader);
VLIMGFMT_API int VLImgFmt_LoadImageFromTiffReader(VLImgFmtTiffReader reader, uint32_t page,
                                                  VLImgFmtTiffPageInfo* pageInfo, uint32_t type,
                                                  uint32_t origin, VLImage* image);

/* TIFF writer: every image saved becomes the next page; the file replaces the target on close. */
VLIMGFMT_API int VLImgFmt_OpenTiffWriter(const char* path, VLImgFmtTiffWriter* writer);
VLIMGFMT_API int VLImgFmt_SaveImageToTiffWriter(VLImgFmtTiffWriter writer, VLImage image,
                                                const VLImgFmtTiffSaveInfo* info);
/* Answers the result of the final write; the handle is released in every case. */
VLIMGFMT_API int VLImgFmt_CloseTiffWriter(VLImgFmtTiffWriter writer);

/* Multi-page writer (TIFF, PDF, OFD, GIF; a single-page format takes one page). fileType 0 chooses by
   the suffix, 4 writes TIFF whatever the name. */
VLIMGFMT_API int VLImgFmt_OpenImageWriter(const char* path, uint32_t fileType, VLImgFmtWriter* writer);
VLIMGFMT_API int VLImgFmt_SaveImageToWriter(VLImgFmtWriter writer, VLImage image,
                                            const VLImgFmtSaveInfo* info);
/* Answers the result of the final write; the handle is released in every case. */
VLIMGFMT_API int VLImgFmt_CloseImageWriter(VLImgFmtWriter writer);
/* Releases the handle without writing: the target stays as it was (for a write that failed). */
VLIMGFMT_API int VLImgFmt_DiscardImageWriter(VLImgFmtWriter writer);

/* Pages kept apart until their file is put together (a batch's journal), each encoded only once:
   VLImgFmt_SaveEncodedPage encodes the image as a multi-page file of fileType (PDF, OFD or GIF)
   embeds it (grey and colour pages of PDF and OFD as JPEG of info's quality, black-and-white OFD
   pages as PNG, black-and-white PDF pages and GIF frames as their pixels, which the file encodes
   when it is written) into a page file of its own at path, created new (4 when a file is there) and
   not synced. VLImgFmt_CheckEncodedPage tells, without decoding, whether such a page file is whole:
   0, 9 when it is missing, 11 when it is cut short or damaged. VLImgFmt_SaveEncodedPageToWriter
   appends the page file as the writer's next page as it is, without encoding it again: 11 for a
   page cut short or damaged, 0x2001 for a writer whose format does not embed pages of that kind. */
VLIMGFMT_API int VLImgFmt_SaveEncodedPage(VLImage image, uint32_t fileType, const VLImgFmtSaveInfo* info,
                                          const char* path);
VLIMGFMT_API int VLImgFmt_CheckEncodedPage(const char* path);
VLIMGFMT_API int VLImgFmt_SaveEncodedPageToWriter(VLImgFmtWriter writer, const char* path);

/* A multi-page TIFF that is its own journal: written straight into path, created new (4 when a file
   is there). Every page VLImgFmt_SaveImageToWriter appends is a whole page of the file once the
   call returns, so a process that ends at any moment leaves the file with every page added before.
   A page that fails leaves the pages before it; nothing more is written then. The close syncs the
   file (it answers 0x2001 when no page was added); a discard leaves it as it stands. */
VLIMGFMT_API int VLImgFmt_OpenTiffJournalWriter(const char* path, VLImgFmtWriter* writer);
/* Completes such a journal whose writer never closed (its process ended): the file keeps every page
   that can be read, in order, and is synced; a page that cannot (the one being written when the
   process ended, or a damaged one) goes. *pages receives the pages kept; the numbers (from 0) of the
   pages that went are written to lost, up to capacity of them, and their count to *lostCount. 9 when
   the file is missing. */
VLIMGFMT_API int VLImgFmt_CompleteTiffJournal(const char* path, uint32_t* pages, uint32_t* lost,
                                              uint32_t capacity, uint32_t* lostCount);

/* The same for a multi-page file of fileType TIFF, PDF, OFD or GIF (0 by the suffix; 0x2001 for
   another format), written straight into path, created new (4 when a file is there): after every
   page VLImgFmt_SaveImageToWriter appends, the file is a whole file of the pages so far (a TIFF's
   pages linked directories, a PDF's each an incremental update, an OFD's the package's entries
   followed by its central directory, a GIF's frames followed by its trailer), holding little but
   what the file keeps of each page (PDF pages: grey and colour as JPEG of info's quality,
   black-and-white as CCITT group 4; OFD pages as VLImgFmt_SaveImageToWriter writes them). A page
   that fails leaves the pages before it; nothing more is written then. The close syncs the file
   (0x2001 when no page was added); a discard leaves it as it stands. VLImgFmt_CompleteJournal
   completes such a file whose writer never closed (its process ended, or the file was cut short),
   as VLImgFmt_CompleteTiffJournal does: a PDF, OFD or GIF is cut back after its last whole page (the
   OFD's central directory, the GIF's trailer put back), and the page begun after it, if any, counts
   as lost. */
VLIMGFMT_API int VLImgFmt_OpenJournalWriter(const char* path, uint32_t fileType, VLImgFmtWriter* writer);
VLIMGFMT_API int VLImgFmt_CompleteJournal(const char* path, uint32_t fileType, uint32_t* pages,
                                          uint32_t* lost, uint32_t capacity, uint32_t* lostCount);

/* A recognised word laid over a page: UTF-8 text and its box in the page image's pixels (top-down). */
typedef struct VLImgFmtTextBox {
    const char* text;
    uint32_t left;
    uint32_t top;
    uint32_t width;
    uint32_t height;
} VLImgFmtTextBox;

/* Appends the image as the next page of an OFD writer with the words as invisible text objects over
   it, so that the document can be searched. 0x2001 for a writer of another format; words with an
   empty text or an empty box are left out. */
VLIMGFMT_API int VLImgFmt_SaveImageToWriterWithText(VLImgFmtWriter writer, VLImage image,
                                                    const VLImgFmtSaveInfo* info,
                                                    const VLImgFmtTextBox* words, uint32_t count);

/* Multi-frame GIF on a canvas of the given size; frames lie at its top-left corner. */
VLIMGFMT_API int VLImgFmt_OpenGifWriter(const char* path, const VLImgFmtGifInfo* canvas,
                                        VLImgFmtGifWriter* writer);
/* delayMs: how long the frame shows; transparentIndex: palette index shown transparent, 0xFFFFFFFF
   for none. */
VLIMGFMT_API int VLImgFmt_SaveImageToGifWriter(VLImgFmtGifWriter writer, uint32_t delayMs,
                                               uint32_t transparentIndex, VLImage image);
VLIMGFMT_API int VLImgFmt_CloseGifWriter(VLImgFmtGifWriter writer);
/* Releases the handle without writing: the target stays as it was. */
VLIMGFMT_API int VLImgFmt_DiscardGifWriter(VLImgFmtGifWriter writer);

#ifdef __cplusplus
}
#endif

#endif /* VLIMGFMT_H */
