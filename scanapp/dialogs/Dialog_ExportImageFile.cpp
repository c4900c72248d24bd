#include "Dialog_ExportImageFile.h"

#include "core/SaveRules.h"
#include "UserPrompts.h"
#include "ui_Dialog_ExportImageFile.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>

#include <utility>

void ExportImageFileThread(VLThread, void* param) {
    auto* dialog = static_cast<Dialog_ExportImageFile*>(param);
    const int result = runExport(
        dialog->job, dialog->stop, [dialog](int fileIndex) { emit dialog->updateProgress(fileIndex); },
        [dialog](int done, int pages) { emit dialog->recognitionProgress(done, pages); });
    emit dialog->finish(result);
}

Dialog_ExportImageFile::Dialog_ExportImageFile(ExportJob exportJob, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Dialog_ExportImageFile>()), job(std::move(exportJob)) {
    ui->setupUi(this);
    ui->progressBar->setRange(0, job.files.size());
    ui->progressBar->setValue(0);
    connect(this, &Dialog_ExportImageFile::updateProgress, this, &Dialog_ExportImageFile::on_updateProgress,
            Qt::QueuedConnection);
    connect(this, &Dialog_ExportImageFile::recognitionProgress, this,
            &Dialog_ExportImageFile::on_recognitionProgress, Qt::QueuedConnection);
    connect(this, &Dialog_ExportImageFile::finish, this, &Dialog_ExportImageFile::on_finish,
            Qt::QueuedConnection);
    if (VLBase_OpenThread(ExportImageFileThread, this, &worker) != 0) {
        worker = nullptr;
        // Reported like any failure once the dialog runs.
        QMetaObject::invokeMethod(
            this, [this] { on_finish(1); }, Qt::QueuedConnection);
    }
}

bool Dialog_ExportImageFile::askReplacing(QWidget* parent, ExportJob* job) {
    QStringList existing;
    for (const QString& target : exportTargets(*job))
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) existing << target;
    job->replaceable.clear();
    if (existing.isEmpty()) return true;
    const QString text =
        existing.size() == 1
            ? tr("%1 already exists.\nDo you want to replace it?")
                  .arg(QDir::toNativeSeparators(existing.first()))
            : tr("%1 of the files this export writes already exist in %2.\nDo you want to replace them?")
                  .arg(existing.size())
                  .arg(QDir::toNativeSeparators(job->savePath));
    if (!userPrompts().askYesNo(parent, QMessageBox::Question, tr("Question"), text, YesEffect::Destroys))
        return false;
    job->replaceable = existing;
    return true;
}

Dialog_ExportImageFile::~Dialog_ExportImageFile() {
    stopWorker();
}

void Dialog_ExportImageFile::stopWorker() {
    stop = true;
    if (!worker) return;
    VLBase_CloseThread(worker);
    worker = nullptr;
}

void Dialog_ExportImageFile::on_updateProgress(int fileIndex) {
    ui->progressBar->setValue(fileIndex);
}

void Dialog_ExportImageFile::on_recognitionProgress(int done, int pages) {
    // The bar now counts the pages recognised, which take far longer than reading the files.
    ui->progressBar->setRange(0, pages);
    ui->progressBar->setValue(done);
    //: the text on the progress bar while a document is recognised; %1 pages done of %2
    ui->progressBar->setFormat(tr("Recognising text: %1 of %2 pages").arg(done).arg(pages));
}

void Dialog_ExportImageFile::on_pushButton_clicked() {
    // The worker ends at the next page or file boundary, or within the word being recognised; its
    // finish closes the dialog.
    stop = true;
    ui->pushButton->setEnabled(false);
}

void Dialog_ExportImageFile::on_finish(int result) {
    if (finished) return;
    finished = true;
    if (worker) {
        VLBase_CloseThread(worker); // it has ended: finish was its last act
        worker = nullptr;
    }
    QString text;
    if (result == 0)
        text = tr("export succeed");
    else if (result == kExportTargetIsInput)
        text = tr("export failed: ") + tr("the output would replace a file being exported");
    else if (result == kExportStoppedEmpty)
        text = tr("export failed: ") + tr("stopped before the first page");
    else if (result == kExportStopped)
        text = tr("export stopped, nothing was written");
    else
        text = tr("export failed: ") + errorText(result);
    close();
    userPrompts().inform(this, QMessageBox::Information, tr("tip"), text);
}

void Dialog_ExportImageFile::closeEvent(QCloseEvent* event) {
    if (!finished) {
        // Closed by the user: the finish still on its way is not shown.
        finished = true;
        stopWorker();
    }
    QDialog::closeEvent(event);
}
