// The transfer thread of one open source: woken by each MSG_XFERREADY, it runs the batch of native
// transfers and hands every page to the image callback, framed by the two events. A fetcher thread
// of the batch runs the source's transfers one page ahead, so that the source's copy of the next
// page overlaps the application's handling of this one; the callbacks stay on the transfer thread,
// in page order, and the finish event comes after the last page's callback.
#include "OpenSource.h"

#include "globalmem.h"

#include <condition_variable>
#include <deque>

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

// Hands the page to the image callback (none once a close has begun) and frees it.
void deliverPage(VLTwainDS ds, VLImage image) {
    if (!image) return;
    const ImageCallback callback = ds->stop.load() ? ImageCallback{} : imageCallback(ds);
    if (callback.func) callback.func(ds, image, callback.param);
    VLBase_DestroyImage(image);
}

// Ends the page's transfer; answers whether more are pending (a Count of 0xFFFF, an unknown
// number, counts).
bool endTransfer(VLTwainDS ds) {
    TW_PENDINGXFERS pending{};
    // DG_CONTROL / DAT_PENDINGXFERS / MSG_ENDXFER
    const TW_UINT16 rc =
        ds->connection->call(&ds->identity, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
    return rc == TWRC_SUCCESS && pending.Count != 0;
}

// One page, transferred and delivered on this thread; answers whether more are pending.
bool transferOnePage(VLTwainDS ds) {
    deliverPage(ds, transferNativeImage(ds));
    return endTransfer(ds);
}

// The source's transfers of one batch on a thread of their own, one page ahead of the callbacks:
// the next page is transferred while the callback of this one runs, and waits until it is taken.
// Every transferred page is handed over in order (a page that gave no image as null).
class PageFetcher {
public:
    explicit PageFetcher(VLTwainDS ds) : ds_(ds) {}
    // Waits for the fetcher to end; the pages it transferred but nobody took are freed.
    ~PageFetcher() {
        finish();
        for (VLImage image : pages_)
            if (image) VLBase_DestroyImage(image);
    }
    PageFetcher(const PageFetcher&) = delete;
    PageFetcher& operator=(const PageFetcher&) = delete;

    // False when the thread cannot be started (the batch then runs on the transfer thread alone).
    bool start() { return VLBase_OpenThread(&PageFetcher::run, this, &thread_) == VL_OK && thread_; }

    // The next page in order (null for a page that gave no image); false when the batch has ended.
    bool next(VLImage& image) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return !pages_.empty() || ended_; });
        if (pages_.empty()) return false;
        image = pages_.front();
        pages_.pop_front();
        changed_.notify_all();
        return true;
    }

    // Joins the fetcher; answers whether transfers were still pending when it stopped.
    bool finish() {
        if (thread_) VLBase_CloseThread(thread_);
        thread_ = nullptr;
        std::lock_guard<std::mutex> lock(mutex_);
        return pendingLeft_;
    }

private:
    static void run(VLThread, void* param) { static_cast<PageFetcher*>(param)->fetch(); }

    void fetch() {
        bool pending = true;
        while (pending && !ds_->stop.load()) {
            VLImage image = transferNativeImage(ds_);
            pending = endTransfer(ds_);
            std::unique_lock<std::mutex> lock(mutex_);
            pages_.push_back(image);
            changed_.notify_all();
            // The transfer thread takes every page it is given, stopping or not, so this wait ends.
            changed_.wait(lock, [&] { return pages_.empty(); });
        }
        std::lock_guard<std::mutex> lock(mutex_);
        pendingLeft_ = pending;
        ended_ = true;
        changed_.notify_all();
    }

    VLTwainDS ds_;
    VLThread thread_ = nullptr;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<VLImage> pages_;
    bool ended_ = false;
    bool pendingLeft_ = false;
};

// The batch: answers whether transfers were still pending when it stopped.
bool transferBatch(VLTwainDS ds) {
    PageFetcher fetcher(ds);
    if (!fetcher.start()) {
        bool pending = true;
        while (pending && !ds->stop.load())
            pending = transferOnePage(ds);
        return pending;
    }
    VLImage image = nullptr;
    while (fetcher.next(image))
        deliverPage(ds, image);
    return fetcher.finish();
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
        const bool pending = transferBatch(ds);
        if (pending) dropPendingTransfers(ds);
        sendEvent(ds, VLTWAIN_DSEVENT_FINISH);
    }
    currentTransferSource = nullptr;
}

} // namespace vl::twain
