// Writes the pages of a scan to disk: a normal scan puts each page into the cache folder under a new
// GUID name (.bmp for black and white, .jpg of quality 100 otherwise); a batch scan writes named files
// into its folder by the batch parameters (parity, blank-page and colour sub-folders, numbering around
// existing files, multi-page files, TIFF data under the final name for text-recognition formats).
// Every written file is announced with pageWritten, in the order the pages came.
//
// Threads: writePage() on the TWAIN transfer thread copies the page and queues it, so the scanner
// goes on with the next page while writer threads of this object encode the earlier ones (cache
// pages two at a time on a machine with more than one core; batch pages one after the other, since
// each depends on the one before). The queue holds few pages: writePage() waits for room. The
// device's end of the scan must wait for waitUntilWritten() before it is announced, so that every
// file of the scan is announced first. start*() and finishScan() on the GUI thread while no transfer
// runs. The queue and the batch state have locks of their own; the mode and the counters are atomic.
#pragma once

#include "AquireIntoParam.h"
#include "SaveRules.h"

#include "VLImgFmt.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class ScanPageWriter : public QObject {
    Q_OBJECT
public:
    enum Mode { NoScan = 0, CacheScan = 1, BatchScan = 2 };

    explicit ScanPageWriter(QObject* parent = nullptr);
    // Writes the pages still queued, then closes a multi-page file still open (its pages are kept;
    // nothing is announced after the queue).
    ~ScanPageWriter() override;

    // A normal scan into the cache folder, resolved by the caller on the GUI thread.
    void startCacheScan(const QString& cacheFolder);
    // A batch scan: the parameters as the batch-scan dialog gives them; the dated sub-folder is
    // added here (today's date); the batch counters start again.
    void startBatchScan(const AquireIntoParam& param, const QDate& today = QDate::currentDate());

    // Transfer thread: queues a copy of one page for writing (the image stays the caller's). A page
    // that cannot be written is counted as lost and logged; the scan goes on and the next page takes
    // the same name.
    void writePage(VLImage image);

    // Any thread but a writer's: returns once every queued page is written and announced.
    void waitUntilWritten();

    // GUI thread, after the scan's last page: closes an open multi-page file and announces it.
    void finishScan();

    Mode mode() const;
    // The batch parameters as the scan left them (folder with its date, index advanced).
    AquireIntoParam batchParam() const;
    // Whether the running batch writes text-recognition files (TIFF data to hand to VLOCR).
    bool writesOcrFiles() const;

    // Pages lost since the last call, and the result code of the last failure (0 when none).
    int takeLostPages(int* lastError = nullptr);
    // The red status text for lost pages; empty for none.
    static QString lostPagesText(int lostPages, int lastError);

    // Every cache page this object has written, oldest first: the cache folder may be shared with
    // other copies of the program, so these are the only pages a copy may remove as its own.
    QStringList cachePagesWritten() const;

    // The main window counts the pages it has listed; the count appears in the debug log lines.
    void noteListed() { listedCount_.fetch_add(1, std::memory_order_relaxed); }
    int listedCount() const { return listedCount_.load(std::memory_order_relaxed); }

signals:
    // A file was written (or a multi-page file closed): emitted on the thread that wrote it.
    void pageWritten(const QString& file);

private:
    struct QueuedPage {
        uint64_t sequence;
        VLImage image; // the writer's own copy
    };

    VLImage copyOfPage(VLImage page);
    void startWriters();
    void writeQueuedPages();
    void writeTakenPage(const QueuedPage& page);
    void announce(uint64_t sequence, const QString& written);
    void destroySpareImages();

    void writeCachePage(VLImage image, QString* written);
    void writeBatchPage(VLImage image, QString* written);
    void writeMultiPage(VLImage image, int pixelType, QString* written);
    void writeSinglePage(VLImage image, int pixelType, QString* written);
    void closeMultiPageFile(QString* closed);
    void closeLeftMultiPageFile();
    NameOffers batchNames(const QString& folder);
    void pageLost(int code, const QString& file);

    // The queue between the transfer thread and the writers.
    std::mutex queueMutex_;
    std::condition_variable queueChanged_;
    std::deque<QueuedPage> queue_;
    std::vector<VLImage> spareImages_; // written pages' copies, reused for the next pages
    std::vector<std::thread> writers_;
    int pagesBeingWritten_ = 0;
    bool stopping_ = false;
    uint64_t nextSequence_ = 0;
    int batchEvenOdd_ = 0;
    int pagesReceived_ = 0;

    // Written pages wait here until those before them are announced.
    std::mutex announceMutex_;
    std::map<uint64_t, QString> writtenOutOfTurn_;
    uint64_t nextAnnounced_ = 0;

    // The scan's state, read and changed by the writer of a page.
    mutable std::mutex mutex_;
    std::atomic<Mode> mode_{NoScan}; // changed under the lock; the GUI thread reads it without
    QString cacheFolder_;
    AquireIntoParam param_;
    QString currentScanFile_;
    VLImgFmtWriter multiWriter_ = nullptr;
    std::unique_ptr<vl::AtomicFile> multiFile_; // the open multi-page file's temporary file
    bool previousPageBlank_ = true;
    int batchNumber_ = 0;
    int pagesInMultiFile_ = 0;

    mutable std::mutex ownPagesMutex_;
    QStringList ownCachePages_;

    std::atomic<int> lostPages_{0};
    std::atomic<int> lastError_{0};
    std::atomic<int> listedCount_{0};
};
