/*
 * Turns a 0-based index into a 1-based spin box choice and back again.
 */
#include "Dialog_OpenImageIndex.h"

#include "ui_Dialog_OpenImageIndex.h"

#include "DialogFlags.h"

#include <QPushButton>

Dialog_OpenImageIndex::Dialog_OpenImageIndex(int count, int current, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Dialog_OpenImageIndex>()) {
    ui->setupUi(this);
    setWindowFlags(kCloseOnlyDialogFlags);
    ui->spinBox->setMinimum(1);
    ui->spinBox->setMaximum(count);
    // Set after the limits, since a spin box clamps a new value to its current range. With count 5
    // and current 4 it shows 5, and getPageIndex returns 4.
    ui->spinBox->setValue(current + 1);
    ui->buttonBox->button(QDialogButtonBox::Ok)->setText(tr("ok"));
    ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("cancel"));
}

Dialog_OpenImageIndex::~Dialog_OpenImageIndex() = default;

int Dialog_OpenImageIndex::getPageIndex() const {
    return ui->spinBox->value() - 1;
}

// Left empty on purpose: the value is read when the dialog is accepted.
void Dialog_OpenImageIndex::on_spinBox_valueChanged(int) {}
