// The page list's model: items, selection, current item and anchor.
#include "ThumbList.h"

#include <algorithm>

ThumbList::ThumbList() {
    if (VLBase_CreateLock(&lock_) != 0) lock_ = nullptr;
}

ThumbList::~ThumbList() {
    items_.clear();
    if (lock_) VLBase_DestroyLock(lock_);
}

int ThumbList::indexOf(const QString& path) const {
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
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i]->selected) result.push_back(int(i));
    }
    return result;
}

bool ThumbList::setSelected(int index, bool selected) {
    ThumbItem& item = *items_[size_t(index)];
    if (item.selected == selected) return false;
    item.selected = selected;
    return true;
}

bool ThumbList::selectOnly(int index) {
    bool changed = false;
    for (size_t i = 0; i < items_.size(); ++i)
        changed = setSelected(int(i), int(i) == index) || changed;
    return changed;
}

bool ThumbList::selectRange(int from, int to) {
    const int low = std::min(from, to);
    const int high = std::max(from, to);
    bool changed = false;
    for (int i = 0; i < size(); ++i)
        changed = setSelected(i, i >= low && i <= high) || changed;
    return changed;
}

bool ThumbList::setAllSelected(bool selected) {
    bool changed = false;
    for (int i = 0; i < size(); ++i)
        changed = setSelected(i, selected) || changed;
    return changed;
}

void ThumbList::insert(int pos, const QString& newPath) {
    auto item = std::make_unique<ThumbItem>();
    item->path = newPath;
    item->selected = true;
    ThumbLockGuard guard(lock_);
    items_.insert(items_.begin() + pos, std::move(item));
}

void ThumbList::move(int from, int to) {
    ThumbLockGuard guard(lock_);
    std::unique_ptr<ThumbItem> item = std::move(items_[size_t(from)]);
    items_.erase(items_.begin() + from);
    items_.insert(items_.begin() + to, std::move(item));
}

void ThumbList::moveRun(const QStringList& run, int pos) {
    const QString currentItem = currentPath();
    const QString anchorItem = valid(anchor_) ? path(anchor_) : QString();
    int k = pos;
    for (const QString& name : run) {
        const int i = indexOf(name);
        if (i < 0) continue;
        if (i < k) --k;
        move(i, k);
        ++k;
    }
    current_ = currentItem.isNull() ? -1 : indexOf(currentItem);
    anchor_ = anchorItem.isNull() ? -1 : indexOf(anchorItem);
}

void ThumbList::moveBlock(const QStringList& block, int index) {
    const QString currentItem = currentPath();
    const QString anchorItem = valid(anchor_) ? path(anchor_) : QString();
    {
        ThumbLockGuard guard(lock_);
        std::vector<std::unique_ptr<ThumbItem>> taken;
        for (const QString& name : block) {
            const int i = indexOf(name);
            if (i < 0) continue;
            taken.push_back(std::move(items_[size_t(i)]));
            items_.erase(items_.begin() + i);
        }
        const size_t at = std::min(size_t(std::max(index, 0)), items_.size());
        items_.insert(items_.begin() + long(at), std::make_move_iterator(taken.begin()),
                      std::make_move_iterator(taken.end()));
    }
    current_ = currentItem.isNull() ? -1 : indexOf(currentItem);
    anchor_ = anchorItem.isNull() ? -1 : indexOf(anchorItem);
}

namespace {

// Where a mark at `removed` leaves one at `mark`.
int afterRemoval(int mark, int removed) {
    if (mark == removed) return -1;
    return mark > removed ? mark - 1 : mark;
}

} // namespace

bool ThumbList::remove(const std::vector<int>& indexes,
                       const std::function<void(const ThumbItem&)>& beforeErase) {
    std::vector<int> pending = indexes;
    bool selectionLost = false;
    for (size_t k = 0; k < pending.size(); ++k) {
        const int index = pending[k];
        selectionLost = selectionLost || items_[size_t(index)]->selected;
        if (beforeErase) beforeErase(*items_[size_t(index)]);
        {
            ThumbLockGuard guard(lock_);
            items_.erase(items_.begin() + index);
        }
        current_ = afterRemoval(current_, index);
        anchor_ = afterRemoval(anchor_, index);
        for (size_t later = k + 1; later < pending.size(); ++later) {
            if (pending[later] > index) --pending[later];
        }
    }
    return selectionLost;
}

bool ThumbList::clear(const std::function<void(const ThumbItem&)>& beforeErase) {
    bool anySelected = false;
    while (!items_.empty()) {
        anySelected = anySelected || items_.front()->selected;
        if (beforeErase) beforeErase(*items_.front());
        ThumbLockGuard guard(lock_);
        items_.erase(items_.begin());
    }
    current_ = -1;
    anchor_ = -1;
    return anySelected;
}

namespace {

// Where sort() takes the item at index of a list of count items.
int sortedIndex(int index, int count) {
    return index % 2 == 0 ? index / 2 : count - (index + 1) / 2;
}

} // namespace

void ThumbList::sort() {
    const int count = size();
    std::vector<std::unique_ptr<ThumbItem>> sorted(items_.size());
    {
        ThumbLockGuard guard(lock_);
        for (int i = 0; i < count; ++i)
            sorted[size_t(sortedIndex(i, count))] = std::move(items_[size_t(i)]);
        items_.swap(sorted);
    }
    if (current_ >= 0) current_ = sortedIndex(current_, count);
    if (anchor_ >= 0) anchor_ = sortedIndex(anchor_, count);
}

void ThumbList::rename(int index, const QString& newPath) {
    ThumbLockGuard guard(lock_);
    items_[size_t(index)]->path = newPath;
}

bool ThumbList::storeThumbnail(const QString& loaded, QSize page, std::unique_ptr<QImage> thumbnail) {
    ThumbLockGuard guard(lock_);
    auto found = std::find_if(items_.begin(), items_.end(),
                              [&](const std::unique_ptr<ThumbItem>& item) { return item->path == loaded; });
    if (found == items_.end()) return false;
    (*found)->width = int32_t(page.width());
    (*found)->height = int32_t(page.height());
    (*found)->thumbnail = std::move(thumbnail);
    return true;
}

bool ThumbList::imageInfo(int index, int* width, int* height, QSize* thumbnailSize) const {
    ThumbLockGuard guard(lock_);
    if (!valid(index)) return false;
    const ThumbItem& item = *items_[size_t(index)];
    *width = item.width;
    *height = item.height;
    *thumbnailSize = item.thumbnail ? item.thumbnail->size() : QSize();
    return true;
}
