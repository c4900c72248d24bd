#include "Dialog_MultiRotateImageFile.h"

#include "ui_Dialog_MultiRotateImageFile.h"

#include "core/SaveRules.h"
#include "UserPrompts.h"

#include <QCloseEvent>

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
    emit refreshImageFile(path);
}

void Dialog_MultiRotateImageFile::on_finish(int result) {
    finished = true;
    if (closedBeforeFinish) return;
    const QString text =
        result == 0 ? tr("operation success") : tr("multirotate operation failed: ") + errorText(result);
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
