// The question shown when the user leaves a modified page while automatic saving is off.
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class Dialog_SaveMessageBox;
}

class Dialog_SaveMessageBox : public QDialog {
    Q_OBJECT
public:
    enum Answer { Yes = 0, YesToAll = 1, No = 2 };

    explicit Dialog_SaveMessageBox(QWidget* parent = nullptr);
    ~Dialog_SaveMessageBox() override;

    // Set by the three buttons only (Yes, YesToAll, No); read it after Accepted.
    int answer = No;

private slots:
    void on_pbtn_yes_clicked();
    void on_pbtn_yesToAll_clicked();
    void on_pbtn_No_clicked();

private:
    std::unique_ptr<Ui::Dialog_SaveMessageBox> ui;
};
