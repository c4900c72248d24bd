// One scan of the main window from its command to its end, without widgets: the scan state (single
// scan, insertion place, running or not), the page writer, which holds the scan's kind (ScanMode, set
// once by each start here), the text-recognition hand-over and the wiring of the open device to them.
// The session shows nothing: the window asks it and shows what it answers.
//
// The road of a page: the device's page goes straight to the writer on the transfer thread; the
// written file comes back to the session on the GUI thread, which takes its list position, announces
// it once with pageReady(file, position) for the window to list, and then hands it to a running
// recognition.
//
// Threads: the device's pages arrive on the transfer thread, where writePage() hands them to the
// writer; everything else runs on the GUI thread. The wiring keeps the writer's contract: the
// device's end of a scan runs finishPages() directly on the transfer thread before the queued end
// reaches the session, so every file of the scan (a batch's last file closed on a writer thread
// there) is announced first.
#pragma once

#include "OcrQueue.h"
#include "ScanPageWriter.h"
#include "ScanState.h"

#include "shared/AquireIntoParam.h"

#include "VLBase.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class DeviceUser;

class ScanSession : public QObject {
    Q_OBJECT
public:
    // What the end of a scan leaves to show.
    struct Ending {
        // The pages lost and those kept for the next start, with their numbers, and where the pages of
        // the batch's files are (ScanPageWriter::pagesText); empty when every page reached its file.
        QString lostPagesText;
        bool single = false; // "continue scanning" enables a single scan again
        ScanStop stop = ScanStop::None;
        int pagesReceived = 0; // pages the scanner fed, whether or not they could be kept
        // How the scan ended, when not plainly: why the device stopped ("Paper jam after page 5: ...")
        // and the pages lost, one line each; empty for a clean end without lost pages.
        QString endText;
        bool mayContinue = true; // false when the device is gone: scanning on cannot work
    };

    // The recognition worker is VLOCR beside the program until useOcrWorker() names another.
    explicit ScanSession(QObject* parent = nullptr);
    ~ScanSession() override;

    // Wires an opened device: its pages directly to writePage(), its reports of a page not received
    // and of why it stopped directly, its end directly to the writer's wait, then its start and end of
    // transfers queued to scanWorking and scanFinished.
    void connectDevice(DeviceUser* device);
    // Drops that wiring, before the device goes.
    void disconnectDevice(DeviceUser* device);

    // Scan commands (GUI thread). A scan into the cache folder whose pages are listed from insertAt
    // on (-1: appended); a batch scan into files, appended. Each is refused (false, nothing changed)
    // unless the session is idle; otherwise the scan is starting until the device says it runs
    // (setScanning) or refuses (startRefused).
    bool startCacheScan(const QString& cacheFolder, bool single, int insertAt = -1);
    bool startBatchScan(const AquireIntoParam& param, const QDate& today = QDate::currentDate());
    // "Continue scanning": the last scan again, with its mode, parameters and insertion place as they
    // stand; refused unless idle.
    bool continueScan();
    // The device refused the start: idle again. No scan ran, so nothing was written.
    void startRefused();

    ScanMode mode() const { return writer_.mode(); }
    ScanPhase phase() const { return state_.phase(); }
    // From a start to the end of finishScan(): scan commands and closing are refused.
    bool isBusy() const { return state_.phase() != ScanPhase::Idle; }
    // The device says transfers run.
    bool isScanning() const { return state_.isScanning(); }
    bool isSingleScan() const { return state_.isSingleScan(); }
    // The batch parameters as the scan left them (folder with its date, index advanced).
    AquireIntoParam batchParam() const { return writer_.batchParam(); }

    // Transfer thread: queues a copy of the page for writing (the image stays the caller's); the
    // program's debug log tells how long the transfer waited for it.
    void writePage(VLImage image);

    // The device's start of transfers (true: scanning, also for a scan started from the device's own
    // interface) and end (false: finishing until finishScan() has told it). The device's events set
    // them before scanWorking and scanFinished are announced.
    void setScanning(bool scanning);
    // For a batch that writes text-recognition files, starts the hand-over; true when it runs, and
    // the window then waits for recognition() to finish at the end of the scan.
    bool startRecognition();
    // After the device's end: closes an open multi-page file (announced at once), then, when
    // recognition runs, ends its hand-over, calls whileHandingOver (the window's waiting box, closed
    // by recognition()'s finished()) and waits for the hand-over's thread. whileHandingOver answers
    // false when the user stopped waiting: the files still waiting for a worker are then not handed
    // over, so that the wait for the thread is short. Idle again afterwards.
    Ending finishScan(const std::function<bool()>& whileHandingOver);

    // The device's reports on the transfer thread (wired by connectDevice): a page it fed that could
    // not be transferred, and why it stopped (a VLTWAIN_DSEVENT_* reason), before its end.
    void pageNotReceived();
    void deviceStopped(int reason);

    // The line that tells why the device stopped after pagesReceived pages; empty for ScanStop::None.
    static QString stopText(ScanStop stop, int pagesReceived);

    // Another recognition worker program; refused (false) while a scan runs.
    bool useOcrWorker(const QString& program);
    OcrQueue& recognition() { return *ocr_; }
    const OcrQueue& recognition() const { return *ocr_; }

    // Every cache page this session's scans have written, oldest first.
    QStringList cachePagesWritten() const { return writer_.cachePagesWritten(); }

signals:
    // A written file of the scan (or a closed multi-page file), once each, in the order of the pages:
    // the window lists it at position (-1: appended). On the GUI thread: queued from a writer thread,
    // at once when finishScan() closes a file.
    void pageReady(const QString& file, int position);
    // The device's transfers started (the session is scanning); recognising: the recognition
    // hand-over runs, and the end of the scan waits for it (see finishScan).
    void scanWorking(bool recognising);
    // The device ended the scan (the session is finishing) and every file written before has been
    // announced; the window calls finishScan() and tells the end.
    void scanFinished();
    // Of a batch's files, failedFiles were not recognised, told in failedText; on the thread that saw
    // its last worker end.
    void recognitionFinished(int failedFiles, int files, const QString& failedText);
    // A file whose recognition failed was renamed to a ".tif" name.
    void recognitionFileRenamed(const QString& file, const QString& renamedTo);

private:
    // A scan starts: counters of the device's reports start again.
    void beginStart();
    // GUI thread: a file the writer has written, on its way to pageReady and recognition.
    void announcePage(const QString& file);
    // GUI thread, queued from the device's transfer thread.
    void deviceWorking();
    void deviceFinished();

    ScanState state_;
    std::atomic<int> received_{0};               // pages the device fed in this scan
    std::atomic<ScanStop> stop_{ScanStop::None}; // why the device stopped it
    ScanPageWriter writer_;
    std::unique_ptr<OcrQueue> ocr_;
};
