#include "ocr_manager.h"

#include "errors.h"
#include "recognised_document.h"

namespace vl::imgproc {

void OcrManager::writeDocument(const std::vector<VLImage>& pages, const std::string& path,
                               const OcrProgress& progress) {
    writePages(pages, nullptr, path, progress);
}

void OcrManager::writePages(const std::vector<VLImage>& pages, std::vector<ImagePtr>* owned,
                            const std::string& path, const OcrProgress& progress) {
    if (pages.empty()) fail(kOcrFailed, "no page to recognise");
    size_t done = 0;
    const std::function<bool()> stopRequested = [&] { return progress && progress(done, pages.size()); };
    std::unique_ptr<RecognisedDocument> document = openRecognisedDocument(path, engine_);
    for (size_t i = 0; i < pages.size(); ++i) {
        if (stopRequested()) fail(kOcrStopped, "text recognition stopped");
        PixPtr pix = pixFromImage(pages[i]);
        VLImage page = pages[i];
        // The engine copies the picture it is given; a page the document does not need any more goes
        // first, so that a large page is not held three times over.
        if (owned && !document->needsPageImage()) {
            (*owned)[i].reset();
            page = nullptr;
        }
        engine_.recognise(std::move(pix), progress ? stopRequested : std::function<bool()>());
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
    writePages(handles, &pages, path, progress);
}

} // namespace vl::imgproc
