// A recognition manager: the engine and the pages queued for one document.
#pragma once

#include "ocr_engine.h"

#include <string>
#include <vector>

namespace vl::imgproc {

class OcrManager {
public:
    // Throws 0x3002 when the engine cannot start.
    OcrManager() = default;

    // Recognises the pages in order and writes one document of them to path (format by suffix).
    // Throws 3 for an unknown suffix, 0x3003 for no page or when recognition or writing fails.
    void writeDocument(const std::vector<VLImage>& pages, const std::string& path);

    // Keeps a copy of the image as the next page of the queue.
    void queue(VLImage image);
    // Writes the queued pages, then empties the queue whatever happened.
    void writeQueue(const std::string& path);

private:
    // writeDocument, which frees each page of owned (pages' owners) once the document needs it no more.
    void writePages(const std::vector<VLImage>& pages, std::vector<ImagePtr>* owned, const std::string& path);

    OcrEngine engine_;
    std::vector<ImagePtr> queued_;
};

} // namespace vl::imgproc
