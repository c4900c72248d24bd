// The tool bar's page box: on gaining focus it keeps only the page number before the "/" and
// selects it, so that the user types over it, whether the focus came from the keyboard or a click.
#pragma once

#include <QLineEdit>

class VLLineEdit : public QLineEdit {
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // Set by a focus gained through a click, until that click has placed the cursor.
    bool selectAfterClick_ = false;
};
