// The scan commands of the main window and its side of the scanning road: the checks and questions
// before a scan (asked by ScanChecks), listing the files the session announces, the recognition
// waiting box and the end of a scan's texts and question. The road itself is the scan session's.
#include "MainWindow.h"

#include "core/BatchRecovery.h"
#include "core/ScanSession.h"
#include "pages/PageList.h"
#include "shared/AquireIntoParam.h"

#include "core/BatchJournal.h"
#include "core/DeviceTexts.h"
#include "core/DeviceUser.h"
#include "Dialog_WaitingOcr.h"
#include "core/OcrQueue.h"
#include "core/SaveRules.h"
#include "core/ScanChecks.h"
#include "core/ScanEnd.h"
#include "core/ScanState.h"
#include "Widget_StatusBar.h"
#include "ui_MainWindow.h"

#include "shared/AquireIntoScheme.h"
#include "shared/CachePath.h"
#include "shared/ConfigAccess.h"
#include "dialogs/Dialog_AquireInto.h"
#include "dialogs/Dialog_InsertIndex.h"
#include "shared/SaveParams.h"
#include "shared/SchemeList.h"
#include "shared/SchemeSelection.h"
#include <UserPrompts.h>
#include "pages/PageCommands.h"
#include "views/VLImgThumb.h"

#include <QComboBox>
#include <QDebug>
#include <QDialog>

void MainWindow::connectScanSession() {
    // Each on the GUI thread, at once: the session announces them there.
    connect(session_.get(), &ScanSession::pageReady, this, &MainWindow::listScannedPage);
    connect(session_.get(), &ScanSession::scanWorking, this, &MainWindow::on_scanWorkingEvent);
    connect(session_.get(), &ScanSession::scanFinished, this, &MainWindow::on_scanFinishEvent);
    // Workers may end after the scan's own end: files they could not recognise are named with the
    // end when known by then, else in a box of their own.
    connect(session_.get(), &ScanSession::recognitionFinished, this,
            [this](int failedFiles, int, const QString& failedText) {
                const QString tellNow = recognitionReport_->ended(failedFiles > 0 ? failedText : QString());
                if (failedFiles > 0) setStatus(failedText, true);
                if (!tellNow.isEmpty() && !closing_) tellScanEnd(lateRecognitionBox(tellNow), false);
            });
    // A file renamed after its recognition failed is listed and shown under its new name: the shown
    // page, an edit included, is saved to the name the file has now.
    connect(session_.get(), &ScanSession::recognitionFileRenamed, this,
            [this](const QString& file, const QString& renamedTo) {
                const QString listedAs = standardiseFileName(file);
                if (!shown_.file().isEmpty() && standardiseFileName(shown_.file()) == listedAs)
                    shown_.renamed(standardiseFileName(renamedTo));
                const int listed = pages_->indexOf(listedAs);
                if (listed >= 0) thumb_->renameItem(listed, renamedTo);
            });
}

void MainWindow::recoverInterruptedBatches() {
    connect(batchRecovery_.get(), &BatchRecovery::found, this, &MainWindow::showRecoveredBatches);
    batchRecovery_->start();
}

void MainWindow::showRecoveredBatches(const RecoveredBatches& recovered) {
    if (!recovered.files.isEmpty()) thumb_->addItems(recovered.files, false);
    bool warning = false;
    const QString text = recoveredBatchesText(recovered, &warning);
    if (text.isEmpty()) return;
    userPrompts().inform(this, warning ? QMessageBox::Warning : QMessageBox::Information, tr("tips"), text);
}

void MainWindow::useOcrWorker(const QString& program) {
    session_->useOcrWorker(program);
}

bool MainWindow::checkFolderWritable(ScanFolder kind, const QString& folder) {
    const QString refusal = ScanChecks(this).folderRefusal(kind, folder);
    if (refusal.isEmpty()) return true;
    setStatus(refusal, true);
    return false;
}

bool MainWindow::checkDiskSpace(const QString& path) {
    return ScanChecks(this).diskSpaceAccepted(path);
}

bool MainWindow::askClearBeforeScan() {
    switch (ScanChecks(this).askAboutListedPages()) {
    case ListedPagesChoice::Cancel:
        return false;
    case ListedPagesChoice::Keep:
        return true;
    case ListedPagesChoice::Clear:
        break;
    }
    // Nothing is cleared under a running scan; Cancel at a question clears nothing and scans nothing.
    return isScanning() || clearListAfterQuestions();
}

void MainWindow::enableDevice(bool single) {
    if (!device_) {
        session_->startRefused();
        return;
    }
    // From here on the scan commands and closing are refused, also before the first page.
    updateUiState();
    // A scan that starts puts the report of an earlier command aside (an error or not); the device is
    // asked for its name before it is enabled.
    if (statusWidget_->statusIsTransient()) setStatus(tr("Device %1 is open").arg(device_->getDeviceName()));
    const int result = single ? device_->startSingleScan() : device_->startScan();
    if (result == 0) return;
    session_->startRefused();
    setStatus(scanRefusalText(result), true);
    updateUiState();
}

void MainWindow::startCacheScan(CacheScan kind) {
    const QString cache = getCachePath();
    if (!checkFolderWritable(ScanFolder::Cache, cache)) return;
    if (kind == CacheScan::Pages && !checkDiskSpace(cache)) return;
    if (isScanning()) return;
    int insertAt = -1;
    if (kind == CacheScan::Inserted) {
        Dialog_InsertIndex dialog(this);
        if (runDialog(&dialog) != QDialog::Accepted || !saveIfModified()) return;
        insertAt = insertionPosition(dialog.id, currentIndex(), itemCount());
    } else if ((itemCount() > 0 && !askClearBeforeScan()) || !saveIfModified()) {
        return;
    }
    const bool single = kind == CacheScan::OnePage;
    if (session_->startCacheScan(cache, single, insertAt)) enableDevice(single);
}

void MainWindow::on_act_acquire_triggered() {
    startCacheScan(CacheScan::Pages);
}

void MainWindow::on_act_acquireSingle_triggered() {
    startCacheScan(CacheScan::OnePage);
}

void MainWindow::on_act_insertFromScanner_triggered() {
    startCacheScan(CacheScan::Inserted);
}

void MainWindow::startBatch(const AquireIntoParam& param) {
    if (!saveIfModified() || !session_->startBatchScan(param)) return;
    enableDevice(false);
}

void MainWindow::on_act_acquireInto_triggered() {
    if (isScanning()) return;
    if (itemCount() > 0 && !askClearBeforeScan()) return;
    Dialog_AquireInto dialog(this);
    connect(&dialog, &Dialog_AquireInto::reloadAcquireIntoCfg, this, &MainWindow::on_reloadAcquireIntoCfg);
    const int result = runDialog(&dialog);
    disconnect(&dialog, nullptr, this, nullptr);
    if (result != QDialog::Accepted) return;
    const AquireIntoParam param = dialog.getParam();
    if (!checkFolderWritable(ScanFolder::Batch, param.folder)) return;
    startBatch(param);
}

void MainWindow::on_AcquireInto2() {
    if (isScanning()) return;
    if (itemCount() > 0 && !askClearBeforeScan()) return;
    // The current scheme gives the parameters.
    const AquireIntoParam param = currentBatchParam();
    if (!checkFolderWritable(ScanFolder::Batch, param.folder) || !checkDiskSpace(param.folder)) return;
    startBatch(param);
}

void MainWindow::listScannedPage(const QString& file, int position) {
    if (position != -1) {
        thumb_->insertItem(file, position, false);
    } else {
        thumb_->addItem(file, false);
    }
}

void MainWindow::on_scanWorkingEvent(bool recognising) {
    updateUiState();
    if (recognising) {
        recognitionReport_->started();
        auto waiting = std::make_unique<Dialog_WaitingOcr>(this);
        connect(&session_->recognition(), &OcrQueue::finished, waiting.get(), &Dialog_WaitingOcr::ocrFinish,
                Qt::QueuedConnection);
        waitingDialog_ = std::move(waiting);
    }
}

void MainWindow::on_scanFinishEvent() {
    // Cancel in the waiting box (or the window's close) stops the hand-over of the files still waiting
    // for a worker; they keep their scanned pages.
    const ScanSession::Ending ending = session_->finishScan(
        [this] { return !waitingDialog_ || runDialog(waitingDialog_.get()) == QDialog::Accepted; });
    // The scan commands come back once its end has been told (the recognition waited for).
    updateUiState();
    waitingDialog_.reset();
    // The scan's pages are written: what the heap kept of them goes once the last thumbnails are made.
    thumb_->releaseFreedMemoryWhenLoaded();
    if (closing_) return; // the window was closed while the hand-over was waited for
    tellScanEnd(scanEndBox(ending.endText, ending.mayContinue, recognitionReport_->takeForEnd()),
                ending.single);
}

void MainWindow::tellScanEnd(const ScanEndBox& box, bool single) {
    if (!box.statusText.isEmpty()) setStatus(box.statusText, true);
    if (!box.asksToContinue) {
        userPrompts().inform(this, box.icon, tr("Prompt"), box.text);
        return;
    }
    if (userPrompts().askYesNo(this, box.icon, tr("Prompt"), box.text, YesEffect::Keeps) &&
        session_->continueScan())
        enableDevice(single);
}

void MainWindow::on_reloadAcquireIntoCfg() {
    disconnect(schemeBox_, &QComboBox::currentTextChanged, this, &MainWindow::on_m_acquireIntoCfg_changed);
    schemeBox_->clear();
    schemeBox_->addItem(defaultSchemeName());
    connect(schemeBox_, &QComboBox::currentTextChanged, this, &MainWindow::on_m_acquireIntoCfg_changed);
    fillSchemeBox();
}

void MainWindow::on_m_acquireIntoCfg_changed(const QString& text) {
    selectScheme(text);
}
