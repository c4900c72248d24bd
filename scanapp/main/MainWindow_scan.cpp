// The scan commands of the main window and its side of the scanning road: the checks and questions
// before a scan, listing the written files, the recognition waiting box and the end of a scan's
// texts and question. The road itself is the scan session's.
#include "MainWindow.h"

#include "core/BatchJournal.h"
#include "core/DeviceUser.h"
#include "Dialog_WaitingOcr.h"
#include "core/OcrQueue.h"
#include "core/SaveRules.h"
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
#include "views/VLImgThumb.h"

#include <QComboBox>
#include <QDebug>
#include <QDialog>

#include <algorithm>
#include <numeric>

void MainWindow::connectScanSession() {
    ScanSession::Handlers handlers;
    handlers.newImage = [this](void* image) { on_newImage(image); };
    handlers.scanWorking = [this] { on_scanWorkingEvent(); };
    handlers.scanFinished = [this] { on_scanFinishEvent(); };
    handlers.pageWritten = [this](const QString& file) { emit post_new_image(file); };
    session_.connectWindow(this, std::move(handlers));
    // Workers end after the scan's own end; files they could not recognise are named then.
    connect(&session_, &ScanSession::recognitionFinished, this,
            [this](int failedFiles, int, const QString& failedText) {
                if (failedFiles > 0) setStatus(failedText, true);
            });
    // A file renamed after its recognition failed is listed under its new name.
    connect(&session_, &ScanSession::recognitionFileRenamed, this,
            [this](const QString& file, const QString& renamedTo) {
                const QString listedAs = standardiseFileName(file);
                QString listed;
                for (int i = 0; thumb_->getItemFileName(i, &listed) == 0; ++i)
                    if (listed == listedAs) thumb_->renameItem(i, renamedTo);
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

bool MainWindow::checkFolderWritable(int type, const QString& folder) {
    if (checkScanFolderWritable(folder) != ScanRefusal::None) {
        const QString message =
            (type == 1 ? tr("cache path folder limit:%1") : tr("aquireinto folder limit:%1")).arg(folder);
        userPrompts().inform(this, QMessageBox::Critical, tr("error"), message);
        setStatus(message, true);
        return false;
    }
    return true;
}

bool MainWindow::checkDiskSpace(const QString& path) {
    if (checkScanDiskSpace(path) == ScanRefusal::None) return true;
    return userPrompts().askYesNo(
        this, QMessageBox::Warning, tr("tips"),
        tr("Detected that there is less than 1GB of disk space. Do you want to continue?"), YesEffect::Keeps);
}

int MainWindow::askClearBeforeScan() {
    // "Clear" empties the list first, "Do NOT clear" keeps it, cancel (or closing the box) scans nothing.
    enum { kClear, kKeep, kCancel };
    const int answer = userPrompts().choose(
        this, QMessageBox::Question, tr("Question"),
        tr("Already exist images in image list.\nDo you want to clear?"),
        {tr("Clear, then start scan"), tr("Do NOT clear, then start scan"), tr("cancel")}, kCancel, kCancel);
    if (answer == kKeep) return 2;
    if (answer != kClear) return 0;
    if (!isScanning()) {
        // Cancel at the save question clears nothing and scans nothing.
        if (itemCount() > 0 && !saveIfModified()) return 0;
        std::vector<int> all(static_cast<size_t>(itemCount()));
        std::iota(all.begin(), all.end(), 0);
        if (!confirmClosingUnsavedScans(all)) return 0;
        cursor_.setSaveAsPath(QString());
        if (itemCount() > 0) thumb_->removeAllItems(0);
    }
    return 1;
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
    if (!checkFolderWritable(1, cache) || !checkDiskSpace(cache) || isScanning()) return;
    if (itemCount() > 0 && askClearBeforeScan() == 0) return;
    if (!saveIfModified() || !session_.startCacheScan(cache, false)) return;
    enableDevice(false);
}

void MainWindow::on_act_acquireSingle_triggered() {
    const QString cache = getCachePath();
    if (!checkFolderWritable(1, cache) || isScanning()) return;
    if (itemCount() > 0 && askClearBeforeScan() == 0) return;
    if (!saveIfModified() || !session_.startCacheScan(cache, true)) return;
    enableDevice(true);
}

void MainWindow::on_act_insertFromScanner_triggered() {
    const QString cache = getCachePath();
    if (!checkFolderWritable(1, cache) || isScanning()) return;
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
    if (itemCount() > 0 && askClearBeforeScan() == 0) return;
    Dialog_AquireInto dialog(this);
    connect(&dialog, &Dialog_AquireInto::reloadAcquireIntoCfg, this, &MainWindow::on_reloadAcquireIntoCfg);
    const int result = runDialog(&dialog);
    disconnect(&dialog, nullptr, this, nullptr);
    if (result != QDialog::Accepted) return;
    const AquireIntoParam param = dialog.getParam();
    if (!checkFolderWritable(2, param.folder)) return;
    startBatch(param);
}

void MainWindow::on_AcquireInto2() {
    if (isScanning()) return;
    if (itemCount() > 0 && askClearBeforeScan() == 0) return;
    // The current scheme gives the parameters.
    const AquireIntoParam param = currentBatchParam();
    if (!checkFolderWritable(2, param.folder) || !checkDiskSpace(param.folder)) return;
    startBatch(param);
}

void MainWindow::on_newImage(void* image) {
    VLBase_WriteInfo(VLBASE_INFOTYPE_DEBUG, "on_newImage start, listed pages %d", session_.listedCount());
    uint64_t start = 0, end = 0;
    VLBase_GetTickCount(&start);
    session_.writePage(static_cast<VLImage>(image));
    VLBase_GetTickCount(&end);
    double seconds = 0;
    VLBase_GetIntervalSeconds(start, end, &seconds);
    VLBase_WriteInfo(VLBASE_INFOTYPE_DEBUG, "on_newImage end, listed pages %d, seconds=%f",
                     session_.listedCount(), seconds);
}

void MainWindow::on_post_new_image(const QString& file) {
    VLBase_WriteInfo(VLBASE_INFOTYPE_DEBUG, "on_post_new_image start, listed pages %d",
                     session_.listedCount());
    uint64_t start = 0, end = 0;
    VLBase_GetTickCount(&start);
    const int position = session_.takePagePosition();
    if (position != -1) {
        thumb_->insertItem(file, position, false);
    } else {
        thumb_->addItem(file, false);
    }
    VLBase_GetTickCount(&end);
    double seconds = 0;
    VLBase_GetIntervalSeconds(start, end, &seconds);
    VLBase_WriteInfo(VLBASE_INFOTYPE_DEBUG, "on_post_new_image end, listed pages %d, seconds=%f",
                     session_.listedCount(), seconds);
    session_.pageListed(file);
}

void MainWindow::on_scanWorkingEvent() {
    session_.setScanning(true);
    updateUiState();
    if (session_.startRecognition()) {
        auto waiting = std::make_unique<Dialog_WaitingOcr>(this);
        connect(&session_.recognition(), &OcrQueue::finished, waiting.get(), &Dialog_WaitingOcr::ocrFinish,
                Qt::QueuedConnection);
        waitingDialog_ = std::move(waiting);
    }
}

void MainWindow::on_scanFinishEvent() {
    session_.setScanning(false);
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
