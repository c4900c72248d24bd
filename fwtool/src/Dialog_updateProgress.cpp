/*
 * Runs a blocking download on a worker thread while the dialog stays responsive. The worker gets
 * the dialog as its parameter, touches no widget and reports through two signals. In the other
 * direction goes the atomic stop_, set on closing, rejection and destruction and polled by the
 * progress callback.
 */
#include "Dialog_updateProgress.h"

#include "FirmwareRules.h"
#include "ui_Dialog_updateProgress.h"

#include <QCloseEvent>

#include <string>

Dialog_updateProgress::Dialog_updateProgress(VersionMgr versionMgr, const QString& url, const QString& path,
                                             QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Dialog_updateProgress>()), versionMgr_(versionMgr), url_(url),
      path_(path) {
    ui->setupUi(this);
    ui->progressBar->setValue(0);
    // Both signals are emitted on the worker thread; queued delivery runs the slots on the
    // dialog's thread, where widgets may be touched.
    connect(this, &Dialog_updateProgress::updateProgress, this, &Dialog_updateProgress::on_updateProgress,
            Qt::QueuedConnection);
    connect(this, &Dialog_updateProgress::finish, this, &Dialog_updateProgress::on_finish,
            Qt::QueuedConnection);
    if (VLBase_OpenThread(&Dialog_updateProgress::DownloadThread, this, &thread_) != VL_OK)
        thread_ = nullptr; // the bar stays at 0 until the user stops the dialog
}

Dialog_updateProgress::~Dialog_updateProgress() {
    // Set before the wait below, which would otherwise last for the whole transfer.
    stop_ = true;
    if (thread_) VLBase_CloseThread(thread_);
}

void Dialog_updateProgress::on_updateProgress(int percent) {
    ui->progressBar->setValue(percent);
}

void Dialog_updateProgress::on_finish() {
    accept();
}

void Dialog_updateProgress::on_pushButton_clicked() {
    close();
}

// Escape stops the download like the stop button, so that the caller never waits on a transfer
// the user has left.
void Dialog_updateProgress::reject() {
    stop_ = true;
    QDialog::reject();
}

void Dialog_updateProgress::closeEvent(QCloseEvent* event) {
    // QDialog's own handler, which would call reject(), is bypassed here, so the flag must be set
    // again.
    stop_ = true;
    event->accept();
}

void Dialog_updateProgress::DownloadThread(VLThread, void* param) {
    auto* dialog = static_cast<Dialog_updateProgress*>(param);
    const std::string url = dialog->url_.toUtf8().toStdString();
    const std::string path = dialog->path_.toUtf8().toStdString();
    int result = VLVersion_HttpDownload(dialog->versionMgr_, url.c_str(), path.c_str(),
                                        &Dialog_updateProgress::DownloadProgressFunc, dialog);
    // on_finish accepts after a failure too, so the file is deleted before finish is emitted: the
    // caller must not find a partial download.
    if (result != 0) {
        VLBase_DeleteFile(path.c_str());
        VLBase_WriteInfo(2, "UpgradeHttpDownload:%u", static_cast<unsigned>(result));
    }
    emit dialog->finish();
}

int Dialog_updateProgress::DownloadProgressFunc(int64_t total, int64_t now, void* param) {
    auto* dialog = static_cast<Dialog_updateProgress*>(param);
    // A stop takes effect at the next progress call, not at once.
    if (dialog->stop_) return 1;
    int percent = downloadPercent(total, now);
    // A negative percentage is not sent, so the bar keeps its last value.
    if (percent >= 0) emit dialog->updateProgress(percent);
    return 0;
}
