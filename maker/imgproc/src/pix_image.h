// Between VLBase images and Leptonica pictures, and owners for both.
#pragma once

#include "VLBase.h"
#include "c_free.h"
#include "vl_image_ptr.h"

#include <leptonica/allheaders.h>

#include <cstdint>

namespace vl::imgproc {

// Every Leptonica object gets its owner as it is made; a null one means the call failed.
using PixPtr = CPtr<Pix, pixDestroy>;
using BoxPtr = CPtr<Box, boxDestroy>;

// Rows of a VLBase image in picture order, whatever its origin.
struct ImageRows {
    VLImageInfo info{};
    uint8_t* data = nullptr;
    uint8_t* row(uint32_t y) const {
        const uint32_t memoryRow = info.origin == VLBASE_IMGORIGIN_BOTTOM ? info.height - 1 - y : y;
        return data + size_t(memoryRow) * info.widthStep;
    }
};
// Throws 3 for an image whose record cannot be read.
ImageRows rowsOf(VLImage image);

// Bytes per pixel of the 8-bit types (0 for black-and-white).
uint32_t bytesPerPixel(uint32_t type);

// The whole image as a Leptonica picture with the image's resolution: black-and-white as 1 bit
// (set bit = black, as Leptonica counts), grey as 8 bits, colour as 32-bit RGB (alpha dropped).
PixPtr pixFromImage(VLImage image);

// A new top-down image of the type holding the picture, converted as needed (grey from colour by
// luminance, black-and-white from grey below 128 = black), with the given resolution.
ImagePtr imageFromPix(Pix* pix, uint32_t type, uint32_t xDpi, uint32_t yDpi);

// 8-bit grey of any picture (luminance of colour, 0/255 of black-and-white).
PixPtr greyOf(Pix* pix);

// Throws 0x3001 with the step's name when a Leptonica call gave no picture.
PixPtr checked(Pix* pix, const char* step);

} // namespace vl::imgproc
