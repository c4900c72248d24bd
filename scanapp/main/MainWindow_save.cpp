// Carrying out the page saver's plans for the shown page (the save dialog, the wait for recognition, the
// write through the saving rules, the report) and the export of listed pages.
#include "MainWindow.h"

#include "core/OcrQueue.h"
#include "core/SaveRules.h"
#include "Dialog_WaitingOcr.h"
#include "Widget_StatusBar.h"
#include "ui_MainWindow.h"

#include "shared/CachePath.h"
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

bool MainWindow::saveShownPage(bool automatic, bool pageSwitch) {
    VLImage image = shownImage();
    ShownPage page;
    page.file = currentFilePath();
    page.index = currentIndex();
    page.pageCount = currentPageCount();
    page.imageShown = image != nullptr;
    page.saveAsPath = cursor_.saveAsPath();
    if (!PageSaver::savable(page)) return false;
    page.cachePage = isCachePage(page.file, getCachePath());
    if (!page.cachePage) {
        // A file still being recognised is neither looked at nor written before its worker ended.
        if (!waitForRecognition({page.file})) return false;
        page.document = isDocumentFile(page.file);
    }
    return runSavePlan(image, saver_.plan(page, {automatic, autoSave_, pageSwitch}));
}

bool MainWindow::runSavePlan(VLImage image, SavePlan plan) {
    using Kind = SavePlan::Kind;
    switch (plan.kind) {
    case Kind::Nothing:
        return false;
    case Kind::NotSaved:
        if (plan.notice)
            setStatus(tr("%1 is a document: the edited page is not saved automatically; save it with "
                         "Save As")
                          .arg(plan.target),
                      true);
        return false;
    case Kind::InPlace: {
        const int result = saveImageInPlace(image, plan.target);
        if (result != 0) {
            reportSaveFailure(result, plan.target);
            return false;
        }
        if (plan.resetMouseState) thumb_->resetMouseState();
        thumb_->refreshItemByName(plan.target);
        cursor_.setModified(false);
        updateUiState();
        reportSaveSuccess(plan.quiet);
        return true;
    }
    case Kind::OwnFile:
    case Kind::ChosenName:
    case Kind::Copy:
        break;
    }

    if (plan.asksName) {
        Dialog_SaveAs dialog(plan.kind == Kind::Copy, this);
        if (!plan.dialogFolder.isEmpty()) dialog.setDirectory(plan.dialogFolder);
        if (runDialog(&dialog) != QDialog::Accepted) return false;
        saver_.nameChosen(&plan, dialog.getSavePath(), dialog.isOcr(), dialog.replacesExisting());
        if (plan.kind == Kind::ChosenName) cursor_.setSaveAsPath(plan.target);
    }
    if (plan.resetMouseState) thumb_->resetMouseState();
    if (plan.refusesListed && refuseListedTarget(plan.target)) return false;
    if (!waitForRecognition({plan.target})) return false;
    const int result = writeImageAs(image, plan.target, plan.ocr, plan.params, plan.mayReplace);
    if (result != 0) {
        reportSaveFailure(result, plan.target);
        return false;
    }
    if (plan.kind != Kind::Copy) {
        if (plan.kind == Kind::ChosenName)
            thumb_->renameItem(currentIndex(), plan.target);
        else
            thumb_->refreshItem(currentIndex());
        cursor_.renameFile(plan.target);
        cursor_.setModified(false);
        updateUiState();
    }
    reportSaveSuccess(plan.quiet);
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
    if (image) runSavePlan(image, PageSaver::copyPlan(autoSave_));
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
    ExportJob job;
    job.savePath = dialog.getSavePath();
    job.saveName = dialog.getSaveName();
    job.suffix = dialog.getSaveSuffix();
    job.saveAsMulti = dialog.isSaveAsMulti();
    job.params = {dialog.getJpegQuality(), dialog.getTiffCompBW(), dialog.getTiffCompClr(),
                  dialog.getTiffQuality()};
    job.ocr = dialog.isOcr();
    // The dialog's pages lie within the list, at least the one selected.
    for (int index : dialog.getPageList())
        job.files << itemPath(index);
    // Existing files are replaced only after one question that counts them; No writes nothing.
    if (!Dialog_ExportImageFile::askReplacing(this, &job)) return;
    Dialog_ExportImageFile progress(std::move(job), this);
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

void MainWindow::reportSaveSuccess(bool quiet) {
    if (!quiet) userPrompts().inform(this, QMessageBox::Information, tr("tips"), tr("save succeed"));
}

void MainWindow::reportSaveFailure(int result, const QString& file) {
    // A file that is not replaced is named, so that the user knows which one to save elsewhere.
    QString reason = errorText(result);
    if (result == kNoWritePermission) reason = tr("no write permission for %1").arg(file);
    if (result == kHardLinked)
        reason = tr("%1 has other names (hard links), which would keep the old content").arg(file);
    const QString message = tr("save image doc failed: ") + reason;
    userPrompts().inform(this, QMessageBox::Critical, tr("tips"), message);
    setStatus(message, true);
}
