// The frameless waiting dialog of a firmware write: the blocking driver call runs on a worker
// thread; the dialog accepts when it has ended.
#pragma once

#include "sane_backend.h"

#include <Worker.h>

#include <QDialog>

#include <memory>
#include <string>

namespace Ui {
class Dialog_upgradeFirmware;
}

class QMovie;

class Dialog_upgradeFirmware : public QDialog {
    Q_OBJECT
public:
    // path: the firmware file in the local code page.
    Dialog_upgradeFirmware(vlsane_handle device, const std::string& path, QWidget* parent = nullptr);
    // Waits for the write to end.
    ~Dialog_upgradeFirmware() override;

    // 0 when the firmware was written, 1 otherwise (also while the write still runs).
    int getResult() const { return result_; }

public slots:
    void on_finish();
    // Escape is ignored while the write runs: leaving early would report a failure while the
    // scanner is still being written.
    void reject() override;

private:
    std::unique_ptr<Ui::Dialog_upgradeFirmware> ui;
    vlsane_handle device_;
    std::string path_;
    int result_ = 1;
    bool writing_ = false;
    QMovie* movie_ = nullptr;
    Worker worker_; // last: joined before the path its work reads goes
};
