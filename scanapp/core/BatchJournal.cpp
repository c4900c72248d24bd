#include "BatchJournal.h"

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

constexpr const char* kManifest = "manifest";
constexpr const char* kLock = "lock";
constexpr const char* kRecordFolder = "batch-journals";
// The journal folder's name after ".<batch file name>": mkdtemp fills in the X.
constexpr const char* kJournalSuffix = ".pages-XXXXXX";

QString configFolder() {
    return QString::fromStdString(readGrowingBuffer([](char* buffer, unsigned int size) {
        return VLBase_GetConfigPath(buffer, size) == VL_OK ? FitResult::Fits : FitResult::TooSmall;
    }));
}

QString recordFolder() {
    QString folder = configFolder();
    if (folder.isEmpty()) return QString();
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder + QLatin1String(kRecordFolder) + QLatin1Char('/');
}

QString pageFileName(int page) {
    return QStringLiteral("page-%1.tif").arg(page, 6, 10, QLatin1Char('0'));
}

std::string local(const QString& path) {
    return toLocal8BitString(path);
}

// The manifest as "key=value" lines, values percent-encoded.
QByteArray manifestOf(const BatchJournal::Target& target, const QString& name) {
    const AquireIntoParam& n = target.naming;
    const std::map<QByteArray, QString> values = {
        {"name", name},
        {"folder", n.folder},
        {"prefix", n.namePrefix},
        {"index", QString::number(n.index)},
        {"digits", QString::number(n.digits)},
        {"suffix", n.suffix},
        {"type", QString::number(target.fileType)},
        {"jpegQuality", QString::number(n.saveParams.jpegQuality)},
        {"tiffCompBW", QString::number(n.saveParams.tiffCompBW)},
        {"tiffCompClr", QString::number(n.saveParams.tiffCompClr)},
        {"tiffQuality", QString::number(n.saveParams.tiffQuality)},
    };
    QByteArray text;
    for (const auto& [key, value] : values)
        text += key + '=' + QUrl::toPercentEncoding(value) + '\n';
    return text;
}

bool readManifest(const QString& journal, BatchJournal::Target* target, QString* name) {
    QFile file(journal + QLatin1String(kManifest));
    if (!file.open(QIODevice::ReadOnly)) return false;
    std::map<QByteArray, QString> values;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const int equals = line.indexOf('=');
        if (equals > 0)
            values[line.left(equals)] =
                QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(equals + 1)));
    }
    if (values["name"].isEmpty() || values["folder"].isEmpty() || values["suffix"].isEmpty()) return false;
    AquireIntoParam& n = target->naming;
    *name = values["name"];
    n.folder = values["folder"];
    n.namePrefix = values["prefix"];
    n.index = values["index"].toInt();
    n.digits = values["digits"].toInt();
    n.suffix = values["suffix"];
    n.saveParams.jpegQuality = values["jpegQuality"].toInt();
    n.saveParams.tiffCompBW = values["tiffCompBW"].toInt();
    n.saveParams.tiffCompClr = values["tiffCompClr"].toInt();
    n.saveParams.tiffQuality = values["tiffQuality"].toInt();
    target->fileType = values["type"].toUInt();
    return true;
}

// The lock of a journal: an open descriptor holding an exclusive flock, or -1 when another process
// (or another journal of this one) holds it or it cannot be taken.
int lockJournal(const QString& journal, bool create) {
    const int fd = ::open(local(journal + QLatin1String(kLock)).c_str(),
                          O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Removes the journal folder: everything in it is the journal's own (a private folder of ours).
void removeJournalFolder(const QString& journal) {
    QDir dir(journal);
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        ::unlink(local(journal + entry).c_str());
    ::rmdir(local(journal).c_str());
}

// The offers of a recovered file: the name it was opened under, then the next free numbers.
NameOffers offersFrom(AquireIntoParam naming, const QString& first) {
    return [naming, first, step = 0]() mutable {
        if (step++ == 0) return naming.folder + first;
        if (naming.index == INT_MAX) return QString();
        ++naming.index;
        return freeBatchFilePath(naming.folder, naming);
    };
}

} // namespace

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
    QString record;
    const QString records = recordFolder();
    if (!records.isEmpty() && VLBase_CreateDir(local(records).c_str()) == VL_OK) {
        std::string recordPattern = local(records + QStringLiteral("journal-XXXXXX"));
        std::vector<char> recordName(recordPattern.begin(), recordPattern.end());
        recordName.push_back('\0');
        const int fd = ::mkstemp(recordName.data());
        if (fd >= 0) {
            const std::string path = local(folder);
            const bool written = ::write(fd, path.data(), path.size()) == static_cast<ssize_t>(path.size());
            ::close(fd);
            record = QString::fromLocal8Bit(recordName.data());
            if (!written) {
                ::unlink(recordName.data());
                record.clear();
            }
        }
    }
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
        if (!record_.isEmpty()) ::unlink(local(record_).c_str());
        return VL_OK;
    }
    if (liveWriter_) {
        // Used once: should it fail, the next try makes the file from the pages.
        const VLImgFmtWriter writer = liveWriter_;
        liveWriter_ = nullptr;
        liveFailed_ = true;
        const std::unique_ptr<vl::AtomicFile> file = std::move(liveFile_);
        int result = VLImgFmt_CloseImageWriter(writer);
        if (result == VL_OK) result = claimOfferedName(*file, offers, claimed);
        if (result == kFileExists) result = VL_FAILURE;
        if (result != VL_OK) return result;
        removeJournalFolder(folder_);
        if (!record_.isEmpty()) ::unlink(local(record_).c_str());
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
    result = claimOfferedName(file, offers, claimed);
    if (result == kFileExists) result = VL_FAILURE;
    if (result != VL_OK) return result;
    removeJournalFolder(folder_);
    if (!record_.isEmpty()) ::unlink(local(record_).c_str());
    return VL_OK;
}

RecoveredBatches recoverBatchJournals() {
    RecoveredBatches recovered;
    const QString records = recordFolder();
    if (records.isEmpty()) return recovered;
    QDir dir(records);
    for (const QString& entry : dir.entryList({QStringLiteral("journal-*")}, QDir::Files | QDir::Hidden)) {
        const QString recordPath = records + entry;
        QFile record(recordPath);
        if (!record.open(QIODevice::ReadOnly)) continue;
        const QString journal = QString::fromLocal8Bit(record.readAll());
        record.close();
        // Only a folder of the journal's own making: ".<name>.pages-XXXXXX/" holding a manifest.
        const QString base = QDir(journal).dirName();
        const bool ours = journal.endsWith(QLatin1Char('/')) && base.startsWith(QLatin1Char('.')) &&
                          base.size() > 13 && base.mid(base.size() - 13, 7) == QLatin1String(".pages-");
        struct stat info {};
        if (!ours || ::lstat(local(journal).c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            ::unlink(local(recordPath).c_str()); // the journal is gone
            continue;
        }
        const int lockFd = lockJournal(journal, false);
        if (lockFd < 0) continue; // a running copy's, or not a journal after all
        BatchJournal::Target target;
        QString name;
        if (!readManifest(journal, &target, &name)) {
            ::close(lockFd);
            continue;
        }
        int pages = 0;
        while (QFile::exists(journal + pageFileName(pages + 1)))
            ++pages;
        BatchJournal left(journal, name, target, lockFd, recordPath);
        left.pages_ = pages;
        QString claimed;
        const int result = left.commit(offersFrom(target.naming, name), &claimed);
        if (result != VL_OK) {
            recovered.lostPages += pages;
            recovered.lastError = result;
            VLBase_WriteInfo(VLBASE_INFOTYPE_ERROR, "interrupted batch not recovered, result %d: %s", result,
                             local(journal).c_str());
        } else if (!claimed.isEmpty()) {
            recovered.files << claimed;
            VLBase_WriteInfo(VLBASE_INFOTYPE_DESC, "interrupted batch recovered: %s", local(claimed).c_str());
        }
    }
    return recovered;
}
