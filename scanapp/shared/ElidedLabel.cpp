/*
 * Draws a label whose text is shortened in the middle when it does not fit. The shortened form is
 * computed afresh from the present width whenever it is needed, so painting, tool tip and
 * isElided() agree without stored state, and text() stays untouched.
 */
#include "ElidedLabel.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    // Plain text keeps measuring and drawing in step: markup would be measured with its tags and
    // could be cut inside one.
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

QSize ElidedLabel::minimumSizeHint() const {
    // Room for "…" and a character on each side of it.
    const QMargins margins = contentsMargins();
    const int width = fontMetrics().horizontalAdvance(QStringLiteral("W…W")) + margins.left() +
                      margins.right() + 2 * margin();
    return QSize(width, QLabel::minimumSizeHint().height());
}

QString ElidedLabel::shownText() const {
    // Takes off the label's margin on both sides, the same room paintEvent() draws in.
    const int room = contentsRect().width() - 2 * margin();
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, room);
}

bool ElidedLabel::isElided() const {
    return shownText() != text();
}

bool ElidedLabel::event(QEvent* event) {
    // The whole text as tool tip while it is shortened, unless the label has a tool tip of its own.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (isElided())
            QToolTip::showText(help->globalPos(), text(), this);
        else
            QToolTip::hideText();
        // Marks the event as handled, so the base class does not process it again.
        return true;
    }
    return QLabel::event(event);
}

void ElidedLabel::paintEvent(QPaintEvent* event) {
    // Text that fits is left entirely to QLabel.
    if (!isElided()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    // QLabel's own painting is skipped on this path, so the frame has to be drawn here.
    drawFrame(&painter);
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    // visualAlignment() swaps left and right in a right-to-left layout, which drawItemText() is
    // not left to do.
    style()->drawItemText(&painter, room, int(QStyle::visualAlignment(layoutDirection(), alignment())),
                          palette(), isEnabled(), shownText(), foregroundRole());
}
