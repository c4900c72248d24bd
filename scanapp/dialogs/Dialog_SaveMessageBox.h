// The question shown when the user leaves a modified page while automatic saving is off. Cancel,
// Escape and the close button keep the page and its edits: the dialog is rejected then.
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class Dialog_SaveMessageBox;
}

class Dialog_SaveMessageBox : public QDialog {
    Q_OBJECT
public:
    enum Answer { Yes = 0, YesToAll = 1, No = 2, Cancel = 3 };

    explicit Dialog_SaveMessageBox(QWidget* parent = nullptr);
    ~Dialog_SaveMessageBox() override;

    // Accepted with Yes, YesToAll or No; rejected, with Cancel, by the Cancel button, Escape or closing.
    int answer = Cancel;

private slots:
    void on_pbtn_yes_clicked();
    void on_pbtn_yesToAll_clicked();
    void on_pbtn_No_clicked();
    void on_pbtn_cancel_clicked();

private:
    std::unique_ptr<Ui::Dialog_SaveMessageBox> ui;
};
