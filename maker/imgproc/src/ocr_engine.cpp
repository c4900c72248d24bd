#include "ocr_engine.h"

#include "errors.h"

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace vl::imgproc {

namespace {

constexpr const char* kDefaultLanguages = "chi_sim+eng";
constexpr const char* kLanguagesVariable = "VLIMGPROC_OCR_LANGUAGES";
constexpr int kDefaultDpi = 200;

// The engine hands out texts allocated with new[].
using TextPtr = std::unique_ptr<char[]>;

} // namespace

std::string ocrLanguages() {
    const char* chosen = std::getenv(kLanguagesVariable);
    return chosen && *chosen ? chosen : kDefaultLanguages;
}

OcrEngine::OcrEngine() : api_(std::make_unique<tesseract::TessBaseAPI>()) {
    // The engine's own messages would otherwise go to the console of a program that prints nothing.
    api_->SetVariable("debug_file", "/dev/null");
    // A null data path lets the engine honour TESSDATA_PREFIX, else the folder it was installed with.
    const std::string languages = ocrLanguages();
    if (api_->Init(nullptr, languages.c_str(), tesseract::OEM_DEFAULT) != 0)
        fail(kOcrInitFailed, "text recognition cannot start with " + languages);
    // The engine carries on without a language it cannot load; a document without it would be wrong.
    std::vector<std::string> loaded;
    api_->GetLoadedLanguagesAsVector(&loaded);
    std::stringstream wanted(languages);
    for (std::string language; std::getline(wanted, language, '+');)
        if (!language.empty() && std::find(loaded.begin(), loaded.end(), language) == loaded.end())
            fail(kOcrInitFailed, "language " + language + " cannot be loaded");
}

OcrEngine::~OcrEngine() {
    api_->End();
}

void OcrEngine::recognise(PixPtr page, const std::function<bool()>& stopRequested) {
    const int dpi = pixGetYRes(page.get());
    api_->SetImage(page.get());
    page.reset();
    api_->SetSourceResolution(dpi > 0 ? dpi : kDefaultDpi);
    if (!stopRequested) {
        if (api_->Recognize(nullptr) != 0) fail(kOcrFailed, "text recognition failed");
        return;
    }
    // The engine asks its monitor's cancel function between words.
    tesseract::ETEXT_DESC monitor;
    monitor.cancel = [](void* asked, int) { return (*static_cast<const std::function<bool()>*>(asked))(); };
    monitor.cancel_this = const_cast<std::function<bool()>*>(&stopRequested);
    const int result = api_->Recognize(&monitor);
    if (stopRequested()) fail(kOcrStopped, "text recognition stopped");
    if (result != 0) fail(kOcrFailed, "text recognition failed");
}

std::string OcrEngine::text() {
    TextPtr text(api_->GetUTF8Text());
    return text ? std::string(text.get()) : std::string();
}

std::vector<RecognisedWord> OcrEngine::words() {
    std::vector<RecognisedWord> words;
    std::unique_ptr<tesseract::ResultIterator> it(api_->GetIterator());
    if (!it) return words;
    do {
        TextPtr text(it->GetUTF8Text(tesseract::RIL_WORD));
        int left = 0, top = 0, right = 0, bottom = 0;
        if (!text || !*text.get() || !it->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom) ||
            right <= left || bottom <= top)
            continue;
        words.push_back(
            {text.get(), uint32_t(left), uint32_t(top), uint32_t(right - left), uint32_t(bottom - top)});
    } while (it->Next(tesseract::RIL_WORD));
    return words;
}

std::string OcrEngine::dataPath() const {
    const char* path = api_->GetDatapath();
    return path ? path : "";
}

} // namespace vl::imgproc
