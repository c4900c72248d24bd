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
#include <algorithm>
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

// A kept page of a PDF, OFD or GIF: the bytes the document embeds (VLImgFmt_SaveEncodedPage).
QString pageFileName(int page) {
    return QStringLiteral("page-%1.pag").arg(page, 6, 10, QLatin1Char('0'));
}

// The number of a kept page's file, 0 for any other name.
int pageNumberOf(const QString& file) {
    if (!file.startsWith(QLatin1String("page-")) || !file.endsWith(QLatin1String(".pag")) ||
        file.size() != 15)
        return 0;
    bool ok = false;
    const int number = file.mid(5, 6).toInt(&ok);
    return ok ? number : 0;
}

// A TIFF journal: the file itself, its pages appended as they come.
constexpr const char* kTiffFile = "pages.tif";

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
      record_(std::move(record)) {
    fileType_ = target_.fileType;
    if (fileType_ == 0 &&
        VLImgFmt_GetImgFmtTypeFromFileName(local(folder_ + name_).c_str(), &fileType_) != VL_OK)
        fileType_ = 0;
}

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

std::unique_ptr<BatchJournal> BatchJournal::resume(const QString& folder, const Target& target,
                                                   const QString& name, int lockFd, const QString& record,
                                                   int* result) {
    std::unique_ptr<BatchJournal> journal(new BatchJournal(folder, name, target, lockFd, record));
    *result = VL_OK;
    if (journal->keepsTiff()) {
        const std::string file = local(folder + QLatin1String(kTiffFile));
        if (::access(file.c_str(), F_OK) != 0) return journal; // no page was begun
        uint32_t pages = 0;
        uint32_t lostCount = 0;
        std::vector<uint32_t> lost(64);
        int completed = VLImgFmt_CompleteTiffJournal(file.c_str(), &pages, lost.data(),
                                                     static_cast<uint32_t>(lost.size()), &lostCount);
        if (completed == VL_OK && lostCount > lost.size()) {
            lost.resize(lostCount);
            completed =
                VLImgFmt_CompleteTiffJournal(file.c_str(), &pages, lost.data(), lostCount, &lostCount);
        }
        if (completed != VL_OK) {
            *result = completed;
            journal->lockFd_ = -1; // the caller's again
            return nullptr;
        }
        lost.resize(std::min<size_t>(lost.size(), lostCount));
        // The pages kept are those not lost, in their order.
        size_t nextLost = 0;
        for (int number = 1; static_cast<uint32_t>(journal->kept_.size()) < pages; ++number) {
            if (nextLost < lost.size() && lost[nextLost] + 1 == static_cast<uint32_t>(number)) {
                journal->unreadable_ << number;
                ++nextLost;
                continue;
            }
            journal->kept_.push_back(number);
        }
        for (; nextLost < lost.size(); ++nextLost)
            journal->unreadable_ << static_cast<int>(lost[nextLost] + 1);
        journal->made_ = pages > 0;
        return journal;
    }
    // A document made before the run ended is whole (it took its name in the journal only once
    // synced): it waits for its name alone.
    journal->made_ = ::access(local(folder + name).c_str(), F_OK) == 0;
    std::vector<int> found;
    for (const QString& entry : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        if (const int number = pageNumberOf(entry); number > 0) found.push_back(number);
    std::sort(found.begin(), found.end());
    const int last = found.empty() ? 0 : found.back();
    size_t at = 0;
    for (int number = 1; number <= last; ++number) {
        const bool present = at < found.size() && found[at] == number;
        if (present) ++at;
        if (present && (journal->made_ ||
                        VLImgFmt_CheckEncodedPage(local(folder + pageFileName(number)).c_str()) == VL_OK))
            journal->kept_.push_back(number);
        else if (!journal->made_)
            journal->unreadable_ << number;
    }
    journal->lastNumber_ = last;
    return journal;
}

BatchJournal::~BatchJournal() {
    // A TIFF journal not committed keeps its whole pages for the next start.
    if (tiff_) VLImgFmt_DiscardImageWriter(tiff_);
    if (lockFd_ >= 0) ::close(lockFd_);
}

bool BatchJournal::keepsTiff() const {
    return fileType_ == VLIMGFMT_TYPE_TIFF;
}

int BatchJournal::addPage(VLImage image) {
    VLImageInfo info{};
    if (VLBase_GetImageInfo(image, &info) != VL_OK) return VL_INVALID_ARG;
    if (made_) return VL_FAILURE; // the file is closed
    const VLImgFmtSaveInfo record = saveRecordFor(static_cast<int>(info.type), target_.naming.saveParams);
    const int number = lastNumber_ + 1;
    int result = VL_OK;
    if (keepsTiff()) {
        if (!tiff_ && kept_.empty()) {
            result =
                VLImgFmt_OpenTiffJournalWriter(local(folder_ + QLatin1String(kTiffFile)).c_str(), &tiff_);
            if (result != VL_OK) tiff_ = nullptr;
        } else if (!tiff_) {
            result = VL_FAILURE; // closed after a failed page: the next page starts the next file
        }
        if (result == VL_OK) result = VLImgFmt_SaveImageToWriter(tiff_, image, &record);
    } else {
        result = VLImgFmt_SaveEncodedPage(image, fileType_, &record,
                                          local(folder_ + pageFileName(number)).c_str());
    }
    if (result != VL_OK) return result;
    lastNumber_ = number;
    kept_.push_back(number);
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

// The document put together from the kept pages, as they are, inside the journal folder under the
// file's name; the writer syncs it before it takes that name, so a document found there is whole.
int BatchJournal::makeDocument() {
    VLImgFmtWriter writer = nullptr;
    int result = VLImgFmt_OpenImageWriter(local(folder_ + name_).c_str(), fileType_, &writer);
    if (result != VL_OK || !writer) return result != VL_OK ? result : VL_FAILURE;
    for (const int number : kept_) {
        result = VLImgFmt_SaveEncodedPageToWriter(writer, local(folder_ + pageFileName(number)).c_str());
        if (result != VL_OK) {
            VLImgFmt_DiscardImageWriter(writer);
            return result;
        }
    }
    return VLImgFmt_CloseImageWriter(writer);
}

// The made file takes the first offered name that no file has, never replacing one.
int BatchJournal::claimMadeFile(const NameOffers& offers, QString* claimed) {
    const std::string made = local(folder_ + (keepsTiff() ? QLatin1String(kTiffFile) : name_));
    for (QString name = offers(); !name.isEmpty(); name = offers()) {
        if (vl::AtomicFile::moveWithoutReplacing(made, local(name))) {
            *claimed = name;
            return VL_OK;
        }
        if (errno != EEXIST) return resultOfErrno(errno);
    }
    return kFileExists;
}

void BatchJournal::remove() {
    removeJournalFolder(folder_);
    if (!record_.isEmpty()) ::unlink(local(record_).c_str());
}

int BatchJournal::commit(const NameOffers& offers, QString* claimed) {
    if (kept_.empty() && !made_) {
        // Nothing to make: the journal simply goes.
        if (tiff_) VLImgFmt_DiscardImageWriter(tiff_);
        tiff_ = nullptr;
        remove();
        return VL_OK;
    }
    if (!made_) {
        int result = VL_OK;
        if (keepsTiff()) {
            // The pages are in the file already: closing syncs it.
            const VLImgFmtWriter writer = tiff_;
            tiff_ = nullptr;
            result = writer ? VLImgFmt_CloseImageWriter(writer) : VL_FAILURE;
        } else {
            result = makeDocument();
        }
        if (result != VL_OK) return result;
        made_ = true;
    }
    int result = claimMadeFile(offers, claimed);
    if (result == kFileExists) result = VL_FAILURE;
    if (result != VL_OK) return result;
    remove();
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
        int resumed = VL_OK;
        std::unique_ptr<BatchJournal> left =
            BatchJournal::resume(journal, target, name, lockFd, recordPath, &resumed);
        if (!left) {
            ::close(lockFd);
            recovered.lastError = resumed;
            VLBase_WriteInfo(VLBASE_INFOTYPE_ERROR, "interrupted batch not looked at, result %d: %s", resumed,
                             local(journal).c_str());
            continue;
        }
        QString claimed;
        const int result = left->commit(offersFrom(target.naming, name), &claimed);
        if (result != VL_OK) {
            recovered.lostPages += left->pages();
            recovered.lastError = result;
            VLBase_WriteInfo(VLBASE_INFOTYPE_ERROR, "interrupted batch not recovered, result %d: %s", result,
                             local(journal).c_str());
            continue;
        }
        if (!claimed.isEmpty()) {
            recovered.files << claimed;
            VLBase_WriteInfo(VLBASE_INFOTYPE_DESC, "interrupted batch recovered: %s", local(claimed).c_str());
        }
        if (!left->unreadablePages().isEmpty()) {
            recovered.unreadable.append(
                {claimed.isEmpty() ? target.naming.folder + name : claimed, left->unreadablePages()});
            VLBase_WriteInfo(VLBASE_INFOTYPE_WARNING, "interrupted batch: %d pages could not be read: %s",
                             static_cast<int>(left->unreadablePages().size()), local(journal).c_str());
        }
    }
    return recovered;
}
