/*
 * Resizes the text box after each change to fit its widest line and its line count, and restores
 * its colour when it is emptied.
 */
#include "GraphicsTextEdit.h"

#include <QFontMetrics>

GraphicsTextEdit::GraphicsTextEdit(QWidget* parent) : QTextEdit(parent) {}

GraphicsTextEdit::~GraphicsTextEdit() = default;

void GraphicsTextEdit::on_textChanged() {
    const QFontMetrics metrics(font());
    const QString text = toPlainText();
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // The margins leave room around the text: a widest line of 120 pixels asks for a width of 140.
    const int leastWidth = widest + 20;
    const int leastHeight = document()->lineCount() * metrics.lineSpacing() + 40;
    if (width() < leastWidth || height() < leastHeight)
        resize(std::max(width(), leastWidth), std::max(height(), leastHeight));
    // Deleting all text resets the character format; the box keeps its colour.
    if (text.isEmpty()) setTextColor(color);
}
