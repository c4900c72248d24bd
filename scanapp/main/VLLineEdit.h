// The tool bar's page box: on gaining focus it keeps only the page number before the "/" and
// selects it, so that the user types over it.
#pragma once

#include <QLineEdit>

class VLLineEdit : public QLineEdit {
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent* event) override;
};
