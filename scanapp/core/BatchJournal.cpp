#include "BatchJournal.h"

#include "BatchJournalFiles.h"

#include "shared/BatchFileNaming.h"
#include "shared/ConfigAccess.h"
#include "shared/SaveRecord.h"
#include <TextBuffer.h>

#include "VLImgFmt.h"
#include "vl_image_ptr.h"
#include "vl_imgfmt_ptr.h"

#include <atomic_file.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QUrl>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The journal folder's name after ".<batch file name>": mkdtemp fills in the X.
constexpr const char* kJournalSuffix = ".pages-XXXXXX";

QString pageFileName(int page) {
    return QStringLiteral("page-%1.tif").arg(page, 6, 10, QLatin1Char('0'));
}

std::string local(const QString& path) {
    return toLocal8BitString(path);
}

} // namespace

using namespace journal_files;

BatchJournal::BatchJournal(QString folder, QString name, Target target, int lockFd, QString record)
    : folder_(std::move(folder)), name_(std::move(name)), target_(std::move(target)), lockFd_(lockFd),
      record_(std::move(record)) {}

std::unique_ptr<BatchJournal> BatchJournal::open(const Target& target, const QString& name, int* result) {
    QString batchFolder = target.naming.folder;
    if (!batchFolder.endsWith(QLatin1Char('/'))) batchFolder += QLatin1Char('/');
    std::string pattern = local(batchFolder + QLatin1Char('.') + name + QLatin1String(kJournalSuffix));
    std::vector<char> made(pattern.begin(), pattern.end());
    made.push_back('\0');
    if (!::mkdtemp(made.data())) {
        *result = resultOfErrno(errno);
        return nullptr;
    }
    const QString folder = QString::fromLocal8Bit(made.data()) + QLatin1Char('/');
    const int lockFd = lockJournal(folder, true);
    Target kept = target;
    kept.naming.folder = batchFolder;
    const QByteArray manifest = manifestOf(kept, name);
    if (lockFd < 0 || !vl::replaceFileAtomically(local(folder + QLatin1String(kManifest)),
                                                 std::string_view(manifest.constData(), manifest.size()))) {
        *result = resultOfErrno(errno);
        if (lockFd >= 0) ::close(lockFd);
        removeJournalFolder(folder);
        return nullptr;
    }
    // Recorded so that the next start finds it; without a record the journal still works, and its
    // pages stay beside the batch file should the program be killed.
    const QString record = recordJournal(folder);
    *result = VL_OK;
    return std::unique_ptr<BatchJournal>(new BatchJournal(folder, name, kept, lockFd, record));
}

BatchJournal::~BatchJournal() {
    dropLiveWriter();
    if (lockFd_ >= 0) ::close(lockFd_);
}

void BatchJournal::dropLiveWriter() {
    if (liveWriter_) VLImgFmt_DiscardImageWriter(liveWriter_);
    liveWriter_ = nullptr;
    liveFile_.reset();
    liveFailed_ = true;
}

void BatchJournal::feedLiveWriter(VLImage image, int pixelType) {
    if (liveFailed_) return;
    if (!liveWriter_) {
        auto file =
            std::make_unique<vl::AtomicFile>(local(folder_ + name_), vl::AtomicFile::Options{true, -1});
        VLImgFmtWriter opened = nullptr;
        if (pages_ != 1 || !file->ok() ||
            VLImgFmt_OpenImageWriter(file->tempPath().c_str(), target_.fileType, &opened) != VL_OK ||
            !opened) {
            liveFailed_ = true;
            return;
        }
        liveFile_ = std::move(file);
        liveWriter_ = opened;
    }
    const VLImgFmtSaveInfo record = saveRecordFor(pixelType, target_.naming.saveParams);
    if (VLImgFmt_SaveImageToWriter(liveWriter_, image, &record) != VL_OK) dropLiveWriter();
}

int BatchJournal::addPage(VLImage image) {
    VLImageInfo info{};
    if (VLBase_GetImageInfo(image, &info) != VL_OK) return VL_INVALID_ARG;
    // Lossless, so that the file made from it is what writing the page straight away would give.
    VLImgFmtSaveInfo record{};
    record.tiffCompression = info.type == VLBASE_IMGTYPE_BINARY ? VLIMGFMT_TIFF_CCITT_G4 : VLIMGFMT_TIFF_LZW;
    const int result = VLImgFmt_SaveImage(image, VLIMGFMT_TYPE_TIFF, &record,
                                          local(folder_ + pageFileName(pages_ + 1)).c_str());
    if (result != VL_OK) return result;
    ++pages_;
    feedLiveWriter(image, static_cast<int>(info.type));
    return VL_OK;
}

int BatchJournal::writeFile(const FileWrite& write, const QString& suffix, const NameOffers& offers,
                            QString* claimed) {
    vl::AtomicFile file(local(folder_ + QStringLiteral("file.") + suffix), {true, -1});
    if (!file.ok()) return resultOfErrno(errno);
    const int written = write(file.tempPath());
    if (written != VL_OK) return written;
    return claimOfferedName(file, offers, claimed);
}

int BatchJournal::commit(const NameOffers& offers, QString* claimed) {
    if (pages_ == 0) {
        // Nothing to make: the journal simply goes.
        removeJournalFolder(folder_);
        forgetJournalRecord(record_);
        return VL_OK;
    }
    if (liveWriter_) {
        // Used once: should it fail, the next try makes the file from the pages.
        const VLImgFmtWriter writer = liveWriter_;
        liveWriter_ = nullptr;
        liveFailed_ = true;
        const std::unique_ptr<vl::AtomicFile> file = std::move(liveFile_);
        int result = VLImgFmt_CloseImageWriter(writer);
        if (result == VL_OK) result = claimJournalFile(folder_, *file, offers, claimed);
        if (result == kFileExists) result = VL_FAILURE;
        if (result != VL_OK) return result;
        removeJournalFolder(folder_);
        forgetJournalRecord(record_);
        return VL_OK;
    }
    // Made inside the journal folder, so that a kill in the middle leaves nothing in the batch folder.
    vl::AtomicFile file(local(folder_ + name_), {true, -1});
    if (!file.ok()) return resultOfErrno(errno);
    VLImgFmtWriter opened = nullptr;
    int result = VLImgFmt_OpenImageWriter(file.tempPath().c_str(), target_.fileType, &opened);
    if (result != VL_OK || !opened) return result != VL_OK ? result : VL_FAILURE;
    const SaveParams& params = target_.naming.saveParams;
    for (int page = 1; page <= pages_; ++page) {
        VLImage loaded = nullptr;
        VLImageInfo info{};
        result = VLImgFmt_LoadImage(local(folder_ + pageFileName(page)).c_str(), 0, &info, 0,
                                    VLBASE_IMGORIGIN_TOP, &loaded);
        const vl::ImagePtr image(loaded);
        if (result == VL_OK) {
            const VLImgFmtSaveInfo record = saveRecordFor(static_cast<int>(info.type), params);
            result = VLImgFmt_SaveImageToWriter(opened, image.get(), &record);
        }
        if (result != VL_OK) {
            VLImgFmt_DiscardImageWriter(opened);
            return result;
        }
    }
    result = VLImgFmt_CloseImageWriter(opened);
    if (result != VL_OK) return result;
    result = claimJournalFile(folder_, file, offers, claimed);
    if (result == kFileExists) result = VL_FAILURE;
    if (result != VL_OK) return result;
    removeJournalFolder(folder_);
    forgetJournalRecord(record_);
    return VL_OK;
}

int BatchJournal::resume(const QString& folder, const QString& name, const Target& target, int lockFd,
                         const QString& record, const NameOffers& offers, QString* claimed, int* pages) {
    int found = 0;
    while (QFile::exists(folder + pageFileName(found + 1)))
        ++found;
    *pages = found;
    BatchJournal left(folder, name, target, lockFd, record);
    left.pages_ = found;
    return left.commit(offers, claimed);
}
