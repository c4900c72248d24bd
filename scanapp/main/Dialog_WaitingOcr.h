// The small box that waits, at the end of a batch scan with text recognition, until every written file
// has been handed to a recognition worker. It closes itself when ocrFinish arrives, and only then:
// Escape and the window manager's close are refused, since the window could not go on before the
// hand-over ends anyway.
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

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

signals:
    // From any thread: the hand-over is done.
    void ocrFinish();

private slots:
    void on_ocrFinish();

private:
    std::unique_ptr<Ui::Dialog_WaitingOcr> ui;
};
