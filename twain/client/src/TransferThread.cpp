// The transfer thread of one open source: woken by each MSG_XFERREADY, it runs the batch of native
// transfers and hands every page to the image callback, framed by the two events.
#include "OpenSource.h"

#include "globalmem.h"

// The process's spare large block of global memory: each page's DIB, allocated by the manager for
// the source and freed here once the page is made, waits there for the next page instead of being
// mapped and zeroed by the kernel again; it goes at the end of the batch.
extern "C" VLTWAINUSER_API vl::gmem::SpareSlot vl_gmem_spare_slot;
vl::gmem::SpareSlot vl_gmem_spare_slot;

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

// What became of one transfer.
enum class PageOutcome {
    Delivered, // an image was made
    Failed,    // the source handed nothing over: there was no page, or its transfer failed
    Lost,      // the DIB came but could not be turned into an image
};

// DG_IMAGE / DAT_IMAGEINFO, then DG_IMAGE / DAT_IMAGENATIVEXFER; *image is null unless Delivered.
PageOutcome transferNativeImage(VLTwainDS ds, VLImage* image) {
    *image = nullptr;
    TW_IMAGEINFO info{};
    if (imageRequest(ds, DAT_IMAGEINFO, &info) != TWRC_SUCCESS) return PageOutcome::Failed;
    TW_HANDLE dib = nullptr;
    if (imageRequest(ds, DAT_IMAGENATIVEXFER, &dib) != TWRC_XFERDONE) return PageOutcome::Failed;
    const bool made = VLBase_CreateImageFromDIB(dib, nullptr, 0, 0, image) == VL_OK && *image;
    gmem::free(dib);
    if (made) return PageOutcome::Delivered;
    *image = nullptr;
    return PageOutcome::Lost;
}

// After a transfer that handed nothing over: whether the source still holds a page, which is then
// the one whose transfer failed (the MSG_ENDXFER that follows drops it). A source that refuses the
// question holds none.
bool pagePending(VLTwainDS ds) {
    TW_PENDINGXFERS pending{};
    // DG_CONTROL / DAT_PENDINGXFERS / MSG_GET
    const TW_UINT16 rc = ds->connection->call(&ds->identity, DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &pending);
    return rc == TWRC_SUCCESS && pending.Count != 0;
}

// One page; answers whether more are pending (a Count of 0xFFFF, an unknown number, counts) and
// whether the source answered the last MSG_ENDXFER at all.
struct PageEnd {
    bool pending;
    bool endAnswered;
};

PageEnd transferOnePage(VLTwainDS ds) {
    VLImage image = nullptr;
    PageOutcome outcome = transferNativeImage(ds, &image);
    if (outcome == PageOutcome::Failed && pagePending(ds)) outcome = PageOutcome::Lost;
    if (outcome == PageOutcome::Delivered) {
        const ImageCallback callback = ds->stop.load() ? ImageCallback{} : imageCallback(ds);
        if (callback.func) callback.func(ds, image, callback.param);
        VLBase_DestroyImage(image);
    } else if (outcome == PageOutcome::Lost) {
        // A sheet went through the scanner and left no page: the application counts it.
        sendEvent(ds, VLTWAIN_DSEVENT_PAGELOST);
    }
    TW_PENDINGXFERS pending{};
    // DG_CONTROL / DAT_PENDINGXFERS / MSG_ENDXFER
    const TW_UINT16 rc =
        ds->connection->call(&ds->identity, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
    return {rc == TWRC_SUCCESS && pending.Count != 0, rc == TWRC_SUCCESS};
}

// After the batch's last MSG_ENDXFER: a device that stopped the batch says why in that answer's
// condition (the maker's source does; others answer success and the end is a plain one).
void sendStopReason(VLTwainDS ds) {
    switch (lastCondition(ds)) {
    case TWCC_PAPERJAM:
        return sendEvent(ds, VLTWAIN_DSEVENT_PAPERJAM);
    case TWCC_PAPERDOUBLEFEED:
        return sendEvent(ds, VLTWAIN_DSEVENT_DOUBLEFEED);
    case TWCC_CHECKDEVICEONLINE:
        return sendEvent(ds, VLTWAIN_DSEVENT_DEVICELOST);
    default:
        return;
    }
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
        PageEnd end{true, false};
        while (end.pending && !ds->stop.load())
            end = transferOnePage(ds);
        if (end.pending) {
            dropPendingTransfers(ds);
        } else if (end.endAnswered && !ds->stop.load()) {
            sendStopReason(ds);
        }
        gmem::dropSpare(); // the batch's pages are made
        sendEvent(ds, VLTWAIN_DSEVENT_FINISH);
    }
    currentTransferSource = nullptr;
}

} // namespace vl::twain
