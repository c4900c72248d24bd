// Page list: mouse, wheel, keyboard, drag and drop.
#include "DragPicture.h"
#include "ThumbLock.h"
#include "VLImgThumb.h"

#include <VLBase.h>

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include <algorithm>

namespace {

// Exactly Ctrl, exactly Shift, or neither (any other combination).
enum class Modifier { None, Ctrl, Shift };

// The whole flag set is compared, so Ctrl+Shift gives None and is handled like a plain click or
// key.
Modifier modifierOf(Qt::KeyboardModifiers modifiers) {
    if (modifiers == Qt::ControlModifier) return Modifier::Ctrl;
    if (modifiers == Qt::ShiftModifier) return Modifier::Shift;
    return Modifier::None;
}

} // namespace

// The selection changes in two stages: some of it here, the rest in releaseSelection from what
// press_ recorded. The split lets a press on one of several selected items keep them all for a
// drag, while a mere click still narrows the selection to that item.
void VLImgThumb::mousePressEvent(QMouseEvent* event) {
    mouseInside_ = true;
    int part = kNoPart;
    const int index = hitTest(event->pos(), &part);
    // A press on the bars with any button stops here and leaves press_ untouched, so its release
    // does not count as a click on the list.
    if (part != kNoPart) {
        if (event->button() == Qt::LeftButton) {
            pressBar(part, event->pos());
            update();
        }
        return;
    }
    PageChange change;
    const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
    const Modifier modifier = modifierOf(modifiers);
    // The modifiers are stored because the release is judged by those held at the press, not by
    // those held when the button comes up.
    press_.button = int(event->button());
    press_.modifiers = int(modifiers);
    press_.index = index;
    if (index >= 0) {
        // Makes the item current, pressed and the anchor of range selections.
        const auto pressOn = [this, &change](int at) {
            change += pages_.setCurrent(at);
            pages_.setAnchor(at);
            press_.shownIndex = at;
        };
        if (event->button() == Qt::RightButton) {
            // A right press on a selected item keeps a multiple selection, so that a context menu
            // can apply to all of it; on an unselected item it selects that one alone. With Ctrl
            // it changes nothing.
            if (modifier != Modifier::Ctrl) {
                if (!pages_.isSelected(index)) change += pages_.selectOnly(index);
                pressOn(index);
            }
        } else if (modifier == Modifier::Ctrl) {
            // Only the current item and the anchor move now; releaseSelection toggles the item.
            pressOn(index);
        } else if (modifier == Modifier::Shift) {
            // Without an anchor only the pressed item is selected. pressOn is not used because it
            // would move the anchor: with the anchor at 3, Shift presses on 7 and then on 5 ask
            // for the ranges 3 to 7 and 3 to 5.
            change +=
                pages_.anchor() < 0 ? pages_.selectOnly(index) : pages_.selectRange(pages_.anchor(), index);
            change += pages_.setCurrent(index);
            press_.shownIndex = index;
        } else {
            // An item that is already selected leaves the others selected until the release, so
            // that a drag begun on it takes them all along.
            if (!pages_.isSelected(index)) change += pages_.selectOnly(index);
            pressOn(index);
        }
        // Arms a drag, which mouseMoveEvent starts once the mouse has moved far enough from pos.
        if (event->button() == Qt::LeftButton && pages_.current() == index) {
            press_.mode = Press::Mode::OnItem;
            press_.pos = event->pos();
        }
        // Bringing the item into view can scroll the content under a mouse that stands still, so
        // the hit test is repeated after the position is final.
        ensureItemVisible(index);
        clampContent();
        rehitTestCursor();
    } else if (event->button() == Qt::LeftButton && !pages_.isEmpty()) {
        // Arms the rubber band. An empty list has nothing to select and gets none.
        press_.mode = Press::Mode::OnSpace;
        press_.pos = event->pos();
    }
    update();
    // The changes gathered on the way are announced together and last, when the press state and
    // the scroll position are already settled.
    announce(change);
}

void VLImgThumb::startDrag() {
    QList<QUrl> urls;
    for (int i : pages_.selectedIndexes())
        urls.append(QUrl::fromLocalFile(pages_.fileName(i)));
    auto* drag = new QDrag(this);
    auto* mime = new QMimeData;
    mime->setUrls(urls);
    // The drag takes ownership of mime and Qt disposes of the drag itself, so neither is deleted
    // here.
    drag->setMimeData(mime);
    QImage source;
    {
        // The lock covers only the copying of the picture and is released before exec, which can
        // last as long as the user holds the button. The copied QImage shares its pixels by
        // reference count, so it stays valid if the item's thumbnail is replaced meanwhile.
        const ThumbLockGuard guard = thumbs_.lock();
        const ThumbItem* current = thumbs_.find(pages_.currentFileName());
        if (current && current->thumbnail) {
            source = *current->thumbnail;
        } else if (scaledDefaultPicture_) {
            source = *scaledDefaultPicture_;
        }
    }
    QPoint hotSpot;
    const QPixmap picture = makeDragPicture(source, urls.size(), &hotSpot);
    if (!picture.isNull()) {
        drag->setPixmap(picture);
        drag->setHotSpot(hotSpot);
    }
    // The press is cleared before exec, which blocks until the drag ends; the button's release
    // then belongs to the drag and cannot be relied on to end the press here.
    press_ = Press();
    drag->exec(Qt::CopyAction);
}

void VLImgThumb::mouseMoveEvent(QMouseEvent* event) {
    PageChange change;
    const int s = itemSize();
    const int c = captionHeight_;
    const QPoint pos = event->pos();
    if (rubberBandActive_) {
        // The band and its anchor are kept in the coordinates of itemPos, so they can be compared
        // directly with the item cells.
        const QPoint point = pos - QPoint(Lr(), Tr());
        rubberBand_ = QRect(
            QPoint(std::min(rubberBandAnchor_.x(), point.x()), std::min(rubberBandAnchor_.y(), point.y())),
            QPoint(std::max(rubberBandAnchor_.x(), point.x()), std::max(rubberBandAnchor_.y(), point.y())));
        rubberBandShown_ = true;
        // Every item is set afresh from the present band, so items that the band has left again
        // lose their selection. The caption counts as part of the cell.
        for (int i = 0; i < pages_.count(); ++i) {
            const bool touched = QRect(itemPos(i), QSize(s, s + c)).intersects(rubberBand_);
            change += pages_.setSelected(i, touched);
        }
        // Outside the widget the content scrolls by as much as the mouse overshoots: at x = -12 it
        // moves 12 to the right, at 5 beyond the width 5 to the left. Items brought under the band
        // this way are selected at the next move, as the loop above has already run.
        if (pos.x() < 0) {
            content_.moveBy(-pos.x(), 0);
            clampContent();
        } else if (pos.x() > width()) {
            content_.moveBy(-(pos.x() - width()), 0);
            clampContent();
        }
        if (pos.y() < 0) {
            content_.moveBy(0, -pos.y());
            clampContent();
        } else if (pos.y() > height()) {
            content_.moveBy(0, -(pos.y() - height()));
            clampContent();
        }
    }
    dragSlider(pos);
    const bool leftHeld = event->buttons() & Qt::LeftButton;
    // The distance is the sum of both axes: with a drag distance of 10, a move of 6 across and 4
    // down is enough.
    const bool farEnough = (pos - press_.pos).manhattanLength() >= QApplication::startDragDistance();
    if (press_.mode == Press::Mode::None) {
        int part = kNoPart;
        hoverIndex_ = hitTest(pos, &part);
        hoverPart_ = part;
    } else if (press_.mode == Press::Mode::OnItem) {
        // The current item must be selected as well. A Ctrl press on an unselected item therefore
        // starts no drag, as that item is selected only at the release.
        if (leftHeld && farEnough && pages_.current() >= 0 && pages_.isSelected(pages_.current()))
            startDrag();
    } else if (press_.mode == Press::Mode::OnSpace && leftHeld && farEnough) {
        // The anchor is where the button went down, not where the threshold was passed, and must
        // be read before press_ is cleared. Clearing press_ keeps the later release from counting
        // as a click on empty space, which would undo the band's selection.
        rubberBandAnchor_ = press_.pos - QPoint(Lr(), Tr());
        press_ = Press();
        change += pages_.setAllSelected(false);
        rubberBandActive_ = true;
        const QPoint point = pos - QPoint(Lr(), Tr());
        rubberBand_ = QRect(
            QPoint(std::min(rubberBandAnchor_.x(), point.x()), std::min(rubberBandAnchor_.y(), point.y())),
            QPoint(std::max(rubberBandAnchor_.x(), point.x()), std::max(rubberBandAnchor_.y(), point.y())));
        rubberBandShown_ = true;
    }
    update();
    announce(change);
}

// What the release of a press does to the selection.
PageChange VLImgThumb::releaseSelection(const Press& press) {
    const Modifier modifier = modifierOf(Qt::KeyboardModifiers(press.modifiers));
    PageChange change;
    if (press.button == Qt::RightButton) {
        // A right click clears the selection only on empty space and without Ctrl or Shift; for
        // items the press has done the work.
        if (press.index < 0 && modifier == Modifier::None) change = pages_.setAllSelected(false);
    } else if (press.button == Qt::LeftButton) {
        if (modifier == Modifier::Ctrl) {
            // Ctrl on empty space keeps the selection.
            if (press.index >= 0) change = pages_.setSelected(press.index, !pages_.isSelected(press.index));
        } else if (modifier != Modifier::Shift) {
            // Shift has nothing left to do here, since the press already selected the range.
            change = press.index < 0 ? pages_.setAllSelected(false) : pages_.selectOnly(press.index);
        }
    }
    return change;
}

// Applies the selection change of a press whose release has not come yet, so that the press is not
// left half done. It returns at once when no press is recorded, which includes a press on the
// scroll bars.
void VLImgThumb::finishPendingPress() {
    if (press_.button == 0) return;
    const Press press = press_;
    resetInteractionState();
    const PageChange change = releaseSelection(press);
    update();
    announce(change);
}

void VLImgThumb::mouseReleaseEvent(QMouseEvent* event) {
    // The held part and the press are copied before the reset, since both are still needed after
    // it.
    const int part = pressedPart();
    const Press press = press_;
    resetInteractionState();
    const PageChange change = releaseSelection(press);
    if (part == kLeftButton || part == kRightButton || part == kUpButton || part == kDownButton) {
        int releasePart = kNoPart;
        hitTest(event->pos(), &releasePart);
        const double step = itemSize() * 0.5;
        // Moving off the arrow before letting go cancels the step, which is half an item: 60 for
        // an item size of 120.
        if (releasePart == part) stepByArrow(part, step, step);
    }
    rehitTestCursor();
    update();
    announce(change);
}

void VLImgThumb::mouseDoubleClickEvent(QMouseEvent* event) {
    if (isBusy()) return;
    int part = kNoPart;
    const int index = hitTest(event->pos(), &part);
    if (part != kNoPart) {
        // QWidget's handler passes a double click on as a press, so quick clicks on an arrow each
        // count.
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    // The signal is also sent for empty space, with a negative index.
    emit itemDoubleClicked(index);
}

void VLImgThumb::contextMenuEvent(QContextMenuEvent* event) {
    if (isBusy()) return;
    // The item is no longer drawn as pressed once a menu is asked for.
    press_.shownIndex = -1;
    int part = kNoPart;
    const int index = hitTest(event->pos(), &part);
    if (part == kNoPart) emit contextMenuEvent(index);
}

void VLImgThumb::enterEvent(QEvent*) {
    mouseInside_ = true;
}

// Ends the rubber band, the press and any hold on the bars, but keeps the selection made so far.
// The event is not used, which lets resetMouseState pass null.
void VLImgThumb::leaveEvent(QEvent*) {
    rubberBandActive_ = false;
    rubberBandShown_ = false;
    press_ = Press();
    hoverPart_ = kNoPart;
    releaseBar();
    mouseInside_ = false;
    hoverIndex_ = -1;
    update();
}

void VLImgThumb::resetMouseState() {
    leaveEvent(nullptr);
}

void VLImgThumb::wheelEvent(QWheelEvent* event) {
    if (isBusy() || !content_.valid) return;
    // A wheel or touchpad that reports only sideways movement scrolls as well.
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    if (modifierOf(QGuiApplication::keyboardModifiers()) == Modifier::Ctrl) {
        if (delta > 0) {
            zoomInItems();
        } else {
            zoomOutItems();
        }
        return;
    }
    // Only the sign of delta counts: each event moves the content by half an item, whatever its
    // size.
    const double step = delta > 0 ? itemSize() * 0.5 : -itemSize() * 0.5;
    // A single row extends sideways, so there the wheel scrolls horizontally.
    if (layoutType_ == ThumbLayoutType::Row) {
        content_.moveBy(step, 0);
    } else {
        content_.moveBy(0, step);
    }
    clampContent();
    rehitTestCursor();
    update();
}

void VLImgThumb::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool handled = key == Qt::Key_Home || key == Qt::Key_End || key == Qt::Key_Left ||
                         key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_A;
    // Other keys go to QWidget, which ignores them so that a parent widget can use them.
    if (!handled) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (isBusy() || pages_.isEmpty()) return;
    const Modifier modifier = modifierOf(QGuiApplication::keyboardModifiers());
    const int n = pages_.count();
    PageChange change;
    if (modifier == Modifier::Ctrl) {
        // With Ctrl only A acts on the selection; the other keys merely bring the current item
        // back into view below.
        if (key == Qt::Key_A) change += pages_.setAllSelected(true);
    } else if (key != Qt::Key_A) {
        const bool shift = modifier == Modifier::Shift;
        // Shift extends from the anchor, so without one there is nothing to extend; if only the
        // current item is missing, the movement starts at the anchor.
        if (shift && pages_.anchor() < 0) return;
        if (shift && pages_.current() < 0) change += pages_.setCurrent(pages_.anchor());
        // Stays -1 when the key has no effect in this layout or the list's edge is reached.
        int target = -1;
        const int current = pages_.current();
        switch (key) {
        case Qt::Key_Left:
            if (layoutType_ != ThumbLayoutType::Column && current > 0) target = current - 1;
            break;
        case Qt::Key_Right:
            if (layoutType_ != ThumbLayoutType::Column && current >= 0 && current < n - 1)
                target = current + 1;
            break;
        case Qt::Key_Up:
            // The target is the same column one row up: with 5 per row, item 7 goes to item 2.
            if (layoutType_ != ThumbLayoutType::Row && current >= 0 && rowOfItem(current) > 0)
                target = current - itemsPerRow();
            break;
        case Qt::Key_Down:
            // A shorter last row is met by stopping at the last item: with 12 items, 5 per row,
            // Down from item 8 gives min(13, 11) = 11.
            if (layoutType_ != ThumbLayoutType::Row && current >= 0 && rowOfItem(current) < rowCount() - 1)
                target = std::min(current + itemsPerRow(), n - 1);
            break;
        case Qt::Key_Home:
            target = 0;
            break;
        case Qt::Key_End:
            target = n - 1;
            break;
        default:
            break;
        }
        if (target >= 0) {
            change += pages_.setCurrent(target);
            change += shift ? pages_.selectRange(pages_.anchor(), target) : pages_.selectOnly(target);
        }
    }
    if (pages_.current() >= 0) {
        ensureItemVisible(pages_.current());
        clampContent();
        rehitTestCursor();
    }
    update();
    announce(change);
}

void VLImgThumb::keyReleaseEvent(QKeyEvent*) {}

void VLImgThumb::focusInEvent(QFocusEvent*) {}

void VLImgThumb::focusOutEvent(QFocusEvent*) {}

// ---- drag and drop ----

int VLImgThumb::dropPosition(const QPoint& point, bool* lineShown, QPoint* p1, QPoint* p2) const {
    *lineShown = false;
    // The answer is the index before which dropped files go, from 0 to the item count, or -1 where
    // nothing can be dropped, as over the scroll bars.
    if (!dragOver_) return -1;
    if (bars_.partAt(barFrame(), point) != kNoPart) return -1;
    // With nothing laid out, files go to the front and no line is drawn.
    if (!content_.valid) return 0;
    const int g = gap_;
    const int s = itemSize();
    const int c = captionHeight_;
    const int n = pages_.count();
    const QPoint at = point - QPoint(Lr(), Tr());
    *lineShown = true;
    // The line runs in the middle of the gap: for a cell at x = 120 and a gap of 10 it stands at
    // 115.
    auto verticalBefore = [&](int i) {
        const QPoint cell = itemPos(i);
        *p1 = QPoint(cell.x() - g / 2, cell.y());
        *p2 = QPoint(cell.x() - g / 2, cell.y() + s + c);
    };
    auto verticalAfter = [&](int i) {
        const QPoint cell = itemPos(i);
        *p1 = QPoint(cell.x() + s + g / 2, cell.y());
        *p2 = QPoint(cell.x() + s + g / 2, cell.y() + s + c);
    };
    if (layoutType_ == ThumbLayoutType::Row) {
        for (int i = 0; i < n; ++i) {
            // An item's middle decides between before and after it. With cells 100 wide at x = 10
            // and 120, a mouse at 70 is past the first middle (60) but not the second (170), which
            // gives 1.
            if (itemPos(i).x() + s / 2 > at.x()) {
                verticalBefore(i);
                return i;
            }
        }
        verticalAfter(n - 1);
        return n;
    }
    if (layoutType_ == ThumbLayoutType::Column) {
        for (int i = 0; i < n; ++i) {
            const QPoint cell = itemPos(i);
            // The same rule down the column, the middle being that of picture and caption
            // together.
            if (cell.y() + (s + c) / 2 > at.y()) {
                *p1 = QPoint(cell.x(), cell.y() - g / 2);
                *p2 = QPoint(cell.x() + s, cell.y() - g / 2);
                return i;
            }
        }
        const QPoint last = itemPos(n - 1);
        *p1 = QPoint(last.x(), last.y() + s + c + g / 2);
        *p2 = QPoint(last.x() + s, last.y() + s + c + g / 2);
        return n;
    }
    // At least 1, as the next line divides by it.
    const int perRow = std::max(1, itemsPerRow());
    const int rows = (n + perRow - 1) / perRow;
    for (int row = 0; row < rows; ++row) {
        const int first = row * perRow;
        // A row reaches down to half the gap below it; a point above the first row counts as in
        // that row.
        if (itemPos(first).y() + s + c + g / 2 <= at.y()) continue;
        const int last = std::min(n, first + perRow) - 1;
        for (int i = first; i <= last; ++i) {
            if (itemPos(i).x() + s / 2 > at.x()) {
                verticalBefore(i);
                return i;
            }
        }
        // The index equals that of the next row's first item, but the line is drawn at the end of
        // this row, where the mouse is.
        verticalAfter(last);
        return last + 1;
    }
    verticalAfter(n - 1);
    return n;
}

void VLImgThumb::dragEnterEvent(QDragEnterEvent* event) {
    VLBase_WriteInfo(VLBASE_INFOTYPE_DEBUG, "dragEnterEvent");
    // Only drags with URLs are accepted, and dropPosition finds no place until dragOver_ is set.
    if (event->mimeData() && event->mimeData()->hasUrls()) {
        dragOver_ = true;
        event->accept();
    }
}

void VLImgThumb::dragMoveEvent(QDragMoveEvent* event) {
    bool lineShown = false;
    QPoint p1;
    QPoint p2;
    const int newPos = dropPosition(event->pos(), &lineShown, &p1, &p2);
    dropLineShown_ = lineShown;
    dropLine1_ = p1;
    dropLine2_ = p2;
    // While the place stays the same only a repaint is needed; scrolling is left to a change of
    // place, so it is not repeated at every move.
    if (dropLineShown_ && newPos == insertPos_) {
        update();
        return;
    }
    if (dropLineShown_) {
        ensureLineVisible(p1, p2);
        clampContent();
    }
    if (newPos != insertPos_) VLBase_WriteInfo(VLBASE_INFOTYPE_DEBUG, "current insert pos=%d", newPos);
    insertPos_ = newPos;
    update();
}

// A drag that leaves brings no drop, so its traces are cleared here.
void VLImgThumb::dragLeaveEvent(QDragLeaveEvent*) {
    VLBase_WriteInfo(VLBASE_INFOTYPE_DEBUG, "dragLeaveEvent");
    insertPos_ = -1;
    dragOver_ = false;
    dropLineShown_ = false;
    update();
}

void VLImgThumb::dropEvent(QDropEvent* event) {
    QStringList fileNames;
    if (event->mimeData()) {
        for (const QUrl& url : event->mimeData()->urls())
            fileNames.append(url.toLocalFile());
    }
    // The place is taken from the last dragMoveEvent, and the drag state is cleared before the
    // signal, so that a receiver which changes the list finds the drag finished.
    const int pos = insertPos_;
    insertPos_ = -1;
    dragOver_ = false;
    dropLineShown_ = false;
    rehitTestCursor();
    update();
    emit drop(event->source(), fileNames, pos);
}
