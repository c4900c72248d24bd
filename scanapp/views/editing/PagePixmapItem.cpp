#include "PagePixmapItem.h"

#include <QPainter>

#include <cmath>

PagePixmapItem::PagePixmapItem(const QPixmap& page) : QGraphicsPixmapItem(page) {
    setTransformationMode(Qt::SmoothTransformation);
}

void PagePixmapItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    const QPixmap& page = pixmap();
    if (page.isNull()) return;
    const QTransform shown = painter->worldTransform();
    const qreal scale = std::hypot(shown.m11(), shown.m12());
    const QRectF target(offset(), QSizeF(page.size()));
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QSize reducedSize = (QSizeF(page.size()) * scale).toSize();
    if (scale >= 1.0 || reducedSize.isEmpty()) {
        painter->drawPixmap(target, page, QRectF(page.rect()));
        return;
    }
    // Bilinear sampling alone skips most pixels of a strongly reduced page; the reduced copy
    // averages them all and is drawn nearly 1:1.
    if (reduced_.size() != reducedSize)
        reduced_ = page.scaled(reducedSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    painter->drawPixmap(target, reduced_, QRectF(reduced_.rect()));
}
