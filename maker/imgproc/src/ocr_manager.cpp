#include "ocr_manager.h"

#include "errors.h"
#include "recognised_document.h"

namespace vl::imgproc {

void OcrManager::writeDocument(const std::vector<VLImage>& pages, const std::string& path,
                               const OcrProgress& progress) {
    if (pages.empty()) fail(kOcrFailed, "no page to recognise");
    size_t done = 0;
    const std::function<bool()> stopRequested = [&] { return progress && progress(done, pages.size()); };
    std::unique_ptr<RecognisedDocument> document = openRecognisedDocument(path, engine_);
    for (VLImage page : pages) {
        if (stopRequested()) fail(kOcrStopped, "text recognition stopped");
        PixPtr pix = pixFromImage(page);
        engine_.recognise(pix.get(), progress ? stopRequested : std::function<bool()>());
        document->addPage(engine_, page);
        ++done;
    }
    // The document is left unwritten (its file goes with it) when the stop came with the last page.
    if (stopRequested()) fail(kOcrStopped, "text recognition stopped");
    document->commit();
}

void OcrManager::queue(VLImage image) {
    VLImage copy = nullptr;
    const int result = VLBase_CloneImage(image, 0, 0, &copy);
    if (result == VL_OUT_OF_MEMORY) throw std::bad_alloc();
    if (result != VL_OK) fail(kInvalidArgument, "not an image");
    queued_.emplace_back(copy);
}

void OcrManager::writeQueue(const std::string& path, const OcrProgress& progress) {
    std::vector<ImagePtr> pages = std::move(queued_);
    queued_.clear();
    std::vector<VLImage> handles;
    handles.reserve(pages.size());
    for (const ImagePtr& page : pages)
        handles.push_back(page.get());
    writeDocument(handles, path, progress);
}

} // namespace vl::imgproc
