// The scan commands of the main window and its side of the scanning road: the checks and questions
// before a scan (asked by ScanChecks), listing the files the session announces, the recognition
// waiting box and the end of a scan's texts and question. The road itself is the scan session's.
#include "MainWindow.h"

#include "core/BatchJournal.h"
#include "core/DeviceUser.h"
#include "Dialog_WaitingOcr.h"
#include "core/OcrQueue.h"
#include "core/SaveRules.h"
#include "core/ScanChecks.h"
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

#include <algorithm>
#include <numeric>

void MainWindow::connectScanSession() {
    // Each on the GUI thread, at once: the session announces them there.
    connect(&session_, &ScanSession::pageReady, this, &MainWindow::listScannedPage);
    connect(&session_, &ScanSession::scanWorking, this, &MainWindow::on_scanWorkingEvent);
    connect(&session_, &ScanSession::scanFinished, this, &MainWindow::on_scanFinishEvent);
    // Workers end after the scan's own end; files they could not recognise are named then.
    connect(&session_, &ScanSession::recognitionFinished, this,
            [this](int failedFiles, int, const QString& failedText) {
                if (failedFiles > 0) setStatus(failedText, true);
            });
    // A file renamed after its recognition failed is listed under its new name.
    connect(&session_, &ScanSession::recognitionFileRenamed, this,
            [this](const QString& file, const QString& renamedTo) {
                const QString listedAs = standardiseFileName(file);
                const int listed = pages_.indexOf(listedAs);
                if (listed >= 0) thumb_->renameItem(listed, renamedTo);
            });
}

void MainWindow::recoverInterruptedBatches() {
    connect(&batchRecovery_, &BatchRecovery::found, this, &MainWindow::showRecoveredBatches);
    batchRecovery_.start();
}

void MainWindow::showRecoveredBatches(const RecoveredBatches& recovered) {
    QStringList texts;
    if (!recovered.files.isEmpty()) {
        thumb_->addItems(recovered.files, false);
        //: %1 lists the files
        texts << tr("The pages of a batch scan that was interrupted were saved as %1")
                     .arg(recovered.files.join(QLatin1String(", ")));
    }
    if (recovered.lostPages > 0)
        //: %1 is the number of pages, %2 the reason
        texts << tr("%1 pages of a batch scan that was interrupted could not be saved yet: %2; "
                    "they are kept for the next start")
                     .arg(recovered.lostPages)
                     .arg(errorText(recovered.lastError));
    if (texts.isEmpty()) return;
    userPrompts().inform(this, recovered.lostPages > 0 ? QMessageBox::Warning : QMessageBox::Information,
                         tr("tips"), texts.join(QLatin1Char('\n')));
}

void MainWindow::useOcrWorker(const QString& program) {
    session_.useOcrWorker(program);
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
    if (isScanning()) return true; // nothing is cleared under a running scan
    // Cancel at the save question clears nothing and scans nothing.
    if (itemCount() > 0 && !saveIfModified()) return false;
    std::vector<int> all(static_cast<size_t>(itemCount()));
    std::iota(all.begin(), all.end(), 0);
    if (!pageCommands().confirmClosingUnsavedScans(all, getCachePath())) return false;
    shown_.setSaveAsPath(QString());
    if (itemCount() > 0) thumb_->removeAllItems();
    return true;
}

QString MainWindow::scanRefusalText(int result) {
    switch (result) {
    case VLTWAIN_ERR_DEVICEOFFLINE:
        return tr("Device is offline");
    case VLTWAIN_ERR_DEVICEBUSY:
        return tr("Scan could not start: %1").arg(tr("the scanner is busy"));
    case VLTWAIN_ERR_NOPAPER:
        return tr("Scan could not start: %1").arg(tr("there is no paper in the feeder"));
    default:
        return tr("Scan could not start: %1").arg(errorText(result));
    }
}

void MainWindow::enableDevice(bool single) {
    if (!device_) {
        session_.startRefused();
        return;
    }
    // From here on the scan commands and closing are refused, also before the first page.
    updateUiState();
    // A scan that starts puts the error of an earlier one aside; the device is asked for its name
    // before it is enabled.
    if (statusWidget_->statusIsError()) setStatus(tr("Device %1 is open").arg(device_->getDeviceName()));
    const int result = single ? device_->startSingleScan() : device_->startScan();
    if (result == 0) return;
    session_.startRefused();
    setStatus(scanRefusalText(result), true);
    updateUiState();
}

void MainWindow::on_act_acquire_triggered() {
    const QString cache = getCachePath();
    if (!checkFolderWritable(ScanFolder::Cache, cache) || !checkDiskSpace(cache) || isScanning()) return;
    if (itemCount() > 0 && !askClearBeforeScan()) return;
    if (!saveIfModified() || !session_.startCacheScan(cache, false)) return;
    enableDevice(false);
}

void MainWindow::on_act_acquireSingle_triggered() {
    const QString cache = getCachePath();
    if (!checkFolderWritable(ScanFolder::Cache, cache) || isScanning()) return;
    if (itemCount() > 0 && !askClearBeforeScan()) return;
    if (!saveIfModified() || !session_.startCacheScan(cache, true)) return;
    enableDevice(true);
}

void MainWindow::on_act_insertFromScanner_triggered() {
    const QString cache = getCachePath();
    if (!checkFolderWritable(ScanFolder::Cache, cache) || isScanning()) return;
    Dialog_InsertIndex dialog(this);
    if (runDialog(&dialog) != QDialog::Accepted || !saveIfModified()) return;
    if (!session_.startCacheScan(cache, false, insertionPosition(dialog.id, currentIndex(), itemCount())))
        return;
    enableDevice(false);
}

void MainWindow::startBatch(const AquireIntoParam& param) {
    if (!saveIfModified() || !session_.startBatchScan(param)) return;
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
        auto waiting = std::make_unique<Dialog_WaitingOcr>(this);
        connect(&session_.recognition(), &OcrQueue::finished, waiting.get(), &Dialog_WaitingOcr::ocrFinish,
                Qt::QueuedConnection);
        waitingDialog_ = std::move(waiting);
    }
}

void MainWindow::on_scanFinishEvent() {
    // Cancel in the waiting box (or the window's close) stops the hand-over of the files still waiting
    // for a worker; they keep their scanned pages.
    const ScanSession::Ending ending = session_.finishScan(
        [this] { return !waitingDialog_ || runDialog(waitingDialog_.get()) == QDialog::Accepted; });
    // The scan commands come back once its end has been told (the recognition waited for).
    updateUiState();
    waitingDialog_.reset();
    if (closing_) return; // the window was closed while the hand-over was waited for
    if (!ending.endText.isEmpty()) return tellScanEnd(ending);

    if (userPrompts().askYesNo(this, QMessageBox::Information, tr("Prompt"),
                               tr("This scan is complete. Do you want to continue scanning?"),
                               YesEffect::Keeps) &&
        session_.continueScan())
        enableDevice(ending.single);
}

void MainWindow::tellScanEnd(const ScanSession::Ending& ending) {
    // The status bar keeps the first line: a disconnected scanner is no longer called open.
    setStatus(ending.endText.section(QLatin1Char('\n'), 0, 0), true);
    if (!ending.mayContinue) {
        userPrompts().inform(this, QMessageBox::Warning, tr("Prompt"), ending.endText);
        return;
    }
    if (userPrompts().askYesNo(this, QMessageBox::Warning, tr("Prompt"),
                               ending.endText + QLatin1Char('\n') + tr("Do you want to continue scanning?"),
                               YesEffect::Keeps) &&
        session_.continueScan())
        enableDevice(ending.single);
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
