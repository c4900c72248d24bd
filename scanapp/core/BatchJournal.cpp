#include "BatchJournal.h"

#include "BatchJournalFiles.h"
#include "LeftWork.h"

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
#include <sys/stat.h>
#include <algorithm>
#include <unistd.h>
#include <vector>

namespace {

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

std::string local(const QString& path) {
    return toLocal8BitString(path);
}

// The most pages a TIFF journal's completion can find unreadable: it follows at most 100000 pages.
constexpr uint32_t kMostLostPages = 100001;

QString withSlash(QString folder) {
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

} // namespace

using namespace journal_files;

BatchJournal::BatchJournal(PrivateFolder folder, QString name, Target target, int lockFd, QString record)
    : dir_(std::move(folder)), name_(std::move(name)), target_(std::move(target)), lockFd_(lockFd),
      record_(std::move(record)) {
    folder_ = dir_.inside();
    fileType_ = target_.fileType;
    if (fileType_ == 0 &&
        VLImgFmt_GetImgFmtTypeFromFileName(local(folder_ + name_).c_str(), &fileType_) != VL_OK)
        fileType_ = 0;
    ownFile_ = !ownFileName(fileType_).isEmpty();
}

std::unique_ptr<BatchJournal> BatchJournal::open(const Target& target, const QString& name, int* result) {
    const QString batchFolder = withSlash(target.naming.folder);
    // Recorded before its folder is made: a run killed at any step leaves nothing the next start
    // does not know of.
    QString record;
    PrivateFolder folder;
    for (int attempt = 0; attempt < 100 && !folder.ok(); ++attempt) {
        const QString folderName = PrivateFolder::freshName(folderStem(name));
        const QString path = batchFolder + folderName + QLatin1Char('/');
        if (record.isEmpty())
            record = recordJournal(path, RecordState::Opening);
        else
            setRecordState(record, path, RecordState::Opening);
        if (record.isEmpty()) {
            *result = resultOfErrno(errno);
            VLBase_WriteInfo(VLBASE_INFOTYPE_ERROR, "batch journal not recorded: %s",
                             local(batchFolder + name).c_str());
            return nullptr;
        }
        folder = PrivateFolder::make(batchFolder, folderName);
        if (!folder.ok() && errno != EEXIST) break;
    }
    if (!folder.ok()) {
        *result = resultOfErrno(errno);
        forgetJournalRecord(record);
        return nullptr;
    }
    stepForTests()("folder made");
    int lockFd = -1;
    Target kept = target;
    kept.naming.folder = batchFolder;
    const QByteArray manifest = manifestOf(kept, name);
    if (lockJournal(folder, true, &lockFd) != Lock::Taken || !folder.writeNew(kManifest, manifest)) {
        *result = resultOfErrno(errno);
        if (lockFd >= 0) ::close(lockFd);
        removeJournal(folder, name);
        forgetJournalRecord(record);
        return nullptr;
    }
    setRecordState(record, folder.path(), RecordState::Open);
    *result = VL_OK;
    return std::unique_ptr<BatchJournal>(new BatchJournal(std::move(folder), name, kept, lockFd, record));
}

int BatchJournal::resume(PrivateFolder folder, const QString& name, const Target& target, int lockFd,
                         const QString& record, const NameOffers& offers, QString* claimed, int* pages,
                         QList<int>* unreadable, const std::atomic<bool>* stop, LeftWorkRecord* claims) {
    BatchJournal left(std::move(folder), name, target, lockFd, record);
    left.stop_ = stop;
    left.claims_ = claims;
    int result = left.findPages();
    *pages = left.pages();
    if (unreadable) *unreadable = left.unreadable_;
    if (result == VL_OK && left.stopped()) result = kJournalStopped;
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
    const QString own = ownFileName(fileType_);
    if (ownFile_ && fileType_ != VLIMGFMT_TYPE_TIFF && !dir_.has(local(own).c_str()) &&
        (hasPageFiles() || dir_.has(local(name_).c_str())))
        ownFile_ = false;
    if (ownFile_) {
        // Pages an earlier completion found unreadable (it rewrote the file without them).
        unreadable_ = readUnreadable(dir_);
        if (!dir_.has(local(own).c_str())) return VL_OK; // no page was begun
        if (stopped()) return kJournalStopped;
        const std::string file = local(folder_ + own);
        uint32_t pages = 0;
        uint32_t lostCount = 0;
        std::vector<uint32_t> lost(kMostLostPages);
        const int completed = VLImgFmt_CompleteJournal(file.c_str(), fileType_, &pages, lost.data(),
                                                       static_cast<uint32_t>(lost.size()), &lostCount);
        if (completed != VL_OK) return completed;
        lost.resize(std::min<size_t>(lost.size(), lostCount));
        // The pages lost, kept for a later start should the file not take its name now (the file
        // was written again without them).
        if (unreadable_.isEmpty() && !lost.empty()) {
            for (const uint32_t page : lost)
                unreadable_ << static_cast<int>(page + 1);
            writeUnreadable(dir_, unreadable_);
        }
        // The pages kept are those not lost, in their order.
        size_t nextLost = 0;
        for (int number = 1; static_cast<uint32_t>(kept_.size()) < pages; ++number) {
            // The file is whole already; stopped here, the next start takes it up again.
            if (stopped()) return kJournalStopped;
            resumePageForTests()(number);
            if (nextLost < lost.size() && lost[nextLost] + 1 == static_cast<uint32_t>(number)) {
                ++nextLost;
                continue;
            }
            kept_.push_back(number);
        }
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
        if (stopped()) return kJournalStopped;
        resumePageForTests()(number);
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
            result = VLImgFmt_OpenJournalWriter(local(folder_ + ownFileName(fileType_)).c_str(), fileType_,
                                                &writer_);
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
    if (!claims_) return claimOfferedName(file, offers, claimed);
    // Each name noted with the file as it is before it takes one.
    struct stat info {};
    if (::stat(file.tempPath().c_str(), &info) != 0) return resultOfErrno(errno);
    return claimOfferedName(
        file,
        [&] {
            const QString name = offers();
            if (!name.isEmpty()) claims_->noteFile(name, info);
            return name;
        },
        claimed);
}

// The document put together from the kept pages, as they are, inside the journal folder under the
// file's name; the writer syncs it before it takes that name, so a document found there is whole.
int BatchJournal::makeDocument() {
    VLImgFmtWriter writer = nullptr;
    int result = VLImgFmt_OpenImageWriter(local(folder_ + name_).c_str(), fileType_, &writer);
    if (result != VL_OK || !writer) return result != VL_OK ? result : VL_FAILURE;
    for (const int number : kept_) {
        if (stopped()) {
            VLImgFmt_DiscardImageWriter(writer);
            return kJournalStopped;
        }
        result = VLImgFmt_SaveEncodedPageToWriter(writer, local(folder_ + pageFileName(number)).c_str());
        if (result != VL_OK) {
            VLImgFmt_DiscardImageWriter(writer);
            return result;
        }
    }
    return VLImgFmt_CloseImageWriter(writer);
}

TestHook<void()>& BatchJournal::beforeClaimForTests() {
    static TestHook<void()> hook;
    return hook;
}

TestHook<void(int)>& BatchJournal::resumePageForTests() {
    static TestHook<void(int)> hook;
    return hook;
}

QString BatchJournal::madeFileName(uint32_t fileType, const QString& name) {
    uint32_t type = fileType;
    if (type == 0 && VLImgFmt_GetImgFmtTypeFromFileName(local(name).c_str(), &type) != VL_OK) type = 0;
    const QString own = ownFileName(type);
    return own.isEmpty() ? name : own;
}

// The made file, finished inside the journal folder, takes the first offered name that no file has
// in the journal's parent, never replacing one: each name is noted with the file's size and time just
// before the rename, so that a later start knows the file there for the journal's own.
int BatchJournal::claimMadeFile(const NameOffers& offers, QString* claimed) {
    const std::string made = local(ownFile_ ? ownFileName(fileType_) : name_);
    struct stat info {};
    if (!dir_.stat(made.c_str(), &info)) return resultOfErrno(errno);
    const QString parent = QDir::cleanPath(dir_.parent());
    for (QString offer = offers(); !offer.isEmpty(); offer = offers()) {
        const QFileInfo offered(offer);
        if (QDir::cleanPath(offered.path()) != parent) {
            VLBase_WriteInfo(VLBASE_INFOTYPE_ERROR, "batch file offered outside its journal's folder: %s",
                             local(offer).c_str());
            return VL_FAILURE;
        }
        const QString name = offered.fileName();
        if (!writeClaimNote(dir_, name, info)) {
            // No room for the note (a full disk): the file still takes its name, never replacing one;
            // a start after a kill just then finds it by its name only, and does not name it.
            VLBase_WriteInfo(VLBASE_INFOTYPE_WARNING, "batch journal cannot note its file: %s",
                             local(dir_.path()).c_str());
            dir_.remove(kClaimNote);
        }
        if (claims_) claims_->noteFile(dir_.parent() + name, info);
        if (moveWithoutReplacingAt(dir_.fd(), made, dir_.parentFd(), local(name))) {
            *claimed = dir_.parent() + name;
            stepForTests()("claimed");
            return VL_OK;
        }
        if (errno != EEXIST) return resultOfErrno(errno);
    }
    return kFileExists;
}

void BatchJournal::remove() {
    // A record of a journal being removed that is not found any more tells nothing.
    setRecordState(record_, dir_.path(), RecordState::Removing);
    removeJournal(dir_, name_);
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
    beforeClaimForTests()();
    int result = claimMadeFile(offers, claimed);
    if (result == kFileExists) result = VL_FAILURE;
    if (result != VL_OK) return result;
    remove();
    return VL_OK;
}
