/*
 * Reads PNG data from memory into a PageSink and writes pixel views to a ByteSink, both through
 * libpng. libpng reports an error by calling onPngError, which keeps the text and jumps back to
 * the setjmp of decodePng or encodePng, where it becomes an exception. The guards free libpng's
 * structures on return and on throw alike. When decoding, the conversions must be requested after
 * the header is read and before png_read_update_info, since the rows are then delivered in the
 * converted form.
 */
#include "png_codec.h"

#include "errors.h"

#include <cstring>
#include <png.h>

namespace vl::imgfmt {

namespace {

// Lives in the frame of decodePng or encodePng, so it is still there after the jump. outputFailed
// tells a failing sink from an error of libpng itself.
struct PngMessage {
    char text[256];
    bool outputFailed;
};

// libpng requires that this never returns. The text is copied, cut to 255 characters, before the
// jump.
void onPngError(png_structp png, png_const_charp message) {
    auto* store = static_cast<PngMessage*>(png_get_error_ptr(png));
    std::snprintf(store->text, sizeof store->text, "%s", message);
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

struct MemoryInput {
    const uint8_t* data;
    size_t size;
    size_t offset;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* input = static_cast<MemoryInput*>(png_get_io_ptr(png));
    // offset never passes size, so the subtraction cannot wrap, as adding length to offset could.
    if (input->size - input->offset < length) png_error(png, "data ends early");
    std::memcpy(out, input->data + input->offset, length);
    input->offset += length;
}

// An exception must not pass through libpng's C code, so it is caught and reported as a libpng
// error. png_error is called after the catch block has ended, because its jump must not leave a
// handler that is still active.
void writeToSink(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<ByteSink*>(png_get_io_ptr(png));
    bool failed = false;
    try {
        sink->write(data, length);
    } catch (...) {
        failed = true;
    }
    if (failed) {
        static_cast<PngMessage*>(png_get_error_ptr(png))->outputFailed = true;
        png_error(png, "cannot write");
    }
}

// Given because libpng would otherwise use its own flush, which takes the I/O pointer for a FILE.
void flushNothing(png_structp) {}

struct ReadGuard {
    png_structp png;
    png_infop info;
    ~ReadGuard() { png_destroy_read_struct(&png, &info, nullptr); }
};

struct WriteGuard {
    png_structp png;
    png_infop info;
    ~WriteGuard() { png_destroy_write_struct(&png, &info); }
};

} // namespace

PageInfo decodePng(const uint8_t* data, size_t size, PageSink* sink) {
    PngMessage message{};
    MemoryInput input{data, size, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &message, onPngError, onPngWarning);
    if (!png) fail(kOutOfMemory, "PNG");
    ReadGuard guard{png, png_create_info_struct(png)};
    if (!guard.info) fail(kOutOfMemory, "PNG");
    PageInfo page;
    // Set before the first read, because errors from there on jump here.
    if (setjmp(png_jmpbuf(png))) fail(kBadData, std::string("PNG: ") + message.text);

    png_set_read_fn(png, &input, readFromMemory);
    // A larger picture fails while the header is read, and so as bad data.
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_read_info(png, guard.info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = 0;
    png_get_IHDR(png, guard.info, &width, &height, &depth, &colourType, nullptr, nullptr, nullptr);
    png_uint_32 resX = 0, resY = 0;
    int unit = 0;
    // Without a pHYs chunk in metres the resolution stays 0, not known.
    if (png_get_pHYs(png, guard.info, &resX, &resY, &unit) && unit == PNG_RESOLUTION_METER)
        page.resolution = {dpiFromDotsPerMetre(resX), dpiFromDotsPerMetre(resY)};
    const bool transparent = png_get_valid(png, guard.info, PNG_INFO_tRNS) != 0;
    // A palette image has the colour bit set, so it counts as colour even when its entries are all
    // grey. Grey with transparency becomes RGBA, since no pixel type holds grey with alpha.
    const bool greySource = (colourType & PNG_COLOR_MASK_COLOR) == 0;
    const bool alpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || transparent;
    if (greySource && depth == 1 && !alpha)
        page.type = PixelType::Binary;
    else if (greySource && !alpha)
        page.type = PixelType::Gray;
    else
        page.type = alpha ? PixelType::Rgba : PixelType::Rgb;
    page.width = width;
    page.height = height;
    // Without a sink only the header is wanted, and no pixel is decoded.
    if (!sink) return page;
    checkImageSize(width, height);

    if (depth == 16) png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    // Scales to the full range: the 2-bit values 0, 1, 2, 3 become 0, 85, 170, 255. One-bit grey
    // without transparency stays packed as Binary.
    if (page.type != PixelType::Binary && greySource && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (transparent) png_set_tRNS_to_alpha(png);
    if (greySource && page.type != PixelType::Binary && page.type != PixelType::Gray)
        png_set_gray_to_rgb(png);
    // Answers 7 for an interlaced image and 1 otherwise; it has to be asked before the update
    // below.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, guard.info);

    // Rows are taken as they decode: data that ends early costs only the rows before it.
    PageRows& rows = sink->allocate(width, height, page.type);
    // Each pass goes over all rows again and fills in more of their pixels, so a row must keep
    // what earlier passes wrote.
    for (int pass = 0; pass < passes; ++pass)
        for (uint32_t y = 0; y < height; ++y)
            png_read_row(png, rows.row(y), nullptr);
    png_read_end(png, nullptr);
    return page;
}

void encodePng(const ConstView& image, Resolution resolution, ByteSink& out) {
    PngMessage message{};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &message, onPngError, onPngWarning);
    if (!png) fail(kOutOfMemory, "PNG");
    WriteGuard guard{png, png_create_info_struct(png)};
    if (!guard.info) fail(kOutOfMemory, "PNG");
    // PNG stores red first, so the BGR types are written as their RGB counterparts; the others
    // keep their type.
    const volatile PixelType stored = image.type == PixelType::Bgr    ? PixelType::Rgb
                                      : image.type == PixelType::Bgra ? PixelType::Rgba
                                                                      : image.type;
    // Made before setjmp, so that a jump does not skip its construction and the throw from fail
    // frees it.
    std::vector<uint8_t> row(packedRowBytes(stored, image.width));
    if (setjmp(png_jmpbuf(png)))
        fail(message.outputFailed ? writeFailureCode() : kFormatError, std::string("PNG: ") + message.text);

    png_set_write_fn(png, &out, writeToSink, flushNothing);
    const int colourType = stored == PixelType::Rgb    ? PNG_COLOR_TYPE_RGB
                           : stored == PixelType::Rgba ? PNG_COLOR_TYPE_RGB_ALPHA
                                                       : PNG_COLOR_TYPE_GRAY;
    // One-bit PNG grey has 1 as white and bit 7 leftmost, just as Binary has, so those rows need
    // no inversion.
    const int depth = stored == PixelType::Binary ? 1 : 8;
    png_set_IHDR(png, guard.info, image.width, image.height, depth, colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Left out when either side is unknown, rather than storing a 0.
    if (resolution.x && resolution.y)
        png_set_pHYs(png, guard.info, dotsPerMetreFromDpi(resolution.x), dotsPerMetreFromDpi(resolution.y),
                     PNG_RESOLUTION_METER);
    png_set_compression_level(png, 6);
    png_write_info(png, guard.info);
    for (uint32_t y = 0; y < image.height; ++y) {
        // Rows are taken in picture order, so a bottom-up view is also written top row first.
        convertRow(image.row(y), image.type, row.data(), stored, image.width);
        png_write_row(png, row.data());
    }
    // Writes the closing chunk, without which the PNG is incomplete.
    png_write_end(png, guard.info);
}

} // namespace vl::imgfmt
