// Geometric and value transforms of an image's ROI, in place or into a second image.
#pragma once

#include "ImageRecord.h"

namespace vl {

enum class Transform {
    Flip,        // upside down
    Mirror,      // left-right
    Rotate180,   // half turn
    RotateLeft,  // quarter turn anticlockwise
    RotateRight, // quarter turn clockwise
    RotateLeftMirror,
    RotateRightMirror,
    Grayscale, // grey value into the colour bytes
    Reverse,   // every byte (or bit) inverted
};

// Runs one transform with the result codes of the exports: 3 for a null src and for a quarter turn
// without a distinct dst, 5 for a dst of another type or ROI size, 2 when the black-and-white
// detour cannot get its grey temporaries.
int transformImage(VLImageRecord* src, VLImageRecord* dst, Transform transform);

} // namespace vl
