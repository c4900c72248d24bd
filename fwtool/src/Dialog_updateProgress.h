// Downloads one file on a worker thread while showing its progress; "stop" or closing ends the
// dialog (rejected) and aborts the transfer, a finished transfer (also a failed one) accepts it.
#pragma once

#include "VLBase.h"
#include "VLVersion.h"

#include <QDialog>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>

namespace Ui {
class Dialog_updateProgress;
}

class Dialog_updateProgress : public QDialog {
    Q_OBJECT
public:
    Dialog_updateProgress(VersionMgr versionMgr, const QString& url, const QString& path,
                          QWidget* parent = nullptr);
    // Waits for the download thread, which ends soon after a stop.
    ~Dialog_updateProgress() override;

signals:
    void updateProgress(int percent);
    void finish();

public slots:
    void on_updateProgress(int percent);
    void on_finish();
    void reject() override;

private slots:
    void on_pushButton_clicked();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    static void DownloadThread(VLThread thread, void* dialog);
    static int DownloadProgressFunc(int64_t total, int64_t now, void* dialog);

    std::unique_ptr<Ui::Dialog_updateProgress> ui;
    VersionMgr versionMgr_;
    QString url_;
    QString path_;
    std::atomic<bool> stop_{false};
    VLThread thread_ = nullptr;
};
