// VLBase: the base library of the scanner suite, a plain C API.
//
// Ownership: a handle that an export hands out through its final out-parameter belongs to the
// caller, who releases it with the matching Destroy or Close export; an export writes that
// out-parameter only when it answers VL_OK. A handle passed into a call stays the caller's.
// Every export answers one of the result codes below; a null pointer where a value is required
// answers VL_INVALID_ARG. Strings are bytes in the local code page, which is UTF-8 here.
#ifndef VLBASE_H
#define VLBASE_H

#include <stddef.h>
#include <stdint.h>

#if defined(VLBASE_BUILDING)
#define VLBASE_API __attribute__((visibility("default")))
#else
#define VLBASE_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Result codes shared by the suite's libraries ---- */

enum {
    VL_OK = 0,
    VL_FAILURE = 1,
    VL_OUT_OF_MEMORY = 2,
    VL_INVALID_ARG = 3,
    VL_ACCESS_DENIED = 4,
    VL_INVALID_DATA = 5,
    VL_NOT_IMPLEMENTED = 6,
    VL_TIMEOUT = 8,
    VL_FILE_NOT_EXIST = 9,
    VL_LIBRARY_LOAD_FAILED = 10,
    VL_FILE_DATA_ERROR = 11
};

/* ---- Images (record, creation, conversion, transforms, DIBs and bitmaps) ---- */

/* An image: pixels of one type, a row order, a region of interest (ROI) and a resolution.
 * The caller owns every image an export hands out and destroys it with VLBase_DestroyImage.
 * A failed creating export never hands out an image and leaves its out-parameter untouched. */
typedef struct VLImageRecord* VLImage;

/* A device-independent bitmap section (the library's stand-in for a GDI bitmap handle). The
 * section that VLBase_GetHBITMAPOfImage hands out stays the image's and lives as long as it. */
typedef struct VLBitmapRecord* VLBitmap;

/* Pixel types. Black-and-white packs 8 pixels a byte, leftmost in bit 7, a set bit is white. */
enum {
    VLBASE_IMGTYPE_BINARY = 1, /* 1 bit */
    VLBASE_IMGTYPE_GRAY = 2,   /* 8 bits */
    VLBASE_IMGTYPE_BGR = 3,    /* 24 bits: blue, green, red */
    VLBASE_IMGTYPE_RGB = 4,    /* 24 bits: red, green, blue */
    VLBASE_IMGTYPE_BGRA = 5,   /* 32 bits: blue, green, red, alpha */
    VLBASE_IMGTYPE_RGBA = 6    /* 32 bits: red, green, blue, alpha */
};

/* Row orders: top-down (memory row 0 is the top picture row) or bottom-up. */
enum { VLBASE_IMGORIGIN_TOP = 1, VLBASE_IMGORIGIN_BOTTOM = 2 };

typedef struct VLImageInfo {
    uint32_t width;
    uint32_t height;
    uint32_t type;
    uint32_t widthStep; /* bytes from one memory row to the next */
    uint32_t origin;
} VLImageInfo;

/* Region of an image; right and bottom are exclusive, rows count from the top of the picture. */
typedef struct VLImageRoi {
    uint32_t left;
    uint32_t top;
    uint32_t right;
    uint32_t bottom;
} VLImageRoi;

/* New image whose pixels are zero (the 32-bit types opaque black: alpha 255).
 * Rows are padded to 4 bytes. 3 for a zero size, a bad type or origin; 2 when memory is short or the
 * pixels would exceed 4 GiB. */
VLBASE_API int VLBase_CreateImage(uint32_t width, uint32_t height, uint32_t type, uint32_t origin,
                                  VLImage* out);
/* Image over the caller's pixels, neither copied nor freed; the memory must outlive the image.
 * 3 for a bad info (zero size, bad type or origin, widthStep too small, pixels beyond 4 GiB). */
VLBASE_API int VLBase_CreateImageWithData(uint8_t* data, const VLImageInfo* info, VLImage* out);
/* New image holding a copy of the caller's pixels (roi or all), converted to type and origin
 * (0 keeps the info's). The caller's memory is only read. */
VLBASE_API int VLBase_CreateImageFromData(const uint8_t* data, const VLImageInfo* info, const VLImageRoi* roi,
                                          uint32_t type, uint32_t origin, VLImage* out);
/* New image of the size of src's ROI holding its pixels converted to type and origin (0 keeps
 * src's), with src's resolution. */
VLBASE_API int VLBase_CloneImage(VLImage src, uint32_t type, uint32_t origin, VLImage* out);
/* Copies src's ROI into dst's ROI with conversion; 3 for the same image, 5 for ROIs of other sizes.
 * Conversions keep the picture upright whatever the two origins. Grey from colour is
 * (76 R + 150 G + 30 B) >> 8; black-and-white takes grey 128 and above as white. Alpha travels
 * between the 32-bit types; a 32-bit destination of another type keeps its own alpha. */
VLBASE_API int VLBase_CopyImage(VLImage src, VLImage dst);
/* Decodes a packed DIB held in a global memory block (vl::gmem handle), which stays the caller's.
 * type 0 derives the type from the picture; origin 0 means top-down. 1 for a block that cannot be
 * decoded (malformed or truncated), 3 for a roi outside the picture. */
VLBASE_API int VLBase_CreateImageFromDIB(void* dib, const VLImageRoi* roi, uint32_t type, uint32_t origin,
                                         VLImage* out);
/* Copies a bitmap section, which stays the caller's; type 0 derives the type from the section.
 * origin must be 1 or 2 (3 otherwise); 5 for a bitmap that is not a DIB section. */
VLBASE_API int VLBase_CreateImageFromHBITMAP(VLBitmap bitmap, const VLImageRoi* roi, uint32_t type,
                                             uint32_t origin, VLImage* out);
/* Frees the image and the pixels it owns; pixels over the caller's memory are left alone. */
VLBASE_API int VLBase_DestroyImage(VLImage image);
VLBASE_API int VLBase_GetImageInfo(VLImage image, VLImageInfo* out);
/* First byte of the pixel memory: memory row 0, which is the bottom row of a bottom-up image. */
VLBASE_API int VLBase_GetImageData(VLImage image, uint8_t** data);
/* The image's bitmap section; null for RGB, RGBA and images over the caller's memory. */
VLBASE_API int VLBase_GetHBITMAPOfImage(VLImage image, VLBitmap* out);
VLBASE_API int VLBase_GetImageDpi(VLImage image, uint32_t* xDpi, uint32_t* yDpi);
VLBASE_API int VLBase_SetImageDpi(VLImage image, uint32_t xDpi, uint32_t yDpi);
VLBASE_API int VLBase_GetImageROI(VLImage image, VLImageRoi* out);
/* 3 for an empty ROI or one beyond the image; the old ROI stays then. */
VLBASE_API int VLBase_SetImageROI(VLImage image, const VLImageRoi* roi);
VLBASE_API int VLBase_ResetImageROI(VLImage image);
/* Not implemented: always 6. */
VLBASE_API int VLBase_CreateHBITMAPFromImage(VLImage image, VLBitmap* out);
VLBASE_API int VLBase_CreateDIBFromImage(VLImage image, void** out);

/* Transforms of src's ROI. Flip, Mirror, Rotate180, Grayscale and ReverseImage work in place when dst
 * is null or src; the quarter turns need a distinct dst (3) whose ROI has the swapped size. A dst of
 * another type or ROI size gives 5. Nothing outside the target ROI changes. */
VLBASE_API int VLBase_ImageFlip(VLImage src, VLImage dst);
VLBASE_API int VLBase_ImageMirror(VLImage src, VLImage dst);
VLBASE_API int VLBase_ImageRotate180(VLImage src, VLImage dst);
VLBASE_API int VLBase_ImageRotateLeft(VLImage src, VLImage dst);
VLBASE_API int VLBase_ImageRotateRight(VLImage src, VLImage dst);
VLBASE_API int VLBase_ImageRotateLeftMirror(VLImage src, VLImage dst);
VLBASE_API int VLBase_ImageRotateRightMirror(VLImage src, VLImage dst);
/* Grey value (76 R + 150 G + 30 B) >> 8 into the colour bytes; the type never changes. */
VLBASE_API int VLBase_ImageGrayscale(VLImage src, VLImage dst);
/* Every byte of the ROI's pixels (alpha included) or every bit of a black-and-white ROI inverted. */
VLBASE_API int VLBase_ReverseImage(VLImage src, VLImage dst);

/* ---- Info logger, log files and console ---- */

/* ---- Ini profiles ---- */

/* ---- Program folders and file names ---- */

/* ---- Threads, locks, events and message pump ---- */

/* ---- Named pipes ---- */

/* ---- Buffers, Base64, MD5 and DES ---- */

/* ---- Dynamic libraries, crash dumps and timing ---- */

#ifdef __cplusplus
}
#endif

#endif /* VLBASE_H */
