// The transfer thread of one open source: woken by each MSG_XFERREADY, it runs the batch of native
// transfers and hands every page to the image callback, framed by the two events.
#include "OpenSource.h"

#include "globalmem.h"

namespace vl::twain {

namespace {

thread_local VLTwainDS currentTransferSource = nullptr;

struct EventCallback {
    VLTwainDSEventFunc func;
    void* param;
};

struct ImageCallback {
    VLTwainDSImageFunc func;
    void* param;
};

// Each pair is read anew at every use and as one, so a disable in between takes effect at once
// and never leaves a function with another one's parameter.
EventCallback eventCallback(VLTwainDS ds) {
    std::lock_guard<std::mutex> lock(ds->mutex);
    return {ds->enabled.eventFunc, ds->enabled.eventParam};
}

ImageCallback imageCallback(VLTwainDS ds) {
    std::lock_guard<std::mutex> lock(ds->mutex);
    return {ds->enabled.imageFunc, ds->enabled.imageParam};
}

void sendEvent(VLTwainDS ds, unsigned int event) {
    if (ds->stop.load()) return;
    const EventCallback callback = eventCallback(ds);
    if (callback.func) callback.func(ds, event, callback.param);
}

TW_UINT16 imageRequest(VLTwainDS ds, TW_UINT16 dat, TW_MEMREF data) {
    return ds->connection->call(&ds->identity, DG_IMAGE, dat, MSG_GET, data);
}

// DG_IMAGE / DAT_IMAGEINFO, then DG_IMAGE / DAT_IMAGENATIVEXFER; null when the page gives no image.
VLImage transferNativeImage(VLTwainDS ds) {
    TW_IMAGEINFO info{};
    if (imageRequest(ds, DAT_IMAGEINFO, &info) != TWRC_SUCCESS) return nullptr;
    TW_HANDLE dib = nullptr;
    if (imageRequest(ds, DAT_IMAGENATIVEXFER, &dib) != TWRC_XFERDONE) return nullptr;
    VLImage image = nullptr;
    if (VLBase_CreateImageFromDIB(dib, nullptr, 0, 0, &image) != VL_OK) image = nullptr;
    gmem::free(dib);
    return image;
}

// One page; answers whether more are pending (a Count of 0xFFFF, an unknown number, counts).
bool transferOnePage(VLTwainDS ds) {
    if (VLImage image = transferNativeImage(ds)) {
        const ImageCallback callback = ds->stop.load() ? ImageCallback{} : imageCallback(ds);
        if (callback.func) callback.func(ds, image, callback.param);
        VLBase_DestroyImage(image);
    }
    TW_PENDINGXFERS pending{};
    // DG_CONTROL / DAT_PENDINGXFERS / MSG_ENDXFER
    const TW_UINT16 rc =
        ds->connection->call(&ds->identity, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
    return rc == TWRC_SUCCESS && pending.Count != 0;
}

// A close in the middle of a batch: the pages still pending are dropped, which brings the source
// back to where it can be disabled and closed.
void dropPendingTransfers(VLTwainDS ds) {
    TW_PENDINGXFERS pending{};
    // DG_CONTROL / DAT_PENDINGXFERS / MSG_RESET
    ds->connection->call(&ds->identity, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
}

} // namespace

bool onTransferThreadOf(VLTwainDS ds) {
    return currentTransferSource == ds;
}

void sourceTransferThread(VLThread, void* param) {
    auto* ds = static_cast<VLTwainDS>(param);
    currentTransferSource = ds;
    for (;;) {
        if (ds->stop.load()) break;
        if (VLBase_WaitEvent(ds->transferReady) != VL_OK) break;
        // A close wakes the thread only to end it.
        if (ds->stop.load()) break;
        sendEvent(ds, VLTWAIN_DSEVENT_WORKING);
        bool pending = true;
        while (pending && !ds->stop.load())
            pending = transferOnePage(ds);
        if (pending) dropPendingTransfers(ds);
        sendEvent(ds, VLTWAIN_DSEVENT_FINISH);
    }
    currentTransferSource = nullptr;
}

} // namespace vl::twain
