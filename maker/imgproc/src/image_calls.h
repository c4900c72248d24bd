// The plain interface between libVLImgProc.so and libVLImgProcImage.so, the library beside it that
// holds the image operations (adjustment, automatic crop, binarisation, blank check) and through them
// Leptonica and the codecs it brings (OpenJPEG, WebP). It is loaded when a program first runs one of
// them, not with every program that links the library.
//
// The calls are those of VLImgProc.h with their arguments already checked; no exception crosses
// them.
#pragma once

#include "VLImgProc.h"

extern "C" {

typedef struct VLImgProcImageCalls {
    int (*adjustColors)(VLImage src, VLImage dst, int brightness, int contrast, float gamma);
    int (*autoCrop)(VLImage src, uint32_t crop, uint32_t deskew, uint32_t fillBlank,
                    const VLImgProcAutoCropParam* param, VLImage* out);
    int (*binarize)(VLImage image, int smoothing, int threshold, int tileSize, int minPaperPixels);
    int (*blankCheck)(VLImage image, int* blank);
} VLImgProcImageCalls;

// The one export of libVLImgProcImage.so.
const VLImgProcImageCalls* VLImgProcImage_Calls(void);
typedef const VLImgProcImageCalls* (*VLImgProcImageCallsFunc)(void);
}
