/*
 * Stores each image given to writePage() as a cache page or as part of a batch, as chosen by the
 * last startCacheScan() or startBatchScan(). Batch pages become single files or are gathered in
 * one open writer, which finishScan() must close to get the last file. mutex_ guards the settings,
 * counters and writer across threads, while the mode and the loss counters can be read without it.
 * A file is announced through pageWritten() only once it is complete, and a failed page goes to
 * pageLost(), whose count takeLostPages() collects.
 */
#include "ScanPageWriter.h"

#include "BatchFileNaming.h"
#include "ConfigAccess.h"
#include "SaveRecord.h"
#include "SaveRules.h"
#include "TextBuffer.h"

#include "VLImgProc.h"

namespace {

constexpr int kBlackAndWhite = 1;
// Cache pages are kept at full quality until the user saves them under parameters of their own.
constexpr VLImgFmtSaveInfo kCachePageRecord = {100, VLIMGFMT_TIFF_LZW, 0};

// 0 when the image's information cannot be read; that differs from kBlackAndWhite, so such a cache
// page becomes a .jpg.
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

// Unlike finishScan(), this announces no file and counts no lost pages.
ScanPageWriter::~ScanPageWriter() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (multiWriter_) VLImgFmt_CloseImageWriter(multiWriter_);
    multiWriter_ = nullptr;
}

void ScanPageWriter::startCacheScan(const QString& cacheFolder) {
    std::lock_guard<std::mutex> lock(mutex_);
    mode_ = CacheScan;
    // A folder stored without its final separator still gets the pages inside it.
    const bool endsWithSeparator =
        cacheFolder.endsWith(QLatin1Char('/')) || cacheFolder.endsWith(QLatin1Char('\\'));
    cacheFolder_ = endsWithSeparator || cacheFolder.isEmpty() ? cacheFolder : cacheFolder + QLatin1Char('/');
}

void ScanPageWriter::startBatchScan(const AquireIntoParam& param, const QDate& today) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (multiWriter_) VLImgFmt_CloseImageWriter(multiWriter_); // left over from a scan never finished
    multiWriter_ = nullptr;
    mode_ = BatchScan;
    param_ = param;
    // An empty folder stays empty, so that writeBatchPage() can refuse the pages.
    param_.folder =
        param.folder.isEmpty() ? QString() : batchStartFolder(param.folder, param.subFolderByTime, today);
    currentScanFile_.clear();
    // Starts true so that the first page with content opens batch 1, even with no blank page
    // before it.
    previousPageBlank_ = true;
    batchNumber_ = 0;
    pagesReceived_ = 0;
    pagesInMultiFile_ = 0;
}

ScanPageWriter::Mode ScanPageWriter::mode() const {
    // Without the lock, which the transfer thread holds while it writes a page.
    return mode_.load();
}

// A copy of the working settings, not of those the scan started with: the index has moved on by
// one for each file completed.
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
    QString written;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (mode_ == CacheScan) {
            writeCachePage(image, &written);
        } else if (mode_ == BatchScan) {
            // Counted before the parity test, so that skipped pages keep their place in the
            // numbering; the first page is 1.
            ++pagesReceived_;
            if (!isBatchPageWritten(param_.evenOdd, pagesReceived_)) return; // the other parity
            writeBatchPage(image, &written);
        } else {
            pageLost(VL_FAILURE, QStringLiteral("(no scan started)"));
        }
    }
    // Emitted after the lock is released: a directly connected slot that calls batchParam() would
    // otherwise wait forever for the mutex its own thread holds.
    if (!written.isEmpty()) emit pageWritten(written);
    double seconds = 0;
    VLBase_GetIntervalSeconds(start, now(), &seconds);
    VLBase_WriteInfo(VLBASE_INFOTYPE_DEBUG, "on_newImage end, m_currScanCount=%d, seconds=%f", listedCount(),
                     seconds);
}

// Called with mutex_ held, as are the batch writers below. *written is set only on success; left
// empty, it keeps writePage() from announcing a file.
void ScanPageWriter::writeCachePage(VLImage image, QString* written) {
    const std::string folder = toLocal8BitString(cacheFolder_);
    VLBase_CreateDir(folder.c_str());
    const QString suffix =
        pixelTypeOf(image) == kBlackAndWhite ? QStringLiteral(".bmp") : QStringLiteral(".jpg");
    currentScanFile_ = standardiseFileName(cacheFolder_ + newUuid() + suffix);
    const int result =
        VLImgFmt_SaveImage(image, 0, &kCachePageRecord, toLocal8BitString(currentScanFile_).c_str());
    if (result != VL_OK) return pageLost(result, currentScanFile_);
    *written = currentScanFile_;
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
    // Opened by the first page, not by startBatchScan(), so a batch without pages creates no file.
    // A failed open leaves multiWriter_ null and the next page tries again.
    if (!multiWriter_) {
        VLBase_CreateDir(toLocal8BitString(param_.folder).c_str());
        const QString name = freeBatchFilePath(param_.folder, param_);
        if (name.isEmpty()) return pageLost(VL_FAILURE, param_.folder);
        VLImgFmtWriter writer = nullptr;
        const int opened = VLImgFmt_OpenImageWriter(toLocal8BitString(standardiseFileName(name)).c_str(),
                                                    batchFileType(param_), &writer);
        if (opened != VL_OK || !writer) return pageLost(opened != VL_OK ? opened : VL_FAILURE, name);
        multiWriter_ = writer;
        currentScanFile_ = name;
        pagesInMultiFile_ = 0;
    }
    const VLImgFmtSaveInfo info = saveRecordFor(pixelType, saveParamsOf(param_));
    const int result = VLImgFmt_SaveImageToWriter(multiWriter_, image, &info);
    // A page that fails here is not added to pagesInMultiFile_, so a failing close does not count
    // it as lost a second time.
    if (result != VL_OK) return pageLost(result, currentScanFile_);
    ++pagesInMultiFile_;
    // With multiCustom 1 and multiPages 3, seven pages close a file after the third and the sixth;
    // finishScan() closes the last one, which holds one page.
    if (param_.multiCustom == 1 && pagesInMultiFile_ == param_.multiPages) closeMultiPageFile(written);
}

void ScanPageWriter::writeSinglePage(VLImage image, int pixelType, QString* written) {
    if (param_.subFolderByBlank) {
        int blank = 0;
        VLImgProc_ImageBlankCheck(image, nullptr, &blank);
        // A run of blank pages opens one batch at the next page with content: blank, text, text,
        // blank, text get the numbers 0, 1, 1, 1, 2.
        if (!blank && previousPageBlank_) ++batchNumber_;
        previousPageBlank_ = blank != 0;
    }
    const QString folder = batchPageFolder(param_, batchNumber_, pixelType);
    VLBase_CreateDir(toLocal8BitString(folder).c_str());
    const QString name = freeBatchFilePath(folder, param_);
    if (name.isEmpty()) return pageLost(VL_FAILURE, folder);
    currentScanFile_ = name;
    const VLImgFmtSaveInfo info = saveRecordFor(pixelType, saveParamsOf(param_));
    const int result =
        VLImgFmt_SaveImage(image, batchFileType(param_), &info, toLocal8BitString(name).c_str());
    if (result != VL_OK) return pageLost(result, name);
    *written = name;
    // Moves on only after a saved page, so a failed one does not use up an index.
    ++param_.index;
}

// Needs an open multiWriter_ and the lock. The writer is given up whatever the result, so the next
// page opens a new file.
void ScanPageWriter::closeMultiPageFile(QString* closed) {
    const int result = VLImgFmt_CloseImageWriter(multiWriter_);
    multiWriter_ = nullptr;
    const int pages = pagesInMultiFile_;
    pagesInMultiFile_ = 0;
    if (result != VL_OK) {
        // Nothing was committed: every page of the file is lost and its name stays free.
        for (int page = 0; page < pages; ++page)
            pageLost(result, currentScanFile_);
        currentScanFile_.clear();
        return;
    }
    *closed = currentScanFile_;
    currentScanFile_.clear();
    ++param_.index;
}

void ScanPageWriter::finishScan() {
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

// Reading also resets both values, so a loss is reported once. No lock is taken, so the caller
// does not wait for a page being written.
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
