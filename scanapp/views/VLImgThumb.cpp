// Page list: the state every other part stands on (interaction state, load queue, item size, layout
// and clamping), geometry, hit test and scrolling into view.
#include "VLImgThumb.h"

#include "ThumbLock.h"

#include <QCursor>

#include <algorithm>

void VLImgThumb::on_updateItem() {
    update();
}

// ---- state helpers ----

bool VLImgThumb::isBusy() const {
    // While this is true hitTest() finds nothing, so whoever needs a hit has to end the press,
    // drag or rubber band first.
    return pressedPart() != kNoPart || press_.mode != Press::Mode::None || dragOver_ || rubberBandActive_;
}

void VLImgThumb::resetInteractionState() {
    rubberBandActive_ = false;
    rubberBandShown_ = false;
    insertPos_ = -1;
    dragOver_ = false;
    dropLineShown_ = false;
    press_ = Press();
    releaseBar();
}

// Takes the pointer's position from the system, as there is no mouse event to read it from. When
// the widget is busy or the mouse is outside, the hover falls back to no item and no part.
void VLImgThumb::rehitTestCursor() {
    int part = kNoPart;
    hoverIndex_ = hitTest(mapFromGlobal(QCursor::pos()), &part);
    hoverPart_ = part;
}

void VLImgThumb::queueAppend(const QString& path) {
    {
        // The inner scope gives the lock back before wake(), so the woken loader does not run
        // straight into a lock this thread still holds.
        ThumbLockGuard guard(queueLock_);
        loadQueue_.append(path);
    }
    loader_.wake();
}

void VLImgThumb::queueToFront(const QString& oldPath, const QString& newPath) {
    {
        ThumbLockGuard guard(queueLock_);
        // Removing before prepending keeps a file from being queued twice: with a, b, c queued and
        // b given as both paths, the queue becomes b, a, c. An old path that is not queued changes
        // nothing, and the new one still goes first.
        loadQueue_.removeOne(oldPath);
        loadQueue_.prepend(newPath);
    }
    loader_.wake();
}

void VLImgThumb::queueRemove(const QString& path) {
    // No wake-up is needed, as there is no new work. Only the first entry of the path goes; a path
    // queued twice stays once.
    ThumbLockGuard guard(queueLock_);
    loadQueue_.removeOne(path);
}

void VLImgThumb::relayoutKeepingOffsets() {
    const thumb_layout::LayoutResult layout = thumb_layout::computeLayout(
        width(), height(), gap_, bars_.scrollSize(), itemSize(), captionHeight_, layoutType_, pages_.count());
    hBarShown_ = layout.hBar;
    vBarShown_ = layout.vBar;
    // Only the right and bottom edges follow the new size. The left and top offsets may be out of
    // range for it until clampContent() runs, which also reads the bar flags set above.
    content_.right = content_.left + layout.width;
    content_.bottom = content_.top + layout.height;
}

void VLImgThumb::scrollContent(double dx, double dy) {
    content_.moveBy(dx, dy);
    clampContent();
}

void VLImgThumb::clampContent() {
    thumb_layout::clampContent(width(), height(), bars_.scrollSize(), layoutType_, hBarShown_, vBarShown_,
                               content_.valid, content_);
}

int VLImgThumb::itemSize() const {
    ThumbLockGuard guard(itemSizeLock_);
    return itemSize_;
}

// ---- geometry ----

QPoint VLImgThumb::itemPos(int index) const {
    const int g = gap_;
    const int s = itemSize();
    const int c = captionHeight_;
    if (layoutType_ == ThumbLayoutType::Row) return QPoint(g + index * (g + s), g);
    if (layoutType_ == ThumbLayoutType::Column) return QPoint(g, g + index * (g + s + c));
    // At least one column, since the index is divided by it below.
    const int k = std::max(1, thumb_layout::gridColumns(content_.width(), g, s));
    // With gap 10, size 120, caption 20 and three columns, item 4 is in column 1 of row 1, at x =
    // 10 + 130 = 140 and y = 10 + 150 = 160. These are content coordinates, before scrolling.
    return QPoint(g + (index % k) * (g + s), g + (index / k) * (g + s + c));
}

QRect VLImgThumb::hBarRect() const {
    return bars_.hBarRect(barFrame());
}

QRect VLImgThumb::leftButtonRect() const {
    return bars_.leftButtonRect(barFrame());
}

QRect VLImgThumb::rightButtonRect() const {
    return bars_.rightButtonRect(barFrame());
}

QRect VLImgThumb::vBarRect() const {
    return bars_.vBarRect(barFrame());
}

QRect VLImgThumb::topButtonRect() const {
    return bars_.topButtonRect(barFrame());
}

QRect VLImgThumb::bottomButtonRect() const {
    return bars_.bottomButtonRect(barFrame());
}

QRect VLImgThumb::cornerRect() const {
    return bars_.cornerRect(barFrame());
}

QRect VLImgThumb::hSliderRect() const {
    return bars_.hSliderRect(barFrame());
}

QRect VLImgThumb::vSliderRect() const {
    return bars_.vSliderRect(barFrame());
}

int VLImgThumb::hitTest(const QPoint& point, int* part) const {
    *part = kNoPart;
    if (!content_.valid || isBusy() || !mouseInside_) return -1;
    *part = bars_.partAt(barFrame(), point);
    // The bars lie over the items, so a point on a bar never hits the item beneath it.
    if (*part != kNoPart) return -1;
    const int s = itemSize();
    const int c = captionHeight_;
    for (int i = 0; i < pages_.count(); ++i) {
        // Adding the rounded scroll offset turns content coordinates into widget coordinates. The
        // caption counts as part of the cell, while the gaps belong to no item.
        const QPoint cell = itemPos(i) + QPoint(Lr(), Tr());
        if (point.x() >= cell.x() && point.x() < cell.x() + s && point.y() >= cell.y() &&
            point.y() < cell.y() + s + c)
            return i;
    }
    return -1;
}

int VLImgThumb::itemsPerRow() const {
    if (!content_.valid) return 0;
    if (layoutType_ == ThumbLayoutType::Row) return pages_.count();
    if (layoutType_ == ThumbLayoutType::Column) return 1;
    return thumb_layout::gridColumns(content_.width(), gap_, itemSize());
}

int VLImgThumb::rowCount() const {
    if (!content_.valid) return 0;
    if (layoutType_ == ThumbLayoutType::Row) return 1;
    if (layoutType_ == ThumbLayoutType::Column) return pages_.count();
    // Undoes the layout's sum: two rows with gap 10, size 120 and caption 20 are 10 + 2 * 150 =
    // 310 high, and (310 - 10) / 150 gives 2.
    return thumb_layout::roundAway((content_.height() - gap_) / (gap_ + itemSize() + captionHeight_));
}

int VLImgThumb::rowOfItem(int index) const {
    if (layoutType_ == ThumbLayoutType::Row) return 0;
    if (layoutType_ == ThumbLayoutType::Column) return index;
    const int k = itemsPerRow();
    // Without a valid layout there are no columns to divide by.
    return k > 0 ? index / k : 0;
}

int VLImgThumb::itemsInRow(int row) const {
    const int n = pages_.count();
    if (layoutType_ == ThumbLayoutType::Row) return n;
    if (layoutType_ == ThumbLayoutType::Column) return 1;
    const int k = itemsPerRow();
    // The last row may be short: of 10 items in 4 columns, row 2 holds 10 - 8 = 2. The row must be
    // one that exists.
    return n < (row + 1) * k ? n - row * k : k;
}

// ---- scrolling into view ----

void VLImgThumb::ensureRectVisible(int X, int Y, int R, int Bt) {
    const int g = gap_;
    const int vb = vBarShown_ ? bars_.scrollSize() : 0;
    const int hb = hBarShown_ ? bars_.scrollSize() : 0;
    const int W = width();
    const int H = height();
    // Takes the edges in widget coordinates and moves the content by the least that brings the
    // near edge to the gap, but only if the far edge then still fits. At width 400 without a bar,
    // X = -30 and R = 90 move it by 40. A rectangle wider than the view moves nothing.
    if (X < g && R + (g - X) <= W - g - vb) {
        content_.moveBy(g - X, 0);
    } else if (R > W - g - vb && X - (R - (W - g - vb)) >= g) {
        // The mirror case: with the limit at 390, R = 450 moves the content left by 60, provided X
        // was at least 70. The vertical pair below works the same way.
        content_.moveBy(-(R - (W - g - vb)), 0);
    }
    if (Y < g && Bt + (g - Y) <= H - g - hb) {
        content_.moveBy(0, g - Y);
    } else if (Bt > H - g - hb && Y - (Bt - (H - g - hb)) >= g) {
        content_.moveBy(0, -(Bt - (H - g - hb)));
    }
}

void VLImgThumb::ensureItemVisible(int index) {
    if (index < 0 || index >= pages_.count()) return;
    const int s = itemSize();
    const QPoint cell = itemPos(index) + QPoint(Lr(), Tr());
    ensureRectVisible(cell.x(), cell.y(), cell.x() + s, cell.y() + s + captionHeight_);
}

void VLImgThumb::ensureLineVisible(const QPoint& p1, const QPoint& p2) {
    // The ends may come in either order, so they are sorted into left, top, right and bottom and
    // shifted from content to widget coordinates.
    ensureRectVisible(std::min(p1.x(), p2.x()) + Lr(), std::min(p1.y(), p2.y()) + Tr(),
                      std::max(p1.x(), p2.x()) + Lr(), std::max(p1.y(), p2.y()) + Tr());
}
