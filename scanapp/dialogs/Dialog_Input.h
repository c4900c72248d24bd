// Asks for one line of text: the name of a new or renamed batch-scan scheme.
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class Dialog_Input;
}

class Dialog_Input : public QDialog {
    Q_OBJECT
public:
    explicit Dialog_Input(QWidget* parent = nullptr);
    ~Dialog_Input() override;

    // Titles the box for naming a new scheme; it opens titled for renaming one.
    void setForNewScheme();
    // Puts the text into the edit, all of it selected.
    void setText(const QString& text);
    // The edit's text as typed.
    QString getText() const;

private slots:
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();

private:
    std::unique_ptr<Ui::Dialog_Input> ui;
};
