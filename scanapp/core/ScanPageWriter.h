// Writes the pages of a scan to disk: a normal scan puts each page into the cache folder
// (CachePageSink), a batch scan writes named files into its folder by the batch parameters
// (BatchFileSink; the parity of the pages is chosen here). Every written file is announced with
// pageWritten, in the order the pages came.
//
// Threads: writePage() on the TWAIN transfer thread hands the page to the writer pool, which copies
// and queues it, so the scanner goes on with the next page while the pool's threads write the earlier
// ones (cache pages two at a time on a machine with more than one core; batch pages one after the
// other, since each depends on the one before). The queue holds few pages: writePage() waits for
// room. The device's end of the scan must wait for finishPages() before it is announced, so that
// every file of the scan is announced first; the end of a batch (closing its multi-page file, which
// syncs it and gives it its name) runs there, on a writer thread, never on the GUI thread.
// start*() and finishScan() on the GUI thread while no transfer runs. The pool and the sinks have locks of
// their own (see each); the fields here are atomic.
#pragma once

#include "shared/AquireIntoParam.h"
#include "BatchFileSink.h"
#include "CachePageSink.h"
#include "LostPages.h"
#include "OrderedWriterPool.h"

#include "VLBase.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <deque>
#include <mutex>
#include <vector>

// The kind of the running scan: the one scan mode of the application, set by the scan session's
// start of a scan and read by the writer's threads.
enum class ScanMode { None, Cache, Batch };

class ScanPageWriter : public QObject {
    Q_OBJECT
public:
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
    // that cannot be written is counted as lost with its number in the scan and logged; the scan
    // goes on and the next page takes the same name. The pages of a scan are numbered from 1 as the
    // scanner fed them (those not received and those of the other parity included).
    void writePage(VLImage image);

    // Transfer thread: a page the scanner fed could not be transferred; counted with the lost pages.
    void pageNotReceived();

    // Any thread but a writer's: returns once every queued page is written and announced.
    void waitUntilWritten();

    // Any thread but a writer's, after the scan's last page (the device's end on the transfer
    // thread): writes the queued pages, then closes on a writer thread what the batch leaves open (a
    // multi-page file, files not made yet), and returns once its files are announced; the pool's
    // spare pages are freed.
    void finishPages();

    // GUI thread, after the scan's last page: finishPages() when the device's end has not run it,
    // which leaves nothing to wait for here.
    void finishScan();

    ScanMode mode() const { return mode_.load(); }
    // The batch parameters as the scan left them (folder with its date, index advanced).
    AquireIntoParam batchParam() const;
    // Whether the running batch writes text-recognition files (TIFF data to hand to VLOCR).
    bool writesOcrFiles() const;
    // The running recognition batch's note of its files for the next start (null for none).
    std::shared_ptr<LeftWorkRecord> recognitionNote() const { return batchFiles_.recognitionNote(); }

    // Pages lost since the last call, and the result code of the last failure (0 when none).
    int takeLostPages(int* lastError = nullptr);
    // The red status text for lost pages whose numbers are not known; empty for none.
    static QString lostPagesText(int lostPages, int lastError);

    // What became of the pages of the scan: those lost (numbered where known, in the order lost) and
    // where the pages of a multi-page batch went (the files made, the journals kept for the next
    // start).
    struct PagesReport {
        std::vector<LostPages::Lost> lost;
        BatchFileSink::PagePlaces places;
    };
    // Since the last call (lost pages taken by takeLostPages() are not in it).
    PagesReport takePagesReport();
    // What the end of the scan tells of its pages, one line each, lost and kept pages counted apart:
    // the pages lost for each reason with their numbers; for each file whose pages are kept for the
    // next start, its pages, why, the journal folder holding them and the name the next start makes
    // them under; then, when any page was lost or kept, which pages each multi-page file made
    // holds. Empty when every page reached its file.
    static QString pagesText(const PagesReport& report);

    // Every cache page this object has written, oldest first: the cache folder may be shared with
    // other copies of the program, so these are the only pages a copy may remove as its own.
    QStringList cachePagesWritten() const;

signals:
    // A file was written (or a multi-page file closed): emitted on the thread that wrote it.
    void pageWritten(const QString& file);

private:
    OrderedWriterPool::Outcome writeCopy(VLImage copy);
    // Why a page was lost, from the code of its failure.
    static QString reasonText(int code);

    LostPages lostPages_;
    CachePageSink cachePages_{lostPages_};
    BatchFileSink batchFiles_{lostPages_};
    std::atomic<ScanMode> mode_{ScanMode::None}; // changed on the GUI thread while no page is written
    std::atomic<int> batchEvenOdd_{0};
    std::atomic<int> pagesReceived_{0}; // pages of the batch scan handed in, either parity
    std::atomic<int> scanPages_{0};     // pages the scanner fed in this scan, numbering them
    // The numbers of the batch pages queued, in order: a batch's pages are written one at a time in
    // their order, each taking the first.
    std::mutex numbersMutex_;
    std::deque<int> batchNumbers_;
    // Last: its threads write into the sinks above.
    OrderedWriterPool pool_;
};
