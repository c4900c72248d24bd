// libVLImgProcOcr.so: text recognition for libVLImgProc.so, which loads this library when a program
// first creates a recognition manager (ocr_calls.h).
#include "ocr_calls.h"

#include "errors.h"
#include "ocr_manager.h"

using namespace vl::imgproc;

// What the opaque handle of the C interface points to: one engine together with its queue.
struct VLImgProcOcrMgrRec {
    OcrManager manager;
};

namespace {

// Constructing the record starts the engine. If that throws, *manager is not assigned and there is
// nothing to destroy.
int createManager(VLImgProcOcrMgr* manager) {
    return guarded(
        [&] {
            *manager = new VLImgProcOcrMgrRec;
            return kOk;
        },
        kOcrInitFailed);
}

int destroyManager(VLImgProcOcrMgr manager) {
    // Frees the pages still queued and shuts the engine down; the handle is dangling afterwards.
    delete manager;
    return kOk;
}

int recogniseImage(VLImgProcOcrMgr manager, VLImage image, const char* path) {
    return guarded(
        [&] {
            // The image is only borrowed for the call and bypasses the queue.
            manager->manager.writeDocument({image}, path);
            return kOk;
        },
        kOcrFailed);
}

int queueImage(VLImgProcOcrMgr manager, VLImage image) {
    return guarded(
        [&] {
            manager->manager.queue(image);
            return kOk;
        },
        kOcrFailed);
}

int recogniseQueue(VLImgProcOcrMgr manager, const char* path, VLImgProcOcrProgress progress, void* context) {
    return guarded(
        [&] {
            // Left empty without a callback, which makes the manager skip progress and stop
            // requests altogether.
            OcrProgress report;
            if (progress)
                report = [progress, context](size_t done, size_t pages) {
                    return progress(uint32_t(done), uint32_t(pages), context) != 0;
                };
            manager->manager.writeQueue(path, report);
            return kOk;
        },
        kOcrFailed);
}

const VLImgProcOcrCalls kCalls{createManager, destroyManager, recogniseImage, queueImage, recogniseQueue};

} // namespace

// The name must stay unmangled and exported, because the loading library looks it up as text.
extern "C" __attribute__((visibility("default"))) const VLImgProcOcrCalls* VLImgProcOcr_Calls(void) {
    return &kCalls;
}
