// Signing in as the administrator: the one account, checked against the current password.
#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class Dialog_Admin : public QDialog {
    Q_OBJECT
public:
    // Result 1 once the typed text equals the password, 0 on cancel or close.
    explicit Dialog_Admin(const QString& password, QWidget* parent = nullptr);

    QLineEdit* lineEdit = nullptr;
    QCheckBox* cbtn_showPassword = nullptr;
    QPushButton* btn_signIn = nullptr;
    QPushButton* btn_cancel = nullptr;

private slots:
    void on_btn_signIn_clicked();
    void on_btn_cancel_clicked();
    void on_cbtn_showPassword_toggled(bool checked);
    void on_lineEdit_textChanged(const QString& text);

private:
    QString expected;
};

// Changing the administrator password: old, new and confirmation.
class Dialog_PasswordChange : public QDialog {
    Q_OBJECT
public:
    explicit Dialog_PasswordChange(const QString& currentPassword, QWidget* parent = nullptr);
    ~Dialog_PasswordChange() override;

    // The new password once the dialog was accepted; empty before.
    QString getNewPassword() const { return newPassword; }

    QLineEdit* lineEdit_oldPassword = nullptr;
    QLineEdit* lineEdit_newPassword = nullptr;
    QLineEdit* lineEdit_confirmPassword = nullptr;
    QCheckBox* cbtn_showPassword = nullptr;
    QPushButton* btn_ok = nullptr;
    QPushButton* btn_cancel = nullptr;

private slots:
    void on_cbtn_showPassword_toggled(bool checked);
    void on_lineEdit_oldPassword_textChanged(const QString& text);
    void on_lineEdit_newPassword_textChanged(const QString& text);
    void on_lineEdit_confirmPassword_textChanged(const QString& text);
    void on_btn_ok_clicked();
    void on_btn_cancel_clicked();
    void on_lineEdit_oldPassword_inputRejected();
    void on_lineEdit_newPassword_inputRejected();
    void on_lineEdit_confirmPassword_inputRejected();

private:
    void passwordEdited(const QString& text);
    void showRefusedTip(QLineEdit* edit);

    QString currentPassword;
    QString newPassword;
    QList<QLineEdit*> edits;
    class QRegularExpressionValidator* validator = nullptr;
};
