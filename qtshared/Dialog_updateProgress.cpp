#include "Dialog_updateProgress.h"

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
    QMetaObject::connectSlotsByName(this);
    connect(this, &Dialog_updateProgress::updateProgress, this, &Dialog_updateProgress::on_updateProgress,
            Qt::QueuedConnection);
    connect(this, &Dialog_updateProgress::finish, this, &Dialog_updateProgress::on_finish,
            Qt::QueuedConnection);
    if (VLBase_OpenThread(&Dialog_updateProgress::DownloadThread, this, &thread) != VL_OK) thread = nullptr;
}

Dialog_updateProgress::~Dialog_updateProgress() {
    stopped = true;
    if (thread) VLBase_CloseThread(thread);
}

void Dialog_updateProgress::DownloadThread(VLThread, void* param) {
    auto* dialog = static_cast<Dialog_updateProgress*>(param);
    const QByteArray url = dialog->url.toUtf8();
    const QByteArray path = dialog->path.toUtf8();
    const int result = dialog->download
                           ? dialog->download(url.constData(), path.constData(),
                                              &Dialog_updateProgress::DownloadProgressFunc, dialog)
                           : 1;
    if (result != 0) {
        // A partial file must not be taken for a package.
        if (!dialog->path.isEmpty()) QFile::remove(dialog->path);
        VLBase_WriteInfo(VLBASE_INFOTYPE_ERROR, "UpgradeHttpDownload:%u", static_cast<unsigned int>(result));
    }
    emit dialog->finish();
}

int Dialog_updateProgress::DownloadProgressFunc(int64_t total, int64_t now, void* param) {
    auto* dialog = static_cast<Dialog_updateProgress*>(param);
    if (dialog->stopped) return 1;
    if (total != 0) {
        const double share = static_cast<double>(static_cast<uint64_t>(now)) /
                             static_cast<double>(static_cast<uint64_t>(total));
        emit dialog->updateProgress(static_cast<int>(share * 100.0));
    }
    return 0;
}

void Dialog_updateProgress::on_updateProgress(int percent) {
    progressBar->setValue(percent);
}

void Dialog_updateProgress::on_finish() {
    if (!stopped) accept();
}

void Dialog_updateProgress::on_pushButton_clicked() {
    close();
}

void Dialog_updateProgress::reject() {
    // Escape stops the download as closing does.
    stopped = true;
    QDialog::reject();
}

void Dialog_updateProgress::closeEvent(QCloseEvent* event) {
    stopped = true;
    setResult(QDialog::Rejected);
    QDialog::reject();
    event->accept();
}
