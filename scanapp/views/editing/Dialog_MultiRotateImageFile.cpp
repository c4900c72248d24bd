/*
 * Rotates a list of image files through a worker, shows the progress and reports the outcome.
 * rotateFiles is the work: it takes one file after the other and leaves the counting and the list
 * of skipped files to functions it posts to the dialog. The run ends in showResult, which shows a
 * message unless the user closed the dialog first, and then emits finish. Each way of closing
 * stops the worker and waits for it.
 */
#include "Dialog_MultiRotateImageFile.h"

#include "ui_Dialog_MultiRotateImageFile.h"

#include "core/SaveRules.h"
#include "UserPrompts.h"

#include "shared/ConfigAccess.h"

#include <VLBase.h>

#include <QCloseEvent>
#include <QDir>

Dialog_MultiRotateImageFile::Dialog_MultiRotateImageFile(const QStringList& fileNames, int rotateType,
                                                         QWidget* parent)
    : Dialog_MultiRotateImageFile(fileNames, rotateType, rotateImageFile, parent) {}

// The run starts inside the constructor, so the progress range and the connections are set up
// before the start.
Dialog_MultiRotateImageFile::Dialog_MultiRotateImageFile(const QStringList& fileNames, int rotateType,
                                                         RotateFileStep step, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Dialog_MultiRotateImageFile>()), files(fileNames),
      rotation(rotateType), rotateStep(std::move(step)) {
    ui->setupUi(this);
    ui->progressBar->setRange(0, int(files.size()));
    ui->progressBar->setValue(0);
    connect(&worker, &Worker::progressed, this, &Dialog_MultiRotateImageFile::showProgress);
    // A step that threw ends the run as a failure.
    connect(&worker, &Worker::failed, this, [this] { showResult(1); });
    // If the worker does not start, the failure is queued and not reported at once, which gives
    // the owner time to connect to finish after construction.
    const bool started = worker.start([this](const Worker::Control& control) { return rotateFiles(control); },
                                      [this](int result) { showResult(result); });
    if (!started)
        QMetaObject::invokeMethod(
            this, [this] { showResult(1); }, Qt::QueuedConnection);
}

Dialog_MultiRotateImageFile::~Dialog_MultiRotateImageFile() {
    // The work reads files, rotation and rotateStep, so it has to be over before these members are
    // destroyed.
    stopAndWait();
}

// Returns the code of the last file handled. The first code other than 0 ends the run: if the
// second of three files returns 5, the third is not touched and the result is 5.
int Dialog_MultiRotateImageFile::rotateFiles(const Worker::Control& control) {
    int result = 1; // an empty list ends as it always has
    for (int index = 0; index < files.size() && !control.stopRequested(); ++index) {
        control.progress(index);
        const QString& path = files.at(index);
        const RotateFileResult outcome = rotateStep(path, rotation);
        result = outcome.code;
        // The path is captured by value, as the posted function may run after the loop has moved
        // on. The notes are posted before the check of the code, so a file that ends the run is
        // still counted.
        if (outcome.rewritten) control.post([this, path] { noteRotated(path); });
        if (outcome.skipped != 0)
            control.post([this, path, reason = outcome.skipped] { noteSkipped(path, reason); });
        if (result != 0) break;
    }
    return result;
}

void Dialog_MultiRotateImageFile::stopAndWait() {
    worker.stopAndWait();
}

void Dialog_MultiRotateImageFile::showProgress(int index) {
    // The index is that of the file being started, which equals the number of files already done.
    ui->progressBar->setValue(index);
}

void Dialog_MultiRotateImageFile::noteRotated(const QString& path) {
    ++rotatedCount;
    emit refreshImageFile(path);
}

void Dialog_MultiRotateImageFile::noteSkipped(const QString& path, int reason) {
    skippedFiles.append({path, reason});
    // Every file goes to the log, as the box names only the first ones.
    VLBase_WriteInfo(VLBASE_INFOTYPE_WARNING, "multirotate: %s not rotated, reason 0x%x",
                     toLocal8BitString(path).c_str(), static_cast<unsigned>(reason));
}

// A code of 0 alone is not success, since skipped files also end with it. Of 5 files, 3 rotated
// and 2 skipped give "3 of 5 files rotated"; 3 rotated and 1 skipped leave one unaccounted for, so
// the run was stopped.
QString Dialog_MultiRotateImageFile::resultText(int result) const {
    const int total = int(files.size());
    if (result == 0 && rotatedCount == total) return tr("operation success");
    QString text;
    if (result != 0)
        text = tr("multirotate operation failed: ") + errorText(result);
    else if (rotatedCount + skippedFiles.size() < total)
        text = total == 1 ? tr("Rotation stopped: %1 of 1 file rotated").arg(rotatedCount)
                          : tr("Rotation stopped: %1 of %2 files rotated").arg(rotatedCount).arg(total);
    else
        text = total == 1 ? tr("%1 of 1 file rotated").arg(rotatedCount)
                          : tr("%1 of %2 files rotated").arg(rotatedCount).arg(total);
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
    // With 13 skipped files 10 are named and the last line counts the other 3.
    if (skippedFiles.size() > kNamedFiles)
        text += QLatin1Char('\n') + tr("and %1 more (see the log)").arg(skippedFiles.size() - kNamedFiles);
    return text;
}

void Dialog_MultiRotateImageFile::showResult(int result) {
    // Set before close, because closeEvent would otherwise take this for a close by the user.
    finished = true;
    if (!closedBeforeFinish) {
        const QString text = resultText(result);
        close();
        // The box belongs to the parent window, as the dialog is already closed.
        userPrompts().inform(parentWidget(), QMessageBox::Information, tr("tip"), text);
    }
    emit finish(result);
}

void Dialog_MultiRotateImageFile::on_pushButton_clicked() {
    // Stops the run without marking the dialog as closed, so a result that follows still shows its
    // message.
    stopAndWait();
}

void Dialog_MultiRotateImageFile::closeEvent(QCloseEvent* event) {
    // Marked before the wait, so that a result arriving during or after it opens no message.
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
