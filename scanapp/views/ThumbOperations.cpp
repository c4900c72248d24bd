// Page list: the editing operations on the list the widget shows (insertion through the insert
// command, removal, moving, sorting, renaming, refreshing, current item), the layout type, the
// widget's side of a change of the list (followChange), the item look setters.
#include "VLImgThumb.h"

#include "PageCommands.h"
#include "shared/ConfigAccess.h"
#include "ScaleToFit.h"
#include "ThumbLock.h"

#include <QFileInfo>

#include <algorithm>

// ---- insertion ----

int VLImgThumb::addItem(const QString& fileName, bool setCurrent) {
    // Position count means behind the last page; the true lets the insert command ask about moving
    // pages already listed, which insertItem turns off.
    return insertItems(QStringList{fileName}, pages_.count(), true, setCurrent);
}

int VLImgThumb::addItems(const QStringList& fileNames, bool setCurrent) {
    return insertItems(fileNames, pages_.count(), true, setCurrent);
}

int VLImgThumb::insertItem(const QString& fileName, int pos, bool setCurrent) {
    return insertItems(QStringList{fileName}, pos, false, setCurrent);
}

int VLImgThumb::insertItems(const QStringList& fileNames, int pos, bool askMoveToEnd, bool setCurrent) {
    return insertPages(pages_, this, fileNames, pos, askMoveToEnd, setCurrent);
}

// ---- following the list ----

void VLImgThumb::announce(const PageChange& change) {
    // The widget does not update itself here: followChange does that, connected to
    // PageList::changed in the constructor.
    pages_.announce(change);
}

void VLImgThumb::followChange(const PageChange& change) {
    // A cleared list is handled alone and returns early; the other fields of the change are not
    // looked at.
    if (change.cleared) {
        resetInteractionState();
        {
            ThumbLockGuard guard(queueLock_);
            loadQueue_.clear();
        }
        thumbs_.clear();
        hBarShown_ = false;
        vBarShown_ = false;
        content_ = ScrollRect();
        rehitTestCursor();
        update();
        return;
    }
    // Any of these can put another item under an index the widget remembers, such as the pressed
    // one.
    const bool reordered = change.placed || change.inserted != 0 || change.moved;
    // A press or drag in progress is over: the items under it are others now.
    if (reordered || change.removed != 0) resetInteractionState();
    for (const QString& path : change.added)
        queueAppend(path);
    for (const QString& path : change.gone) {
        // The path leaves the queue before its thumbnail entry goes, so the loader does not pick
        // it up afterwards.
        queueRemove(path);
        thumbs_.erase(path);
    }
    // A null renamedTo means no rename. Thumbnails and queue both go by path, so both have to
    // learn the new one or painting would not find the picture.
    if (!change.renamedTo.isNull()) {
        thumbs_.rename(change.renamedFrom, change.renamedTo);
        queueToFront(change.renamedFrom, change.renamedTo);
    }
    for (const QString& path : change.fileChanged)
        queueToFront(path, path);
    if (content_.valid) {
        // These pages were already listed and only shown, so they are scrolled to in turn, before
        // any new layout.
        for (int shown : change.shown) {
            ensureItemVisible(shown);
            clampContent();
        }
    }
    bool rehit = !change.shown.empty() || reordered || change.removed != 0;
    if (change.placed) {
        // The layout must be renewed before scrolling, since added pages change the content size.
        // Setting valid also covers the first pages placed in an empty list, which paintEvent
        // would otherwise skip.
        relayoutKeepingOffsets();
        content_.valid = true;
        ensureItemVisible(change.visible);
        clampContent();
    } else if (change.removed != 0) {
        relayoutKeepingOffsets();
        // Nothing is left to show once the last page is gone, so bars and scroll offset are
        // dropped instead of clamped.
        if (content_.width() < 1 || content_.height() < 1) {
            hBarShown_ = false;
            vBarShown_ = false;
            content_ = ScrollRect();
        } else {
            clampContent();
        }
    } else if (change.visible >= 0) {
        // Neither the count nor the order changed in this branch, so scrolling is enough and no
        // new layout is made.
        if (content_.valid) {
            ensureItemVisible(change.visible);
            clampContent();
        }
        rehit = true;
    }
    // A change that touches only the selection needs a repaint but no new hit test, as the items
    // under the cursor are the same.
    if (rehit) rehitTestCursor();
    update();
}

// ---- removal ----

int VLImgThumb::removeItem(int index) {
    return removeItems(std::vector<int>{index});
}

int VLImgThumb::removeItems(const std::vector<int>& indexes) {
    if (isBusy()) return 1;
    const int count = pages_.count();
    std::vector<int> collected;
    for (int index : indexes) {
        // Every index is checked before anything is removed, so a single bad one leaves the list
        // whole.
        if (index < 0 || index >= count) return 3;
        // Repeats are dropped and the caller's order is kept: 4, 2, 4 becomes 4, 2.
        if (std::find(collected.begin(), collected.end(), index) == collected.end())
            collected.push_back(index);
    }
    if (collected.empty()) return 3;
    announce(pages_.remove(collected));
    return 0;
}

int VLImgThumb::removeAllItems() {
    // Clearing an empty list counts as success and announces nothing.
    if (pages_.isEmpty()) return 0;
    announce(pages_.clear());
    return 0;
}

// ---- moving and sorting ----

int VLImgThumb::collectListed(const QStringList& fileNames, QStringList* paths) const {
    for (const QString& name : fileNames) {
        const QString path = standardiseFileName(name);
        // Unlisted and repeated names are passed over. Paths are appended to what the list holds,
        // so callers pass an empty one for the count to be right.
        if (pages_.indexOf(path) >= 0 && !paths->contains(path)) paths->append(path);
    }
    return paths->size();
}

int VLImgThumb::moveItems(const QStringList& fileNames, int pos) {
    // pos may equal the count, meaning behind the last page; moveItemsTo takes only the index of
    // an existing page.
    if (pos < 0 || pos > pages_.count()) return 3;
    QStringList paths;
    if (collectListed(fileNames, &paths) == 0) return 3;
    // Done here as well as in followChange, which resets only when the change reports a move; a
    // move that leaves the order as it was would otherwise keep the press or drag.
    resetInteractionState();
    announce(pages_.moveRun(paths, pos));
    return 0;
}

int VLImgThumb::moveItemsTo(const QStringList& fileNames, int index) {
    if (index < 0 || index >= pages_.count()) return 3;
    QStringList paths;
    if (collectListed(fileNames, &paths) == 0) return 3;
    resetInteractionState();
    announce(pages_.moveBlock(paths, index));
    return 0;
}

int VLImgThumb::sortItems() {
    if (isBusy()) return 1;
    announce(pages_.sort());
    return 0;
}

// ---- renaming, refreshing, current item, layout ----

int VLImgThumb::renameItem(int index, const QString& newFileName) {
    if (isBusy()) return 1;
    if (index < 0 || index >= pages_.count()) return 3;
    const QString newPath = standardiseFileName(newFileName);
    // The new file must exist already and must not be listed. That includes the page's own path,
    // so renaming a page to its present name answers 1.
    if (newPath.isEmpty() || !QFileInfo(newPath).isFile() || pages_.indexOf(newPath) >= 0) return 1;
    announce(pages_.rename(index, newPath));
    return 0;
}

int VLImgThumb::refreshItem(int index) {
    if (isBusy()) return 1;
    if (index < 0 || index >= pages_.count()) return 3;
    announce(pages_.markFileChanged(pages_.fileName(index)));
    return 0;
}

int VLImgThumb::refreshItemByName(const QString& fileName) {
    if (fileName.isEmpty()) return 3;
    // An unlisted name gives index -1, which refreshItem turns into 3, or into 1 while busy.
    return refreshItem(pages_.indexOf(standardiseFileName(fileName)));
}

int VLImgThumb::setCurrItem(int index) {
    if (isBusy()) return 1;
    if (index < 0 || index >= pages_.count()) return 3;
    PageChange change = pages_.setCurrent(index);
    pages_.setAnchor(index);
    // Current item and selection are joined into one change, so listeners hear of them once.
    // Setting visible makes followChange scroll to the page even if it was current already.
    change += pages_.selectOnly(index);
    change.visible = index;
    announce(change);
    return 0;
}

int VLImgThumb::setLayoutType(ThumbLayoutType type) {
    if (isBusy()) return 1;
    // Leaving early for the same type keeps the scroll offset, which a real change sets back to
    // the start.
    if (type == layoutType_) return 0;
    layoutType_ = type;
    const thumb_layout::LayoutResult layout = thumb_layout::computeLayout(
        width(), height(), gap_, bars_.scrollSize(), itemSize(), captionHeight_, layoutType_, pages_.count());
    hBarShown_ = layout.hBar;
    vBarShown_ = layout.vBar;
    if (layout.width > 0 && layout.height > 0) {
        // The old offsets belong to another arrangement, so the content starts again at 0, 0.
        content_ = ScrollRect{0, 0, double(layout.width), double(layout.height), true};
        clampContent();
    } else {
        content_ = ScrollRect();
    }
    rehitTestCursor();
    update();
    return 0;
}

// ---- what the widget holds ----

void VLImgThumb::setCacheFolder(const QString& folder) {
    if (folder == cacheFolder_) return;
    cacheFolder_ = folder;
    // The folder decides which pages paintEvent marks with a "*", so a new one needs a repaint.
    update();
}

bool VLImgThumb::itemImageInfo(int index, int* width, int* height, QSize* thumbnailSize) const {
    if (!pages_.isValid(index)) return false;
    // False is kept for a bad index. A page whose thumbnail is not made yet answers true with zero
    // sizes.
    if (thumbs_.imageInfo(pages_.fileName(index), width, height, thumbnailSize)) return true;
    *width = 0;
    *height = 0;
    *thumbnailSize = QSize();
    return true;
}

int VLImgThumb::pendingLoadCount() const {
    ThumbLockGuard guard(queueLock_);
    return loadQueue_.size();
}

QStringList VLImgThumb::pendingLoads() const {
    ThumbLockGuard guard(queueLock_);
    // The returned copy is made before the guard is released, so the loader cannot change the
    // queue during the copying.
    return loadQueue_;
}

// ---- look setters ----

int VLImgThumb::numberSetter(int value, int low, int high, int& field) {
    // The checks run in this order: a text height of 50 answers 3 even with pages listed, while 30
    // then answers 1. The field is written only when the answer is 0.
    if (isBusy()) return 1;
    if (value < low || value > high) return 3;
    if (!pages_.isEmpty()) return 1;
    field = value;
    return 0;
}

int VLImgThumb::setItemSize(int size) {
    if (isBusy()) return 1;
    if (size < 60 || size > 240) return 3;
    // This sets the size for an empty list only; with pages present the size changes through
    // zoomBy, which also lays out and reloads.
    if (!pages_.isEmpty()) return 1;
    if (size == itemSize()) return 0;
    {
        // The loader reads itemSize_ on its own thread, so numberSetter, which writes without a
        // lock, is not used here.
        ThumbLockGuard guard(itemSizeLock_);
        itemSize_ = size;
    }
    remakeScaledDefault();
    update();
    return 0;
}

int VLImgThumb::setItemTextHeight(int height) {
    const int result = numberSetter(height, 0, 40, captionHeight_);
    if (result == 0) update();
    return result;
}

void VLImgThumb::remakeScaledDefault() {
    // Scaled from the full picture each time, not from the last scaled one, so repeated zooming
    // does not blur it.
    scaledDefaultPicture_ = scaleToFit(defaultPicture_.get(), itemSize());
}

int VLImgThumb::setDefItemImage(const QImage* image) {
    if (isBusy() || !pages_.isEmpty()) return 1;
    if (!image) {
        defaultPicture_.reset();
        scaledDefaultPicture_.reset();
        update();
        return 0;
    }
    // A deep copy lets the caller change or free its image. A null image answers 1 before any
    // member is touched, so the previous default stays.
    auto copy = std::make_unique<QImage>(image->copy());
    if (copy->isNull()) return 1;
    defaultPicture_ = std::move(copy);
    remakeScaledDefault();
    update();
    return 0;
}
