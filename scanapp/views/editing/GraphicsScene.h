// The drawing surface of the annotation editor: filled rectangles, ellipse outlines, lines, filled
// arrows, free pen strokes and text boxes over the page picture, drawn with the left mouse button.
#pragma once

#include <QBrush>
#include <QFont>
#include <QGraphicsScene>
#include <QPen>
#include <QPointF>

class GraphicsTextEdit;

class GraphicsScene : public QGraphicsScene {
    Q_OBJECT
public:
    enum Tool {
        ToolNone = 0,
        ToolRect = 1,
        ToolEllipse = 2,
        ToolLine = 3,
        ToolText = 4,
        ToolArrow = 5,
        ToolPen = 6
    };

    explicit GraphicsScene(QObject* parent = nullptr);
    ~GraphicsScene() override;

    // Turns an open text box into text first; tools outside 1..6 mean none.
    void setToolType(int type);
    void setColor(const QColor& color);
    void setPenWidth(int width);
    // Point size of text boxes opened later.
    void setTextSize(int points);
    // Removes the newest item (an open text box is discarded); the picture stays.
    void undo();

    int toolType() const { return tool; }
    const QPen& currentPen() const { return pen; }
    // The colour the chosen tool draws in: rectangles are filled with the brush, every other shape
    // and text takes the pen's colour (also with no tool chosen).
    QColor shapeColor() const;
    const QFont& textFont() const { return font; }
    GraphicsTextEdit* openTextBox() const { return textBox; }

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    void openTextBoxAt(const QPointF& pos);
    void commitTextBox();
    void discardTextBox();

    int tool = ToolNone;
    QGraphicsItem* currentItem = nullptr;
    QPointF pressPoint;
    QPen pen;
    QBrush brush;
    QFont font;
    GraphicsTextEdit* textBox = nullptr;
};
