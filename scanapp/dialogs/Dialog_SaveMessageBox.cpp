/*
 * Each button stores its answer before closing the dialog, so a caller that finds it accepted can
 * read the choice from the answer field.
 */
#include "Dialog_SaveMessageBox.h"

#include "DialogFlags.h"
#include "ui_Dialog_SaveMessageBox.h"

Dialog_SaveMessageBox::Dialog_SaveMessageBox(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Dialog_SaveMessageBox>()) {
    ui->setupUi(this);
    setWindowFlags(kCloseOnlyDialogFlags);
    ui->label->setText(tr("modified, save it?"));
    ui->pbtn_yesToAll->setText(tr("save, do not remind again"));
}

Dialog_SaveMessageBox::~Dialog_SaveMessageBox() = default;

void Dialog_SaveMessageBox::on_pbtn_yes_clicked() {
    answer = Yes;
    accept();
}

void Dialog_SaveMessageBox::on_pbtn_yesToAll_clicked() {
    answer = YesToAll;
    accept();
}

void Dialog_SaveMessageBox::on_pbtn_No_clicked() {
    answer = No;
    accept();
}

void Dialog_SaveMessageBox::on_pbtn_cancel_clicked() {
    // The answer is not set here: it still holds its initial Cancel, as with Escape.
    reject();
}
