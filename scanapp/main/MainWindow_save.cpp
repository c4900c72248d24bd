// The window's side of saving (SaveCommands carries the plans out): the save dialog, the recognition
// waiting box, the page list and cursor after a write; and the export of listed pages through the
// export dialog and its worker.
#include "MainWindow.h"

#include "core/ScanSession.h"
#include "pages/PageList.h"

#include "core/OcrQueue.h"
#include "Dialog_WaitingOcr.h"
#include "ui_MainWindow.h"

#include "dialogs/Dialog_Export.h"
#include "dialogs/Dialog_ExportImageFile.h"
#include "dialogs/Dialog_SaveAs.h"
#include "Widget_StatusBar.h"
#include "views/VLImgThumb.h"

#include <BusyRequestDialog.h>

void MainWindow::on_act_save_triggered() {
    saveShownPage(false);
}

bool MainWindow::saveShownPage(bool automatic, bool pageSwitch) {
    return saving_.saveShown(shown_, {automatic, edits_.autoSave(), pageSwitch});
}

void MainWindow::on_act_saveAs_triggered() {
    saving_.saveCopy(shown_.image(), edits_.autoSave());
}

std::optional<SaveHost::ChosenName> MainWindow::chooseName(bool copy, const QString& folder) {
    Dialog_SaveAs dialog(copy, this);
    if (!folder.isEmpty()) dialog.setDirectory(folder);
    if (runDialog(&dialog) != QDialog::Accepted) return std::nullopt;
    return ChosenName{dialog.getSavePath(), dialog.isOcr(), dialog.replacesExisting()};
}

void MainWindow::showStatus(const QString& text, bool error) {
    statusWidget_->setStatus(text, error, true);
}

QStringList MainWindow::listedFiles() const {
    return pages_->fileNames();
}

void MainWindow::forgetMousePress() {
    thumb_->resetMouseState();
}

void MainWindow::shownPageWritten(SavePlan::Kind kind, const QString& target) {
    if (kind == SavePlan::Kind::InPlace) {
        thumb_->refreshItemByName(target);
    } else {
        if (kind == SavePlan::Kind::ChosenName)
            thumb_->renameItem(currentIndex(), target);
        else
            thumb_->refreshItem(currentIndex());
    }
    updateUiState();
}

std::optional<int> MainWindow::runBehindBusyBox(const QString& text, const LongWork& work) {
    std::atomic<bool> stop{false};
    const BusyRequestOutcome outcome = runBusyRequest(
        this, text, [&work, &stop] { return work(stop); }, [&stop] { stop = true; });
    if (outcome.cancelled) return std::nullopt;
    return outcome.result;
}

bool MainWindow::waitForRecognition(const QStringList& files) {
    auto busy = [this, files] {
        for (const QString& file : files)
            if (session_->recognition().isRecognising(file)) return true;
        return false;
    };
    if (!busy()) return true;
    // The waiting box closes once the last of the files' workers has ended; a worker that ends
    // before the connection is made is seen by the check after it.
    Dialog_WaitingOcr waiting(this);
    connect(
        &session_->recognition(), &OcrQueue::fileRecognitionEnded, &waiting,
        [&waiting, busy] {
            if (!busy()) emit waiting.ocrFinish();
        },
        Qt::QueuedConnection);
    if (busy()) runDialog(&waiting);
    return !busy();
}

void MainWindow::on_act_Export_triggered() {
    const std::vector<int> selected = selectedIndexes();
    if (!saving_.exportMayStart(itemCount(), selected)) return;
    Dialog_Export dialog(itemCount(), selected, this);
    if (runDialog(&dialog) != QDialog::Accepted) return;
    // The dialog's pages lie within the list, at least the one selected.
    ExportJob job = dialog.exportJob(saving_.filesAt(dialog.getPageList()));
    // Existing files are replaced only after one question that counts them; No writes nothing.
    if (!Dialog_ExportImageFile::askReplacing(this, &job)) return;
    Dialog_ExportImageFile progress(std::move(job), this);
    runDialog(&progress);
}
