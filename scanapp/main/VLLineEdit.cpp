#include "VLLineEdit.h"

#include <QFocusEvent>

void VLLineEdit::focusInEvent(QFocusEvent* event) {
    const QString current = text();
    const int slash = current.indexOf(QLatin1Char('/'));
    if (slash >= 0) setText(current.left(slash));
    selectAll();
    selectAfterClick_ = event->reason() == Qt::MouseFocusReason;
    QLineEdit::focusInEvent(event);
}

void VLLineEdit::mousePressEvent(QMouseEvent* event) {
    // The click that gave the focus would put the cursor where it landed and drop the selection.
    QLineEdit::mousePressEvent(event);
    if (!selectAfterClick_) return;
    selectAfterClick_ = false;
    selectAll();
}
