// The page list widget's thumbnails, by file.
#include "ThumbStore.h"

#include "PageList.h"

ThumbStore::ThumbStore() {
    if (VLBase_CreateLock(&lock_) != 0) lock_ = nullptr;
}

ThumbStore::~ThumbStore() {
    items_.clear();
    if (lock_) VLBase_DestroyLock(lock_);
}

const ThumbItem* ThumbStore::find(const QString& file) const {
    const auto found = items_.find(file);
    return found == items_.end() ? nullptr : &found->second;
}

bool ThumbStore::store(const PageList& pages, const QString& file, QSize page,
                       std::unique_ptr<QImage> thumbnail) {
    // The widget's thread drops a removed file's entry after the list let it go: checking the list
    // under this lock means an entry stored here is either still listed or dropped after.
    ThumbLockGuard guard(lock_);
    if (!pages.isListed(file)) return false;
    ThumbItem& item = items_[file];
    item.width = int32_t(page.width());
    item.height = int32_t(page.height());
    item.thumbnail = std::move(thumbnail);
    return true;
}

bool ThumbStore::imageInfo(const QString& file, int* width, int* height, QSize* thumbnailSize) const {
    ThumbLockGuard guard(lock_);
    const ThumbItem* item = find(file);
    if (!item) return false;
    *width = item->width;
    *height = item->height;
    *thumbnailSize = item->thumbnail ? item->thumbnail->size() : QSize();
    return true;
}

void ThumbStore::rename(const QString& from, const QString& to) {
    ThumbLockGuard guard(lock_);
    auto found = items_.find(from);
    if (found == items_.end()) return;
    ThumbItem item = std::move(found->second);
    items_.erase(found);
    items_[to] = std::move(item);
}

void ThumbStore::erase(const QString& file) {
    ThumbLockGuard guard(lock_);
    items_.erase(file);
}

void ThumbStore::clear() {
    ThumbLockGuard guard(lock_);
    items_.clear();
}
