// Asks where the pages of an insertion scan go in the page list; the choice is remembered in
// config.ini [insertScan] insertType.
#pragma once

#include "shared/InsertPosition.h"

#include <QDialog>

#include <memory>

class QButtonGroup;

namespace Ui {
class Dialog_InsertIndex;
}

class Dialog_InsertIndex : public QDialog {
    Q_OBJECT
public:
    explicit Dialog_InsertIndex(QWidget* parent = nullptr);
    ~Dialog_InsertIndex() override;

    // The chosen position; the stored value until a button is clicked (it may lie outside 0..3).
    int id = kInsertAfterLast;

private:
    // Connected by hand (not slots, so the form's connection by name does not look for them).
    void on_rbtn_clicked(int id);

private slots:
    void on_buttonBox_accepted();

private:
    std::unique_ptr<Ui::Dialog_InsertIndex> ui;
    std::unique_ptr<QButtonGroup> group;
};
