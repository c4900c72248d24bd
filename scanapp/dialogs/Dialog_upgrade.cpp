#include "Dialog_upgrade.h"

#include "DialogFlags.h"

#include <ConfigAccess.h>
#include <VersionDll.h>

#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

Dialog_upgrade::Dialog_upgrade(VersionDll* versionBinding, VersionEntry* entries, QWidget* parent)
    : QDialog(parent), binding(versionBinding), list(entries) {
    setObjectName(QStringLiteral("Dialog_upgrade"));
    resize(431, 253);
    auto* column = new QVBoxLayout(this);
    label_detectResult = new QLabel(QStringLiteral("detect result. versionNum:"), this);
    label_detectResult->setObjectName(QStringLiteral("label_detectResult"));
    column->addWidget(label_detectResult);
    auto* row = new QHBoxLayout;
    pbtn_upgrade = new QPushButton(tr("upgrade the latest version"), this);
    pbtn_upgrade->setObjectName(QStringLiteral("pbtn_upgrade"));
    row->addStretch(1);
    row->addWidget(pbtn_upgrade);
    row->addStretch(1);
    column->addLayout(row);
    setWindowTitle(tr("upgrade online"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    column->setSizeConstraint(QLayout::SetFixedSize);

    std::vector<char> current(64, '\0');
    if (binding)
        binding->GetCurrVersion("Scanner", "Vorla", current.data(),
                                static_cast<unsigned int>(current.size()));
    current.back() = '\0';
    const char* offered = list && list[0].version ? list[0].version : "";
    int comparison = 0;
    if (binding) binding->CompareVersion(current.data(), offered, &comparison);
    const QString description = list && list[0].desc ? QString::fromUtf8(list[0].desc) : QString();
    pbtn_upgrade->setVisible(comparison < 0);
    label_detectResult->setText(
        detectText(comparison, QString::fromUtf8(current.data()), QString::fromUtf8(offered), description));
    QMetaObject::connectSlotsByName(this);
}

QString Dialog_upgrade::detectText(int comparison, const QString& currentVersion,
                                   const QString& offeredVersion, const QString& description) {
    if (comparison >= 0)
        return tr("The current version is the latest!  The current version number is : ") + currentVersion;
    QString text = tr("Discover the new version : ") + offeredVersion + tr(" ,the current version is : ") +
                   currentVersion;
    if (!description.isEmpty())
        text += QStringLiteral("\n\n") + tr("upgrade contents: \n") + description + QLatin1Char('\n');
    return text;
}

void Dialog_upgrade::on_pbtn_upgrade_clicked() {
    chosenVersion = list && list[0].version ? QString::fromUtf8(list[0].version) : QString();
    accept();
}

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
        QFile::remove(dialog->path);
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
