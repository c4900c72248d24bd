#include "ScanPageWriter.h"

#include "BatchFileNaming.h"
#include "ConfigAccess.h"
#include "SaveRecord.h"
#include "SaveRules.h"
#include "TextBuffer.h"

#include "VLImgProc.h"

#include <atomic_file.h>

#include <cerrno>
#include <climits>
#include <system_error>

namespace {

constexpr int kBlackAndWhite = 1;
// Pages copied and waiting for a writer; the transfer waits for room beyond them.
constexpr size_t kQueuedPages = 2;
// Writers of cache pages on a machine with more than one core.
constexpr unsigned int kCacheWriters = 2;
// Cache pages are kept at full quality until the user saves them under parameters of their own.
constexpr VLImgFmtSaveInfo kCachePageRecord = {100, VLIMGFMT_TIFF_LZW, 0};
// New names a cache page tries when its name is taken.
constexpr int kCacheNameOffers = 8;

int pixelTypeOf(VLImage image) {
    VLImageInfo info{};
    return VLBase_GetImageInfo(image, &info) == VL_OK ? static_cast<int>(info.type) : 0;
}

QString newUuid() {
    return QString::fromStdString(readGrowingBuffer([](char* buffer, unsigned int length) {
        return VLBase_GetUuid(buffer, length) == VL_OK ? FitResult::Fits : FitResult::TooSmall;
    }));
}

SaveParams saveParamsOf(const AquireIntoParam& param) {
    return SaveParams{param.jpegQuality, param.tiffCompBW, param.tiffCompClr, param.tiffQuality};
}

uint32_t batchFileType(const AquireIntoParam& param) {
    return param.ocr ? static_cast<uint32_t>(VLIMGFMT_TYPE_TIFF) : 0u;
}

uint64_t now() {
    uint64_t ticks = 0;
    VLBase_GetTickCount(&ticks);
    return ticks;
}

} // namespace

ScanPageWriter::ScanPageWriter(QObject* parent) : QObject(parent) {}

ScanPageWriter::~ScanPageWriter() {
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        stopping_ = true;
    }
    queueChanged_.notify_all();
    for (std::thread& writer : writers_)
        writer.join();
    destroySpareImages();
    std::lock_guard<std::mutex> lock(mutex_);
    if (multiWriter_) closeLeftMultiPageFile();
}

void ScanPageWriter::startCacheScan(const QString& cacheFolder) {
    waitUntilWritten();
    std::lock_guard<std::mutex> lock(mutex_);
    mode_ = CacheScan;
    // A folder stored without its final separator still gets the pages inside it.
    const bool endsWithSeparator =
        cacheFolder.endsWith(QLatin1Char('/')) || cacheFolder.endsWith(QLatin1Char('\\'));
    cacheFolder_ = endsWithSeparator || cacheFolder.isEmpty() ? cacheFolder : cacheFolder + QLatin1Char('/');
}

void ScanPageWriter::startBatchScan(const AquireIntoParam& param, const QDate& today) {
    waitUntilWritten();
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        batchEvenOdd_ = param.evenOdd;
        pagesReceived_ = 0;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (multiWriter_) closeLeftMultiPageFile(); // left over from a scan never finished
    mode_ = BatchScan;
    param_ = param;
    param_.folder =
        param.folder.isEmpty() ? QString() : batchStartFolder(param.folder, param.subFolderByTime, today);
    currentScanFile_.clear();
    previousPageBlank_ = true;
    batchNumber_ = 0;
    pagesInMultiFile_ = 0;
}

ScanPageWriter::Mode ScanPageWriter::mode() const {
    // Without the lock, which a writer holds while it writes a batch page.
    return mode_.load();
}

AquireIntoParam ScanPageWriter::batchParam() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return param_;
}

bool ScanPageWriter::writesOcrFiles() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return mode_ == BatchScan && param_.ocr;
}

void ScanPageWriter::writePage(VLImage image) {
    VLBase_WriteInfo(VLBASE_INFOTYPE_DEBUG, "on_newImage start, m_currScanCount=%d", listedCount());
    const uint64_t start = now();
    const Mode mode = mode_.load();
    if (mode == NoScan) return pageLost(VL_FAILURE, QStringLiteral("(no scan started)"));
    {
        std::unique_lock<std::mutex> lock(queueMutex_);
        if (mode == BatchScan && !isBatchPageWritten(batchEvenOdd_, ++pagesReceived_))
            return; // the other parity
        // Few pages wait, however slow the disk: each holds a whole page of pixels.
        queueChanged_.wait(lock, [this] { return queue_.size() < kQueuedPages; });
    }
    VLImage copy = copyOfPage(image);
    if (!copy) return pageLost(VL_OUT_OF_MEMORY, QStringLiteral("(no memory for the page)"));
    QueuedPage page{0, copy};
    bool queued = false;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        page.sequence = nextSequence_++;
        if (writers_.empty()) startWriters();
        queued = !writers_.empty();
        if (queued)
            queue_.push_back(page);
        else
            ++pagesBeingWritten_; // no thread could be started: written here, in turn
    }
    if (queued)
        queueChanged_.notify_all();
    else
        writeTakenPage(page);
    double seconds = 0;
    VLBase_GetIntervalSeconds(start, now(), &seconds);
    VLBase_WriteInfo(VLBASE_INFOTYPE_DEBUG, "on_newImage end, m_currScanCount=%d, seconds=%f", listedCount(),
                     seconds);
}

// A spare of the page's size and kind when one is left from an earlier page (its memory is already
// in use, which spares a fresh allocation of a whole page per page), else a new clone.
VLImage ScanPageWriter::copyOfPage(VLImage page) {
    VLImageInfo pageInfo{};
    VLImageRoi roi{};
    uint32_t xDpi = 0, yDpi = 0;
    VLImage spare = nullptr;
    if (VLBase_GetImageInfo(page, &pageInfo) == VL_OK && VLBase_GetImageROI(page, &roi) == VL_OK &&
        VLBase_GetImageDpi(page, &xDpi, &yDpi) == VL_OK) {
        std::lock_guard<std::mutex> lock(queueMutex_);
        for (auto it = spareImages_.begin(); it != spareImages_.end(); ++it) {
            VLImageInfo info{};
            VLBase_GetImageInfo(*it, &info);
            if (info.width == roi.right - roi.left && info.height == roi.bottom - roi.top &&
                info.type == pageInfo.type && info.origin == pageInfo.origin) {
                spare = *it;
                spareImages_.erase(it);
                break;
            }
        }
    }
    if (spare) {
        if (VLBase_CopyImage(page, spare) == VL_OK && VLBase_SetImageDpi(spare, xDpi, yDpi) == VL_OK)
            return spare;
        VLBase_DestroyImage(spare);
    }
    VLImage copy = nullptr;
    return VLBase_CloneImage(page, 0, 0, &copy) == VL_OK ? copy : nullptr;
}

// Under the queue lock.
void ScanPageWriter::startWriters() {
    const unsigned int cores = std::thread::hardware_concurrency();
    const unsigned int count = cores > 1 ? kCacheWriters : 1;
    try {
        for (unsigned int i = 0; i < count; ++i)
            writers_.emplace_back([this] { writeQueuedPages(); });
    } catch (const std::system_error&) {
        // Out of threads: whoever started stays; with none, the transfer thread writes the pages.
        VLBase_WriteInfo(VLBASE_INFOTYPE_ERROR, "page writer threads started: %u of %u",
                         static_cast<unsigned int>(writers_.size()), count);
    }
}

// A writer thread: takes the pages in turn until the object goes; a batch page waits until no other
// page is being written, so batch pages are written one by one in their order.
void ScanPageWriter::writeQueuedPages() {
    for (;;) {
        QueuedPage page{};
        {
            std::unique_lock<std::mutex> lock(queueMutex_);
            queueChanged_.wait(lock, [this] {
                const bool mayTake =
                    !queue_.empty() && (mode_.load() != BatchScan || pagesBeingWritten_ == 0);
                return mayTake || (stopping_ && queue_.empty());
            });
            if (queue_.empty()) return; // stopping, and every page written
            page = queue_.front();
            queue_.pop_front();
            ++pagesBeingWritten_;
        }
        queueChanged_.notify_all(); // room for the next page
        writeTakenPage(page);
    }
}

// A page counted in pagesBeingWritten_: written, announced in turn, its memory kept for a later page.
void ScanPageWriter::writeTakenPage(const QueuedPage& page) {
    QString written;
    if (mode_.load() == CacheScan) {
        writeCachePage(page.image, &written);
        if (!written.isEmpty()) {
            std::lock_guard<std::mutex> lock(ownPagesMutex_);
            ownCachePages_ << written;
        }
    } else {
        std::lock_guard<std::mutex> lock(mutex_);
        writeBatchPage(page.image, &written);
    }
    announce(page.sequence, written);
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        --pagesBeingWritten_;
        if (spareImages_.size() < kQueuedPages + kCacheWriters)
            spareImages_.push_back(page.image);
        else
            VLBase_DestroyImage(page.image);
    }
    queueChanged_.notify_all();
}

// Files are announced in the order of their pages, whichever writer finished first; a lost page
// only gives its turn on.
void ScanPageWriter::announce(uint64_t sequence, const QString& written) {
    std::lock_guard<std::mutex> lock(announceMutex_);
    writtenOutOfTurn_.emplace(sequence, written);
    for (auto next = writtenOutOfTurn_.begin();
         next != writtenOutOfTurn_.end() && next->first == nextAnnounced_;
         next = writtenOutOfTurn_.erase(next), ++nextAnnounced_) {
        if (!next->second.isEmpty()) emit pageWritten(next->second);
    }
}

void ScanPageWriter::waitUntilWritten() {
    std::unique_lock<std::mutex> lock(queueMutex_);
    queueChanged_.wait(lock, [this] { return queue_.empty() && pagesBeingWritten_ == 0; });
}

void ScanPageWriter::destroySpareImages() {
    std::lock_guard<std::mutex> lock(queueMutex_);
    for (VLImage spare : spareImages_)
        VLBase_DestroyImage(spare);
    spareImages_.clear();
}

// Cache pages share nothing but the folder, so two writers may write them at once.
void ScanPageWriter::writeCachePage(VLImage image, QString* written) {
    QString cacheFolder;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        cacheFolder = cacheFolder_;
    }
    VLBase_CreateDir(toLocal8BitString(cacheFolder).c_str());
    const QString suffix =
        pixelTypeOf(image) == kBlackAndWhite ? QStringLiteral(".bmp") : QStringLiteral(".jpg");
    // A name that is taken (by whatever chance) is never replaced: the page takes a new one.
    int offered = 0;
    const auto names = [&] {
        return ++offered > kCacheNameOffers ? QString()
                                            : standardiseFileName(cacheFolder + newUuid() + suffix);
    };
    const auto save = [image](const std::string& path) {
        return VLImgFmt_SaveImage(image, 0, &kCachePageRecord, path.c_str());
    };
    QString file;
    const int result = writeNewFile(names, save, &file);
    if (result != VL_OK) return pageLost(result, cacheFolder);
    *written = file;
}

void ScanPageWriter::writeBatchPage(VLImage image, QString* written) {
    // A batch without a folder would write into whatever the current folder happens to be.
    if (param_.folder.isEmpty()) return pageLost(VL_INVALID_ARG, QStringLiteral("(no batch folder)"));
    const int pixelType = pixelTypeOf(image);
    if (param_.multiFile)
        writeMultiPage(image, pixelType, written);
    else
        writeSinglePage(image, pixelType, written);
}

void ScanPageWriter::writeMultiPage(VLImage image, int pixelType, QString* written) {
    if (!multiWriter_) {
        VLBase_CreateDir(toLocal8BitString(param_.folder).c_str());
        const QString name = freeBatchFilePath(param_.folder, param_);
        if (name.isEmpty()) return pageLost(VL_FAILURE, param_.folder);
        // Written under a temporary name; the file claims its name when it is closed.
        auto file = std::make_unique<vl::AtomicFile>(toLocal8BitString(standardiseFileName(name)),
                                                     vl::AtomicFile::Options{true, -1});
        if (!file->ok()) return pageLost(resultOfErrno(errno), name);
        VLImgFmtWriter writer = nullptr;
        const int opened = VLImgFmt_OpenImageWriter(file->tempPath().c_str(), batchFileType(param_), &writer);
        if (opened != VL_OK || !writer) return pageLost(opened != VL_OK ? opened : VL_FAILURE, name);
        multiWriter_ = writer;
        multiFile_ = std::move(file);
        currentScanFile_ = name;
        pagesInMultiFile_ = 0;
    }
    const VLImgFmtSaveInfo info = saveRecordFor(pixelType, saveParamsOf(param_));
    const int result = VLImgFmt_SaveImageToWriter(multiWriter_, image, &info);
    if (result != VL_OK) return pageLost(result, currentScanFile_);
    ++pagesInMultiFile_;
    if (param_.multiCustom == 1 && pagesInMultiFile_ == param_.multiPages) closeMultiPageFile(written);
}

void ScanPageWriter::writeSinglePage(VLImage image, int pixelType, QString* written) {
    if (param_.subFolderByBlank) {
        int blank = 0;
        VLImgProc_ImageBlankCheck(image, nullptr, &blank);
        if (!blank && previousPageBlank_) ++batchNumber_;
        previousPageBlank_ = blank != 0;
    }
    const QString folder = batchPageFolder(param_, batchNumber_, pixelType);
    VLBase_CreateDir(toLocal8BitString(folder).c_str());
    const VLImgFmtSaveInfo info = saveRecordFor(pixelType, saveParamsOf(param_));
    const uint32_t type = batchFileType(param_);
    const auto save = [image, type, &info](const std::string& path) {
        return VLImgFmt_SaveImage(image, type, &info, path.c_str());
    };
    QString name;
    const int result = writeNewFile(batchNames(folder), save, &name);
    if (result != VL_OK) return pageLost(result == kFileExists ? VL_FAILURE : result, folder);
    currentScanFile_ = name;
    *written = name;
    ++param_.index;
}

// The free names of the batch from its index on; a name another program took since it was found
// free is passed over for the next one (under the writer's lock).
NameOffers ScanPageWriter::batchNames(const QString& folder) {
    return [this, folder, first = true]() mutable {
        if (!first) {
            if (param_.index == INT_MAX) return QString();
            ++param_.index;
        }
        first = false;
        return freeBatchFilePath(folder, param_);
    };
}

void ScanPageWriter::closeMultiPageFile(QString* closed) {
    int result = VLImgFmt_CloseImageWriter(multiWriter_);
    multiWriter_ = nullptr;
    std::unique_ptr<vl::AtomicFile> file = std::move(multiFile_);
    const int pages = pagesInMultiFile_;
    pagesInMultiFile_ = 0;
    QString claimed;
    if (result == VL_OK) {
        const QString folder = param_.folder;
        result = claimOfferedName(*file, batchNames(folder), &claimed);
        if (result == kFileExists) result = VL_FAILURE;
    }
    if (result != VL_OK) {
        // Nothing was committed: every page of the file is lost and its name stays free.
        for (int page = 0; page < pages; ++page)
            pageLost(result, currentScanFile_);
        currentScanFile_.clear();
        return;
    }
    *closed = claimed;
    currentScanFile_.clear();
    ++param_.index;
}

// A multi-page file of a scan that never finished keeps its pages, under a free name; it is not
// announced.
void ScanPageWriter::closeLeftMultiPageFile() {
    QString closed;
    closeMultiPageFile(&closed);
}

void ScanPageWriter::finishScan() {
    waitUntilWritten();
    destroySpareImages(); // no page of memory kept between scans
    QString closed;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (multiWriter_) closeMultiPageFile(&closed);
    }
    if (!closed.isEmpty()) emit pageWritten(closed);
}

void ScanPageWriter::pageLost(int code, const QString& file) {
    lostPages_.fetch_add(1, std::memory_order_relaxed);
    lastError_.store(code, std::memory_order_relaxed);
    VLBase_WriteInfo(VLBASE_INFOTYPE_ERROR, "scanned page lost, result %d: %s", code,
                     toLocal8BitString(file).c_str());
}

QStringList ScanPageWriter::cachePagesWritten() const {
    std::lock_guard<std::mutex> lock(ownPagesMutex_);
    return ownCachePages_;
}

int ScanPageWriter::takeLostPages(int* lastError) {
    const int lost = lostPages_.exchange(0, std::memory_order_relaxed);
    const int code = lastError_.exchange(0, std::memory_order_relaxed);
    if (lastError) *lastError = lost ? code : 0;
    return lost;
}

QString ScanPageWriter::lostPagesText(int lostPages, int lastError) {
    if (lostPages <= 0) return QString();
    //: %1 is the number of pages, %2 the reason
    return tr("%1 scanned pages could not be saved: %2").arg(lostPages).arg(errorText(lastError));
}
