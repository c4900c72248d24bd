#include "ScanPageWriter.h"

#include "shared/BatchFileNaming.h"
#include "SaveRules.h"

#include <QFileInfo>

#include <thread>

namespace {

// Pages copied and waiting for a writer beyond those the writers hold; the transfer waits for room.
// None: a page is copied when a writer is free to take it, while the transfer of the next one is under
// way. Every page more would be a page of memory more that each scan takes new from the system (what
// a scan's end gives back is taken again by the next), and copying ahead gains nothing when the
// writers' threads and the copy share the same cores. A batch scan, whose pages are written one after
// the other, still has one page copied while the one before is written.
constexpr size_t kQueuedPages = 0;
// Writers of cache pages on a machine with more than one core.
constexpr unsigned int kCacheWriters = 2;

unsigned int writerThreads() {
    return std::thread::hardware_concurrency() > 1 ? kCacheWriters : 1;
}

} // namespace

ScanPageWriter::ScanPageWriter(QObject* parent)
    : QObject(parent), pool_([this](uint64_t, VLImage copy) { return writeCopy(copy); },
                             [this](uint64_t, const OrderedWriterPool::Outcome& outcome) {
                                 // A lost page only gives its turn on.
                                 for (const QString& file : outcome.written)
                                     emit pageWritten(file);
                             },
                             writerThreads(), kQueuedPages) {}

ScanPageWriter::~ScanPageWriter() {
    // Announced while this object is whole; the sinks then close what is left.
    pool_.stop();
}

void ScanPageWriter::startCacheScan(const QString& cacheFolder) {
    waitUntilWritten();
    cachePages_.start(cacheFolder);
    pool_.setOneAtATime(false);
    mode_ = ScanMode::Cache;
}

void ScanPageWriter::startBatchScan(const AquireIntoParam& param, const QDate& today) {
    waitUntilWritten();
    batchEvenOdd_ = param.evenOdd;
    pagesReceived_ = 0;
    batchFiles_.start(param, today);
    pool_.setOneAtATime(true);
    mode_ = ScanMode::Batch;
}

AquireIntoParam ScanPageWriter::batchParam() const {
    return batchFiles_.param();
}

bool ScanPageWriter::writesOcrFiles() const {
    return mode_.load() == ScanMode::Batch && batchFiles_.writesOcrFiles();
}

void ScanPageWriter::writePage(VLImage image) {
    const ScanMode mode = mode_.load();
    if (mode == ScanMode::None) return lostPages_.add(VL_FAILURE, QStringLiteral("(no scan started)"));
    if (mode == ScanMode::Batch && !isBatchPageWritten(batchEvenOdd_.load(), ++pagesReceived_))
        return; // the other parity
    if (pool_.submit(image) != VL_OK)
        lostPages_.add(VL_OUT_OF_MEMORY, QStringLiteral("(no memory for the page)"));
}

void ScanPageWriter::pageNotReceived() {
    lostPages_.add(kPageNotReceived, QStringLiteral("(the transfer from the scanner failed)"));
}

// On a writer thread, with the pool's copy of the page.
OrderedWriterPool::Outcome ScanPageWriter::writeCopy(VLImage copy) {
    OrderedWriterPool::Outcome outcome;
    if (!copy) {
        // The end of the scan's pages.
        if (mode_.load() == ScanMode::Batch) outcome.written = batchFiles_.finish();
        return outcome;
    }
    if (mode_.load() == ScanMode::Cache) {
        QString written;
        outcome.result = cachePages_.write(copy, &written);
        if (!written.isEmpty()) outcome.written.append(written);
    } else {
        outcome.result = batchFiles_.write(copy, &outcome.written);
    }
    return outcome;
}

void ScanPageWriter::waitUntilWritten() {
    pool_.waitUntilIdle();
}

void ScanPageWriter::finishPages() {
    waitUntilWritten();
    if (mode_.load() == ScanMode::Batch && batchFiles_.hasOpenFiles()) {
        pool_.submitEnd();
        waitUntilWritten();
    }
    // No page of memory kept between scans; freed here, off the GUI thread, when the device's end
    // calls this.
    pool_.dropSpares();
}

void ScanPageWriter::finishScan() {
    finishPages();
}

QStringList ScanPageWriter::cachePagesWritten() const {
    return cachePages_.pagesWritten();
}

int ScanPageWriter::takeLostPages(int* lastError) {
    return lostPages_.take(lastError);
}

QString ScanPageWriter::lostPagesText(int lostPages, int lastError) {
    if (lostPages <= 0) return QString();
    const QString reason =
        lastError == kPageNotReceived ? tr("the transfer from the scanner failed") : errorText(lastError);
    //: %1 is the reason
    if (lostPages == 1) return tr("1 scanned page could not be saved: %1").arg(reason);
    //: %1 is the number of pages (two or more), %2 the reason
    return tr("%1 scanned pages could not be saved: %2").arg(lostPages).arg(reason);
}

QString ScanPageWriter::takeKeptPagesText() {
    return keptPagesText(batchFiles_.takeKeptPages());
}

QString ScanPageWriter::keptPagesText(const std::vector<BatchFileSink::KeptPages>& kept) {
    QStringList lines;
    for (const BatchFileSink::KeptPages& file : kept) {
        const QFileInfo info(file.file);
        const QString folder = info.path() + QLatin1Char('/');
        if (file.pages == 1)
            //: %1 is the reason, %2 a folder, %3 a file name
            lines << tr("1 scanned page could not be saved yet: %1; it is kept in %2 and saved as %3 at "
                        "the next start")
                         .arg(errorText(file.error), folder, info.fileName());
        else
            //: %1 is the number of pages (two or more), %2 the reason, %3 a folder, %4 a file name
            lines << tr("%1 scanned pages could not be saved yet: %2; they are kept in %3 and saved as %4 "
                        "at the next start")
                         .arg(file.pages)
                         .arg(errorText(file.error), folder, info.fileName());
    }
    return lines.join(QLatin1Char('\n'));
}
