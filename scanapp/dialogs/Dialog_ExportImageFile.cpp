#include "Dialog_ExportImageFile.h"

#include "core/SaveRules.h"
#include "UserPrompts.h"
#include "ui_Dialog_ExportImageFile.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <utility>

Dialog_ExportImageFile::Dialog_ExportImageFile(ExportJob exportJob, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Dialog_ExportImageFile>()), job(std::move(exportJob)) {
    ui->setupUi(this);
    ui->progressBar->setRange(0, job.files.size());
    ui->progressBar->setValue(0);
    connect(&worker, &Worker::progressed, this, &Dialog_ExportImageFile::showFileProgress);
    // An export that threw is reported like any failure.
    connect(&worker, &Worker::failed, this, [this] { showResult(1); });
    const bool started = worker.start(
        [this](const Worker::Control& control) {
            return runExport(
                job, control.stopFlag(), [&control](int fileIndex) { control.progress(fileIndex); },
                [this, &control](int done, int pages) {
                    control.post([this, done, pages] { showRecognitionProgress(done, pages); });
                });
        },
        [this](int result) { showResult(result); });
    if (!started) {
        // Reported like any failure once the dialog runs.
        QMetaObject::invokeMethod(
            this, [this] { showResult(1); }, Qt::QueuedConnection);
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
    worker.stopAndWait();
}

void Dialog_ExportImageFile::showFileProgress(int fileIndex) {
    ui->progressBar->setValue(fileIndex);
}

void Dialog_ExportImageFile::showRecognitionProgress(int done, int pages) {
    // The bar now counts the pages recognised, which take far longer than reading the files; its
    // text names the page being read (the last one once all are done).
    ui->progressBar->setRange(0, pages);
    ui->progressBar->setValue(done);
    //: the text on the progress bar while a document is recognised; %1 is the page being read, %2
    //: the number of pages
    ui->progressBar->setFormat(
        tr("Recognising text: page %1 of %2").arg(std::min(done + 1, pages)).arg(pages));
}

void Dialog_ExportImageFile::on_pushButton_clicked() {
    requestStop();
}

void Dialog_ExportImageFile::requestStop() {
    // The worker ends at the next page or file boundary, or within the word being recognised; its
    // end closes the dialog and tells how it ended.
    worker.requestStop();
    ui->pushButton->setEnabled(false);
}

void Dialog_ExportImageFile::showResult(int result) {
    if (finished) return;
    finished = true;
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
        // Closed by the title bar's button: a stop like the Stop button's, told when the worker ends.
        event->ignore();
        requestStop();
        return;
    }
    QDialog::closeEvent(event);
}

void Dialog_ExportImageFile::reject() {
    // Escape stops the export as Stop does; the dialog goes when the worker has ended.
    if (!finished) {
        requestStop();
        return;
    }
    QDialog::reject();
}
