/*
 * Copies pixels between VLBase images and Leptonica pictures, which differ in bit meaning, byte
 * order and row layout. pixFromImage goes one way; imageFromPix first brings the picture to the
 * wanted depth, then copies it into a new image. Both reach VLBase memory through rowsOf, so
 * bottom-up images need no special case, and pass new pictures through checked, which turns a null
 * into an exception. The results own their memory and release it when an exception passes.
 */
#include "pix_image.h"

#include "errors.h"

#include <leptonica/allheaders.h>

namespace vl::imgproc {

// Takes ownership of pix, so callers wrap a Leptonica call directly and must not destroy its
// result themselves.
PixPtr checked(Pix* pix, const char* step) {
    if (!pix) fail(kProcessFailed, step);
    return PixPtr(pix);
}

// The rows borrow the image's memory and are valid only while the image lives.
ImageRows rowsOf(VLImage image) {
    ImageRows rows;
    if (VLBase_GetImageInfo(image, &rows.info) != VL_OK || VLBase_GetImageData(image, &rows.data) != VL_OK ||
        !rows.data)
        fail(kInvalidArgument, "not an image");
    return rows;
}

uint32_t bytesPerPixel(uint32_t type) {
    switch (type) {
    case VLBASE_IMGTYPE_GRAY:
        return 1;
    case VLBASE_IMGTYPE_BGR:
    case VLBASE_IMGTYPE_RGB:
        return 3;
    case VLBASE_IMGTYPE_BGRA:
    case VLBASE_IMGTYPE_RGBA:
        return 4;
    // Black-and-white packs eight pixels into a byte, so it has no whole number of bytes per pixel
    // and callers handle it apart.
    default:
        return 0;
    }
}

namespace {

// Byte offsets of red and blue inside a pixel of the colour types.
bool redFirst(uint32_t type) {
    return type == VLBASE_IMGTYPE_RGB || type == VLBASE_IMGTYPE_RGBA;
}

} // namespace

PixPtr pixFromImage(VLImage image) {
    const ImageRows rows = rowsOf(image);
    const VLImageInfo& info = rows.info;
    const uint32_t type = info.type;
    const int depth = type == VLBASE_IMGTYPE_BINARY ? 1 : type == VLBASE_IMGTYPE_GRAY ? 8 : 32;
    PixPtr pix = checked(pixCreate(int(info.width), int(info.height), depth), "picture");
    // Zero stands for an unknown resolution; recognition then falls back to its default dpi.
    uint32_t xDpi = 0, yDpi = 0;
    VLBase_GetImageDpi(image, &xDpi, &yDpi);
    pixSetResolution(pix.get(), int(xDpi), int(yDpi));
    // Leptonica counts a row's stride in 32-bit words, not bytes, so it must not be mixed with
    // widthStep.
    const int wpl = pixGetWpl(pix.get());
    l_uint32* lines = pixGetData(pix.get());
    const uint32_t bpp = bytesPerPixel(type);
    for (uint32_t y = 0; y < info.height; ++y) {
        const uint8_t* src = rows.row(y);
        l_uint32* line = lines + size_t(y) * wpl;
        // Inverting whole bytes also turns clear padding black: at width 10 the second byte
        // carries six such bits, which is why they are cleared after the loop.
        if (depth == 1) {
            // VLBase: set bit = white; Leptonica: set bit = black.
            for (uint32_t j = 0; j < (info.width + 7) / 8; ++j)
                SET_DATA_BYTE(line, j, uint8_t(~src[j]));
        } else if (depth == 8) {
            // Leptonica orders bytes from the top of each 32-bit word. On a little-endian machine
            // a plain memcpy would reverse the pixels in groups of four; the macro avoids that.
            for (uint32_t x = 0; x < info.width; ++x)
                SET_DATA_BYTE(line, x, src[x]);
        } else {
            const bool rgb = redFirst(type);
            for (uint32_t x = 0; x < info.width; ++x) {
                const uint8_t* p = src + x * bpp;
                const uint8_t r = rgb ? p[0] : p[2], b = rgb ? p[2] : p[0];
                // Red takes the top byte and the lowest stays 0: red 0x12, green 0x34 and blue
                // 0x56 give 0x12345600.
                line[x] = (l_uint32(r) << L_RED_SHIFT) | (l_uint32(p[1]) << L_GREEN_SHIFT) |
                          (l_uint32(b) << L_BLUE_SHIFT);
            }
        }
    }
    // Bits beyond the width must be clear for Leptonica's counting and morphology.
    if (depth == 1) pixSetPadBits(pix.get(), 0);
    return pix;
}

// An 8-bit picture is returned as a clone, which shares its pixels with the input, so writing to
// the result would change both. The default case needs 32-bit colour; a depth the conversion
// refuses ends in an exception.
PixPtr greyOf(Pix* pix) {
    switch (pixGetDepth(pix)) {
    case 1:
        return checked(pixConvert1To8(nullptr, pix, 255, 0), "grey");
    case 8:
        return checked(pixClone(pix), "grey");
    default:
        return checked(pixConvertRGBToLuminance(pix), "grey");
    }
}

ImagePtr imageFromPix(Pix* pix, uint32_t type, uint32_t xDpi, uint32_t yDpi) {
    PixPtr converted;
    // The temporary grey picture lives until the whole expression ends, long enough for the
    // conversion. Level 127 becomes black and 128 white.
    if (type == VLBASE_IMGTYPE_BINARY)
        converted =
            checked(pixGetDepth(pix) == 1 ? pixClone(pix) : pixConvertTo1(greyOf(pix).get(), 128), "1 bit");
    else if (type == VLBASE_IMGTYPE_GRAY)
        converted = greyOf(pix);
    else
        converted = checked(pixConvertTo32(pix), "colour");
    Pix* source = converted.get();

    VLImage raw = nullptr;
    const int created = VLBase_CreateImage(uint32_t(pixGetWidth(source)), uint32_t(pixGetHeight(source)),
                                           type, VLBASE_IMGORIGIN_TOP, &raw);
    // Kept apart from other failures so that guarded can answer kOutOfMemory.
    if (created == VL_OUT_OF_MEMORY) throw std::bad_alloc();
    if (created != VL_OK) fail(kProcessFailed, "image");
    // Owned before anything else can throw, so a failure in rowsOf does not leak the image.
    ImagePtr image(raw);
    VLBase_SetImageDpi(raw, xDpi, yDpi);
    const ImageRows rows = rowsOf(raw);
    const int wpl = pixGetWpl(source);
    const l_uint32* lines = pixGetData(source);
    const uint32_t bpp = bytesPerPixel(type);
    const bool rgb = redFirst(type);
    for (uint32_t y = 0; y < rows.info.height; ++y) {
        uint8_t* dst = rows.row(y);
        const l_uint32* line = lines + size_t(y) * wpl;
        if (type == VLBASE_IMGTYPE_BINARY) {
            for (uint32_t j = 0; j < (rows.info.width + 7) / 8; ++j)
                dst[j] = uint8_t(~GET_DATA_BYTE(line, j));
        } else if (type == VLBASE_IMGTYPE_GRAY) {
            for (uint32_t x = 0; x < rows.info.width; ++x)
                dst[x] = uint8_t(GET_DATA_BYTE(line, x));
        } else {
            for (uint32_t x = 0; x < rows.info.width; ++x) {
                uint8_t* p = dst + x * bpp;
                // The cast keeps the low eight bits after the shift: 0x12345600 shifted by 16 is
                // 0x1234, which leaves green 0x34.
                const uint8_t r = uint8_t(line[x] >> L_RED_SHIFT), g = uint8_t(line[x] >> L_GREEN_SHIFT),
                              b = uint8_t(line[x] >> L_BLUE_SHIFT);
                p[0] = rgb ? r : b;
                p[1] = g;
                p[2] = rgb ? b : r;
                // The picture's alpha is not carried over, so each pixel is made fully opaque.
                if (bpp == 4) p[3] = 255;
            }
        }
    }
    return image;
}

} // namespace vl::imgproc
