/*
 * Draws a page count over a pixmap copy of a thumbnail.
 */
#include "DragPicture.h"

#include <QPainter>

#include <algorithm>

QPixmap makeDragPicture(const QImage& thumbnail, int count, QPoint* hotSpot) {
    QPixmap picture = QPixmap::fromImage(thumbnail);
    // A null thumbnail returns before hotSpot is written, so the caller's point keeps its old
    // value.
    if (picture.isNull()) return picture;
    QPainter painter(&picture);
    QFont font(QString::fromUtf8("\u5FAE\u8F6F\u96C5\u9ED1"));
    // Widths below 4 would give size 0, which a font rejects.
    font.setPointSize(std::max(1, picture.width() / 4));
    painter.setFont(font);
    painter.setPen(QColor(0, 0, 0, 200));
    painter.drawText(picture.rect(), Qt::AlignCenter, QString::asprintf("%d", count));
    painter.end();
    *hotSpot = QPoint(picture.width() / 2, 4 * picture.height() / 5);
    return picture;
}
