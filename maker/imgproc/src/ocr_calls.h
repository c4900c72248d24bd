// The plain interface between libVLImgProc.so and libVLImgProcOcr.so, the library beside it that
// holds text recognition (Tesseract, and through it libcurl, libarchive and more). It is loaded when a
// program first creates a recognition manager, not with every program that links the library.
//
// The calls are those of VLImgProc.h with their arguments already checked; no exception crosses
// them. A manager is created and used only through the library that made it.
#pragma once

#include "VLImgProc.h"

extern "C" {

typedef struct VLImgProcOcrCalls {
    int (*createManager)(VLImgProcOcrMgr* manager);
    int (*destroyManager)(VLImgProcOcrMgr manager);
    int (*recogniseImage)(VLImgProcOcrMgr manager, VLImage image, const char* path);
    int (*queueImage)(VLImgProcOcrMgr manager, VLImage image);
    int (*recogniseQueue)(VLImgProcOcrMgr manager, const char* path, VLImgProcOcrProgress progress,
                          void* context);
} VLImgProcOcrCalls;

// The one export of libVLImgProcOcr.so.
const VLImgProcOcrCalls* VLImgProcOcr_Calls(void);
typedef const VLImgProcOcrCalls* (*VLImgProcOcrCallsFunc)(void);
}
