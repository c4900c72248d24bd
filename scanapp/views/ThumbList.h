#pragma once

#include "ThumbItem.h"
#include "ThumbLock.h"

#include <VLBase.h>

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// What a change of the list did, for its widget to announce: how many items went in and out, and
// whether the order, the current item (its index or the item at it) or the selection changed; what
// counts as a change of the selection each operation says. Changes in a row add up with +=.
struct ThumbChange {
    int inserted = 0;
    int removed = 0;
    bool moved = false;
    bool current = false;
    bool selection = false;

    ThumbChange& operator+=(const ThumbChange& later) {
        inserted += later.inserted;
        removed += later.removed;
        moved = moved || later.moved;
        current = current || later.current;
        selection = selection || later.selection;
        return *this;
    }
};

// What placing files in the list did, besides the change: the paths it added (in order), the
// listed items it made current without moving them (their index at that time, in order) and the
// last item it placed (-1 for none).
struct ThumbPlacement {
    ThumbChange change;
    QStringList added;
    std::vector<int> shown;
    int last = -1;
};

// The page list's model: its items in order, which are selected, the current item and the anchor of
// range selections (-1 for none). Operations are plain: no file checks, no questions, no signals;
// they answer what they changed (ThumbChange).
//
// Threads: the owner's thread makes every change; the loader thread reads paths and stores
// thumbnails. Changes to the order, to a path and to a thumbnail are made under the items lock, and
// the loader reads only under it; selection, current and anchor belong to the owner's thread alone.
class ThumbList {
public:
    ThumbList();
    ~ThumbList();
    ThumbList(const ThumbList&) = delete;
    ThumbList& operator=(const ThumbList&) = delete;

    // False when the items lock could not be made: the list then serves one thread only.
    bool synchronised() const { return lock_ != nullptr; }
    // Holds the items lock for the caller's scope (reading thumbnails and sizes on the owner's thread).
    ThumbLockGuard lock() const { return ThumbLockGuard(lock_); }

    int size() const { return int(items_.size()); }
    bool empty() const { return items_.empty(); }
    bool valid(int index) const { return index >= 0 && index < size(); }
    // The item at a valid index; its thumbnail and sizes are read under lock().
    const ThumbItem& at(int index) const { return *items_[size_t(index)]; }
    const QString& path(int index) const { return at(index).path; }
    bool selected(int index) const { return at(index).selected; }
    int indexOf(const QString& path) const;
    QStringList paths() const;
    std::vector<int> selectedIndexes() const;

    int current() const { return current_; }
    int anchor() const { return anchor_; }
    // Path of the current item, null without one.
    QString currentPath() const { return valid(current_) ? path(current_) : QString(); }
    // The current index changes when it is another.
    ThumbChange setCurrent(int index);
    void setAnchor(int index) { anchor_ = index; }

    // The selection changes when an item's mark changes.
    ThumbChange setSelected(int index, bool selected);
    ThumbChange selectOnly(int index);
    // Selects the items from one index to the other, both included, in either order; no others.
    ThumbChange selectRange(int from, int to);
    ThumbChange setAllSelected(bool selected);

    // Places the new paths (standard, unlisted or listed, distinct) from pos (0..size) on, selected
    // alone. A new path is inserted; a listed one is moved there when moveListed, else only selected
    // and made current and anchor where it stands. The last item placed becomes current and anchor
    // when makeCurrent. The current item changes when its index or the item at it is another; the
    // selection when the selected indexes are others.
    ThumbPlacement place(const QStringList& paths, int pos, bool moveListed, bool makeCurrent);
    // Steps of place: a new selected item at pos (0..size); the item at from moved to to (an index of
    // the list without it). Current and anchor keep their numbers.
    void insert(int pos, const QString& path);
    void move(int from, int to);
    // The listed paths, one after the other from pos (counted before the move) on, in the given
    // order; current and anchor follow their items. Paths not listed are passed over. The selection
    // changes when the selected indexes are others.
    ThumbChange moveRun(const QStringList& paths, int pos);
    // The listed paths taken out and put back as one run at index (of the list without them, at
    // most its end); current and anchor follow their items. Paths not listed are passed over. The
    // selection changes as for moveRun.
    ThumbChange moveBlock(const QStringList& paths, int index);
    // Removes the items at the valid, distinct indexes, in the given order; each removed item is
    // first handed to beforeErase. The current item or anchor removed becomes -1; those after a
    // removed item move up. The selection changes when a selected item is removed.
    ThumbChange remove(const std::vector<int>& indexes,
                       const std::function<void(const ThumbItem&)>& beforeErase);
    // Removes every item, front first, the same way; current and anchor become -1.
    ThumbChange clear(const std::function<void(const ThumbItem&)>& beforeErase);
    // Deals the items out from both ends: even positions in order, then odd positions backwards (the
    // order of pages scanned as fronts, then backs from the last); current and anchor follow. The
    // selection goes with its items and is not reported.
    ThumbChange sort();
    // The new path of an item; its thumbnail is kept until it is made again.
    void rename(int index, const QString& path);

    // For the loader thread: stores the thumbnail and full size of the item of that path, if it is
    // still listed. Answers whether it was.
    bool storeThumbnail(const QString& path, QSize page, std::unique_ptr<QImage> thumbnail);
    // Full size and thumbnail size of an item, read under the items lock; false for a bad index.
    bool imageInfo(int index, int* width, int* height, QSize* thumbnailSize) const;

private:
    // What moveRun and moveBlock report: the order, the current index and the selected indexes.
    ThumbChange reorderChange(const QStringList& oldPaths, int oldCurrent,
                              const std::vector<int>& oldSelected) const;

    VLLock lock_ = nullptr;
    std::vector<std::unique_ptr<ThumbItem>> items_; // order changed under the items lock
    int current_ = -1;
    int anchor_ = -1;
};
