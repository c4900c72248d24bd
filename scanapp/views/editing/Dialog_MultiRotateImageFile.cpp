#include "Dialog_MultiRotateImageFile.h"

#include "ui_Dialog_MultiRotateImageFile.h"

#include "core/SaveRules.h"
#include "UserPrompts.h"

#include "shared/ConfigAccess.h"

#include <QCloseEvent>
#include <QDir>

Dialog_MultiRotateImageFile::Dialog_MultiRotateImageFile(const QStringList& fileNames, int rotateType,
                                                         QWidget* parent)
    : Dialog_MultiRotateImageFile(fileNames, rotateType, rotateImageFile, parent) {}

Dialog_MultiRotateImageFile::Dialog_MultiRotateImageFile(const QStringList& fileNames, int rotateType,
                                                         RotateFileStep step, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Dialog_MultiRotateImageFile>()), files(fileNames),
      rotation(rotateType), rotateStep(std::move(step)) {
    ui->setupUi(this);
    ui->progressBar->setRange(0, int(files.size()));
    ui->progressBar->setValue(0);
    connect(this, &Dialog_MultiRotateImageFile::updateProgress, this,
            &Dialog_MultiRotateImageFile::on_updateProgress, Qt::QueuedConnection);
    connect(this, &Dialog_MultiRotateImageFile::updateImageFile, this,
            &Dialog_MultiRotateImageFile::on_updateImageFile, Qt::QueuedConnection);
    connect(this, &Dialog_MultiRotateImageFile::fileSkipped, this,
            &Dialog_MultiRotateImageFile::on_fileSkipped, Qt::QueuedConnection);
    connect(this, &Dialog_MultiRotateImageFile::finish, this, &Dialog_MultiRotateImageFile::on_finish,
            Qt::QueuedConnection);
    stopFlag.store(false);
    if (VLBase_OpenThread(RotateFilesThread, this, &worker) != 0) {
        worker = nullptr;
        emit finish(1);
    }
}

Dialog_MultiRotateImageFile::~Dialog_MultiRotateImageFile() {
    stopAndWait();
}

void RotateFilesThread(VLThread, void* param) {
    static_cast<Dialog_MultiRotateImageFile*>(param)->runRotation();
}

// Worker thread: reads only the file list, the rotation and the stop flag; everything else reaches
// the dialog through queued signals.
void Dialog_MultiRotateImageFile::runRotation() {
    int result = 1; // an empty list ends as it always has
    for (int index = 0; index < files.size() && !stopFlag.load(); ++index) {
        emit updateProgress(index);
        const RotateFileResult outcome = rotateStep(files.at(index), rotation);
        result = outcome.code;
        if (outcome.rewritten) emit updateImageFile(files.at(index));
        if (outcome.skipped != 0) emit fileSkipped(files.at(index), outcome.skipped);
        if (result != 0) break;
    }
    emit finish(result);
}

void Dialog_MultiRotateImageFile::stopAndWait() {
    stopFlag.store(true);
    if (worker) {
        VLBase_CloseThread(worker);
        worker = nullptr;
    }
}

void Dialog_MultiRotateImageFile::on_updateProgress(int index) {
    ui->progressBar->setValue(index);
}

void Dialog_MultiRotateImageFile::on_updateImageFile(QString path) {
    ++rotatedCount;
    emit refreshImageFile(path);
}

void Dialog_MultiRotateImageFile::on_fileSkipped(QString path, int reason) {
    skippedFiles.append({path, reason});
    // Every file goes to the log, as the box names only the first ones.
    VLBase_WriteInfo(VLBASE_INFOTYPE_WARNING, "multirotate: %s not rotated, reason 0x%x",
                     toLocal8BitString(path).c_str(), static_cast<unsigned>(reason));
}

QString Dialog_MultiRotateImageFile::resultText(int result) const {
    const int total = int(files.size());
    if (result == 0 && rotatedCount == total) return tr("operation success");
    QString text;
    if (result != 0)
        text = tr("multirotate operation failed: ") + errorText(result);
    else if (rotatedCount + skippedFiles.size() < total)
        text = tr("Rotation stopped: %1 of %2 files rotated").arg(rotatedCount).arg(total);
    else
        text = tr("%1 of %2 files rotated").arg(rotatedCount).arg(total);
    if (skippedFiles.isEmpty()) return text;
    // A box of a few lines stays on the screen; the log has every file.
    constexpr int kNamedFiles = 10;
    text += QLatin1Char('\n') + tr("Not rotated:");
    for (int i = 0; i < skippedFiles.size() && i < kNamedFiles; ++i) {
        const int reason = skippedFiles.at(i).second;
        QString why;
        if (reason == kRotateSkippedDocument)
            why = tr("a document (PDF, OFD)");
        else if (reason == kRotateSkippedPages)
            why = tr("a file of several pages");
        else
            why = errorText(reason);
        text += QLatin1Char('\n') + tr("%1: %2").arg(QDir::toNativeSeparators(skippedFiles.at(i).first), why);
    }
    if (skippedFiles.size() > kNamedFiles)
        text += QLatin1Char('\n') + tr("and %1 more (see the log)").arg(skippedFiles.size() - kNamedFiles);
    return text;
}

void Dialog_MultiRotateImageFile::on_finish(int result) {
    finished = true;
    if (closedBeforeFinish) return;
    const QString text = resultText(result);
    close();
    userPrompts().inform(parentWidget(), QMessageBox::Information, tr("tip"), text);
}

void Dialog_MultiRotateImageFile::on_pushButton_clicked() {
    stopAndWait();
}

void Dialog_MultiRotateImageFile::closeEvent(QCloseEvent* event) {
    if (!finished) closedBeforeFinish = true;
    stopAndWait();
    QDialog::closeEvent(event);
}

// Escape closes the dialog as the close button does.
void Dialog_MultiRotateImageFile::reject() {
    if (!finished) closedBeforeFinish = true;
    stopAndWait();
    QDialog::reject();
}
