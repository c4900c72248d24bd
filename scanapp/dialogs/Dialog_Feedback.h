// Sends a user's comment with a way to contact them to the version server.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTextEdit;
class VersionDll;

class Dialog_Feedback : public QDialog {
    Q_OBJECT
public:
    // The binding stays the caller's.
    explicit Dialog_Feedback(VersionDll* versionDll, QWidget* parent = nullptr);

    QTextEdit* textEdit = nullptr;
    QLineEdit* lineEdit = nullptr;
    QPushButton* pbtn_submit = nullptr;
    QPushButton* pbtn_cancel = nullptr;

private slots:
    void on_pbtn_submit_clicked();
    void on_pbtn_cancel_clicked();

private:
    VersionDll* versionDll;
};
