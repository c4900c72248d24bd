#include "BatchFileSink.h"

#include "BatchJournal.h"
#include "LeftWork.h"

#include "shared/BatchFileNaming.h"
#include "shared/ConfigAccess.h"
#include "LostPages.h"
#include "shared/SaveRecord.h"

#include "VLImgProc.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <utility>

namespace {

int pixelTypeOf(VLImage image) {
    VLImageInfo info{};
    return VLBase_GetImageInfo(image, &info) == VL_OK ? static_cast<int>(info.type) : 0;
}

uint32_t batchFileType(const AquireIntoParam& param) {
    return param.ocr ? static_cast<uint32_t>(VLIMGFMT_TYPE_TIFF) : 0u;
}

} // namespace

BatchFileSink::BatchFileSink(LostPages& lost) : lost_(lost) {}

BatchFileSink::~BatchFileSink() {
    std::lock_guard<std::mutex> lock(mutex_);
    QStringList closed;
    closeMultiPageFile(&closed);
    retryUnmadeFiles(&closed);
    closeSinglePages();
}

void BatchFileSink::start(const AquireIntoParam& param, const QDate& today) {
    std::lock_guard<std::mutex> lock(mutex_);
    QStringList closed;
    closeMultiPageFile(&closed); // left over from a scan never finished
    retryUnmadeFiles(&closed);
    unmade_.clear(); // kept on disk for the next start
    closeSinglePages();
    param_ = param;
    param_.folder =
        param.folder.isEmpty() ? QString() : batchStartFolder(param.folder, param.subFolderByTime, today);
    recognitionNote_.reset();
    if (param_.ocr && !param_.folder.isEmpty())
        recognitionNote_ = std::make_shared<LeftWorkRecord>(LeftWorkRecord::Kind::Recognition, param_.folder);
    currentScanFile_.clear();
    previousPageBlank_ = true;
    batchNumber_ = 0;
    pagesHandedIn_ = 0;
    page_ = 0;
    places_ = PagePlaces(); // what closing a scan never finished made is not this scan's
}

TestHook<void(int)>& BatchFileSink::beforePageForTests() {
    static TestHook<void(int)> hook;
    return hook;
}

std::shared_ptr<LeftWorkRecord> BatchFileSink::recognitionNote() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return recognitionNote_;
}

BatchFileSink::PagePlaces BatchFileSink::takePagePlaces() {
    std::lock_guard<std::mutex> lock(mutex_);
    PagePlaces places;
    std::swap(places, places_);
    return places;
}

AquireIntoParam BatchFileSink::param() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return param_;
}

bool BatchFileSink::hasOpenFiles() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return open_.journal || singlePages_ || !unmade_.empty();
}

bool BatchFileSink::writesOcrFiles() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return param_.ocr;
}

int BatchFileSink::write(VLImage image, int page, QStringList* written) {
    std::lock_guard<std::mutex> lock(mutex_);
    page_ = page;
    beforePageForTests()(++pagesHandedIn_);
    // A batch without a folder would write into whatever the current folder happens to be.
    if (param_.folder.isEmpty()) return lose(VL_INVALID_ARG, QStringLiteral("(no batch folder)"));
    if (param_.multiFile) return writeMultiPage(image, written);
    QString single;
    const int result = writeSinglePage(image, pixelTypeOf(image), &single);
    if (!single.isEmpty()) written->append(single);
    return result;
}

int BatchFileSink::writeMultiPage(VLImage image, QStringList* written) {
    retryUnmadeFiles(written); // files closed before this page come first
    if (!open_.journal) {
        VLBase_CreateDir(toLocal8BitString(param_.folder).c_str());
        AquireIntoParam naming = param_;
        const QString name = freeName(param_.folder, naming);
        if (name.isEmpty()) return lose(VL_FAILURE, param_.folder);
        int result = VL_OK;
        open_.journal =
            BatchJournal::open({naming, batchFileType(param_)}, QFileInfo(name).fileName(), &result);
        if (!open_.journal) return lose(result, name);
        open_.pages.clear();
        open_.journal->noteClaimsIn(recognitionNote_.get());
        currentScanFile_ = name;
        // The name is kept for this file, even should it be made only at the next start: the files
        // after it take the next numbers.
        param_.index = naming.index == INT_MAX ? INT_MAX : naming.index + 1;
    }
    const int result = open_.journal->addPage(image);
    if (result != VL_OK) {
        lose(result, currentScanFile_);
        // The file keeps the pages before this one; the next page starts the next file.
        closeMultiPageFile(written);
        return result;
    }
    open_.pages.append(page_);
    if (param_.multiCustom == 1 && open_.journal->pages() == param_.multiPages) closeMultiPageFile(written);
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
    const VLImgFmtSaveInfo info = saveRecordFor(pixelType, param_.saveParams);
    const uint32_t type = batchFileType(param_);
    const auto save = [image, type, &info](const std::string& path) {
        return VLImgFmt_SaveImage(image, type, &info, path.c_str());
    };
    if (!singlePages_) {
        VLBase_CreateDir(toLocal8BitString(param_.folder).c_str());
        int opened = VL_OK;
        singlePages_ = BatchJournal::open({param_, batchFileType(param_)},
                                          param_.namePrefix + QLatin1Char('.') + param_.suffix, &opened);
        if (!singlePages_) return lose(opened, param_.folder);
        singlePages_->noteClaimsIn(recognitionNote_.get());
    }
    QString name;
    const int result = singlePages_->writeFile(save, param_.suffix, names(folder), &name);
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
        return freeName(folder, param_);
    };
}

// Under the lock: the first free name from naming.index on that no file kept for the next start was
// opened under.
QString BatchFileSink::freeName(const QString& folder, AquireIntoParam& naming) const {
    for (;;) {
        const QString name = freeBatchFilePath(folder, naming);
        if (name.isEmpty() || !reserved_.count(QDir::cleanPath(name))) return name;
        if (naming.index == INT_MAX) return QString();
        ++naming.index;
    }
}

// Under the lock: the name the file was opened under (kept for it), then the first free names from
// the batch's index on.
NameOffers BatchFileSink::journalNames(const QString& first) {
    return [this, first, step = 0]() mutable {
        if (step++ == 0) return QDir::cleanPath(param_.folder + QLatin1Char('/') + first);
        if (step > 2) {
            if (param_.index == INT_MAX) return QString();
            ++param_.index;
        }
        return freeName(param_.folder, param_);
    };
}

// Under the lock: the file is made from its journal under its own name, else the first free name
// from the batch's index on.
int BatchFileSink::makeFile(OpenFile& file, QString* made) {
    BatchJournal& journal = *file.journal;
    const QString own = QDir::cleanPath(param_.folder + QLatin1Char('/') + journal.name());
    int result = journal.commit(journalNames(journal.name()), made);
    if (result == kFileExists) result = VL_FAILURE;
    if (result == VL_OK && journal.pages() > 0 && QDir::cleanPath(*made) != own && param_.index != INT_MAX)
        ++param_.index;
    if (result != VL_OK) unmadeError_ = result;
    if (result == VL_OK && !file.pages.isEmpty()) places_.saved.push_back({*made, file.pages});
    return result;
}

// Under the lock: closes the open multi-page file, if any. One that cannot be made now waits for
// the next try with its pages in its journal.
void BatchFileSink::closeMultiPageFile(QStringList* closed) {
    if (!open_.journal) return;
    OpenFile file = std::move(open_);
    open_ = OpenFile();
    currentScanFile_.clear();
    if (file.journal->pages() == 0) {
        QString none;
        file.journal->commit([] { return QString(); }, &none); // an empty journal just goes
        return;
    }
    if (!unmade_.empty()) {
        unmade_.push_back(std::move(file)); // after the files closed before it
        return;
    }
    QString made;
    const int result = makeFile(file, &made);
    if (result == VL_OK) {
        closed->append(made);
        return;
    }
    VLBase_WriteInfo(VLBASE_INFOTYPE_WARNING, "batch file not made yet, result %d: %s", result,
                     toLocal8BitString(file.journal->name()).c_str());
    unmade_.push_back(std::move(file));
}

// Under the lock: makes the files that could not be made before, oldest first, up to the first that
// still cannot be.
void BatchFileSink::retryUnmadeFiles(QStringList* made) {
    while (!unmade_.empty()) {
        QString name;
        if (makeFile(unmade_.front(), &name) != VL_OK) return;
        made->append(name);
        unmade_.erase(unmade_.begin());
    }
}

QStringList BatchFileSink::finish() {
    std::lock_guard<std::mutex> lock(mutex_);
    QStringList closed;
    retryUnmadeFiles(&closed);
    closeMultiPageFile(&closed);
    retryUnmadeFiles(&closed);
    // What still cannot be made stays in its journal, told apart from the pages lost; the next start
    // makes their files.
    for (const OpenFile& unmade : unmade_) {
        const QString file = QDir::cleanPath(param_.folder + QLatin1Char('/') + unmade.journal->name());
        VLBase_WriteInfo(VLBASE_INFOTYPE_WARNING, "%d pages kept for the next start, result %d: %s",
                         unmade.journal->pages(), unmadeError_, toLocal8BitString(file).c_str());
        places_.kept.push_back({file, unmade.journal->path(), unmade.pages, unmadeError_});
        reserved_.insert(file);
    }
    unmade_.clear();
    closeSinglePages();
    return closed;
}

// Under the lock: the single-page files' journal goes (it holds no pages).
void BatchFileSink::closeSinglePages() {
    if (!singlePages_) return;
    QString none;
    singlePages_->commit([] { return QString(); }, &none);
    singlePages_.reset();
}

int BatchFileSink::lose(int code, const QString& where) {
    lost_.add(code, where, page_);
    return code;
}
