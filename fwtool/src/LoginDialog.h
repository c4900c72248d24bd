// The sign-in dialog of the maintenance tool: fixed account, administrator password.
#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class LoginDialog;
}

class LoginDialog : public QDialog {
    Q_OBJECT
public:
    LoginDialog(const QString& account, const QString& password, QWidget* parent = nullptr);
    ~LoginDialog() override;

private slots:
    void on_btnLogin_clicked();
    void on_btnHelp_clicked();
    void on_btnExit_clicked();

private:
    QString account_;
    QString password_;
    std::unique_ptr<Ui::LoginDialog> ui;
};
