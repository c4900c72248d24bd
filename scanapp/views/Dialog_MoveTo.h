#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class Dialog_MoveTo;
}

// Asks for the 1-based position in the page list to which the selected pages move.
class Dialog_MoveTo : public QDialog {
    Q_OBJECT

public:
    // count: listed pages (at least 1); current: the current 0-based index.
    Dialog_MoveTo(int count, int current, QWidget* parent = nullptr);
    ~Dialog_MoveTo() override;

    // The chosen position as a 0-based index.
    int getTargetIndex() const;

private:
    std::unique_ptr<Ui::Dialog_MoveTo> ui;
};
