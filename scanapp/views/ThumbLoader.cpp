// Page list: construction and destruction, the loader thread that makes thumbnails, and the zoom
// that reloads them at a new size.
#include "ThumbLock.h"
#include "VLImgThumb.h"
#include "page_file.h"

#include <VLBase.h>

#include <algorithm>

#include <malloc.h>

// Makes thumbnails on one background thread and refills its queue when the zoom changes the item
// size. runLoader takes paths from the front of loadQueue_ under queueLock_, and loadOne copies
// itemSize_ under itemSizeLock_, loads with neither lock held, stores the result and posts
// on_updateItem. Code that adds work must wake the loader afterwards. The thread starts only when
// its locks exist, and must have stopped before they are destroyed.
VLImgThumb::VLImgThumb(PageList& pages, QWidget* parent) : PagedWidget(parent), pages_(pages) {
    const bool synchronised = thumbs_.synchronised() && VLBase_CreateLock(&queueLock_) == 0 &&
                              VLBase_CreateLock(&itemSizeLock_) == 0;
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_MouseTracking, true);
    setAcceptDrops(true);
    connect(&pages_, &PageList::changed, this, &VLImgThumb::followChange);
    connect(&pages_, &PageList::countChanged, this, &VLImgThumb::itemCountChanged);
    connect(&pages_, &PageList::currentChanged, this, &VLImgThumb::currItemChanged);
    connect(&pages_, &PageList::selectionChanged, this, &VLImgThumb::itemSelectingChanged);
    // Without its locks the loader would race the list: the list then works without thumbnails,
    // single-threaded.
    if (!synchronised) {
        VLBase_WriteInfo(VLBASE_INFOTYPE_ERROR,
                         "VLImgThumb: no locks for the thumbnail loader; thumbnails are not made");
        return;
    }
    if (!loader_.start([this](const Worker::Control& control) { runLoader(control); }))
        VLBase_WriteInfo(VLBASE_INFOTYPE_ERROR,
                         "VLImgThumb: the thumbnail loader did not start; thumbnails are not made");
}

// Emits nothing and leaves the list as it is: the owner may be half destroyed already.
VLImgThumb::~VLImgThumb() {
    blockSignals(true);
    pages_.disconnect(this);
    {
        // Emptying the queue first leaves the loader at most the picture it is working on, which
        // keeps the wait below short.
        ThumbLockGuard guard(queueLock_);
        loadQueue_.clear();
    }
    // runLoader and loadOne enter both locks, so the thread has to be finished before the loop
    // below destroys them.
    loader_.stopAndWait();
    for (VLLock lock : {itemSizeLock_, queueLock_})
        if (lock) VLBase_DestroyLock(lock);
    VLBase_WriteInfo(VLBASE_INFOTYPE_DEBUG, "~VLImgThumb");
}

void VLImgThumb::runLoader(const Worker::Control& control) {
    while (!control.stopRequested()) {
        QString path;
        int queued = 0;
        {
            ThumbLockGuard guard(queueLock_);
            // The count is taken before the path is removed, so 1 means this is the last one: it
            // is loaded and the thread then sleeps. With 3 it goes round again at once.
            queued = loadQueue_.size();
            if (queued > 0) path = loadQueue_.takeFirst();
        }
        if (queued > 0) loadOne(path, control);
        if (queued <= 1) {
            // exchange reads and resets the request in one step, so each is served once and one
            // arriving just afterwards is kept. malloc_trim hands free heap memory back to the
            // system.
            if (releaseWhenLoaded_.exchange(false)) malloc_trim(0);
            control.sleep();
        }
    }
}

void VLImgThumb::releaseFreedMemoryWhenLoaded() {
    // The flag is set before the wake, so the woken loader finds it.
    releaseWhenLoaded_ = true;
    loader_.wake();
}

void VLImgThumb::loadOne(const QString& path, const Worker::Control& control) {
    int size = 0;
    {
        ThumbLockGuard guard(itemSizeLock_);
        // A copy keeps the lock short. If the zoom changes the size during the load, this
        // thumbnail has the old size, but zoomBy has queued the path again.
        size = itemSize_;
    }
    QSize page;
    std::unique_ptr<QImage> thumbnail = loadThumbnail(path, size, &page);
    // A failed load stores nothing and is not queued again here.
    if (!thumbnail) return;
    thumbs_.store(pages_, path, page, std::move(thumbnail));
    control.post([this] { on_updateItem(); });
}

int VLImgThumb::zoomInItems() {
    return zoomBy(true);
}

int VLImgThumb::zoomOutItems() {
    return zoomBy(false);
}

int VLImgThumb::zoomBy(bool in) {
    if (isBusy() || pages_.isEmpty()) return 1;
    const int current = itemSize();
    const float factor = 1.2f;
    const float scaled = in ? float(current) * factor : float(current) / factor;
    // From 220, zooming in gives 264, cut to 240; from 70, zooming out gives 58, raised to 60. At
    // a limit the size stays the same and the answer is 1.
    const int wanted = std::clamp(static_cast<int>(scaled), 60, 240);
    if (wanted == current) return 1;
    {
        ThumbLockGuard guard(itemSizeLock_);
        itemSize_ = wanted;
    }
    // This comes after the new size is stored, because remakeScaledDefault scales to itemSize().
    if (defaultPicture_) remakeScaledDefault();
    relayoutKeepingOffsets();
    clampContent();
    rehitTestCursor();
    update();
    {
        ThumbLockGuard guard(queueLock_);
        // The full list replaces the queue, so paths still waiting are not loaded twice.
        loadQueue_.clear();
        loadQueue_.append(pages_.fileNames());
    }
    loader_.wake();
    return 0;
}
