// Cropping a scanned page to the document, deskewing it and filling the frame left around it.
#pragma once

#include "pix_image.h"

namespace vl::imgproc {

struct AutoCropOptions {
    bool crop = false;
    bool deskew = false;
    bool fillBlank = false;
    bool convex = true;     // fill outside the document's convex outline, else outside its own outline
    bool autoColor = false; // fill with the paper's colour, else white
    int threshold = 40;     // frame pixels are this dark or darker
    int noise = 8;          // bright specks of the frame narrower than this are ignored
    int indent = 5;         // pixels cut off inside the document's edges
};

// A new image of the source's type and resolution. A page without a frame around it is cropped to
// nothing and comes back whole (deskewed by its text lines when asked).
ImagePtr autoCrop(VLImage source, const AutoCropOptions& options);

} // namespace vl::imgproc
