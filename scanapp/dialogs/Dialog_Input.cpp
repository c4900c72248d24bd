/*
 * Lets the dialog close as accepted only when the edit holds some text. Title and text are set
 * before it is shown. Rejecting leaves the typed text in place, so the caller must check for
 * acceptance before using getText().
 */
#include "Dialog_Input.h"

#include "DialogFlags.h"
#include "UserPrompts.h"
#include "ui_Dialog_Input.h"

Dialog_Input::Dialog_Input(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Dialog_Input>()) {
    ui->setupUi(this);
    setWindowFlags(kCloseOnlyDialogFlags);
    setWindowTitle(tr("configuration scheme name change"));
}

Dialog_Input::~Dialog_Input() = default;

void Dialog_Input::setForNewScheme() {
    setWindowTitle(tr("new configuration scheme name"));
}

void Dialog_Input::setText(const QString& text) {
    ui->lineEdit->setText(text);
    ui->lineEdit->selectAll();
}

QString Dialog_Input::getText() const {
    return ui->lineEdit->text();
}

void Dialog_Input::on_pushButton_clicked() {
    // Only zero length is refused; a single space passes and reaches the caller unchanged.
    if (ui->lineEdit->text().isEmpty()) {
        userPrompts().inform(this, QMessageBox::Information, tr("tips"), tr("The content can not be empty"));
        return;
    }
    accept();
}

void Dialog_Input::on_pushButton_2_clicked() {
    reject();
}
