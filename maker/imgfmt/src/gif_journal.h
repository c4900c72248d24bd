// A multi-frame GIF that is its own journal: written straight into a new file, each frame appended
// as it comes and followed by the trailer, which the next frame writes over, so that the file is a
// whole GIF of the frames so far after every frame. The canvas is the first frame's size, grown (in
// the header) when a larger frame comes, so it ends as large as the largest frame, as the GIF
// writer's canvas is. Frames show as that writer's do (at the top-left corner, 2 s each, cleared to
// the background).
#pragma once

#include "codec.h"
#include "gif_codec.h"
#include "journal_file.h"

#include <memory>
#include <string>
#include <vector>

namespace vl::imgfmt {

class GifJournalWriter {
public:
    // Creates the file, never over one that is there: throws 4 (12 on a full disk) when it cannot.
    explicit GifJournalWriter(const std::string& path);
    ~GifJournalWriter();
    // A frame that fails leaves the frames before it as they were, and nothing more is written.
    void addFrame(const ConstView& image);
    uint32_t pages() const { return frames_; }
    // Syncs the file; throws 0x2001 when no frame was added, 4 when the sync fails.
    void commit();

private:
    // The encoder's bytes, gathered for one write a frame.
    struct Gathered : ByteSink {
        void write(const void* data, size_t size) override {
            const auto* bytes = static_cast<const uint8_t*>(data);
            out.insert(out.end(), bytes, bytes + size);
        }
        std::vector<uint8_t> out;
    };
    void appendGathered();

    JournalFile file_;
    Gathered gathered_;
    std::unique_ptr<GifEncoder> encoder_;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    uint32_t frames_ = 0;
    bool broken_ = false; // a frame failed inside the encoder
};

// Completes a journal whose writer never committed (its process ended, or the file was cut short):
// the file is cut back after its last whole frame, the trailer put after it, and synced. Answers
// the numbers (from 0) of the frames lost (the one begun after the last whole frame, if any);
// `pages` receives the frames kept. Throws 9 when the file is missing, 4 when it cannot be cut.
std::vector<uint32_t> completeGifJournal(const std::string& path, uint32_t& pages);

} // namespace vl::imgfmt
