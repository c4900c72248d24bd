// Saving the shown page: in place for a file outside the cache folder; a cache page under a name the
// user chooses, or back into its cache file with auto-save; a copy under another name; the export of
// listed pages.
#include "MainWindow.h"

#include "core/OcrQueue.h"
#include "core/SaveRules.h"
#include "Dialog_WaitingOcr.h"
#include "Widget_StatusBar.h"
#include "ui_MainWindow.h"

#include "shared/CachePath.h"
#include "shared/ConfigAccess.h"
#include "dialogs/Dialog_Export.h"
#include "dialogs/Dialog_ExportImageFile.h"
#include "dialogs/Dialog_SaveAs.h"
#include "shared/SaveParams.h"
#include "shared/SaveRecord.h"
#include <UserPrompts.h>
#include "views/VLImgThumb.h"

void MainWindow::on_act_save_triggered() {
    saveShownPage(false);
}

bool MainWindow::saveShownPage(bool automatic) {
    VLImage image = shownImage();
    if (!image || currentIndex() == -1 || currentPageCount() != 1) return false;

    const QString current = currentFilePath();
    const bool cachePage = isCachePage(current, getCachePath());
    int result = 0;
    if (!cachePage) {
        if (!waitForRecognition({current})) return false;
        // A document is never written over with a picture of its page: the page goes to a new file
        // the user names, and auto-save leaves it unsaved.
        if (isDocumentFile(current)) {
            if (!automatic) return saveShownPageAs(image, false);
            if (documentNoticeFor_ != current) {
                documentNoticeFor_ = current;
                setStatus(tr("%1 is a document: the edited page is not saved automatically; save it with "
                             "Save As")
                              .arg(current),
                          true);
            }
            return false;
        }
        result = saveImageInPlace(image, current);
        if (result == 0) {
            if (autoSave && savingOnPageSwitch) thumb_->resetMouseState();
            thumb_->refreshItemByName(current);
            cursor_.setModified(false);
            updateUiState();
            reportSaveSuccess();
            return true;
        }
        reportSaveFailure(result, current);
        return false;
    }
    return saveShownPageAs(image, autoSave);
}

bool MainWindow::saveShownPageAs(VLImage image, bool intoOwnFile) {
    QString target = intoOwnFile ? currentFilePath() : cursor_.saveAsPath();
    bool ocr = intoOwnFile ? false : saveAsOcr;
    // Auto-save rewrites the page's own cache file; a chosen name is replaced only after a yes.
    bool mayReplace = intoOwnFile;
    SaveParams params = saveAsParams;
    if (!intoOwnFile || cursor_.saveAsPath().isEmpty()) {
        Dialog_SaveAs dialog(false, this);
        const int slash = target.lastIndexOf(QLatin1Char('/'));
        if (!target.isEmpty() && slash > 0) dialog.setDirectory(target.left(slash));
        if (!intoOwnFile) {
            if (runDialog(&dialog) != QDialog::Accepted) return false;
            cursor_.setSaveAsPath(dialog.getSavePath());
            saveAsOcr = dialog.isOcr();
            mayReplace = dialog.replacesExisting();
            target = cursor_.saveAsPath();
            ocr = saveAsOcr;
        } else {
            target = currentFilePath();
        }
        params.jpegQuality = dialog.getJpegQuality();
        params.tiffCompBW = dialog.getTiffCompBW();
        params.tiffCompClr = dialog.getTiffCompClr();
        params.tiffQuality = dialog.getTiffQuality();
        saveAsParams = params;
    }
    if (autoSave && savingOnPageSwitch) thumb_->resetMouseState();
    if (!intoOwnFile && refuseListedTarget(target)) return false;
    if (!waitForRecognition({target})) return false;
    const int result = writeImageAs(image, target, ocr, params, mayReplace);
    if (result != 0) {
        reportSaveFailure(result, target);
        return false;
    }
    if (!intoOwnFile)
        thumb_->renameItem(currentIndex(), target);
    else
        thumb_->refreshItem(currentIndex());
    cursor_.renameFile(target);
    cursor_.setModified(false);
    updateUiState();
    reportSaveSuccess();
    return true;
}

bool MainWindow::waitForRecognition(const QStringList& files) {
    auto busy = [this, files] {
        for (const QString& file : files)
            if (session_.recognition().isRecognising(file)) return true;
        return false;
    };
    if (!busy()) return true;
    // The waiting box closes once the last of the files' workers has ended; a worker that ends
    // before the connection is made is seen by the check after it.
    Dialog_WaitingOcr waiting(this);
    connect(
        &session_.recognition(), &OcrQueue::fileRecognitionEnded, &waiting,
        [&waiting, busy] {
            if (!busy()) emit waiting.ocrFinish();
        },
        Qt::QueuedConnection);
    if (busy()) runDialog(&waiting);
    return !busy();
}

void MainWindow::on_act_saveAs_triggered() {
    // Any shown page may be copied, a page of a multi-page file too; the list is left as it is.
    VLImage image = shownImage();
    if (!image) return;
    Dialog_SaveAs dialog(true, this);
    if (runDialog(&dialog) != QDialog::Accepted) return;
    const QString target = dialog.getSavePath();
    if (refuseListedTarget(target)) return;
    const SaveParams params{dialog.getJpegQuality(), dialog.getTiffCompBW(), dialog.getTiffCompClr(),
                            dialog.getTiffQuality()};
    if (!waitForRecognition({target})) return;
    const int result = writeImageAs(image, target, dialog.isOcr(), params, dialog.replacesExisting());
    if (result != 0) {
        reportSaveFailure(result, target);
        return;
    }
    reportSaveSuccess();
}

void MainWindow::on_act_Export_triggered() {
    const int count = itemCount();
    if (count == 0) return;
    const std::vector<int> selected = selectedIndexes();
    if (selected.empty()) {
        userPrompts().inform(this, QMessageBox::Information, tr("tips"),
                             tr("Please select at least one picture before export"));
        return;
    }
    Dialog_Export dialog(count, selected, this);
    if (runDialog(&dialog) != QDialog::Accepted) return;
    QStringList files; // the dialog's pages lie within the list, at least the one selected
    for (int index : dialog.getPageList())
        files << itemPath(index);
    // Existing files are replaced only after one question that counts them; No writes nothing.
    QStringList replaceable;
    if (!Dialog_ExportImageFile::askReplacing(this, dialog.getSavePath(), dialog.getSaveName(),
                                              dialog.getSaveSuffix(), dialog.isSaveAsMulti(), files,
                                              &replaceable))
        return;
    Dialog_ExportImageFile progress(dialog.getSavePath(), dialog.getSaveName(), dialog.getSaveSuffix(),
                                    dialog.isSaveAsMulti(), dialog.getJpegQuality(), dialog.getTiffCompBW(),
                                    dialog.getTiffCompClr(), dialog.getTiffQuality(), dialog.isOcr(), files,
                                    this, replaceable);
    runDialog(&progress);
}

bool MainWindow::refuseListedTarget(const QString& target) {
    for (int i = 0, n = itemCount(); i < n; ++i) {
        if (itemPath(i) == target) {
            userPrompts().inform(this, QMessageBox::Information, tr("tips"),
                                 tr("find savePath in thumbnail"));
            return true;
        }
    }
    return false;
}

int MainWindow::writeImageAs(VLImage image, const QString& target, bool ocr, const SaveParams& params,
                             bool mayReplace) {
    VLImageInfo info{};
    VLBase_GetImageInfo(image, &info);
    const VLImgFmtSaveInfo record = saveRecordFor(static_cast<int>(info.type), params);
    return writeFileAs(target, mayReplace, [&](const std::string& path) {
        return saveOrOcrImage(image, &record, ocr, path.c_str());
    });
}

// Auto-save saves without a word.
void MainWindow::reportSaveSuccess() {
    if (!autoSave) userPrompts().inform(this, QMessageBox::Information, tr("tips"), tr("save succeed"));
}

void MainWindow::reportSaveFailure(int result, const QString& file) {
    // A file the user may not write is named, so that the user knows which one to save elsewhere.
    const QString message =
        tr("save image doc failed: ") +
        (result == kNoWritePermission ? tr("no write permission for %1").arg(file) : errorText(result));
    userPrompts().inform(this, QMessageBox::Critical, tr("tips"), message);
    setStatus(message, true);
}
