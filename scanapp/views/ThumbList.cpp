// The page list's model: items, selection, current item and anchor.
#include "ThumbList.h"

#include <algorithm>

// Holds the page items in a vector of owning pointers, the selection as a mark on each item, and
// current and anchor as plain indexes into that vector. The larger edits note the old state,
// change the vector, bring the two indexes back to their items and answer the difference as a
// ThumbChange. place is built from insert and move, which leave both indexes alone, so it settles
// them itself. Changes to order, paths and thumbnails sit inside a ThumbLockGuard because
// storeThumbnail runs on the loader thread; the owner's thread reads order and paths without it,
// being their sole writer.
ThumbList::ThumbList() {
    if (VLBase_CreateLock(&lock_) != 0) lock_ = nullptr;
}

ThumbList::~ThumbList() {
    // No guard is taken here, so no other thread may still be using the list when it is destroyed.
    items_.clear();
    if (lock_) VLBase_DestroyLock(lock_);
}

int ThumbList::indexOf(const QString& path) const {
    // Exact comparison, first match wins: paths must be distinct and in one standard form for the
    // answer to be the right item.
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i]->path == path) return int(i);
    }
    return -1;
}

QStringList ThumbList::paths() const {
    QStringList result;
    for (const auto& item : items_)
        result.append(item->path);
    return result;
}

std::vector<int> ThumbList::selectedIndexes() const {
    std::vector<int> result;
    // The indexes come out in ascending order, so two snapshots can be compared with != to see
    // whether the selection changed.
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i]->selected) result.push_back(int(i));
    }
    return result;
}

ThumbChange ThumbList::setCurrent(int index) {
    ThumbChange change;
    // The index is stored unchecked, so -1 clears the current item; the anchor stays where it was.
    change.current = index != current_;
    current_ = index;
    return change;
}

ThumbChange ThumbList::setSelected(int index, bool selected) {
    ThumbChange change;
    ThumbItem& item = *items_[size_t(index)];
    // Only a real flip is reported, which lets selectOnly, selectRange and setAllSelected add up
    // their steps and still answer "no change" when nothing flipped.
    if (item.selected == selected) return change;
    item.selected = selected;
    change.selection = true;
    return change;
}

// An index outside the list, such as -1, matches no item and so deselects everything.
ThumbChange ThumbList::selectOnly(int index) {
    ThumbChange change;
    for (size_t i = 0; i < items_.size(); ++i)
        change += setSelected(int(i), int(i) == index);
    return change;
}

ThumbChange ThumbList::selectRange(int from, int to) {
    // Going from 5 to 2 gives low 2 and high 5, so items 2 to 5 are selected whichever end came
    // first.
    const int low = std::min(from, to);
    const int high = std::max(from, to);
    ThumbChange change;
    for (int i = 0; i < size(); ++i)
        change += setSelected(i, i >= low && i <= high);
    return change;
}

ThumbChange ThumbList::setAllSelected(bool selected) {
    ThumbChange change;
    for (int i = 0; i < size(); ++i)
        change += setSelected(i, selected);
    return change;
}

ThumbPlacement ThumbList::place(const QStringList& newPaths, int pos, bool moveListed, bool makeCurrent) {
    const int oldCount = size();
    const int oldCurrent = current_;
    // The path is kept beside the index because the index alone can hide a change: inserting at 0
    // while item 0 is current leaves current_ at 0 with another item under it.
    const QString oldCurrentPath = currentPath();
    const std::vector<int> oldSelected = selectedIndexes();
    ThumbPlacement placement;
    setAllSelected(false);
    // j is the slot for the next placed item and steps on after each one, so the new paths end up
    // adjacent and in the given order.
    int j = pos;
    bool placed = false;
    for (const QString& newPath : newPaths) {
        const int listedAt = indexOf(newPath);
        if (listedAt < 0) {
            insert(j, newPath);
            placement.added.append(newPath);
            ++j;
            placed = true;
        } else if (moveListed) {
            setSelected(listedAt, true);
            // Taking out an item ahead of the slot shifts the slot down by one. With A B C D, pos
            // 3 and A listed at 0, j becomes 2, move(0, 2) gives B C A D, and the next path goes
            // to 3.
            if (listedAt < j) --j;
            placement.change.moved = placement.change.moved || listedAt != j;
            move(listedAt, j);
            ++j;
            placed = true;
        } else {
            setSelected(listedAt, true);
            // This happens whatever makeCurrent says; with several listed paths the last one wins,
            // unless the makeCurrent step below overrides it with the last placed item.
            current_ = listedAt;
            anchor_ = listedAt;
            placement.shown.push_back(listedAt);
        }
    }
    if (placed) {
        // j has already stepped past the last placed item. When nothing was placed, last keeps its
        // -1.
        placement.last = j - 1;
        if (makeCurrent) {
            current_ = placement.last;
            anchor_ = placement.last;
        }
    }
    placement.change.inserted = size() - oldCount;
    placement.change.current = current_ != oldCurrent || currentPath() != oldCurrentPath;
    placement.change.selection = selectedIndexes() != oldSelected;
    return placement;
}

void ThumbList::insert(int pos, const QString& newPath) {
    auto item = std::make_unique<ThumbItem>();
    item->path = newPath;
    // Starting out selected spares place a separate setSelected for new items.
    item->selected = true;
    ThumbLockGuard guard(lock_);
    items_.insert(items_.begin() + pos, std::move(item));
}

void ThumbList::move(int from, int to) {
    ThumbLockGuard guard(lock_);
    // The pointer leaves its slot before the slot is erased, so the item itself survives at the
    // same address. The index to counts in the list after that erase.
    std::unique_ptr<ThumbItem> item = std::move(items_[size_t(from)]);
    items_.erase(items_.begin() + from);
    items_.insert(items_.begin() + to, std::move(item));
}

ThumbChange ThumbList::reorderChange(const QStringList& oldPaths, int oldCurrent,
                                     const std::vector<int>& oldSelected) const {
    ThumbChange change;
    change.moved = paths() != oldPaths;
    // Comparing indexes is enough here, unlike in place, because both callers have already looked
    // up the same current item again by its path.
    change.current = current_ != oldCurrent;
    change.selection = selectedIndexes() != oldSelected;
    return change;
}

ThumbChange ThumbList::moveRun(const QStringList& run, int pos) {
    const QStringList oldPaths = paths();
    const int oldCurrent = current_;
    const std::vector<int> oldSelected = selectedIndexes();
    // Current and anchor are remembered by path, as every move below can make their numbers stale.
    const QString currentItem = currentPath();
    const QString anchorItem = valid(anchor_) ? path(anchor_) : QString();
    int k = pos;
    for (const QString& name : run) {
        const int i = indexOf(name);
        if (i < 0) continue;
        // Same slot correction as in place. With A B C D E, run D, B and pos 2: D moves from 3 to
        // 2, then B at 1 lowers k from 3 to 2, giving A D B C E.
        if (i < k) --k;
        move(i, k);
        ++k;
    }
    current_ = currentItem.isNull() ? -1 : indexOf(currentItem);
    anchor_ = anchorItem.isNull() ? -1 : indexOf(anchorItem);
    return reorderChange(oldPaths, oldCurrent, oldSelected);
}

ThumbChange ThumbList::moveBlock(const QStringList& block, int index) {
    const QStringList oldPaths = paths();
    const int oldCurrent = current_;
    const std::vector<int> oldSelected = selectedIndexes();
    const QString currentItem = currentPath();
    const QString anchorItem = valid(anchor_) ? path(anchor_) : QString();
    {
        // One guard spans taking out and putting back, so the loader never finds the list without
        // the block. indexOf takes no lock, so it can be called inside.
        ThumbLockGuard guard(lock_);
        std::vector<std::unique_ptr<ThumbItem>> taken;
        for (const QString& name : block) {
            const int i = indexOf(name);
            if (i < 0) continue;
            taken.push_back(std::move(items_[size_t(i)]));
            items_.erase(items_.begin() + i);
        }
        // The index counts in the shortened list: A B C D with block A, B and index 1 becomes C A
        // B D. Negative values are raised to 0 before the cast, which would otherwise turn them
        // into huge ones.
        const size_t at = std::min(size_t(std::max(index, 0)), items_.size());
        items_.insert(items_.begin() + long(at), std::make_move_iterator(taken.begin()),
                      std::make_move_iterator(taken.end()));
    }
    current_ = currentItem.isNull() ? -1 : indexOf(currentItem);
    anchor_ = anchorItem.isNull() ? -1 : indexOf(anchorItem);
    return reorderChange(oldPaths, oldCurrent, oldSelected);
}

namespace {

// Where a mark at `removed` leaves one at `mark`.
int afterRemoval(int mark, int removed) {
    // With item 2 removed, a mark at 5 becomes 4, one at 1 stays and one at 2 becomes -1. A mark
    // of -1 stays -1, since removed is a valid index.
    if (mark == removed) return -1;
    return mark > removed ? mark - 1 : mark;
}

} // namespace

ThumbChange ThumbList::remove(const std::vector<int>& indexes,
                              const std::function<void(const ThumbItem&)>& beforeErase) {
    std::vector<int> pending = indexes;
    const int oldCurrent = current_;
    ThumbChange change;
    for (size_t k = 0; k < pending.size(); ++k) {
        const int index = pending[k];
        change.selection = change.selection || items_[size_t(index)]->selected;
        // The callback runs before the lock is taken and while the item is still in its place, so
        // it may use lock() itself.
        if (beforeErase) beforeErase(*items_[size_t(index)]);
        {
            ThumbLockGuard guard(lock_);
            items_.erase(items_.begin() + index);
        }
        ++change.removed;
        current_ = afterRemoval(current_, index);
        anchor_ = afterRemoval(anchor_, index);
        // The indexes were given for the list before any removal, so later ones are shifted: for 1
        // and 3, the 3 becomes 2 once item 1 is gone. A repeated index would not be shifted and
        // would hit the following item, hence the need for distinct ones.
        for (size_t later = k + 1; later < pending.size(); ++later) {
            if (pending[later] > index) --pending[later];
        }
    }
    change.current = current_ != oldCurrent;
    return change;
}

ThumbChange ThumbList::clear(const std::function<void(const ThumbItem&)>& beforeErase) {
    ThumbChange change;
    change.current = current_ >= 0;
    while (!items_.empty()) {
        change.selection = change.selection || items_.front()->selected;
        // Current and anchor keep their old numbers until the loop ends, so the callback must not
        // rely on them.
        if (beforeErase) beforeErase(*items_.front());
        ThumbLockGuard guard(lock_);
        items_.erase(items_.begin());
        ++change.removed;
    }
    current_ = -1;
    anchor_ = -1;
    return change;
}

namespace {

// Where sort() takes the item at index of a list of count items.
int sortedIndex(int index, int count) {
    // For five items, indexes 0 1 2 3 4 go to 0 4 1 3 2. Each slot is hit exactly once, so sort()
    // leaves no empty pointer behind.
    return index % 2 == 0 ? index / 2 : count - (index + 1) / 2;
}

} // namespace

ThumbChange ThumbList::sort() {
    const int count = size();
    const int oldCurrent = current_;
    ThumbChange change;
    std::vector<std::unique_ptr<ThumbItem>> sorted(items_.size());
    {
        ThumbLockGuard guard(lock_);
        for (int i = 0; i < count; ++i) {
            // Lists of up to two items keep their order and report no move; from three on, item 1
            // goes to the end.
            change.moved = change.moved || sortedIndex(i, count) != i;
            sorted[size_t(sortedIndex(i, count))] = std::move(items_[size_t(i)]);
        }
        items_.swap(sorted);
    }
    // The test matters: for -1 sortedIndex would answer count, an index past the end.
    if (current_ >= 0) current_ = sortedIndex(current_, count);
    if (anchor_ >= 0) anchor_ = sortedIndex(anchor_, count);
    change.current = current_ != oldCurrent;
    return change;
}

void ThumbList::rename(int index, const QString& newPath) {
    ThumbLockGuard guard(lock_);
    // The new path is not checked against the others; the caller keeps paths distinct. A thumbnail
    // still being loaded for the old path will no longer find this item.
    items_[size_t(index)]->path = newPath;
}

bool ThumbList::storeThumbnail(const QString& loaded, QSize page, std::unique_ptr<QImage> thumbnail) {
    ThumbLockGuard guard(lock_);
    // The item is looked up by path, under the lock, because its index may have changed while the
    // picture was being loaded.
    auto found = std::find_if(items_.begin(), items_.end(),
                              [&](const std::unique_ptr<ThumbItem>& item) { return item->path == loaded; });
    // The item was removed or renamed meanwhile: the thumbnail is freed on return.
    if (found == items_.end()) return false;
    (*found)->width = int32_t(page.width());
    (*found)->height = int32_t(page.height());
    (*found)->thumbnail = std::move(thumbnail);
    return true;
}

bool ThumbList::imageInfo(int index, int* width, int* height, QSize* thumbnailSize) const {
    ThumbLockGuard guard(lock_);
    // On false the three outputs are left untouched. An item without a thumbnail does answer true,
    // with an invalid QSize.
    if (!valid(index)) return false;
    const ThumbItem& item = *items_[size_t(index)];
    *width = item.width;
    *height = item.height;
    *thumbnailSize = item.thumbnail ? item.thumbnail->size() : QSize();
    return true;
}
