// The recognition engine (Tesseract) with its languages loaded, and what it found on one page.
#pragma once

#include "pix_image.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tesseract {
class TessBaseAPI;
}

namespace vl::imgproc {

// The languages recognised: VLIMGPROC_OCR_LANGUAGES when set and not empty, else "chi_sim+eng".
std::string ocrLanguages();

struct RecognisedWord {
    std::string text; // UTF-8
    uint32_t left = 0, top = 0, width = 0, height = 0;
};

class OcrEngine {
public:
    // Throws 0x3002 when the engine or one of the languages cannot start.
    OcrEngine();
    ~OcrEngine();
    OcrEngine(const OcrEngine&) = delete;
    OcrEngine& operator=(const OcrEngine&) = delete;

    // Recognises the picture (its resolution taken as the page's, 200 dpi when it has none);
    // throws 0x3003 when that fails. The results stay in the engine until the next page. The engine
    // keeps a copy of its own, so the picture is freed before recognition starts: a large page is
    // held once, not twice. `stopRequested` (may be empty) is asked every few words; when it answers
    // true the recognition ends there and 0x3004 is thrown.
    void recognise(PixPtr page, const std::function<bool()>& stopRequested = {});
    std::string text();
    std::vector<RecognisedWord> words();

    tesseract::TessBaseAPI& api() { return *api_; }
    // The folder of the language data (where the PDF renderer finds its font).
    std::string dataPath() const;

private:
    std::unique_ptr<tesseract::TessBaseAPI> api_;
};

} // namespace vl::imgproc
