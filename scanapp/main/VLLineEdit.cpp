#include "VLLineEdit.h"

void VLLineEdit::focusInEvent(QFocusEvent* event) {
    const QString current = text();
    const int slash = current.indexOf(QLatin1Char('/'));
    if (slash >= 0) setText(current.left(slash));
    selectAll();
    QLineEdit::focusInEvent(event);
}
