// Creation of images whose pixels the library allocates: a DIB section for the black-and-white,
// grey, BGR and BGRA types, heap memory for RGB and RGBA.
#include "ImageRecord.h"

#include <cstring>

namespace vl {
namespace {

// New 32-bit pixels start opaque: colour 0, alpha 255.
void makeOpaque(uint8_t* pixels, size_t size) {
    // Alpha is byte 3 in both BGRA and RGBA, and 32-bit rows have no padding, so one pass over the
    // whole buffer hits each pixel.
    for (size_t i = 3; i < size; i += 4)
        pixels[i] = 255;
}

void fillPalette(VLBitmapRecord& section, uint32_t type) {
    if (type == VLBASE_IMGTYPE_BINARY) {
        // A set bit selects entry 1, white; entry 0 is not written here and keeps what the new
        // record holds.
        section.colours[1] = RgbQuad{255, 255, 255, 0};
        section.colourCount = 2;
    } else if (type == VLBASE_IMGTYPE_GRAY) {
        for (uint32_t i = 0; i < 256; ++i) {
            const auto level = static_cast<uint8_t>(i);
            // Entry i is grey level i, so a pixel byte serves as both palette index and grey
            // value.
            section.colours[i] = RgbQuad{level, level, level, 0};
        }
        section.colourCount = 256;
    }
}

// Zero bytes between the end of each row's pixels and the next row; the pixels are left alone.
void zeroRowPadding(uint8_t* pixels, uint64_t width, uint32_t height, uint32_t type, uint64_t widthStep) {
    // A grey row of width 5 uses 5 bytes of a step of 8, so 3 are cleared. Spare bits in the last
    // used byte of a black-and-white row are not touched.
    const uint64_t used = minimumWidthStep(width, type);
    if (used == widthStep) return;
    for (uint32_t y = 0; y < height; ++y)
        std::memset(pixels + y * widthStep + used, 0, static_cast<size_t>(widthStep - used));
}

std::unique_ptr<VLBitmapRecord> makeSection(uint32_t width, uint32_t height, uint32_t type, uint32_t origin,
                                            size_t dataSize) {
    auto section = std::make_unique<VLBitmapRecord>();
    section->header.width = static_cast<int32_t>(width);
    // A negative height marks a DIB as top-down. The casts keep their value because createImage
    // rejects dimensions above INT32_MAX first.
    section->header.height =
        origin == VLBASE_IMGORIGIN_TOP ? -static_cast<int32_t>(height) : static_cast<int32_t>(height);
    section->header.bitCount = static_cast<uint16_t>(bitsPerPixel(type));
    section->header.compression = kBiRgb;
    fillPalette(*section, type);
    section->bits.resize(dataSize); // filled by the caller
    return section;
}

} // namespace

int createImage(uint32_t width, uint32_t height, uint32_t type, uint32_t origin, ImagePtr& out,
                NewPixels pixels) {
    if (width == 0 || height == 0 || !isValidOrigin(origin) || !isValidType(type)) return VL_INVALID_ARG;
    const uint64_t widthStep = allocatedWidthStep(width, type);
    // The 64-bit product can wrap only when a dimension exceeds INT32_MAX, and the check below
    // rejects that case by itself.
    const uint64_t dataSize = widthStep * height;
    // A DIB section's dimensions are signed 32-bit values.
    if (dataSize > kMaxImageDataSize || width > INT32_MAX || height > INT32_MAX) return VL_OUT_OF_MEMORY;
    try {
        ImagePtr image(new VLImageRecord);
        const bool inSection = type != VLBASE_IMGTYPE_RGB && type != VLBASE_IMGTYPE_RGBA;
        if (inSection) {
            image->dibSection = makeSection(width, height, type, origin, static_cast<size_t>(dataSize));
            // Taken after the bits got their final size; resizing them later could leave this
            // pointer dangling.
            image->pixels = image->dibSection->bits.data();
        } else {
            image->heapPixels.resize(static_cast<size_t>(dataSize));
            image->pixels = image->heapPixels.data();
        }
        if (pixels == NewPixels::Unset) {
            zeroRowPadding(image->pixels, width, height, type, widthStep);
        } else {
            std::memset(image->pixels, 0, static_cast<size_t>(dataSize));
            // Has to follow the memset, which would otherwise clear the alpha bytes again.
            if (bitsPerPixel(type) == 32) makeOpaque(image->pixels, static_cast<size_t>(dataSize));
        }
        image->dataSize = static_cast<uint32_t>(dataSize);
        image->width = width;
        image->height = height;
        image->type = type;
        image->widthStep = static_cast<uint32_t>(widthStep);
        image->origin = origin;
        image->roi = VLImageRoi{0, 0, width, height};
        // Assigned last, so a failure on the way leaves the caller's `out` as it was.
        out = std::move(image);
        return VL_OK;
    } catch (const std::bad_alloc&) {
        return VL_OUT_OF_MEMORY;
    }
}

} // namespace vl
