// Page list: the editing operations (insertion with its questions, removal, moving, sorting,
// renaming, refreshing, current item, layout type), the getters and the item look setters.
#include "VLImgThumb.h"

#include "shared/ConfigAccess.h"
#include "ScaleToFit.h"
#include "ThumbLock.h"
#include "UserPrompts.h"

#include <VLImgFmt.h>

#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <set>

// ---- insertion ----

int VLImgThumb::addItem(const QString& fileName, bool setCurrent) {
    return insertItems(QStringList{fileName}, list_.size(), true, setCurrent);
}

int VLImgThumb::addItems(const QStringList& fileNames, bool setCurrent) {
    return insertItems(fileNames, list_.size(), true, setCurrent);
}

int VLImgThumb::insertItem(const QString& fileName, int pos, bool setCurrent) {
    return insertItems(QStringList{fileName}, pos, false, setCurrent);
}

namespace {

bool hasImageType(const QString& path) {
    uint32_t type = 0;
    if (VLImgFmt_GetImgFmtTypeFromFileName(path.toLocal8Bit().constData(), &type) != 0) return false;
    return type != 0;
}

bool askToMove(QWidget* parent, const QString& text) {
    return userPrompts().askYesNo(parent, QMessageBox::Question, VLImgThumb::tr("Question"), text,
                                  YesEffect::Keeps);
}

} // namespace

int VLImgThumb::insertItems(const QStringList& fileNames, int pos, bool askMoveToEnd, bool setCurrent) {
    const int count = list_.size();
    if (pos < 0 || pos > count) return 3;

    QStringList accepted;
    std::set<QString> seen;
    bool anyListed = false;
    for (const QString& name : fileNames) {
        const QString path = standardiseFileName(name);
        if (path.isEmpty() || !QFileInfo(path).isFile() || seen.count(path) || !hasImageType(path)) continue;
        seen.insert(path);
        accepted.append(path);
        if (list_.indexOf(path) >= 0) anyListed = true;
    }
    if (accepted.isEmpty()) {
        if (!fileNames.isEmpty())
            userPrompts().inform(this, QMessageBox::Information, tr("tips"), tr("unsupported file format"));
        return 3;
    }

    // A box runs an event loop, in which the list may be deleted (a queued deletion): it is not
    // touched again then.
    const QPointer<VLImgThumb> self(this);
    bool move = false;
    if (anyListed) {
        if (accepted.size() == 1) {
            const int listedAt = list_.indexOf(accepted.front());
            if (pos == listedAt || pos == listedAt + 1) {
                userPrompts().inform(this, QMessageBox::Information, tr("tips"), tr("file have been loaded"));
            } else {
                move = askToMove(this, askMoveToEnd ? tr("file have been loaded, do you want to move to end?")
                                                    : tr("file have been loaded, do you want to move to "
                                                         "specified location?"));
            }
        } else {
            move =
                askToMove(this, askMoveToEnd ? tr("some files have been loaded, do you want to move to end?")
                                             : tr("some files have been loaded, do you want to move to "
                                                  "specified location?"));
        }
    }
    if (!self) return 1;
    // The message boxes ran an event loop: the list may have changed meanwhile.
    if (pos > list_.size()) pos = list_.size();

    resetInteractionState();
    const ThumbPlacement placement = list_.place(accepted, pos, move, setCurrent);
    for (const QString& path : placement.added)
        queueAppend(path);
    if (content_.valid) {
        for (int shown : placement.shown) {
            ensureItemVisible(shown);
            clampContent();
        }
    }
    if (placement.last >= 0) {
        relayoutKeepingOffsets();
        content_.valid = true;
        ensureItemVisible(placement.last);
        clampContent();
    }
    rehitTestCursor();
    update();
    announce(placement.change);
    return 0;
}

// ---- removal ----

int VLImgThumb::removeItem(int index, int removeType) {
    return removeItems(std::vector<int>{index}, removeType);
}

int VLImgThumb::removeItems(const std::vector<int>& indexes, int removeType) {
    if (isBusy()) return 1;
    const int count = list_.size();
    std::vector<int> collected;
    for (int index : indexes) {
        if (index < 0 || index >= count) return 3;
        if (std::find(collected.begin(), collected.end(), index) == collected.end())
            collected.push_back(index);
    }
    if (collected.empty()) return 3;

    const ThumbChange change = list_.remove(collected, [removeType, this](const ThumbItem& item) {
        queueRemove(item.path);
        if (removeType == 2) QFile::remove(item.path);
    });

    relayoutKeepingOffsets();
    if (content_.width() < 1 || content_.height() < 1) {
        hBarShown_ = false;
        vBarShown_ = false;
        content_ = ScrollRect();
    } else {
        clampContent();
    }
    rehitTestCursor();
    update();
    announce(change);
    return 0;
}

int VLImgThumb::removeAllItems(int removeType) {
    if (list_.empty()) return 0;
    resetInteractionState();
    {
        ThumbLockGuard guard(queueLock_);
        loadQueue_.clear();
    }
    const ThumbChange change = list_.clear([removeType](const ThumbItem& item) {
        if (removeType == 2) QFile::remove(item.path);
    });
    hBarShown_ = false;
    vBarShown_ = false;
    content_ = ScrollRect();
    rehitTestCursor();
    update();
    announce(change);
    return 0;
}

// ---- moving and sorting ----

int VLImgThumb::collectListed(const QStringList& fileNames, QStringList* paths) const {
    for (const QString& name : fileNames) {
        const QString path = standardiseFileName(name);
        if (list_.indexOf(path) >= 0 && !paths->contains(path)) paths->append(path);
    }
    return paths->size();
}

int VLImgThumb::moveItems(const QStringList& fileNames, int pos) {
    if (pos < 0 || pos > list_.size()) return 3;
    QStringList paths;
    if (collectListed(fileNames, &paths) == 0) return 3;
    resetInteractionState();
    const ThumbChange change = list_.moveRun(paths, pos);
    finishReorder(list_.current(), change);
    return 0;
}

int VLImgThumb::moveItemsTo(const QStringList& fileNames, int index) {
    if (index < 0 || index >= list_.size()) return 3;
    QStringList paths;
    if (collectListed(fileNames, &paths) == 0) return 3;
    resetInteractionState();
    const ThumbChange change = list_.moveBlock(paths, index);
    finishReorder(index, change);
    return 0;
}

int VLImgThumb::sortItems() {
    if (isBusy()) return 1;
    const ThumbChange change = list_.sort();
    finishReorder(list_.current(), change);
    return 0;
}

void VLImgThumb::finishReorder(int visibleItem, const ThumbChange& change) {
    if (visibleItem >= 0 && content_.valid) {
        ensureItemVisible(visibleItem);
        clampContent();
    }
    rehitTestCursor();
    update();
    announce(change);
}

// ---- renaming, refreshing, current item, layout ----

int VLImgThumb::renameItem(int index, const QString& newFileName) {
    if (isBusy()) return 1;
    if (index < 0 || index >= list_.size()) return 3;
    const QString newPath = standardiseFileName(newFileName);
    if (newPath.isEmpty() || !QFileInfo(newPath).isFile() || list_.indexOf(newPath) >= 0) return 1;
    const QString oldPath = list_.path(index);
    list_.rename(index, newPath);
    queueToFront(oldPath, newPath);
    update();
    return 0;
}

int VLImgThumb::refreshItem(int index) {
    if (isBusy()) return 1;
    if (index < 0 || index >= list_.size()) return 3;
    const QString path = list_.path(index);
    queueToFront(path, path);
    return 0;
}

int VLImgThumb::refreshItemByName(const QString& fileName) {
    if (fileName.isEmpty()) return 3;
    return refreshItem(list_.indexOf(standardiseFileName(fileName)));
}

int VLImgThumb::setCurrItem(int index) {
    if (isBusy()) return 1;
    if (index < 0 || index >= list_.size()) return 3;
    ThumbChange change = list_.setCurrent(index);
    list_.setAnchor(index);
    change += list_.selectOnly(index);
    if (content_.valid) {
        ensureItemVisible(index);
        clampContent();
    }
    rehitTestCursor();
    update();
    announce(change);
    return 0;
}

int VLImgThumb::setLayoutType(int type) {
    if (isBusy()) return 1;
    if (type == layoutType_) return 0;
    layoutType_ = type;
    const thumb_layout::LayoutResult layout = thumb_layout::computeLayout(
        width(), height(), gap_, bars_.scrollSize(), itemSize(), captionHeight_, layoutType_, list_.size());
    hBarShown_ = layout.hBar;
    vBarShown_ = layout.vBar;
    if (layout.width > 0 && layout.height > 0) {
        content_ = ScrollRect{0, 0, double(layout.width), double(layout.height), true};
        clampContent();
    } else {
        content_ = ScrollRect();
    }
    rehitTestCursor();
    update();
    return 0;
}

// ---- getters ----

int VLImgThumb::getItemCount(int* count) {
    if (!count) return 3;
    *count = list_.size();
    return 0;
}

int VLImgThumb::getItemFileName(int index, QString* fileName) {
    if (!fileName || index < 0 || index >= list_.size()) return 3;
    *fileName = list_.path(index);
    return 0;
}

int VLImgThumb::getItemSelect(int index, bool* select) {
    if (!select || index < 0 || index >= list_.size()) return 3;
    *select = list_.selected(index);
    return 0;
}

bool VLImgThumb::itemImageInfo(int index, int* width, int* height, QSize* thumbnailSize) const {
    return list_.imageInfo(index, width, height, thumbnailSize);
}

int VLImgThumb::pendingLoadCount() const {
    ThumbLockGuard guard(queueLock_);
    return loadQueue_.size();
}

QStringList VLImgThumb::pendingLoads() const {
    ThumbLockGuard guard(queueLock_);
    return loadQueue_;
}

// ---- look setters ----

int VLImgThumb::numberSetter(int value, int low, int high, int& field) {
    if (isBusy()) return 1;
    if (value < low || value > high) return 3;
    if (!list_.empty()) return 1;
    field = value;
    return 0;
}

int VLImgThumb::setItemSize(int size) {
    if (isBusy()) return 1;
    if (size < 60 || size > 240) return 3;
    if (!list_.empty()) return 1;
    if (size == itemSize()) return 0;
    {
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
    scaledDefaultPicture_ = scaleToFit(defaultPicture_.get(), itemSize());
}

int VLImgThumb::setDefItemImage(const QImage* image) {
    if (isBusy() || !list_.empty()) return 1;
    if (!image) {
        defaultPicture_.reset();
        scaledDefaultPicture_.reset();
        update();
        return 0;
    }
    auto copy = std::make_unique<QImage>(image->copy());
    if (copy->isNull()) return 1;
    defaultPicture_ = std::move(copy);
    remakeScaledDefault();
    update();
    return 0;
}
