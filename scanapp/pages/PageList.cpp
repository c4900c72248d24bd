// The page list's model: the listed files, selection, current item and anchor.
#include "PageList.h"

#include <algorithm>

namespace {

void append(std::vector<int>& to, const std::vector<int>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

} // namespace

// Counts and file lists add up and flags stay set once raised, even if a later step undoes the
// earlier one. The indexes in shown are taken over as they were, not adjusted to later steps.
PageChange& PageChange::operator+=(const PageChange& later) {
    inserted += later.inserted;
    removed += later.removed;
    moved = moved || later.moved;
    current = current || later.current;
    selection = selection || later.selection;
    placed = placed || later.placed;
    cleared = cleared || later.cleared;
    added += later.added;
    gone += later.gone;
    // There is room for one rename only, so the last one wins; a step without a rename leaves the
    // earlier one in place.
    if (!later.renamedTo.isNull()) {
        renamedFrom = later.renamedFrom;
        renamedTo = later.renamedTo;
    }
    fileChanged += later.fileChanged;
    append(shown, later.shown);
    // A step with nothing to show does not erase the earlier wish: 4 followed by -1 stays 4.
    if (later.visible >= 0) visible = later.visible;
    return *this;
}

PageList::PageList(QObject* parent) : QObject(parent) {}

PageList::~PageList() = default;

// Takes no lock itself. isListed() and moveBlock() call it while holding lock_, and std::mutex is
// not recursive, so locking here would deadlock them.
int PageList::indexOf(const QString& path) const {
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].path == path) return int(i);
    }
    return -1;
}

QStringList PageList::fileNames() const {
    QStringList result;
    for (const Item& item : items_)
        result.append(item.path);
    return result;
}

std::vector<int> PageList::selectedIndexes() const {
    std::vector<int> result;
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].selected) result.push_back(int(i));
    }
    return result;
}

bool PageList::isListed(const QString& path) const {
    std::lock_guard<std::mutex> guard(lock_);
    return indexOf(path) >= 0;
}

// The index is not checked, and -1 means no current item. The anchor stays as it is; setAnchor()
// is separate.
PageChange PageList::setCurrent(int index) {
    PageChange change;
    change.current = index != current_;
    current_ = index;
    return change;
}

// The index must be valid, as it is used unchecked. No lock is needed, because isListed() reads
// paths and not marks.
PageChange PageList::setSelected(int index, bool selected) {
    PageChange change;
    Item& item = items_[size_t(index)];
    if (item.selected == selected) return change;
    item.selected = selected;
    change.selection = true;
    return change;
}

// Going through setSelected() reports a change only if some mark really flips. An index of -1
// clears the whole selection.
PageChange PageList::selectOnly(int index) {
    PageChange change;
    for (size_t i = 0; i < items_.size(); ++i)
        change += setSelected(int(i), int(i) == index);
    return change;
}

PageChange PageList::selectRange(int from, int to) {
    const int low = std::min(from, to);
    const int high = std::max(from, to);
    PageChange change;
    // Only existing items are visited, so a range reaching past either end is cut to the list.
    // From 4 to 1 selects 1, 2, 3 and 4.
    for (int i = 0; i < count(); ++i)
        change += setSelected(i, i >= low && i <= high);
    return change;
}

PageChange PageList::setAllSelected(bool selected) {
    PageChange change;
    for (int i = 0; i < count(); ++i)
        change += setSelected(i, selected);
    return change;
}

PageChange PageList::place(const QStringList& newPaths, int pos, bool moveListed, bool makeCurrent) {
    const int oldCount = count();
    const int oldCurrent = current_;
    const QString oldCurrentPath = currentFileName();
    const std::vector<int> oldSelected = selectedIndexes();
    PageChange change;
    // The answer is dropped on purpose: clearing and then selecting the same items again is no
    // change, so the indexes are compared at the end instead.
    setAllSelected(false);
    // j is the place for the next file, so after each placing the file just placed stands at j -
    // 1.
    int j = pos;
    bool placed = false;
    for (const QString& newPath : newPaths) {
        const int listedAt = indexOf(newPath);
        if (listedAt < 0) {
            insert(j, newPath);
            change.added.append(newPath);
            ++j;
            placed = true;
        } else if (moveListed) {
            setSelected(listedAt, true);
            // Taking out an item in front of j moves the target up by one. In A B C D, placing A
            // at 3 makes j 2 and gives B C A D, with A still in front of D.
            if (listedAt < j) --j;
            change.moved = change.moved || listedAt != j;
            move(listedAt, j);
            ++j;
            placed = true;
        } else {
            setSelected(listedAt, true);
            // Done whatever makeCurrent says. With several such files the last one stays current,
            // unless a placed file takes over below.
            current_ = listedAt;
            anchor_ = listedAt;
            change.shown.push_back(listedAt);
        }
    }
    if (placed) {
        change.placed = true;
        change.visible = j - 1;
        if (makeCurrent) {
            current_ = change.visible;
            anchor_ = change.visible;
        }
    }
    change.inserted = count() - oldCount;
    // The path is compared too, because the index can stay while its item changes: with 2 current
    // and a file inserted at 0, index 2 now holds the item that was at 1.
    change.current = current_ != oldCurrent || currentFileName() != oldCurrentPath;
    change.selection = selectedIndexes() != oldSelected;
    return change;
}

void PageList::insert(int pos, const QString& newPath) {
    std::lock_guard<std::mutex> guard(lock_);
    items_.insert(items_.begin() + pos, Item{newPath, true});
}

void PageList::move(int from, int to) {
    // One lock covers both steps. Between them the file is missing from items_, and isListed() on
    // another thread would answer false for a file that is only moving.
    std::lock_guard<std::mutex> guard(lock_);
    Item item = std::move(items_[size_t(from)]);
    items_.erase(items_.begin() + from);
    items_.insert(items_.begin() + to, std::move(item));
}

// Compares the state before with the state now, so a move that puts everything back where it was
// reports nothing.
PageChange PageList::reorderChange(const QStringList& oldPaths, int oldCurrent,
                                   const std::vector<int>& oldSelected) const {
    PageChange change;
    change.moved = fileNames() != oldPaths;
    change.current = current_ != oldCurrent;
    change.selection = selectedIndexes() != oldSelected;
    return change;
}

PageChange PageList::moveRun(const QStringList& run, int pos) {
    const QStringList oldPaths = fileNames();
    const int oldCurrent = current_;
    const std::vector<int> oldSelected = selectedIndexes();
    // The current item and the anchor are remembered by file, since each single move below can
    // shift their indexes.
    const QString currentItem = currentFileName();
    const QString anchorItem = fileName(anchor_);
    int k = pos;
    for (const QString& name : run) {
        const int i = indexOf(name);
        if (i < 0) continue;
        // k is lowered when the file comes from in front of it, as in place(). In A B C D E,
        // moving A and D to 2 first gives B A C D E, then B A D C E.
        if (i < k) --k;
        move(i, k);
        ++k;
    }
    current_ = currentItem.isNull() ? -1 : indexOf(currentItem);
    anchor_ = anchorItem.isNull() ? -1 : indexOf(anchorItem);
    PageChange change = reorderChange(oldPaths, oldCurrent, oldSelected);
    // The view follows the current item, not the moved files; without one this is -1 and nothing
    // is brought into view.
    change.visible = current_;
    return change;
}

PageChange PageList::moveBlock(const QStringList& block, int index) {
    const QStringList oldPaths = fileNames();
    const int oldCurrent = current_;
    const std::vector<int> oldSelected = selectedIndexes();
    const QString currentItem = currentFileName();
    const QString anchorItem = fileName(anchor_);
    {
        // Held from the first item taken out to the block's return, so that isListed() does not
        // miss the files while they are in taken.
        std::lock_guard<std::mutex> guard(lock_);
        std::vector<Item> taken;
        for (const QString& name : block) {
            // Looked up anew for each name, because every erase shifts the items behind it.
            const int i = indexOf(name);
            if (i < 0) continue;
            taken.push_back(std::move(items_[size_t(i)]));
            items_.erase(items_.begin() + i);
        }
        // Limited to the shortened list. Taking B and D out of A B C D E leaves three items, so
        // index 4 becomes 3 and the result is A C E B D.
        const size_t at = std::min(size_t(std::max(index, 0)), items_.size());
        items_.insert(items_.begin() + long(at), std::make_move_iterator(taken.begin()),
                      std::make_move_iterator(taken.end()));
    }
    current_ = currentItem.isNull() ? -1 : indexOf(currentItem);
    anchor_ = anchorItem.isNull() ? -1 : indexOf(anchorItem);
    PageChange change = reorderChange(oldPaths, oldCurrent, oldSelected);
    // For a valid index and a block with a listed file, this item belongs to the block even after
    // the limit above: in that example 4 is D.
    change.visible = index;
    return change;
}

namespace {

// Where a mark at `removed` leaves one at `mark`.
int afterRemoval(int mark, int removed) {
    // A mark of -1 is below every index and stays -1. A mark of 4 becomes 3 when 2 is removed.
    if (mark == removed) return -1;
    return mark > removed ? mark - 1 : mark;
}

} // namespace

PageChange PageList::remove(const std::vector<int>& indexes) {
    // The indexes refer to the list before the call. This copy is corrected after each removal:
    // for 1, 3, 0 the 3 becomes 2 once 1 is gone, and the 0 stays.
    std::vector<int> pending = indexes;
    const int oldCurrent = current_;
    PageChange change;
    for (size_t k = 0; k < pending.size(); ++k) {
        const int index = pending[k];
        change.selection = change.selection || items_[size_t(index)].selected;
        change.gone.append(items_[size_t(index)].path);
        {
            std::lock_guard<std::mutex> guard(lock_);
            items_.erase(items_.begin() + index);
        }
        ++change.removed;
        current_ = afterRemoval(current_, index);
        anchor_ = afterRemoval(anchor_, index);
        for (size_t later = k + 1; later < pending.size(); ++later) {
            if (pending[later] > index) --pending[later];
        }
    }
    // True also when the current item survives but moves up, since its index is another. No
    // neighbour takes over from a removed current item.
    change.current = current_ != oldCurrent;
    return change;
}

PageChange PageList::clear() {
    PageChange change;
    change.current = current_ >= 0;
    change.cleared = true;
    // Files and marks are collected before the list is emptied, as they cannot be read afterwards.
    for (const Item& item : items_) {
        change.selection = change.selection || item.selected;
        change.gone.append(item.path);
    }
    change.removed = count();
    {
        std::lock_guard<std::mutex> guard(lock_);
        items_.clear();
    }
    current_ = -1;
    anchor_ = -1;
    return change;
}

namespace {

// Where sort() takes the item at index of a list of count items.
int sortedIndex(int index, int count) {
    // Five items go to 0, 4, 1, 3, 2, so the old indexes then read 0, 2, 4, 3, 1. Each target is
    // used once for odd and even counts alike.
    return index % 2 == 0 ? index / 2 : count - (index + 1) / 2;
}

} // namespace

// Sorting does not settle: a second call deals the new order out again. Lists of up to two items
// stay as they are.
PageChange PageList::sort() {
    const int n = count();
    const int oldCurrent = current_;
    PageChange change;
    std::vector<Item> sorted(items_.size());
    {
        // While the loop runs, items_ holds moved-from paths, so the lock must last until the swap
        // has put the full list back.
        std::lock_guard<std::mutex> guard(lock_);
        for (int i = 0; i < n; ++i) {
            change.moved = change.moved || sortedIndex(i, n) != i;
            sorted[size_t(sortedIndex(i, n))] = std::move(items_[size_t(i)]);
        }
        items_.swap(sorted);
    }
    if (current_ >= 0) current_ = sortedIndex(current_, n);
    if (anchor_ >= 0) anchor_ = sortedIndex(anchor_, n);
    change.current = current_ != oldCurrent;
    change.visible = current_;
    return change;
}

PageChange PageList::rename(int index, const QString& newPath) {
    PageChange change;
    // The old path must be read before it is overwritten. Place, mark, current item and anchor are
    // untouched, so only the two names are reported.
    change.renamedFrom = items_[size_t(index)].path;
    change.renamedTo = newPath;
    std::lock_guard<std::mutex> guard(lock_);
    items_[size_t(index)].path = newPath;
    return change;
}

PageChange PageList::markFileChanged(const QString& file) {
    PageChange change;
    // Paths are compared exactly, so the caller passes a standardised name, as
    // PageCommands::fileRotated() does.
    if (indexOf(file) >= 0) change.fileChanged.append(file);
    return change;
}

// changed() goes out even for an empty change; callers that want silence must not call this. The
// count and current index sent are read from the list at that moment, so announce one change
// before making the next.
void PageList::announce(const PageChange& change) {
    emit changed(change);
    // Both numbers are tested rather than their difference, so equal numbers in and out still send
    // countChanged().
    if (change.inserted != 0 || change.removed != 0) emit countChanged(count());
    if (change.current) emit currentChanged(current_);
    if (change.selection) emit selectionChanged();
}
