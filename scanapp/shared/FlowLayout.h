// A row of widgets that wraps onto further lines when its width runs out, in the order the items
// were added. Spacers take the room left over on their line (a line with a spacer before its last
// items pushes those to the right end, as in a plain row). A spacer starts a line only when the item
// after it wraps: what it pushes to the right end stays there on the new line, whatever the widths
// of the texts before it (so a dialog's OK and Cancel end the last line in every language).
#pragma once

#include <QLayout>
#include <QList>

class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    // A group of items that always stays on one line.
    void addLayout(QLayout* layout);
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    int spacingOrDefault() const;
    // Lays the items out in rect (only measures when apply is false); answers the height used.
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> items_;
};
