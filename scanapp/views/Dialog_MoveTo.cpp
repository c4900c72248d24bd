/*
 * Offers the positions 1 to count in a spin box and converts from and to the 0-based index at both
 * ends.
 */
#include "Dialog_MoveTo.h"

#include "ui_Dialog_MoveTo.h"

Dialog_MoveTo::Dialog_MoveTo(int count, int current, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Dialog_MoveTo>()) {
    ui->setupUi(this);
    ui->spinBox->setMaximum(count);
    ui->spinBox->setMinimum(1);
    ui->spinBox->setValue(current + 1);
}

Dialog_MoveTo::~Dialog_MoveTo() = default;

int Dialog_MoveTo::getTargetIndex() const {
    return ui->spinBox->value() - 1;
}
