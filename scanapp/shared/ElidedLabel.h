// A one-line label for texts of any length (a status message, a path, an example name): it asks the
// layout for the whole text's width but can be squeezed to a few characters, and then shows the
// text shortened in the middle with "…", the whole text in its tool tip. A long text so never widens
// its window. text() always answers the whole text.
#pragma once

#include <QLabel>

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    // Whether the text is shown shortened at the label's present width.
    bool isElided() const;
    // The text as the label shows it at its present width.
    QString shownText() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
