/*
 * Puts the image processing library's recognition manager behind the DocumentRecognition interface
 * and lets a replaceable factory decide which implementation callers get. recognisePage runs the
 * whole sequence for one page: make, add, write. The first non-zero result ends it and is
 * returned, and the recognition is released on every path.
 */
#include "DocumentRecognition.h"

#include <VLImgProc.h>
#include <c_free.h>

#include <mutex>

namespace {

using OcrManager = vl::CPtr<VLImgProcOcrMgrRec, VLImgProc_DestroyOCRMgr>;

// The image processing library's recognition manager.
class LibraryRecognition : public DocumentRecognition {
public:
    explicit LibraryRecognition(VLImgProcOcrMgr manager) : manager_(manager) {}
    int addPage(VLImage page) override { return VLImgProc_AddToImageOCRList(manager_.get(), page); }
    int write(const std::string& path, const std::function<bool(int, int)>& report) override {
        const int result = VLImgProc_ImageListOCRToFileWithProgress(
            manager_.get(), 0, path.c_str(),
            [](uint32_t done, uint32_t pages, void* context) {
                // The context is the address of write's own report argument, so it is valid only
                // until the library call returns.
                const auto& asked = *static_cast<const std::function<bool(int, int)>*>(context);
                return asked(int(done), int(pages)) ? 1 : 0;
            },
            const_cast<std::function<bool(int, int)>*>(&report));
        // The library's stop code becomes the program's own; other results pass unchanged.
        return result == VLIMGPROC_OCR_STOPPED ? kRecognitionStopped : result;
    }

private:
    OcrManager manager_;
};

int makeLibraryRecognition(std::unique_ptr<DocumentRecognition>* made) {
    VLImgProcOcrMgr raw = nullptr;
    const int result = VLImgProc_CreateOCRMgr(0, &raw);
    if (result != 0) return result;
    *made = std::make_unique<LibraryRecognition>(raw);
    return 0;
}

std::mutex recognitionFactoryLock;
DocumentRecognitionFactory recognitionFactory; // guarded by recognitionFactoryLock; empty: the library's

} // namespace

int makeDocumentRecognition(std::unique_ptr<DocumentRecognition>* made) {
    DocumentRecognitionFactory factory;
    {
        std::lock_guard<std::mutex> lock(recognitionFactoryLock);
        // Copied under the lock but called after its release: a factory that itself calls
        // setDocumentRecognitionFactory would otherwise deadlock.
        factory = recognitionFactory;
    }
    return factory ? factory(made) : makeLibraryRecognition(made);
}

DocumentRecognitionFactory setDocumentRecognitionFactory(DocumentRecognitionFactory factory) {
    std::lock_guard<std::mutex> lock(recognitionFactoryLock);
    std::swap(recognitionFactory, factory);
    return factory;
}

int recognisePage(VLImage page, const std::string& path, const std::atomic<bool>* stop) {
    std::unique_ptr<DocumentRecognition> recognition;
    int result = makeDocumentRecognition(&recognition);
    if (result != 0) return result;
    // Catches a stop set while the recognition was being made, before the page is added; later
    // ones are polled during write.
    if (stop && stop->load()) return kRecognitionStopped;
    result = recognition->addPage(page);
    if (result != 0) return result;
    return recognition->write(path, [stop](int, int) { return stop && stop->load(); });
}
