/*
 * Decodes GIF data from memory into canvas-sized RGB pages and encodes palette frames to a byte
 * sink, both through giflib callbacks. When reading, the constructor loads all frames up front;
 * later requests draw them one after another on a kept canvas, so asking for pages in ascending
 * order costs least. When writing, an image is first reduced to a palette and indexes, exactly
 * where possible, and then handed to the encoder, which has already put out its header on
 * construction. Failures inside giflib come back as status codes and are turned into this module's
 * exceptions here.
 */
#include "gif_codec.h"

#include "errors.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <gif_lib.h>
#include <unordered_map>

namespace vl::imgfmt {

namespace {

// The input giflib reads from, passed as its UserData. The offset never exceeds size, so size -
// offset cannot wrap round.
struct MemoryInput {
    const uint8_t* data;
    size_t size;
    size_t offset;
};

// Hands over what is left when fewer than length bytes remain; giflib takes the short count as a
// read error, which is how truncated data comes to be refused.
int readFromMemory(GifFileType* gif, GifByteType* out, int length) {
    auto* input = static_cast<MemoryInput*>(gif->UserData);
    const size_t count = std::min(size_t(length), input->size - input->offset);
    std::memcpy(out, input->data + input->offset, count);
    input->offset += count;
    return int(count);
}

// An exception must not travel through giflib's C frames, so a failing sink is reported as 0 bytes
// written. giflib then returns an error, and the encoder throws in its own name.
int writeToSink(GifFileType* gif, const GifByteType* data, int length) {
    try {
        static_cast<ByteSink*>(gif->UserData)->write(data, size_t(length));
        return length;
    } catch (...) {
        return 0;
    }
}

// The most frame pixels a file may hold in all, against files that expand without end.
constexpr uint64_t kMaxGifPixels = 1ull << 30;
// The largest screen kept whole when its frames draw only part of it.
constexpr uint64_t kMaxUndrawnCanvasPixels = 16ull << 20;

// Gathers one extension on the file object, where it waits until readFrame hands it to the next
// frame. In each block data[0] is the length and the bytes follow it; blocks after the first are
// stored as continuations.
bool readExtension(GifFileType* gif) {
    int function = 0;
    GifByteType* data = nullptr;
    if (DGifGetExtension(gif, &function, &data) != GIF_OK) return false;
    if (data && GifAddExtensionBlock(&gif->ExtensionBlockCount, &gif->ExtensionBlocks, function, data[0],
                                     &data[1]) != GIF_OK)
        return false;
    for (;;) {
        if (DGifGetExtensionNext(gif, &data) != GIF_OK) return false;
        // A null block is the terminator that ends the extension.
        if (!data) return true;
        if (GifAddExtensionBlock(&gif->ExtensionBlockCount, &gif->ExtensionBlocks, CONTINUE_EXT_FUNC_CODE,
                                 data[0], &data[1]) != GIF_OK)
            return false;
    }
}

// Reads one frame's descriptor and pixels. pixelsSoFar runs over all frames of the file, so many
// moderate frames meet the limit just as one huge frame does.
bool readFrame(GifFileType* gif, uint64_t& pixelsSoFar) {
    if (DGifGetImageDesc(gif) != GIF_OK) return false;
    // DGifGetImageDesc has just appended this entry and raised ImageCount, so the last one is the
    // frame being read.
    SavedImage& frame = gif->SavedImages[gif->ImageCount - 1];
    const GifImageDesc& d = frame.ImageDesc;
    if (d.Width <= 0 || d.Height <= 0 || uint32_t(d.Width) > kMaxImageSide ||
        uint32_t(d.Height) > kMaxImageSide)
        return false;
    const size_t size = size_t(d.Width) * size_t(d.Height);
    pixelsSoFar += size;
    if (pixelsSoFar > kMaxGifPixels) return false;
    // The raster grows as its lines decode (giflib frees it with the file, whole or not).
    size_t rowsHeld = 0;
    // Gives row y, enlarging the raster first if needed. A frame 1000 rows high grows through 64,
    // 128, 256, 512 and 1000 rows, so a short file that claims a huge frame fails before much
    // memory is taken. A realloc may move the raster, so row pointers must not be kept across
    // calls.
    auto line = [&](int y) -> GifByteType* {
        if (size_t(y) >= rowsHeld) {
            const size_t wanted =
                std::min(size_t(d.Height), std::max({size_t(y) + 1, rowsHeld * 2, size_t(64)}));
            void* grown = std::realloc(frame.RasterBits, wanted * size_t(d.Width));
            if (!grown) return nullptr;
            frame.RasterBits = static_cast<GifByteType*>(grown);
            rowsHeld = wanted;
        }
        return frame.RasterBits + size_t(y) * size_t(d.Width);
    };
    // Interlaced rows arrive in four passes: for a height of 10 they are 0, 8, then 4, then 2, 6,
    // then 1, 3, 5, 7, 9. Each is stored at its final place, so compose needs no reordering.
    static const int kOffsets[] = {0, 4, 2, 1}, kSteps[] = {8, 8, 4, 2};
    const int passes = d.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int first = d.Interlace ? kOffsets[pass] : 0, step = d.Interlace ? kSteps[pass] : 1;
        for (int y = first; y < d.Height; y += step) {
            GifByteType* row = line(y);
            if (!row || DGifGetLine(gif, row, d.Width) != GIF_OK) return false;
        }
    }
    // Extensions read so far belong to this frame.
    frame.ExtensionBlocks = gif->ExtensionBlocks;
    frame.ExtensionBlockCount = gif->ExtensionBlockCount;
    // The frame owns the blocks now. Left here as well, they would be freed twice, and the next
    // frame's extensions would be added to them.
    gif->ExtensionBlocks = nullptr;
    gif->ExtensionBlockCount = 0;
    return true;
}

// Reads every frame as giflib's DGifSlurp would, refusing frames beyond the size limits before
// their memory is taken.
bool readAllFrames(GifFileType* gif) {
    uint64_t pixels = 0;
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    do {
        if (DGifGetRecordType(gif, &record) != GIF_OK) return false;
        if (record == IMAGE_DESC_RECORD_TYPE && !readFrame(gif, pixels)) return false;
        if (record == EXTENSION_RECORD_TYPE && !readExtension(gif)) return false;
    } while (record != TERMINATE_RECORD_TYPE);
    // A file that ends properly but holds no frame counts as damaged, so frame 0 exists in every
    // document constructed.
    return gif->ImageCount > 0;
}

} // namespace

void closeGifReader(GifFileType* gif) {
    int error = 0;
    DGifCloseFile(gif, &error);
}

// Also runs when an encoder is dropped without finish(). giflib still writes the trailer then, so
// the sink must outlive the encoder.
void closeGifWriter(GifFileType* gif) {
    int error = 0;
    EGifCloseFile(gif, &error);
}

GifDocument::GifDocument(const uint8_t* data, size_t size) {
    MemoryInput input{data, size, 0};
    int error = 0;
    gif_.reset(DGifOpen(&input, readFromMemory, &error));
    if (!gif_) fail(kBadData, "GIF: no header");
    if (!readAllFrames(gif_.get())) fail(kBadData, "GIF: damaged data");
    // The input is a local of this constructor; giflib must not keep a pointer to it. Nothing is
    // read from the data after this point.
    gif_->UserData = nullptr;
    checkImageSize(uint32_t(gif_->SWidth), uint32_t(gif_->SHeight));
    width_ = uint32_t(gif_->SWidth);
    height_ = uint32_t(gif_->SHeight);
    // A screen far larger than anything its frames draw is cut to the frames' extent: the rest would
    // be background that the file does not hold.
    if (uint64_t(width_) * height_ > kMaxUndrawnCanvasPixels) {
        // Starting at 1 keeps the canvas from becoming empty. On a 30000 x 30000 screen whose only
        // frame is 200 x 100 at (100, 50), the canvas becomes 300 x 150. Only the right and bottom
        // are cut, so the frames' offsets stay valid.
        uint32_t right = 1, bottom = 1;
        for (int i = 0; i < gif_->ImageCount; ++i) {
            const GifImageDesc& d = gif_->SavedImages[i].ImageDesc;
            right = std::max<uint32_t>(right,
                                       uint32_t(std::clamp<int64_t>(int64_t(d.Left) + d.Width, 0, width_)));
            bottom = std::max<uint32_t>(bottom,
                                        uint32_t(std::clamp<int64_t>(int64_t(d.Top) + d.Height, 0, height_)));
        }
        width_ = right;
        height_ = bottom;
    }
}

GifDocument::~GifDocument() = default;

uint32_t GifDocument::frameCount() const {
    return uint32_t(gif_->ImageCount);
}

PageInfo GifDocument::info() const {
    PageInfo page;
    page.width = width_;
    page.height = height_;
    page.type = PixelType::Rgb;
    return page;
}

namespace {

// Clips the rectangle to the canvas, since a frame may reach past it. The canvas must be RGB with
// three bytes a pixel.
void fillRect(Bitmap& canvas, int left, int top, int width, int height, const GifColorType& colour) {
    const int right = std::min<int>(left + width, int(canvas.width()));
    const int bottom = std::min<int>(top + height, int(canvas.height()));
    for (int y = std::max(top, 0); y < bottom; ++y) {
        uint8_t* row = canvas.data() + size_t(y) * canvas.stride();
        for (int x = std::max(left, 0); x < right; ++x) {
            row[3 * x] = colour.Red;
            row[3 * x + 1] = colour.Green;
            row[3 * x + 2] = colour.Blue;
        }
    }
}

// White stands in when there is no global map or the background index lies outside it.
GifColorType backgroundOf(const GifFileType* gif) {
    const ColorMapObject* map = gif->SColorMap;
    if (map && gif->SBackGroundColor >= 0 && gif->SBackGroundColor < map->ColorCount)
        return map->Colors[gif->SBackGroundColor];
    return GifColorType{255, 255, 255};
}

} // namespace

// Brings the canvas to the state after the given frame, which must exist. With frame 5 composed,
// asking for 7 draws 6 and 7, asking for 5 again draws nothing, and asking for 3 starts over and
// draws 0 to 3.
void GifDocument::compose(uint32_t frame) {
    if (int64_t(frame) < composed_) composed_ = -1; // start again from an empty canvas
    const GifColorType background = backgroundOf(gif_.get());
    if (composed_ < 0) {
        canvas_ = Bitmap(width_, height_, PixelType::Rgb);
        fillRect(canvas_, 0, 0, int(width_), int(height_), background);
    }
    while (composed_ < int64_t(frame)) {
        // Disposal is put off until the next frame is due, because the page for a frame has to
        // show that frame itself.
        if (composed_ >= 0) { // dispose of the frame shown so far
            // Zeroed, so that a frame without a control block has no disposal and stays on the
            // canvas.
            GraphicsControlBlock gcb{};
            DGifSavedExtensionToGCB(gif_.get(), int(composed_), &gcb);
            const GifImageDesc& last = gif_->SavedImages[composed_].ImageDesc;
            if (gcb.DisposalMode == DISPOSE_BACKGROUND)
                fillRect(canvas_, last.Left, last.Top, last.Width, last.Height, background);
            else if (gcb.DisposalMode == DISPOSE_PREVIOUS)
                canvas_ = beforeComposed_;
        }
        ++composed_;
        const SavedImage& image = gif_->SavedImages[composed_];
        GraphicsControlBlock gcb{};
        // Set before the lookup, which leaves the block alone when the frame has none; a zero here
        // would make palette index 0 transparent.
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        DGifSavedExtensionToGCB(gif_.get(), int(composed_), &gcb);
        // Saved before this frame draws, for the disposal step of the next round.
        if (gcb.DisposalMode == DISPOSE_PREVIOUS) beforeComposed_ = canvas_;
        // A frame's own colour map takes precedence over the global one. With neither, the frame
        // draws nothing but still counts as composed.
        const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif_->SColorMap;
        if (!map || !image.RasterBits) continue;
        const GifImageDesc& d = image.ImageDesc;
        for (int y = 0; y < d.Height; ++y) {
            const int cy = d.Top + y;
            if (cy < 0 || cy >= int(height_)) continue;
            uint8_t* row = canvas_.data() + size_t(cy) * canvas_.stride();
            for (int x = 0; x < d.Width; ++x) {
                const int cx = d.Left + x;
                const int index = image.RasterBits[size_t(y) * d.Width + x];
                // Pixels off the canvas, transparent ones and indexes beyond the map leave what
                // earlier frames drew.
                if (cx < 0 || cx >= int(width_) || index == gcb.TransparentColor || index >= map->ColorCount)
                    continue;
                row[3 * cx] = map->Colors[index].Red;
                row[3 * cx + 1] = map->Colors[index].Green;
                row[3 * cx + 2] = map->Colors[index].Blue;
            }
        }
    }
}

PageInfo GifDocument::decodeFrame(uint32_t frame, PageSink& sink) {
    if (frame >= frameCount()) fail(kInvalidArgument, "GIF: no such frame");
    compose(frame);
    const PageInfo page = info();
    PageRows& rows = sink.allocate(page.width, page.height, page.type);
    for (uint32_t y = 0; y < page.height; ++y)
        std::memcpy(rows.row(y), canvas_.data() + size_t(y) * canvas_.stride(), size_t(page.width) * 3);
    return page;
}

namespace {

// The frame's colours when there are at most 256 of them; false otherwise.
bool exactPalette(const ConstView& image, PaletteFrame& frame) {
    // Maps a packed colour to its palette entry; red 255, green 128, blue 0 gives the key
    // 0xFF8000.
    std::unordered_map<uint32_t, uint8_t> index;
    std::vector<uint8_t> rgb(size_t(image.width) * 3);
    for (uint32_t y = 0; y < image.height; ++y) {
        convertRow(image.row(y), image.type, rgb.data(), PixelType::Rgb, image.width);
        for (uint32_t x = 0; x < image.width; ++x) {
            const uint32_t key = uint32_t(rgb[3 * x]) << 16 | uint32_t(rgb[3 * x + 1]) << 8 | rgb[3 * x + 2];
            auto found = index.find(key);
            if (found == index.end()) {
                // This would be the 257th colour. The palette and indexes are left half filled,
                // and quantise replaces both.
                if (index.size() == 256) return false;
                found = index.emplace(key, uint8_t(index.size())).first;
                frame.palette.insert(frame.palette.end(), {rgb[3 * x], rgb[3 * x + 1], rgb[3 * x + 2]});
            }
            frame.indexes[size_t(y) * image.width + x] = found->second;
        }
    }
    return true;
}

// Reduces the image to at most 256 colours. giflib wants each channel in a buffer of its own, so
// the converted rows are split first.
void quantise(const ConstView& image, PaletteFrame& frame) {
    const size_t count = size_t(image.width) * image.height;
    std::vector<uint8_t> red(count), green(count), blue(count), rgb(size_t(image.width) * 3);
    for (uint32_t y = 0; y < image.height; ++y) {
        convertRow(image.row(y), image.type, rgb.data(), PixelType::Rgb, image.width);
        for (uint32_t x = 0; x < image.width; ++x) {
            const size_t i = size_t(y) * image.width + x;
            red[i] = rgb[3 * x];
            green[i] = rgb[3 * x + 1];
            blue[i] = rgb[3 * x + 2];
        }
    }
    // In: the most colours allowed. Out: how many entries of the map giflib filled.
    int colours = 256;
    GifColorType map[256];
    if (GifQuantizeBuffer(image.width, image.height, &colours, red.data(), green.data(), blue.data(),
                          frame.indexes.data(), map) != GIF_OK)
        fail(kFormatError, "GIF: cannot reduce colours");
    // Drops the entries exactPalette added before it gave up.
    frame.palette.clear();
    for (int i = 0; i < colours; ++i)
        frame.palette.insert(frame.palette.end(), {map[i].Red, map[i].Green, map[i].Blue});
}

} // namespace

PaletteFrame toPaletteFrame(const ConstView& image) {
    PaletteFrame frame;
    frame.width = image.width;
    frame.height = image.height;
    frame.indexes.resize(size_t(image.width) * image.height);
    if (image.type == PixelType::Binary || image.type == PixelType::Gray) {
        // Binary and grey images get a fixed palette in which the index is the sample itself, so
        // no colours need to be searched for; a binary 0 is black and a 1 white.
        const int levels = image.type == PixelType::Binary ? 2 : 256;
        for (int i = 0; i < levels; ++i) {
            const uint8_t level = uint8_t(levels == 2 ? i * 255 : i);
            frame.palette.insert(frame.palette.end(), {level, level, level});
        }
        for (uint32_t y = 0; y < image.height; ++y) {
            uint8_t* out = frame.indexes.data() + size_t(y) * image.width;
            if (image.type == PixelType::Gray) {
                std::memcpy(out, image.row(y), image.width);
            } else {
                // Pixels are packed from the highest bit down: x = 10 is read from byte 1, shifted
                // right by 5.
                for (uint32_t x = 0; x < image.width; ++x)
                    out[x] = (image.row(y)[x >> 3] >> (7 - (x & 7))) & 1;
            }
        }
        return frame;
    }
    if (!exactPalette(image, frame)) quantise(image, frame);
    return frame;
}

GifEncoder::GifEncoder(ByteSink& out, uint32_t canvasWidth, uint32_t canvasHeight)
    : width_(canvasWidth), height_(canvasHeight) {
    // The format stores the screen's sides as 16-bit numbers.
    if (canvasWidth == 0 || canvasHeight == 0 || canvasWidth > 65535 || canvasHeight > 65535)
        fail(kInvalidArgument, "GIF: canvas size out of range");
    int error = 0;
    gif_.reset(EGifOpen(&out, writeToSink, &error));
    if (!gif_) fail(kOutOfMemory, "GIF");
    writeHeader();
}

void GifEncoder::writeHeader() {
    // Selects GIF89a, which the loop and control extensions need.
    EGifSetGifVersion(gif_.get(), true);
    // A two-colour global map whose first entry, white, is the background.
    GifColorType globalColours[2] = {{255, 255, 255}, {0, 0, 0}};
    ColorMapObject* global = GifMakeMapObject(2, globalColours);
    const int status = EGifPutScreenDesc(gif_.get(), int(width_), int(height_), 8, 0, global);
    GifFreeMapObject(global);
    if (status != GIF_OK) fail(writeFailureCode(), "GIF: cannot write");
    // Sub-block 1 with a 16-bit loop count of 0, which means repeat without end.
    static const GifByteType kLoop[] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif_.get(), APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
        EGifPutExtensionBlock(gif_.get(), 11, "NETSCAPE2.0") != GIF_OK ||
        EGifPutExtensionBlock(gif_.get(), 3, kLoop) != GIF_OK ||
        EGifPutExtensionTrailer(gif_.get()) != GIF_OK)
        fail(writeFailureCode(), "GIF: cannot write");
}

GifEncoder::~GifEncoder() = default;

void GifEncoder::addFrame(const PaletteFrame& frame, uint32_t delayMs, int transparentIndex) {
    const uint32_t width = std::min(frame.width, width_), height = std::min(frame.height, height_);
    // A GIF colour table holds a power of two of entries, at least 2. Five colours take a table of
    // 8, its last three entries black.
    int entries = 2;
    const int colours = int(frame.palette.size() / 3);
    while (entries < colours)
        entries <<= 1;
    std::vector<GifColorType> colourTable(size_t(entries), GifColorType{0, 0, 0});
    for (int i = 0; i < colours; ++i)
        colourTable[size_t(i)] = {frame.palette[3 * i], frame.palette[3 * i + 1], frame.palette[3 * i + 2]};
    ColorMapObject* map = GifMakeMapObject(entries, colourTable.data());
    if (!map) fail(kOutOfMemory, "GIF");

    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSE_BACKGROUND;
    // GIF counts delays in hundredths of a second, in 16 bits: 2000 ms becomes 200, and 15 ms is
    // cut to 1.
    gcb.DelayTime = int(std::min<uint32_t>(delayMs / 10, 65535));
    gcb.TransparentColor =
        transparentIndex >= 0 && transparentIndex < colours ? transparentIndex : NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const size_t extensionLength = EGifGCBToExtension(&gcb, extension);
    // The control extension applies to the image that follows it, so it has to go out before the
    // descriptor.
    bool ok =
        EGifPutExtension(gif_.get(), GRAPHICS_EXT_FUNC_CODE, int(extensionLength), extension) == GIF_OK &&
        EGifPutImageDesc(gif_.get(), 0, 0, int(width), int(height), false, map) == GIF_OK;
    GifFreeMapObject(map);
    // Rows lie frame.width apart even when only the first width pixels of each are written, which
    // is how a frame is cut to the canvas.
    for (uint32_t y = 0; ok && y < height; ++y)
        ok = EGifPutLine(gif_.get(), const_cast<GifByteType*>(frame.indexes.data() + size_t(y) * frame.width),
                         int(width)) == GIF_OK;
    // Checked only here, so that the colour map is freed on failure too.
    if (!ok) fail(writeFailureCode(), "GIF: cannot write frame");
    ++frames_;
}

// Each side grows on its own and never shrinks: 100 x 200 grown by 150 x 50 gives 150 x 200.
void GifEncoder::growCanvas(uint32_t width, uint32_t height) {
    width_ = std::min<uint32_t>(std::max(width_, width), 65535);
    height_ = std::min<uint32_t>(std::max(height_, height), 65535);
    gif_->SWidth = int(width_);
    gif_->SHeight = int(height_);
}

// Must be the last call: the encoder gives up its giflib file here, even when closing fails, so
// the destructor does not close it again.
void GifEncoder::finish() {
    if (frames_ == 0) fail(kFormatError, "GIF: no frame");
    int error = 0;
    // Closing hands the file back to giflib, which frees it.
    if (EGifCloseFile(gif_.release(), &error) != GIF_OK) fail(writeFailureCode(), "GIF: cannot write");
}

} // namespace vl::imgfmt
