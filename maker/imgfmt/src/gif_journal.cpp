#include "gif_journal.h"

#include "errors.h"

#include <algorithm>
#include <cstring>

namespace vl::imgfmt {

namespace {

constexpr uint32_t kFrameDelayMs = 2000;
const std::string kTrailer = ";";

} // namespace

GifJournalWriter::GifJournalWriter(const std::string& path) : file_(path) {}

GifJournalWriter::~GifJournalWriter() = default;

void GifJournalWriter::appendGathered() {
    std::vector<uint8_t> bytes;
    bytes.swap(gathered_.out);
    file_.append(bytes.data(), bytes.size());
}

void GifJournalWriter::addFrame(const ConstView& image) {
    if (file_.sealed() || broken_) fail(kCannotWrite, "GIF: the file is closed after a failed frame");
    const PaletteFrame frame = toPaletteFrame(image);
    bool grown = false;
    if (!encoder_) {
        encoder_ = std::make_unique<GifEncoder>(gathered_, frame.width, frame.height);
        width_ = std::min<uint32_t>(frame.width, 65535);
        height_ = std::min<uint32_t>(frame.height, 65535);
    } else if (frame.width > width_ || frame.height > height_) {
        encoder_->growCanvas(frame.width, frame.height);
        width_ = std::min<uint32_t>(std::max(width_, frame.width), 65535);
        height_ = std::min<uint32_t>(std::max(height_, frame.height), 65535);
        grown = true;
    }
    try {
        encoder_->addFrame(frame, kFrameDelayMs, -1);
    } catch (...) {
        // giflib is left in the middle of a frame: nothing more can follow.
        gathered_.out.clear();
        broken_ = true;
        throw;
    }
    appendGathered();
    // The header states the larger canvas once the frame is there (a frame that fails leaves it as
    // it was; the completion sets it from the frames it keeps).
    if (grown) {
        const uint8_t size[4] = {uint8_t(width_), uint8_t(width_ >> 8), uint8_t(height_),
                                 uint8_t(height_ >> 8)};
        file_.writeAt(kGifCanvasSizeOffset, size, sizeof size);
    }
    file_.pageWhole(kTrailer);
    ++frames_;
}

void GifJournalWriter::commit() {
    if (frames_ == 0) fail(kFormatError, "GIF: no frame");
    file_.sync();
}

namespace {

// Reads the sub-blocks from `at` to the terminator; the offset after it, or 0 when the data ends
// first.
size_t skipSubBlocks(const uint8_t* data, size_t size, size_t at) {
    while (at < size) {
        const size_t length = data[at];
        ++at;
        if (length == 0) return at;
        at += length;
    }
    return 0;
}

// Where each whole frame of the GIF ends; `width` and `height` receive the largest frame's size.
std::vector<size_t> wholeFrameEnds(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height) {
    std::vector<size_t> ends;
    if (size < 13 || (std::memcmp(data, "GIF87a", 6) != 0 && std::memcmp(data, "GIF89a", 6) != 0))
        return ends;
    size_t at = 13;
    if (data[10] & 0x80) at += 3u << ((data[10] & 7) + 1);
    while (at < size) {
        const uint8_t kind = data[at];
        if (kind == 0x21) { // an extension: its label, then sub-blocks
            if (at + 2 > size) break;
            at = skipSubBlocks(data, size, at + 2);
            if (at == 0) break;
        } else if (kind == 0x2C) { // a frame: its descriptor, colour table, code size and sub-blocks
            if (at + 10 > size) break;
            const size_t at0 = at;
            size_t next = at + 10;
            if (data[at + 9] & 0x80) next += 3u << ((data[at + 9] & 7) + 1);
            if (next + 1 > size) break;
            next = skipSubBlocks(data, size, next + 1);
            if (next == 0) break;
            at = next;
            ends.push_back(at);
            width = std::max<uint32_t>(width, uint32_t(data[at0 + 5]) | uint32_t(data[at0 + 6]) << 8);
            height = std::max<uint32_t>(height, uint32_t(data[at0 + 7]) | uint32_t(data[at0 + 8]) << 8);
        } else {
            break; // the trailer, or what a frame never finished left
        }
    }
    return ends;
}

} // namespace

std::vector<uint32_t> completeGifJournal(const std::string& path, uint32_t& pages) {
    std::vector<size_t> ends;
    size_t size = 0;
    bool ended = false;
    uint32_t width = 0, height = 0;
    {
        const MappedFile file(path);
        size = file.size();
        ends = wholeFrameEnds(file.data(), file.size(), width, height);
        ended = !ends.empty() && ends.back() + 1 == size && file.data()[ends.back()] == ';';
    }
    pages = uint32_t(ends.size());
    std::vector<uint32_t> lost;
    if (ends.empty()) {
        if (size > 0) lost.push_back(0);
        cutJournalFile(path, 0);
        return lost;
    }
    // Anything after the last whole frame but its trailer is a frame begun.
    if (!ended && size > ends.back()) lost.push_back(pages);
    // The canvas as large as the largest frame kept (a larger frame lost may have grown it).
    const std::string canvas = {char(width & 0xFF), char(width >> 8), char(height & 0xFF), char(height >> 8)};
    cutJournalFile(path, ends.back(), kTrailer, kGifCanvasSizeOffset, canvas);
    return lost;
}

} // namespace vl::imgfmt
