// Images from decoded packed DIBs and from bitmap sections.
#pragma once

#include "DibDecoder.h"
#include "ImageRecord.h"

namespace vl {

// New image of the picture's region `roi` (null: all of it) in `type` (0: derived from the picture)
// and `origin` (0: top-down), with the picture's resolution. Colour pictures are drawn into a BGR or
// BGRA image first; the other types are converted from that by the rules of convertImageRoi.
int createImageFromPicture(const DecodedPicture& picture, const VLImageRoi* roi, uint32_t type,
                           uint32_t origin, ImagePtr& out);

// New image of the section's region `roi` (null: all of it) in `type` (0: derived from the section)
// and `origin` (1 or 2), with the section's resolution; 5 for a bitmap that is not a usable section.
// Black-and-white and grey results take the nearest entry of their palette, as a blit would.
int createImageFromBitmap(const VLBitmapRecord& bitmap, const VLImageRoi* roi, uint32_t type, uint32_t origin,
                          ImagePtr& out);

} // namespace vl
