// Saving the shown page: in place for a file outside the cache folder; a cache page under a name the
// user chooses, or back into its cache file with auto-save; a copy under another name; the export of
// listed pages.
#include "MainWindow.h"

#include "core/SaveRules.h"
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
    saveShownPage();
}

bool MainWindow::saveShownPage() {
    VLImage image = shownImage();
    if (!image || currentIndex() == -1 || currentPageCount() != 1) return false;

    int result = 0;
    if (!isCachePage(currentFilePath(), getCachePath())) {
        result = saveImageInPlace(image, currentFilePath());
        if (result == 0) {
            if (autoSave && savingOnPageSwitch) thumb_->resetMouseState();
            thumb_->refreshItemByName(currentFilePath());
            cursor_.setModified(false);
            updateUiState();
            reportSaveSuccess();
            return true;
        }
    } else {
        QString target = autoSave ? currentFilePath() : cursor_.saveAsPath();
        bool ocr = autoSave ? false : saveAsOcr;
        // Auto-save rewrites the page's own cache file; a chosen name is replaced only after a yes.
        bool mayReplace = autoSave;
        SaveParams params = saveAsParams;
        if (!autoSave || cursor_.saveAsPath().isEmpty()) {
            Dialog_SaveAs dialog(false, this);
            const int slash = target.lastIndexOf(QLatin1Char('/'));
            if (!target.isEmpty() && slash > 0) dialog.setDirectory(target.left(slash));
            if (!autoSave) {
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
        if (!autoSave && refuseListedTarget(target)) return false;
        result = writeImageAs(image, target, ocr, params, mayReplace);
        if (result == 0) {
            if (!autoSave)
                thumb_->renameItem(currentIndex(), target);
            else
                thumb_->refreshItem(currentIndex());
            cursor_.renameFile(target);
            cursor_.setModified(false);
            updateUiState();
            reportSaveSuccess();
            return true;
        }
    }
    reportSaveFailure(result);
    return false;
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
    const int result = writeImageAs(image, target, dialog.isOcr(), params, dialog.replacesExisting());
    if (result != 0) {
        reportSaveFailure(result);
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

void MainWindow::reportSaveFailure(int result) {
    const QString message = tr("save image doc failed: ") + errorText(result);
    userPrompts().inform(this, QMessageBox::Critical, tr("tips"), message);
    setStatus(message, true);
}
