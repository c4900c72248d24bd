#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class Dialog_OpenImageIndex;
}

// Asks which listed page (1-based) to open.
class Dialog_OpenImageIndex : public QDialog {
    Q_OBJECT

public:
    // count: listed pages (at least 1); current: the current 0-based index.
    Dialog_OpenImageIndex(int count, int current, QWidget* parent = nullptr);
    ~Dialog_OpenImageIndex() override;

    // The chosen page as a 0-based index.
    int getPageIndex() const;

private slots:
    void on_spinBox_valueChanged(int value);

private:
    std::unique_ptr<Ui::Dialog_OpenImageIndex> ui;
};
