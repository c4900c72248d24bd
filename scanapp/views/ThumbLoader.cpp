// Page list: the loader thread that makes thumbnails, and the zoom that reloads them at a new size.
#include "ThumbLock.h"
#include "VLImgThumb.h"
#include "page_file.h"

#include <algorithm>

void VLImgThumb::loaderThread(VLThread, void* param) {
    static_cast<VLImgThumb*>(param)->runLoader();
}

void VLImgThumb::runLoader() {
    while (!stop_) {
        QString path;
        int queued = 0;
        {
            ThumbLockGuard guard(queueLock_);
            queued = loadQueue_.size();
            if (queued > 0) path = loadQueue_.takeFirst();
        }
        if (queued > 0) loadOne(path);
        if (queued <= 1) VLBase_WaitEvent(loadEvent_);
    }
}

void VLImgThumb::loadOne(const QString& path) {
    int size = 0;
    {
        ThumbLockGuard guard(itemSizeLock_);
        size = itemSize_;
    }
    QSize page;
    std::unique_ptr<QImage> thumbnail = loadThumbnail(path, size, &page);
    if (!thumbnail) return;
    list_.storeThumbnail(path, page, std::move(thumbnail));
    emit updateItem();
}

int VLImgThumb::zoomInItems() {
    return zoomBy(true);
}

int VLImgThumb::zoomOutItems() {
    return zoomBy(false);
}

int VLImgThumb::zoomBy(bool in) {
    if (isBusy() || list_.empty()) return 1;
    const int current = itemSize();
    const float factor = 1.2f;
    const float scaled = in ? float(current) * factor : float(current) / factor;
    const int wanted = std::clamp(static_cast<int>(scaled), 60, 240);
    if (wanted == current) return 1;
    {
        ThumbLockGuard guard(itemSizeLock_);
        itemSize_ = wanted;
    }
    if (defaultPicture_) remakeScaledDefault();
    relayoutKeepingOffsets();
    clampContent();
    rehitTestCursor();
    update();
    {
        ThumbLockGuard guard(queueLock_);
        loadQueue_.clear();
        loadQueue_.append(list_.paths());
    }
    VLBase_SetEvent(loadEvent_);
    return 0;
}
