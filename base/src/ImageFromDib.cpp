#include "ImageFromDib.h"

#include "ImageConvert.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vl {
namespace {

// Type of a palette picture: black-and-white when every entry is black or white, grey when every
// entry is grey, colour otherwise.
uint32_t typeOfPalette(const RgbQuad* colours, size_t count) {
    if (count == 0) return VLBASE_IMGTYPE_BINARY;
    bool blackAndWhite = true;
    for (size_t i = 0; i < count; ++i) {
        const RgbQuad& c = colours[i];
        if (c.red != c.green || c.green != c.blue) return VLBASE_IMGTYPE_BGR;
        if (c.red != 0 && c.red != 255) blackAndWhite = false;
    }
    return blackAndWhite ? VLBASE_IMGTYPE_BINARY : VLBASE_IMGTYPE_GRAY;
}

uint32_t typeOfPicture(const DecodedPicture& picture) {
    switch (picture.format) {
    case PictureFormat::Indexed:
        return typeOfPalette(picture.palette.data(), picture.palette.size());
    case PictureFormat::Argb:
        return VLBASE_IMGTYPE_BGRA;
    default:
        return VLBASE_IMGTYPE_BGR;
    }
}

uint32_t typeOfSection(const VLBitmapRecord& bitmap) {
    const uint32_t bits = bitmap.header.bitCount;
    if (bits <= 8) return typeOfPalette(bitmap.colours.data(), std::min<size_t>(bitmap.colourCount, 256));
    return bits == 32 ? VLBASE_IMGTYPE_BGRA : VLBASE_IMGTYPE_BGR;
}

// The region to take: the roi, or the whole picture; false for an empty roi or one beyond it.
bool regionOf(const VLImageRoi* roi, uint32_t width, uint32_t height, VLImageRoi& region) {
    region = roi ? *roi : VLImageRoi{0, 0, width, height};
    return isValidRoi(region, width, height);
}

// Makes an image of `type` by filling an image of `drawnType` (BGR or BGRA) with `fill` and
// converting it, or fills the image directly when the types agree. `filled`: what the fill leaves
// of the pixels it is given (Unset: it writes every one, so they need not be zeroed first).
template <class Fill>
int createThrough(uint32_t width, uint32_t height, uint32_t type, uint32_t drawnType, uint32_t origin,
                  NewPixels filled, Fill fill, ImagePtr& out) {
    ImagePtr image;
    int result =
        createImage(width, height, type, origin, image, type == drawnType ? filled : NewPixels::Zeroed);
    if (result != VL_OK) return result;
    if (type == drawnType) {
        fill(*image);
    } else {
        ImagePtr drawn;
        result = createImage(width, height, drawnType, origin, drawn, filled);
        if (result != VL_OK) return result;
        fill(*drawn);
        convertImageRoi(*drawn, *image);
    }
    out = std::move(image);
    return VL_OK;
}

// Draws the picture's region unscaled into a BGR or BGRA image. A picture with alpha is blended
// over the image's pixels when drawn into BGR and keeps its alpha in BGRA.
void drawPicture(const DecodedPicture& picture, const VLImageRoi& region, VLImageRecord& image) {
    const uint32_t width = region.right - region.left;
    const bool blend = picture.format == PictureFormat::Argb;
    const bool opaque = picture.format != PictureFormat::Argb;
    std::vector<uint8_t> scratch(size_t(width) * 4);
    // A 24-bit picture drawn into BGR is a copy of its rows: the road of every scanned colour page.
    const bool copyRows = image.type == VLBASE_IMGTYPE_BGR && picture.pixels->bitCount() == 24;
    for (uint32_t y = 0; y < image.height; ++y) {
        uint8_t* out = image.row(y);
        if (copyRows) {
            std::memcpy(out, picture.pixels->row(region.top + y) + size_t(region.left) * 3,
                        size_t(width) * 3);
            continue;
        }
        picture.pixels->readRow(region.top + y, region.left, width, scratch.data());
        const uint8_t* in = scratch.data();
        if (image.type == VLBASE_IMGTYPE_BGRA) {
            for (uint32_t x = 0; x < width; ++x, in += 4, out += 4) {
                out[0] = in[0], out[1] = in[1], out[2] = in[2];
                out[3] = opaque ? 255 : in[3];
            }
            continue;
        }
        for (uint32_t x = 0; x < width; ++x, in += 4, out += 3) {
            if (!blend) {
                out[0] = in[0], out[1] = in[1], out[2] = in[2];
                continue;
            }
            const uint32_t a = in[3];
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<uint8_t>((in[c] * a + out[c] * (255 - a) + 127) / 255);
        }
    }
}

// Nearest entry of the black-and-white palette and of the grey palette by colour distance.
bool nearestIsWhite(const uint8_t* bgra) {
    return uint32_t(bgra[0]) + bgra[1] + bgra[2] >= 383;
}
uint8_t nearestGrey(const uint8_t* bgra) {
    return static_cast<uint8_t>((uint32_t(bgra[0]) + bgra[1] + bgra[2] + 1) / 3);
}

// Copies the section's region into an image of a section type, converting colours as a blit does.
void blitSection(const DibPixels& source, const VLImageRoi& region, VLImageRecord& image) {
    const uint32_t width = region.right - region.left;
    std::vector<uint8_t> scratch(size_t(width) * 4);
    for (uint32_t y = 0; y < image.height; ++y) {
        uint8_t* out = image.row(y);
        source.readRow(region.top + y, region.left, width, scratch.data());
        const uint8_t* in = scratch.data();
        switch (image.type) {
        case VLBASE_IMGTYPE_BINARY:
            for (uint32_t x = 0; x < width; ++x, in += 4)
                writeBit(out, x, nearestIsWhite(in));
            break;
        case VLBASE_IMGTYPE_GRAY:
            for (uint32_t x = 0; x < width; ++x, in += 4)
                out[x] = nearestGrey(in);
            break;
        case VLBASE_IMGTYPE_BGR:
            for (uint32_t x = 0; x < width; ++x, in += 4, out += 3)
                out[0] = in[0], out[1] = in[1], out[2] = in[2];
            break;
        default:
            std::memcpy(out, in, size_t(width) * 4);
        }
    }
}

// Whether the section's fields describe pixels that its bits really hold.
bool isUsableSection(const VLBitmapRecord& bitmap) {
    if (bitmap.kind != VLBitmapRecord::Kind::DibSection) return false;
    const uint32_t bits = bitmap.header.bitCount;
    if (bitmap.header.width <= 0 || bitmap.header.height == 0 || bitmap.header.height == INT32_MIN)
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    if (bitmap.header.compression == kBiBitfields) {
        if ((bits != 16 && bits != 32) || !masksAreValid(bitmap.masks, bits)) return false;
    } else if (bitmap.header.compression != kBiRgb) {
        return false;
    }
    return bitmap.bits.size() / bitmap.stride() >= bitmap.height();
}

DibPixels pixelsOfSection(const VLBitmapRecord& bitmap) {
    DibPixels::Layout layout;
    layout.bits = bitmap.bits.data();
    layout.stride = bitmap.stride();
    layout.width = bitmap.width();
    layout.height = bitmap.height();
    layout.topDown = bitmap.topDown();
    layout.bitCount = bitmap.header.bitCount;
    layout.useMasks = layout.bitCount == 16 || bitmap.header.compression == kBiBitfields;
    layout.masks = bitmap.header.compression == kBiBitfields ? bitmap.masks : kMasks555;
    const size_t entries = std::min<size_t>(bitmap.colourCount, 256);
    if (layout.bitCount <= 8) layout.palette.assign(bitmap.colours.begin(), bitmap.colours.begin() + entries);
    return DibPixels(std::move(layout));
}

} // namespace

int createImageFromPicture(const DecodedPicture& picture, const VLImageRoi* roi, uint32_t type,
                           uint32_t origin, ImagePtr& out) {
    VLImageRoi region;
    if (!regionOf(roi, picture.pixels->width(), picture.pixels->height(), region)) return VL_INVALID_ARG;
    if (type == 0) type = typeOfPicture(picture);
    if (origin == 0) origin = VLBASE_IMGORIGIN_TOP;
    const uint32_t drawnType =
        type == VLBASE_IMGTYPE_BGRA || type == VLBASE_IMGTYPE_RGBA ? VLBASE_IMGTYPE_BGRA : VLBASE_IMGTYPE_BGR;
    const auto draw = [&](VLImageRecord& image) { drawPicture(picture, region, image); };
    // Only a picture with alpha blended into BGR reads the pixels it draws over.
    const bool blends = picture.format == PictureFormat::Argb && drawnType == VLBASE_IMGTYPE_BGR;
    const int result = createThrough(region.right - region.left, region.bottom - region.top, type, drawnType,
                                     origin, blends ? NewPixels::Zeroed : NewPixels::Unset, draw, out);
    if (result != VL_OK) return result;
    out->xDpi = dpiOfPelsPerMeter(picture.xPelsPerMeter);
    out->yDpi = dpiOfPelsPerMeter(picture.yPelsPerMeter);
    return VL_OK;
}

int createImageFromBitmap(const VLBitmapRecord& bitmap, const VLImageRoi* roi, uint32_t type, uint32_t origin,
                          ImagePtr& out) {
    if (!isUsableSection(bitmap)) return VL_INVALID_DATA;
    VLImageRoi region;
    if (!regionOf(roi, bitmap.width(), bitmap.height(), region)) return VL_INVALID_ARG;
    if (type == 0) type = typeOfSection(bitmap);
    const DibPixels source = pixelsOfSection(bitmap);
    const auto blit = [&](VLImageRecord& image) { blitSection(source, region, image); };
    uint32_t blitType = type;
    if (type == VLBASE_IMGTYPE_RGB) blitType = VLBASE_IMGTYPE_BGR;
    if (type == VLBASE_IMGTYPE_RGBA) blitType = VLBASE_IMGTYPE_BGRA;
    const int result = createThrough(region.right - region.left, region.bottom - region.top, type, blitType,
                                     origin, NewPixels::Zeroed, blit, out);
    if (result != VL_OK) return result;
    out->xDpi = dpiOfPelsPerMeter(bitmap.header.xPelsPerMeter);
    out->yDpi = dpiOfPelsPerMeter(bitmap.header.yPelsPerMeter);
    return VL_OK;
}

} // namespace vl
