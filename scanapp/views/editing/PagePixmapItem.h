// The page under the annotation editor's drawing. Shown smaller than real size, it is drawn from a
// copy reduced with area averaging to the shown size, so that fine print stays legible at the fitted
// size; at real size or larger, and when the result is rendered 1:1, from the page itself.
#pragma once

#include <QGraphicsPixmapItem>
#include <QPixmap>

class PagePixmapItem : public QGraphicsPixmapItem {
public:
    explicit PagePixmapItem(const QPixmap& page);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QPixmap reduced_; // the page at the size it was last shown below real size
};
