// A recognition manager: the engine and the pages queued for one document.
#pragma once

#include "ocr_engine.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace vl::imgproc {

// Told that `done` of `pages` pages are recognised (also every few words within a page); answers
// true to stop the recognition.
using OcrProgress = std::function<bool(size_t done, size_t pages)>;

class OcrManager {
public:
    // Throws 0x3002 when the engine cannot start.
    OcrManager() = default;

    // Recognises the pages in order and writes one document of them to path (format by suffix).
    // Throws 3 for an unknown suffix, 0x3003 for no page or when recognition or writing fails,
    // 0x3004 when `progress` (may be empty) asked to stop; nothing is written then.
    void writeDocument(const std::vector<VLImage>& pages, const std::string& path,
                       const OcrProgress& progress = {});

    // Keeps a copy of the image as the next page of the queue.
    void queue(VLImage image);
    // Writes the queued pages, then empties the queue whatever happened.
    void writeQueue(const std::string& path, const OcrProgress& progress = {});

private:
    // writeDocument, which frees each page of owned (pages' owners) once the document needs it no more.
    void writePages(const std::vector<VLImage>& pages, std::vector<ImagePtr>* owned, const std::string& path,
                    const OcrProgress& progress);

    OcrEngine engine_;
    std::vector<ImagePtr> queued_;
};

} // namespace vl::imgproc
