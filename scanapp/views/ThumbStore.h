#pragma once

#include "ThumbItem.h"
#include "ThumbLock.h"

#include <QSize>
#include <QString>

#include <map>
#include <memory>

class PageList;

// The page list widget's thumbnails, by file: the loader thread stores them, the widget's thread
// paints them and drops those of files that left the list. Every access is under the store's lock.
class ThumbStore {
public:
    ThumbStore();
    ~ThumbStore();
    ThumbStore(const ThumbStore&) = delete;
    ThumbStore& operator=(const ThumbStore&) = delete;

    // False when the lock could not be made: the store then serves one thread only.
    bool synchronised() const { return lock_ != nullptr; }
    // Holds the lock for the caller's scope (painting, the drag picture).
    ThumbLockGuard lock() const { return ThumbLockGuard(lock_); }
    // The entry of a file, null without one; read under lock().
    const ThumbItem* find(const QString& file) const;

    // For the loader thread: stores the thumbnail and full size of the file, if pages still lists
    // it. Answers whether it did.
    bool store(const PageList& pages, const QString& file, QSize page, std::unique_ptr<QImage> thumbnail);
    // Full size and thumbnail size of a file's entry; false without one.
    bool imageInfo(const QString& file, int* width, int* height, QSize* thumbnailSize) const;
    // The entry follows its file's new name; it is kept until it is made again.
    void rename(const QString& from, const QString& to);
    void erase(const QString& file);
    void clear();

private:
    VLLock lock_ = nullptr;
    std::map<QString, ThumbItem> items_;
};
