// GIF through giflib: frames composed on the canvas when reading; palettes of our own choosing
// (exact when a frame has at most 256 colours, else giflib's median-cut quantiser) when writing.
#pragma once

#include "c_free.h"
#include "codec.h"

#include <memory>

typedef struct GifFileType GifFileType;

namespace vl::imgfmt {

// giflib's closing functions, without the error code nobody reads once a file is given up.
void closeGifReader(GifFileType* gif);
void closeGifWriter(GifFileType* gif);

class GifDocument {
public:
    // Throws 11 for damaged or truncated data or a file without frames.
    GifDocument(const uint8_t* data, size_t size);
    ~GifDocument();
    GifDocument(const GifDocument&) = delete;
    GifDocument& operator=(const GifDocument&) = delete;

    uint32_t frameCount() const;
    // Every frame is a canvas-sized RGB page.
    PageInfo info() const;
    // The canvas as it shows after the frame, honouring disposal and transparency of the frames
    // before it. Throws 3 for a frame beyond the last.
    PageInfo decodeFrame(uint32_t frame, PageSink& sink);

private:
    void compose(uint32_t frame);
    CPtr<GifFileType, closeGifReader> gif_;
    Bitmap canvas_;         // RGB, the canvas after frame composed_
    Bitmap beforeComposed_; // the canvas before frame composed_, for "restore previous"
    int64_t composed_ = -1;
    uint32_t width_ = 0; // the canvas: the logical screen, or the part of it the frames draw
    uint32_t height_ = 0;
};

// Where the header states the canvas's width and height (two little-endian 16-bit numbers).
constexpr size_t kGifCanvasSizeOffset = 6;

// A frame reduced to a palette of at most 256 colours.
struct PaletteFrame {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> palette; // red, green, blue per entry
    std::vector<uint8_t> indexes; // one per pixel, rows top-down
};

PaletteFrame toPaletteFrame(const ConstView& image);

// Writes frames at the canvas's top-left corner, each shown delayMs and then cleared to the
// background, the whole looping for ever.
class GifEncoder {
public:
    GifEncoder(ByteSink& out, uint32_t canvasWidth, uint32_t canvasHeight);
    ~GifEncoder();
    GifEncoder(const GifEncoder&) = delete;
    GifEncoder& operator=(const GifEncoder&) = delete;
    // A frame larger than the canvas is cut to it. transparentIndex < 0: none.
    void addFrame(const PaletteFrame& frame, uint32_t delayMs, int transparentIndex);
    // Makes the canvas at least this large for the frames after it; the size the header written
    // before states (kGifCanvasSizeOffset) is the caller's to change.
    void growCanvas(uint32_t width, uint32_t height);
    // Writes the trailer; throws 4 when the output failed.
    void finish();

private:
    void writeHeader();
    CPtr<GifFileType, closeGifWriter> gif_;
    uint32_t width_, height_;
    uint32_t frames_ = 0;
};

} // namespace vl::imgfmt
