/*
 * Turns left-button presses, moves and releases into items on the scene, with currentItem as the
 * link between them. A press adds a tiny shape and keeps its start point, moves reshape it between
 * that point and the pointer, and the release lets go of it. Text works differently: a release
 * opens an editable box inside a proxy widget, and a later release outside the box, or a change of
 * tool, replaces it with a plain text item. currentItem and textBox are non-owning pointers into
 * the scene, so code that deletes an item must clear them too.
 */
#include "GraphicsScene.h"

#include "EditorGeometry.h"
#include "GraphicsTextEdit.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsTextItem>
#include <QScrollBar>

GraphicsScene::GraphicsScene(QObject* parent)
    : QGraphicsScene(parent), pen(QColor(255, 0, 0, 255), 1),
      brush(QColor(255, 255, 255, 255), Qt::SolidPattern), font(tr("SongTi")) {}

GraphicsScene::~GraphicsScene() = default;

// The tool is assigned last, because the first test needs the old one to know that a text box may
// be open. Choosing the text tool again also commits the box.
void GraphicsScene::setToolType(int type) {
    if (tool == ToolText && textBox) commitTextBox();
    if (currentItem && currentItem->type() == QGraphicsProxyWidget::Type) discardTextBox();
    currentItem = nullptr;
    tool = type >= ToolRect && type <= ToolPen ? type : ToolNone;
}

// Pen and brush change together, so the colour holds whichever tool comes next. The box also gets
// it in its own field, which it reapplies once its text is emptied.
void GraphicsScene::setColor(const QColor& color) {
    pen.setColor(color);
    brush.setColor(color);
    if (textBox) {
        textBox->setTextColor(color);
        textBox->color = color;
    }
}

QColor GraphicsScene::shapeColor() const {
    return tool == ToolRect ? brush.color() : pen.color();
}

void GraphicsScene::setPenWidth(int width) {
    pen.setWidth(width);
}

void GraphicsScene::setTextSize(int points) {
    font.setPointSize(points);
}

void GraphicsScene::undo() {
    // Cleared before anything is deleted, otherwise a following mouse move could reshape a freed
    // item.
    currentItem = nullptr;
    const QList<QGraphicsItem*> stacked = items(Qt::DescendingOrder);
    // The last remaining item is taken to be the picture and is kept.
    if (stacked.size() <= 1) return;
    QGraphicsItem* newest = stacked.first();
    // An open box has to go through discardTextBox, which also clears textBox; deleting its proxy
    // here would leave that pointer dangling.
    if (textBox && newest == textBox->graphicsProxyWidget()) {
        discardTextBox();
        return;
    }
    // removeItem hands ownership back to the caller, hence the delete.
    removeItem(newest);
    delete newest;
}

void GraphicsScene::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPointF p = event->scenePos();
    switch (tool) {
    case ToolRect:
        currentItem = addRect(QRectF(p, QSizeF(1, 1)), QPen(brush.color(), 1), brush);
        break;
    case ToolEllipse:
        currentItem = addEllipse(QRectF(p, QSizeF(1, 1)), pen, Qt::NoBrush);
        break;
    case ToolLine:
        currentItem = addLine(QLineF(p, p), pen);
        break;
    case ToolArrow: {
        QPainterPath arrow;
        arrow.addPolygon(arrowOutline(p, p));
        currentItem = addPath(arrow, pen, QBrush(pen.color(), Qt::SolidPattern));
        break;
    }
    case ToolPen: {
        QPainterPath stroke(p);
        stroke.lineTo(p + QPointF(1, 1));
        currentItem = addPath(stroke, pen, Qt::NoBrush);
        break;
    }
    // The text tool ends here as well: its box is opened on release, not on press.
    default:
        return;
    }
    pressPoint = p;
}

void GraphicsScene::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
    if (!currentItem || !(event->buttons() & Qt::LeftButton)) return;
    const QPointF c = event->scenePos();
    // Points outside the scene are ignored, so the shape keeps its last form from inside.
    if (!sceneRect().contains(c)) return;
    // Sorting the corners allows dragging in any direction: a press at (50,40) moved to (20,90)
    // spans x 20 to 50 and y 40 to 90.
    const QRectF spanned(QPointF(std::min(pressPoint.x(), c.x()), std::min(pressPoint.y(), c.y())),
                         QPointF(std::max(pressPoint.x(), c.x()), std::max(pressPoint.y(), c.y())));
    switch (tool) {
    case ToolRect:
        if (auto* rect = qgraphicsitem_cast<QGraphicsRectItem*>(currentItem)) rect->setRect(spanned);
        break;
    case ToolEllipse:
        if (auto* ellipse = qgraphicsitem_cast<QGraphicsEllipseItem*>(currentItem)) ellipse->setRect(spanned);
        break;
    case ToolLine:
        if (auto* line = qgraphicsitem_cast<QGraphicsLineItem*>(currentItem))
            line->setLine(QLineF(pressPoint, c));
        break;
    case ToolArrow:
        if (auto* path = qgraphicsitem_cast<QGraphicsPathItem*>(currentItem)) {
            QPainterPath arrow;
            arrow.addPolygon(arrowOutline(pressPoint, c));
            path->setPath(arrow);
        }
        break;
    case ToolPen:
        if (auto* path = qgraphicsitem_cast<QGraphicsPathItem*>(currentItem)) {
            QPainterPath stroke = path->path();
            stroke.lineTo(c);
            path->setPath(stroke);
        }
        break;
    default:
        break;
    }
}

void GraphicsScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QGraphicsScene::mouseReleaseEvent(event);
        return;
    }
    // A finished shape is let go, so later moves can't alter it; an open text box stays current.
    if (!textBox || currentItem != textBox->graphicsProxyWidget()) currentItem = nullptr;
    if (tool != ToolText) return;
    if (!textBox) {
        openTextBoxAt(event->scenePos());
        return;
    }
    const QGraphicsProxyWidget* proxy = textBox->graphicsProxyWidget();
    // A release inside the box is passed on to it; one outside only commits the text, and a
    // further click is needed to open the next box.
    if (QRectF(proxy->pos(), QSizeF(textBox->size())).contains(event->scenePos()))
        QGraphicsScene::mouseReleaseEvent(event);
    else
        commitTextBox();
}

void GraphicsScene::openTextBoxAt(const QPointF& pos) {
    textBox = new GraphicsTextEdit;
    textBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textBox->setContextMenuPolicy(Qt::NoContextMenu);
    connect(textBox, &QTextEdit::textChanged, textBox, &GraphicsTextEdit::on_textChanged);
    textBox->setStyleSheet(
        QStringLiteral("QTextEdit{background-color: transparent; border: 3px solid red;}"));
    textBox->color = pen.color();
    textBox->setTextColor(pen.color());
    textBox->setFont(font);
    textBox->setCurrentFont(font);
    // The proxy owns the box from here on, so the box is created without a parent and goes when
    // the proxy is deleted.
    QGraphicsProxyWidget* proxy = addWidget(textBox, Qt::FramelessWindowHint);
    proxy->setPos(pos);
    currentItem = proxy;
    setFocusItem(proxy);
    textBox->setFocus();
}

// The typed text becomes a text item where the user saw it: inside the box's border.
void GraphicsScene::commitTextBox() {
    // The text, font and position must be read before discardTextBox, which deletes the box. With
    // the box at (100,100) and its viewport 3 pixels in, the text lands at (103,103).
    if (!textBox) return;
    QGraphicsProxyWidget* proxy = textBox->graphicsProxyWidget();
    QGraphicsTextItem* text = addText(textBox->toPlainText(), textBox->font());
    text->setDefaultTextColor(pen.color());
    text->setPos(proxy->pos() + QPointF(textBox->viewport()->pos()));
    discardTextBox();
}

void GraphicsScene::discardTextBox() {
    if (!textBox) return;
    QGraphicsProxyWidget* proxy = textBox->graphicsProxyWidget();
    if (currentItem == proxy) currentItem = nullptr;
    // Cleared before the delete, so nothing can reach the box through this pointer while it is
    // being destroyed.
    textBox = nullptr;
    if (proxy) {
        removeItem(proxy);
        delete proxy; // deletes the box with it
    }
}
