#include "BatchFileSink.h"

#include "shared/BatchFileNaming.h"
#include "shared/ConfigAccess.h"
#include "LostPages.h"
#include "shared/SaveRecord.h"

#include "VLImgProc.h"

#include <atomic_file.h>

#include <cerrno>
#include <climits>
#include <utility>

namespace {

int pixelTypeOf(VLImage image) {
    VLImageInfo info{};
    return VLBase_GetImageInfo(image, &info) == VL_OK ? static_cast<int>(info.type) : 0;
}

SaveParams saveParamsOf(const AquireIntoParam& param) {
    return SaveParams{param.jpegQuality, param.tiffCompBW, param.tiffCompClr, param.tiffQuality};
}

uint32_t batchFileType(const AquireIntoParam& param) {
    return param.ocr ? static_cast<uint32_t>(VLIMGFMT_TYPE_TIFF) : 0u;
}

} // namespace

BatchFileSink::BatchFileSink(LostPages& lost) : lost_(lost) {}

BatchFileSink::~BatchFileSink() {
    std::lock_guard<std::mutex> lock(mutex_);
    QString closed;
    if (multiWriter_) closeMultiPageFile(&closed);
}

void BatchFileSink::start(const AquireIntoParam& param, const QDate& today) {
    std::lock_guard<std::mutex> lock(mutex_);
    QString closed;
    if (multiWriter_) closeMultiPageFile(&closed); // left over from a scan never finished
    param_ = param;
    param_.folder =
        param.folder.isEmpty() ? QString() : batchStartFolder(param.folder, param.subFolderByTime, today);
    currentScanFile_.clear();
    previousPageBlank_ = true;
    batchNumber_ = 0;
    pagesInMultiFile_ = 0;
}

AquireIntoParam BatchFileSink::param() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return param_;
}

bool BatchFileSink::writesOcrFiles() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return param_.ocr;
}

int BatchFileSink::write(VLImage image, QString* written) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A batch without a folder would write into whatever the current folder happens to be.
    if (param_.folder.isEmpty()) return lose(VL_INVALID_ARG, QStringLiteral("(no batch folder)"));
    const int pixelType = pixelTypeOf(image);
    return param_.multiFile ? writeMultiPage(image, pixelType, written)
                            : writeSinglePage(image, pixelType, written);
}

int BatchFileSink::writeMultiPage(VLImage image, int pixelType, QString* written) {
    if (!multiWriter_) {
        VLBase_CreateDir(toLocal8BitString(param_.folder).c_str());
        const QString name = freeBatchFilePath(param_.folder, param_);
        if (name.isEmpty()) return lose(VL_FAILURE, param_.folder);
        // Written under a temporary name; the file claims its name when it is closed.
        auto file = std::make_unique<vl::AtomicFile>(toLocal8BitString(standardiseFileName(name)),
                                                     vl::AtomicFile::Options{true, -1});
        if (!file->ok()) return lose(resultOfErrno(errno), name);
        VLImgFmtWriter opened = nullptr;
        const int result = VLImgFmt_OpenImageWriter(file->tempPath().c_str(), batchFileType(param_), &opened);
        vl::ImgFmtWriterPtr writer(opened);
        if (result != VL_OK || !writer) return lose(result != VL_OK ? result : VL_FAILURE, name);
        multiFile_ = std::move(file);
        multiWriter_ = std::move(writer);
        currentScanFile_ = name;
        pagesInMultiFile_ = 0;
    }
    const VLImgFmtSaveInfo info = saveRecordFor(pixelType, saveParamsOf(param_));
    const int result = VLImgFmt_SaveImageToWriter(multiWriter_.get(), image, &info);
    if (result != VL_OK) return lose(result, currentScanFile_);
    ++pagesInMultiFile_;
    if (param_.multiCustom == 1 && pagesInMultiFile_ == param_.multiPages) return closeMultiPageFile(written);
    return VL_OK;
}

int BatchFileSink::writeSinglePage(VLImage image, int pixelType, QString* written) {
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
    const int result = writeNewFile(names(folder), save, &name);
    if (result != VL_OK) return lose(result == kFileExists ? VL_FAILURE : result, folder);
    currentScanFile_ = name;
    *written = name;
    ++param_.index;
    return VL_OK;
}

// The free names of the batch from its index on; a name another program took since it was found
// free is passed over for the next one (under the lock).
NameOffers BatchFileSink::names(const QString& folder) {
    return [this, folder, first = true]() mutable {
        if (!first) {
            if (param_.index == INT_MAX) return QString();
            ++param_.index;
        }
        first = false;
        return freeBatchFilePath(folder, param_);
    };
}

// Under the lock, with a multi-page file open.
int BatchFileSink::closeMultiPageFile(QString* closed) {
    int result = VLImgFmt_CloseImageWriter(multiWriter_.release());
    std::unique_ptr<vl::AtomicFile> file = std::move(multiFile_);
    const int pages = pagesInMultiFile_;
    pagesInMultiFile_ = 0;
    QString claimed;
    if (result == VL_OK) {
        result = claimOfferedName(*file, names(param_.folder), &claimed);
        if (result == kFileExists) result = VL_FAILURE;
    }
    if (result != VL_OK) {
        // Nothing was committed: every page of the file is lost and its name stays free.
        for (int page = 0; page < pages; ++page)
            lose(result, currentScanFile_);
        currentScanFile_.clear();
        return result;
    }
    *closed = claimed;
    currentScanFile_.clear();
    ++param_.index;
    return VL_OK;
}

QString BatchFileSink::finish() {
    std::lock_guard<std::mutex> lock(mutex_);
    QString closed;
    if (multiWriter_) closeMultiPageFile(&closed);
    return closed;
}

int BatchFileSink::lose(int code, const QString& where) {
    lost_.add(code, where);
    return code;
}
