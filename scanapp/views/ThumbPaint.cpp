// Page list: resize and painting.
#include "shared/CachePath.h"
#include "ThumbLock.h"
#include "VLImgThumb.h"

#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <vector>

namespace {

const QRgb kBackground = 0xFFFAFAFA;
const char* const kFontFamily = "\u5FAE\u8F6F\u96C5\u9ED1";

QColor blackAlpha(int alpha) {
    return QColor(0, 0, 0, alpha);
}

QFont listFont(int pointSize) {
    QFont font(QString::fromUtf8(kFontFamily));
    // Qt accepts only point sizes above zero.
    font.setPointSize(std::max(1, pointSize));
    return font;
}

} // namespace

// ---- resize ----

void VLImgThumb::resizeEvent(QResizeEvent*) {
    resetInteractionState();
    if (content_.valid) {
        // Offsets are kept first and clamped after, as a larger widget may no longer allow
        // scrolling that far.
        relayoutKeepingOffsets();
        clampContent();
        rehitTestCursor();
    }
    update();
}

// ---- painting ----

namespace {

// Where a picture of full size w × h is drawn in the s × s square at (X, Y).
QRect pictureRect(int X, int Y, int s, int64_t w, int64_t h) {
    // A picture that fits is centred at its own size, never enlarged. Both edges are computed from
    // doubled values and the width is their difference: X 0, s 100, w 51 gives left 24, right 75,
    // width 51.
    if (w <= s && h <= s) {
        const int left = int((2 * X + s - w) / 2);
        const int top = int((2 * Y + s - h) / 2);
        return QRect(left, top, int((2 * X + s + w) / 2) - left, int((2 * Y + s + h) / 2) - top);
    }
    // True for pictures taller than wide. With s 120 and 2000 × 3000, scaledW is 80, so the
    // picture starts 20 in and fills the full height. The divisor h cannot be zero, being greater
    // than w.
    if (s * w < s * h) {
        const int64_t scaledW = s * w / h;
        const int left = int((2 * X + s - scaledW) / 2);
        return QRect(left, Y, int((2 * X + s + scaledW) / 2) - left, s);
    }
    // Here w is at least h and greater than s, so it is not zero either. The 64-bit sizes keep the
    // product from overflowing.
    const int64_t scaledH = s * h / w;
    const int top = int((2 * Y + s - scaledH) / 2);
    return QRect(X, top, s, int((2 * Y + s + scaledH) / 2) - top);
}

QString captionOf(const QString& path) {
    const QByteArray bytes = path.toUtf8();
    // The buffer grows with the path, so a file name taken from it always fits, and it starts out
    // zero-filled.
    std::vector<char> buffer(256 + size_t(bytes.size()), '\0');
    if (VLBase_GetFileName(bytes.constData(), buffer.data(), unsigned(buffer.size())) != 0) return QString();
    return QString::fromUtf8(buffer.data());
}

} // namespace

void VLImgThumb::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int W = width();
    const int H = height();
    painter.fillRect(QRect(0, 0, W, H), QColor::fromRgba(kBackground));
    if (!content_.valid) return;
    const int s = itemSize();
    const int c = captionHeight_;
    const QRect widgetRect(0, 0, W, H);
    const QPoint origin(Lr(), Tr());
    // Cells, drop line and rubber band are all shifted by the same origin, which keeps them
    // aligned while scrolling.
    auto cellOf = [&](int i) { return QRect(itemPos(i) + origin, QSize(s, s + c)); };

    for (int i = 0; i < pages_.count(); ++i) {
        const QRect cell = cellOf(i);
        // Cells out of view are skipped before the lock is taken and any text is drawn.
        if (!cell.intersects(widgetRect)) continue;
        const QString path = pages_.fileName(i);
        {
            // The guard stays until the picture is drawn, because the loader may replace the
            // thumbnail at any moment.
            const ThumbLockGuard guard = thumbs_.lock();
            const ThumbItem* item = thumbs_.find(path);
            if (item && item->thumbnail) {
                // The rectangle follows the page's full size, so after a zoom the old thumbnail is
                // stretched to the new cell until a fresh one arrives.
                painter.drawImage(pictureRect(cell.x(), cell.y(), s, item->width, item->height),
                                  *item->thumbnail);
            } else if (scaledDefaultPicture_ && defaultPicture_) {
                painter.drawImage(
                    pictureRect(cell.x(), cell.y(), s, defaultPicture_->width(), defaultPicture_->height()),
                    *scaledDefaultPicture_);
            }
        }
        // The number grows with the cell: size 120 gives 30 points. It is drawn over the picture
        // and counts from 1.
        painter.setFont(listFont(s / 4));
        painter.setPen(blackAlpha(100));
        painter.drawText(QRect(cell.x(), cell.y(), s, s), Qt::AlignCenter, QString::asprintf("%d", i + 1));
        // Pages still in the cache folder are not saved yet: they get a "*" mark.
        if (isCachePage(path, cacheFolder_)) {
            painter.setFont(listFont(10));
            painter.setPen(blackAlpha(255));
            painter.drawText(QRect(cell.x(), cell.y(), 20, 20), Qt::AlignCenter, QStringLiteral("*"));
        }
        if (c > 0) {
            painter.setFont(listFont(8));
            painter.setPen(blackAlpha(255));
            painter.drawText(QRect(cell.x(), cell.y() + s, s, c), Qt::AlignCenter, captionOf(path));
        }
        // Drawn after picture, number and caption, so the shade darkens the whole cell.
        if (pages_.isSelected(i)) painter.fillRect(cell, blackAlpha(128));
    }
    // The index may be -1 or lie past the end. Selected cells are left out so the shades do not
    // add up on them; hover and press shades can still overlap.
    if (hoverIndex_ >= 0 && hoverIndex_ < pages_.count() && !pages_.isSelected(hoverIndex_))
        painter.fillRect(cellOf(hoverIndex_), blackAlpha(64));
    if (press_.shownIndex >= 0 && press_.shownIndex < pages_.count() && !pages_.isSelected(press_.shownIndex))
        painter.fillRect(cellOf(press_.shownIndex), blackAlpha(96));
    if (pages_.isValid(pages_.current())) {
        painter.setPen(QPen(blackAlpha(128), 1));
        painter.setBrush(Qt::NoBrush);
        const QRect cell = cellOf(pages_.current());
        // A one-pixel outline covers one pixel more than the rectangle's size, so s - 1 keeps the
        // frame inside the cell.
        painter.drawRect(QRect(cell.x(), cell.y(), s - 1, s + c - 1));
    }
    if (dropLineShown_) {
        painter.setPen(QPen(QBrush(blackAlpha(128)), 3.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawLine(dropLine1_ + origin, dropLine2_ + origin);
    }
    if (rubberBandShown_) painter.fillRect(rubberBand_.translated(origin), blackAlpha(128));
    // The bars come last so that they lie over items reaching beneath them.
    bars_.paint(painter, barFrame(), pressedPart(), hoverPart_);
}
