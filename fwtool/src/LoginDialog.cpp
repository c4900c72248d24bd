/*
 * Asks for the password of a fixed account and accepts when both texts match exactly those given
 * to the constructor; a wrong entry shows a message and leaves the dialog open for another try.
 */
#include "LoginDialog.h"

#include "UserPrompts.h"
#include "ui_LoginDialog.h"

LoginDialog::LoginDialog(const QString& account, const QString& password, QWidget* parent)
    : QDialog(parent), account_(account), password_(password), ui(std::make_unique<Ui::LoginDialog>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::WindowCloseButtonHint);
    ui->editAccount->setText(account);
    ui->editAccount->setEnabled(false);
    ui->editPassword->setEchoMode(QLineEdit::Password);
    ui->btnHelp->hide();
}

// Defined here, where Ui::LoginDialog is a complete type, as unique_ptr needs to delete it.
LoginDialog::~LoginDialog() = default;

void LoginDialog::on_btnLogin_clicked() {
    if (ui->editAccount->text() == account_ && ui->editPassword->text() == password_) {
        accept();
        return;
    }
    userPrompts().inform(this, QMessageBox::Information, tr("tips"), tr("wrong account or password"));
}

// Left empty on purpose: the help button stays hidden and has no help to show.
void LoginDialog::on_btnHelp_clicked() {}

void LoginDialog::on_btnExit_clicked() {
    reject();
}
