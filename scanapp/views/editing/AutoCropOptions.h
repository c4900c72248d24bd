// Options of the automatic crop and the parameter record VLImgProc takes for them.
#pragma once

#include <VLImgProc.h>

struct AutoCropOptions {
    bool crop = false;
    bool deskew = false;
    bool fillBlank = false;
    bool convex = true;
    bool autoColor = true;
    bool useAdvancedParam = false;
    int threshold = 40;
    int noise = 8;
    int indent = 5;
};

// Frame outline and fill colour count only with fillBlank (else convex, default colour); the three
// numbers only with useAdvancedParam (else 40, 8 and 5).
VLImgProcAutoCropParam autoCropParam(const AutoCropOptions& options);

// The crop does anything only when crop, deskew or fillBlank is on.
bool autoCropWanted(const AutoCropOptions& options);
