#include "ScanPageWriter.h"

#include "shared/BatchFileNaming.h"
#include "SaveRules.h"

#include <QFileInfo>

#include <algorithm>
#include <thread>
#include <utility>

namespace {

// Pages copied and waiting for a writer beyond those the writers hold; the transfer waits for room.
// One: while the writers encode, the transfer brings the next page and copies it, so that a writer
// that finishes finds its next page ready instead of waiting for the transfer and the copy; on two
// cores that makes a cache scan about a tenth faster. A batch scan, whose pages are written one after
// the other, has one page copied while the one before is written. Every page more would be a page of
// memory more that each scan takes new from the system and gains nothing.
constexpr size_t kQueuedPages = 1;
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
    scanPages_ = 0;
    cachePages_.start(cacheFolder);
    pool_.setOneAtATime(false);
    mode_ = ScanMode::Cache;
}

void ScanPageWriter::startBatchScan(const AquireIntoParam& param, const QDate& today) {
    waitUntilWritten();
    batchEvenOdd_ = param.evenOdd;
    pagesReceived_ = 0;
    scanPages_ = 0;
    {
        std::lock_guard<std::mutex> lock(numbersMutex_);
        batchNumbers_.clear();
    }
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
    const int page = ++scanPages_;
    const ScanMode mode = mode_.load();
    if (mode == ScanMode::None) return lostPages_.add(VL_FAILURE, QStringLiteral("(no scan started)"), page);
    if (mode == ScanMode::Batch && !isBatchPageWritten(batchEvenOdd_.load(), ++pagesReceived_))
        return; // the other parity
    if (mode == ScanMode::Batch) {
        std::lock_guard<std::mutex> lock(numbersMutex_);
        batchNumbers_.push_back(page);
    }
    if (pool_.submit(image) == VL_OK) return;
    if (mode == ScanMode::Batch) {
        // Not queued: the writer never takes its number.
        std::lock_guard<std::mutex> lock(numbersMutex_);
        batchNumbers_.pop_back();
    }
    lostPages_.add(VL_OUT_OF_MEMORY, QStringLiteral("(no memory for the page)"), page);
}

void ScanPageWriter::pageNotReceived() {
    lostPages_.add(kPageNotReceived, QStringLiteral("(the transfer from the scanner failed)"), ++scanPages_);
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
        int page = 0;
        {
            std::lock_guard<std::mutex> lock(numbersMutex_);
            if (!batchNumbers_.empty()) {
                page = batchNumbers_.front();
                batchNumbers_.pop_front();
            }
        }
        outcome.result = batchFiles_.write(copy, page, &outcome.written);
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
    scanPages_ = 0; // the next scan numbers its pages from 1 again
}

QStringList ScanPageWriter::cachePagesWritten() const {
    return cachePages_.pagesWritten();
}

int ScanPageWriter::takeLostPages(int* lastError) {
    return lostPages_.take(lastError);
}

ScanPageWriter::PagesReport ScanPageWriter::takePagesReport() {
    PagesReport report;
    report.lost = lostPages_.takePages();
    report.places = batchFiles_.takePagePlaces();
    return report;
}

namespace {

// Page numbers as the user reads them: ascending, runs of pages as "first-last" ("1-6, 8, 10-12").
QString pageNumbers(QList<int> pages) {
    std::sort(pages.begin(), pages.end());
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
    QStringList runs;
    for (int at = 0; at < pages.size();) {
        int last = at;
        while (last + 1 < pages.size() && pages[last + 1] == pages[last] + 1)
            ++last;
        runs << (last == at ? QString::number(pages[at])
                            : QString::number(pages[at]) + QLatin1Char('-') + QString::number(pages[last]));
        at = last + 1;
    }
    return runs.join(QLatin1String(", "));
}

} // namespace

QString ScanPageWriter::reasonText(int code) {
    return code == kPageNotReceived ? tr("the transfer from the scanner failed") : errorText(code);
}

QString ScanPageWriter::lostPagesText(int lostPages, int lastError) {
    if (lostPages <= 0) return QString();
    const QString reason = reasonText(lastError);
    //: %1 is the reason
    if (lostPages == 1) return tr("1 scanned page could not be saved: %1").arg(reason);
    //: %1 is the number of pages (two or more), %2 the reason
    return tr("%1 scanned pages could not be saved: %2").arg(lostPages).arg(reason);
}

QString ScanPageWriter::pagesText(const PagesReport& report) {
    QStringList lines;
    // The numbered pages lost, one line for each reason in the order it first came; the pages whose
    // numbers are not known counted after them.
    std::vector<std::pair<int, QList<int>>> byReason;
    int unnumbered = 0;
    int unnumberedCode = 0;
    for (const LostPages::Lost& lost : report.lost) {
        if (lost.page <= 0) {
            ++unnumbered;
            unnumberedCode = lost.code;
            continue;
        }
        auto reason = std::find_if(byReason.begin(), byReason.end(),
                                   [&](const auto& group) { return group.first == lost.code; });
        if (reason == byReason.end()) reason = byReason.insert(byReason.end(), {lost.code, {}});
        reason->second.append(lost.page);
    }
    for (const auto& [code, pages] : byReason) {
        if (pages.size() == 1)
            //: %1 is the reason, %2 the page's number in the scan
            lines << tr("1 scanned page could not be saved: %1 (page %2)")
                         .arg(reasonText(code), pageNumbers(pages));
        else
            //: %1 is the number of pages (two or more), %2 the reason, %3 their numbers in the scan
            lines << tr("%1 scanned pages could not be saved: %2 (pages %3)")
                         .arg(pages.size())
                         .arg(reasonText(code), pageNumbers(pages));
    }
    if (unnumbered > 0) lines << lostPagesText(unnumbered, unnumberedCode);
    for (const BatchFileSink::KeptPages& kept : report.places.kept) {
        const QString name = QFileInfo(kept.file).fileName();
        if (kept.pages.size() == 1)
            //: %1 is the reason, %2 the page's number in the scan, %3 a folder, %4 a file name
            lines << tr("1 scanned page could not be saved yet: %1 (page %2); it is kept in %3 and saved as "
                        "%4 at the next start")
                         .arg(errorText(kept.error), pageNumbers(kept.pages), kept.journal, name);
        else
            //: %1 is the number of pages (two or more), %2 the reason, %3 their numbers in the scan, %4 a
            //: folder, %5 a file name
            lines << tr("%1 scanned pages could not be saved yet: %2 (pages %3); they are kept in %4 and "
                        "saved as %5 at the next start")
                         .arg(kept.pages.size())
                         .arg(errorText(kept.error), pageNumbers(kept.pages), kept.journal, name);
    }
    // Where the others are: only worth a word when not every page reached its file.
    if (lines.isEmpty()) return QString();
    for (const BatchFileSink::SavedPages& saved : report.places.saved) {
        if (saved.pages.size() == 1)
            //: %1 is the page's number in the scan, %2 a file
            lines << tr("Page %1 was saved in %2").arg(pageNumbers(saved.pages), saved.file);
        else
            //: %1 lists the pages' numbers in the scan, %2 is a file
            lines << tr("Pages %1 were saved in %2").arg(pageNumbers(saved.pages), saved.file);
    }
    return lines.join(QLatin1Char('\n'));
}
