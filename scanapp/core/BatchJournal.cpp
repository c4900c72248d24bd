#include "BatchJournal.h"

#include "BatchJournalFiles.h"

#include "shared/BatchFileNaming.h"
#include "shared/ConfigAccess.h"
#include "shared/SaveRecord.h"
#include <TextBuffer.h>

#include "VLImgFmt.h"

#include <atomic_file.h>

#include <QByteArray>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <algorithm>
#include <unistd.h>
#include <vector>

namespace {

// The journal folder's name after ".<batch file name>": mkdtemp fills in the X.
constexpr const char* kJournalSuffix = ".pages-XXXXXX";

// A kept page of a PDF, OFD or GIF journal left by an earlier version: the bytes the document
// embeds (VLImgFmt_SaveEncodedPage).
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

// A TIFF, PDF, OFD or GIF journal: the file itself, its pages appended as they come, whole after each.
QString journalFileName(uint32_t fileType) {
    switch (fileType) {
    case VLIMGFMT_TYPE_TIFF:
        return QStringLiteral("pages.tif");
    case VLIMGFMT_TYPE_PDF:
        return QStringLiteral("pages.pdf");
    case VLIMGFMT_TYPE_GIF:
        return QStringLiteral("pages.gif");
    case VLIMGFMT_TYPE_OFD:
        return QStringLiteral("pages.ofd");
    default:
        return QString();
    }
}

std::string local(const QString& path) {
    return toLocal8BitString(path);
}

// A new file of the journal's own (the manifest), never synced: written before any page, so a run
// killed while it is written leaves no page behind it, and one that ends later has left it whole to
// the system.
bool writeNewFile(const QString& path, const QByteArray& bytes) {
    const int fd = ::open(local(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool written = ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
    const int error = errno;
    const bool closed = ::close(fd) == 0;
    errno = written ? errno : error;
    return written && closed;
}

} // namespace

using namespace journal_files;

BatchJournal::BatchJournal(QString folder, QString name, Target target, int lockFd, QString record)
    : folder_(std::move(folder)), name_(std::move(name)), target_(std::move(target)), lockFd_(lockFd),
      record_(std::move(record)) {
    fileType_ = target_.fileType;
    if (fileType_ == 0 &&
        VLImgFmt_GetImgFmtTypeFromFileName(local(folder_ + name_).c_str(), &fileType_) != VL_OK)
        fileType_ = 0;
    ownFile_ = !journalFileName(fileType_).isEmpty();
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
    if (lockFd < 0 || !writeNewFile(folder + QLatin1String(kManifest), manifest)) {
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

int BatchJournal::resume(const QString& folder, const QString& name, const Target& target, int lockFd,
                         const QString& record, const NameOffers& offers, QString* claimed, int* pages,
                         QList<int>* unreadable) {
    BatchJournal left(folder, name, target, lockFd, record);
    int result = left.findPages();
    *pages = left.pages();
    if (unreadable) *unreadable = left.unreadable_;
    if (result == VL_OK) result = left.commit(offers, claimed);
    return result;
}

bool BatchJournal::hasPageFiles() const {
    for (const QString& entry : QDir(folder_).entryList(QDir::Files | QDir::Hidden))
        if (pageNumberOf(entry) > 0) return true;
    return false;
}

int BatchJournal::findPages() {
    // A PDF, OFD or GIF journal left by an earlier version keeps its pages in files of their own,
    // and the document made of them under the file's name.
    if (ownFile_ && fileType_ != VLIMGFMT_TYPE_TIFF &&
        !QFileInfo::exists(folder_ + journalFileName(fileType_)) &&
        (hasPageFiles() || QFileInfo::exists(folder_ + name_)))
        ownFile_ = false;
    if (ownFile_) {
        const std::string file = local(folder_ + journalFileName(fileType_));
        if (::access(file.c_str(), F_OK) != 0) return VL_OK; // no page was begun
        uint32_t pages = 0;
        uint32_t lostCount = 0;
        std::vector<uint32_t> lost(64);
        int completed = VLImgFmt_CompleteJournal(file.c_str(), fileType_, &pages, lost.data(),
                                                 static_cast<uint32_t>(lost.size()), &lostCount);
        if (completed == VL_OK && lostCount > lost.size()) {
            lost.resize(lostCount);
            completed =
                VLImgFmt_CompleteJournal(file.c_str(), fileType_, &pages, lost.data(), lostCount, &lostCount);
        }
        if (completed != VL_OK) return completed;
        lost.resize(std::min<size_t>(lost.size(), lostCount));
        // The pages kept are those not lost, in their order.
        size_t nextLost = 0;
        for (int number = 1; static_cast<uint32_t>(kept_.size()) < pages; ++number) {
            if (nextLost < lost.size() && lost[nextLost] + 1 == static_cast<uint32_t>(number)) {
                unreadable_ << number;
                ++nextLost;
                continue;
            }
            kept_.push_back(number);
        }
        for (; nextLost < lost.size(); ++nextLost)
            unreadable_ << static_cast<int>(lost[nextLost] + 1);
        made_ = pages > 0;
        return VL_OK;
    }
    // A document made before the run ended is whole (it took its name in the journal only once
    // synced): it waits for its name alone.
    made_ = ::access(local(folder_ + name_).c_str(), F_OK) == 0;
    std::vector<int> found;
    for (const QString& entry : QDir(folder_).entryList(QDir::Files | QDir::Hidden))
        if (const int number = pageNumberOf(entry); number > 0) found.push_back(number);
    std::sort(found.begin(), found.end());
    const int last = found.empty() ? 0 : found.back();
    size_t at = 0;
    for (int number = 1; number <= last; ++number) {
        const bool present = at < found.size() && found[at] == number;
        if (present) ++at;
        if (present &&
            (made_ || VLImgFmt_CheckEncodedPage(local(folder_ + pageFileName(number)).c_str()) == VL_OK))
            kept_.push_back(number);
        else if (!made_)
            unreadable_ << number;
    }
    lastNumber_ = last;
    return VL_OK;
}

BatchJournal::~BatchJournal() {
    // A TIFF journal not committed keeps its whole pages for the next start.
    if (writer_) VLImgFmt_DiscardImageWriter(writer_);
    if (lockFd_ >= 0) ::close(lockFd_);
}

int BatchJournal::addPage(VLImage image) {
    VLImageInfo info{};
    if (VLBase_GetImageInfo(image, &info) != VL_OK) return VL_INVALID_ARG;
    if (made_) return VL_FAILURE; // the file is closed
    const VLImgFmtSaveInfo record = saveRecordFor(static_cast<int>(info.type), target_.naming.saveParams);
    const int number = lastNumber_ + 1;
    int result = VL_OK;
    if (ownFile_) {
        if (!writer_ && kept_.empty()) {
            result = VLImgFmt_OpenJournalWriter(local(folder_ + journalFileName(fileType_)).c_str(),
                                                fileType_, &writer_);
            if (result != VL_OK) writer_ = nullptr;
        } else if (!writer_) {
            result = VL_FAILURE; // closed after a failed page: the next page starts the next file
        }
        if (result == VL_OK) result = VLImgFmt_SaveImageToWriter(writer_, image, &record);
    } else {
        const std::string page = local(folder_ + pageFileName(number));
        result = VLImgFmt_SaveEncodedPage(image, fileType_, &record, page.c_str());
        if (result == VL_OK) addToDocument(page);
    }
    if (result != VL_OK) return result;
    lastNumber_ = number;
    kept_.push_back(number);
    return VL_OK;
}

// The document takes each kept page as it comes, from the bytes just kept, so that closing it costs no
// more than writing it; should it fail, the pages are put together again when it closes.
void BatchJournal::addToDocument(const std::string& page) {
    if (!writer_ && kept_.empty() &&
        VLImgFmt_OpenImageWriter(local(folder_ + name_).c_str(), fileType_, &writer_) != VL_OK)
        writer_ = nullptr;
    if (!writer_ || documentPages_ != kept_.size()) return;
    if (VLImgFmt_SaveEncodedPageToWriter(writer_, page.c_str()) == VL_OK) {
        ++documentPages_;
        return;
    }
    VLImgFmt_DiscardImageWriter(writer_);
    writer_ = nullptr;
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

std::function<void()>& BatchJournal::beforeClaimForTests() {
    static std::function<void()> hook;
    return hook;
}

// The made file takes the first offered name that no file has, never replacing one.
int BatchJournal::claimMadeFile(const NameOffers& offers, QString* claimed) {
    const std::string made = local(folder_ + (ownFile_ ? journalFileName(fileType_) : name_));
    noteMadeFile(folder_, made);
    for (QString name = offers(); !name.isEmpty(); name = offers()) {
        if (vl::AtomicFile::moveWithoutReplacing(made, local(name))) {
            *claimed = name;
            if (auto& step = stepForTests()) step("claimed");
            return VL_OK;
        }
        if (errno != EEXIST) return resultOfErrno(errno);
    }
    return kFileExists;
}

void BatchJournal::remove() {
    removeJournalFolder(folder_);
    forgetJournalRecord(record_);
}

int BatchJournal::commit(const NameOffers& offers, QString* claimed) {
    if (kept_.empty() && !made_) {
        // Nothing to make: the journal simply goes.
        if (writer_) VLImgFmt_DiscardImageWriter(writer_);
        writer_ = nullptr;
        remove();
        return VL_OK;
    }
    if (!made_) {
        int result = VL_OK;
        if (ownFile_) {
            // The pages are in the file already: closing syncs it.
            const VLImgFmtWriter writer = writer_;
            writer_ = nullptr;
            result = writer ? VLImgFmt_CloseImageWriter(writer) : VL_FAILURE;
        } else if (writer_ && documentPages_ == kept_.size()) {
            // Used once: should closing fail, the next try puts the pages together again.
            const VLImgFmtWriter writer = writer_;
            writer_ = nullptr;
            result = VLImgFmt_CloseImageWriter(writer);
        } else {
            result = makeDocument();
        }
        if (result != VL_OK) return result;
        made_ = true;
    }
    if (auto& hook = beforeClaimForTests()) hook();
    int result = claimMadeFile(offers, claimed);
    if (result == kFileExists) result = VL_FAILURE;
    if (result != VL_OK) return result;
    remove();
    return VL_OK;
}
