/*
 * Runs the download on the worker's thread and brings its progress and its end back to the GUI
 * thread through the worker's queue. A percent goes from DownloadProgressFunc to the worker's
 * progressed signal, then through updateProgress to the bar. The worker's stop flag is shared by
 * both sides: closing sets it, the progress callback reads it to end the transfer, and on_finish
 * reads it to tell an ended download from a stopped one.
 */
#include "Dialog_updateProgress.h"

#include <VLBase.h>

#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

Dialog_updateProgress::Dialog_updateProgress(Download downloadCall, const QString& fileUrl,
                                             const QString& filePath, QWidget* parent)
    : QDialog(parent), download(std::move(downloadCall)), url(fileUrl), path(filePath) {
    setObjectName(QStringLiteral("Dialog_updateProgress"));
    resize(500, 101);
    auto* column = new QVBoxLayout(this);
    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setValue(0);
    column->addWidget(progressBar);
    auto* row = new QHBoxLayout;
    pushButton = new QPushButton(tr("stop"), this);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    row->addStretch(1);
    row->addWidget(pushButton);
    row->addStretch(1);
    column->addLayout(row);
    setWindowTitle(tr("Dialog"));
    // Binds the button's clicked signal to on_pushButton_clicked by object name, so the names must
    // be set before this.
    QMetaObject::connectSlotsByName(this);
    connect(&worker, &Worker::progressed, this, &Dialog_updateProgress::updateProgress);
    connect(this, &Dialog_updateProgress::updateProgress, this, &Dialog_updateProgress::on_updateProgress);
    // A download that threw has failed: what arrived of the file goes, as after any failure.
    connect(&worker, &Worker::failed, this, [this] {
        if (!path.isEmpty()) QFile::remove(path);
        on_finish();
    });
    // Without a worker the dialog stays until the user stops it, as a download that never ends.
    worker.start([this](const Worker::Control&) { runDownload(); }, [this] { on_finish(); });
}

Dialog_updateProgress::~Dialog_updateProgress() {
    // Blocks until the download returns, as its thread still reads url, path and download.
    worker.stopAndWait();
}

void Dialog_updateProgress::runDownload() {
    // Named locals keep the bytes alive for the whole call, which gets only pointers into them.
    const QByteArray urlBytes = url.toUtf8();
    const QByteArray pathBytes = path.toUtf8();
    const int result = download ? download(urlBytes.constData(), pathBytes.constData(),
                                           &Dialog_updateProgress::DownloadProgressFunc, this)
                                : 1;
    if (result != 0) {
        // A partial file must not be taken for a package.
        if (!path.isEmpty()) QFile::remove(path);
        VLBase_WriteInfo(VLBASE_INFOTYPE_ERROR, "UpgradeHttpDownload:%u", static_cast<unsigned int>(result));
    }
}

int Dialog_updateProgress::DownloadProgressFunc(int64_t total, int64_t now, void* param) {
    auto* dialog = static_cast<Dialog_updateProgress*>(param);
    if (dialog->worker.stopRequested()) return 1;
    // With a total of zero there is no share to compute, so the bar stays put. Otherwise the
    // percent is cut, not rounded: 199 of 200 gives 99.
    if (total != 0) {
        const double share = static_cast<double>(static_cast<uint64_t>(now)) /
                             static_cast<double>(static_cast<uint64_t>(total));
        dialog->worker.control().progress(static_cast<int>(share * 100.0));
    }
    return 0;
}

void Dialog_updateProgress::on_updateProgress(int percent) {
    progressBar->setValue(percent);
}

void Dialog_updateProgress::on_finish() {
    // After a stop the dialog is already rejected, and the late end must not turn that into
    // accepted.
    if (!worker.stopRequested()) accept();
}

void Dialog_updateProgress::on_pushButton_clicked() {
    close();
}

void Dialog_updateProgress::reject() {
    // Escape stops the download as closing does.
    worker.requestStop();
    QDialog::reject();
}

void Dialog_updateProgress::closeEvent(QCloseEvent* event) {
    // The stop comes first, so that an end already queued finds the flag set in on_finish.
    worker.requestStop();
    setResult(QDialog::Rejected);
    QDialog::reject();
    event->accept();
}
