// The small box that waits for text recognition: at the end of a batch scan until every written file
// has been handed to a recognition worker, and before a file being recognised is written until its
// worker has ended. It closes itself (accepted) when ocrFinish arrives. Cancel, Escape and the close
// button stop the waiting (rejected): the caller then abandons what waited.
//
// While it waits, the other windows of the program take no input, as under a modal box, but the main
// window can still be closed: its close question is asked as usual, and closing it stops the wait.
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class Dialog_WaitingOcr;
}

class Dialog_WaitingOcr : public QDialog {
    Q_OBJECT

public:
    explicit Dialog_WaitingOcr(QWidget* parent = nullptr);
    ~Dialog_WaitingOcr() override;

    // Shows the box and waits, the event loop running, until it is accepted or rejected.
    int exec() override;

signals:
    // From any thread: what the box waits for has ended.
    void ocrFinish();

private slots:
    void on_ocrFinish();
    void on_pushButton_cancel_clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::Dialog_WaitingOcr> ui;
};
