/*
 * Encodes, reads back and removes the small files that let a later start understand a journal:
 * manifest, lock, claim note, list of unreadable pages, and the record outside the folder. The
 * text files go through records::encode, and those read back here come through records::decode, so
 * the key names on both sides must match. A claim note is useful only if written before the rename
 * and from the file's final state, because claimedFile later compares what stands under the noted
 * name with it. Apart from a compiled pattern and the test hook, nothing is kept in memory between
 * calls; the state is on disk and in the locks.
 */
#include "BatchJournalFiles.h"

#include "RecordFiles.h"

#include "VLImgFmt.h"

#include "shared/ConfigAccess.h"

#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace journal_files {

QString ownFileName(uint32_t fileType) {
    switch (fileType) {
    case VLIMGFMT_TYPE_TIFF:
        return QString::fromLatin1(kTiffFile);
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

namespace {

constexpr const char* kRecordFolder = "batch-journals";

std::string local(const QString& path) {
    return toLocal8BitString(path);
}

// Whether a name in a journal folder is the journal's own: its files, its pages (page files and the
// file the pages are kept in), the made file under the batch file's name, the temporaries of its
// single-page files and of its own writes (hidden).
bool isJournalsOwn(const std::string& name, const std::string& fileName) {
    // The "page" prefix covers the page files as well as "pages.tif" and its siblings. front()
    // needs a name that is not empty, which a directory entry has.
    return name == kManifest || name == kLock || name == kClaimNote || name == kUnreadable ||
           name.rfind("page", 0) == 0 || name == fileName || name.rfind("file.", 0) == 0 ||
           name.front() == '.';
}

// The order of removal: everything else first, then the lock, the manifest, and the note last.
int removalRank(const std::string& name) {
    if (name == kLock) return 1;
    if (name == kManifest) return 2;
    if (name == kClaimNote) return 3;
    return 0;
}

// Open leaves the switch for the shared return, so a value outside the enum is also written as
// "open".
QByteArray stateName(RecordState state) {
    switch (state) {
    case RecordState::Opening:
        return "opening";
    case RecordState::Open:
        break;
    case RecordState::Removing:
        return "removing";
    }
    return "open";
}

QByteArray recordOf(const QString& folder, RecordState state) {
    return records::encode({{"journal", folder}, {"state", QString::fromLatin1(stateName(state))}});
}

} // namespace

QString folderStem(const QString& fileName) {
    return QLatin1Char('.') + fileName + QLatin1String(kFolderStem);
}

bool isJournalFolderName(const QString& folder, QString* fileName) {
    // The greedy group runs to the last matching stem: ".scan.tif.pages-Ab12Cd" gives "scan.tif",
    // and ".a.pages-111111.pages-222222" gives "a.pages-111111".
    static const QRegularExpression pattern(QStringLiteral("^\\.(.+)\\.pages-[A-Za-z0-9]{6}$"));
    const QRegularExpressionMatch named = pattern.match(folder);
    if (!named.hasMatch()) return false;
    if (fileName) *fileName = named.captured(1);
    return true;
}

bool holdsJournal(const PrivateFolder& folder, const QString& fileName) {
    const std::string file = local(fileName);
    // A lock file, the unreadable list or a hidden temporary does not count by itself, so a folder
    // holding just a lock gives false.
    for (const std::string& name : folder.names())
        if (name == kManifest || name == kClaimNote || name.rfind("page", 0) == 0 || name == file)
            return true;
    return false;
}

QByteArray manifestOf(const BatchJournal::Target& target, const QString& name) {
    const AquireIntoParam& n = target.naming;
    return records::encode({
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
    });
}

Lock lockJournal(PrivateFolder& folder, bool create, int* lockFd) {
    *lockFd = -1;
    // errno is tested straight after this call, before another call can change it. A failure other
    // than EWOULDBLOCK does not end the attempt: the lock file may still decide.
    const bool folderLocked = folder.lock();
    if (!folderLocked && errno == EWOULDBLOCK) return Lock::Held;
    const int fd =
        ::openat(folder.fd(), kLock, O_RDWR | O_NOFOLLOW | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
    if (fd >= 0) {
        // LOCK_NB makes a held lock fail at once instead of waiting. An flock belongs to the open
        // file description, so a second open of the file conflicts even within the same process.
        // The descriptor handed out must stay open for as long as the lock is needed.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            *lockFd = fd;
            return Lock::Taken;
        }
        // Saved first because close() may overwrite errno.
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) return Lock::Held;
        // The lock file could not be locked for a reason other than an owner, so the folder's own
        // lock is enough if it was obtained.
        return folderLocked ? Lock::Taken : Lock::Failed;
    }
    // No lock file (a tool that copies or syncs folders may leave out an empty file): the folder's
    // own lock decides, and without one nothing is known of an owner.
    if (create && !folderLocked) return Lock::Failed;
    // Taken can therefore come with *lockFd still -1, and callers must not read -1 as a failure.
    return Lock::Taken;
}

// `made` must be taken after the last write to the file: a later change of size or time would make
// claimedFile reject it. The time is stored as one number of nanoseconds, so 5 s and 20 ns become
// 5000000020.
bool writeClaimNote(PrivateFolder& folder, const QString& name, const struct stat& made) {
    const QByteArray note = records::encode({
        {"name", name},
        {"size", QString::number(static_cast<qlonglong>(made.st_size))},
        {"modified",
         QString::number(static_cast<qlonglong>(made.st_mtim.tv_sec) * 1000000000LL + made.st_mtim.tv_nsec)},
        {"device", QString::number(static_cast<qulonglong>(made.st_dev))},
        {"inode", QString::number(static_cast<qulonglong>(made.st_ino))},
    });
    return folder.replace(kClaimNote, note);
}

// *note may be partly filled even when this returns false, so use it only on true. A device or
// inode that does not parse becomes 0 and is left to the comparison in claimedFile. The name
// checks keep the note to a single entry of the parent folder.
bool readClaimNote(const PrivateFolder& folder, ClaimNote* note) {
    QByteArray content;
    if (!folder.read(kClaimNote, &content)) return false;
    records::Values values = records::decode(content);
    bool goodSize = false;
    bool goodTime = false;
    note->name = values["name"];
    note->size = values["size"].toLongLong(&goodSize);
    note->modified = values["modified"].toLongLong(&goodTime);
    note->device = values["device"].toULongLong();
    note->inode = values["inode"].toULongLong();
    // A note of an earlier version (the identity alone) names no file: it decides nothing.
    return goodSize && goodTime && !note->name.isEmpty() && !note->name.contains(QLatin1Char('/')) &&
           note->name != QLatin1String(".") && note->name != QLatin1String("..");
}

// A rename within a file system keeps inode, size and modification time, which is why these still
// identify the file under its new name. A symbolic link is not followed and so fails the
// regular-file test.
QString claimedFile(const PrivateFolder& folder, const ClaimNote& note) {
    struct stat info {};
    if (::fstatat(folder.parentFd(), local(note.name).c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(info.st_mode))
        return QString();
    // Must stay the same formula as in writeClaimNote, or no noted file would match.
    const qint64 modified = static_cast<qint64>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    if (info.st_size != note.size || modified != note.modified ||
        static_cast<quint64>(info.st_dev) != note.device || static_cast<quint64>(info.st_ino) != note.inode)
        return QString();
    return folder.parent() + note.name;
}

QList<int> readUnreadable(const PrivateFolder& folder) {
    QByteArray content;
    QList<int> pages;
    if (!folder.read(kUnreadable, &content)) return pages;
    // Empty, non-numeric and non-positive entries are dropped: "3,,x,0,7" gives 3 and 7.
    for (const QString& number :
         records::decode(content)["pages"].split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (const int page = number.toInt(); page > 0) pages << page;
    return pages;
}

// Replaces the whole list, so pages noted earlier must be in `pages` again to be kept. An empty
// list is written as an empty value and reads back as no pages.
void writeUnreadable(PrivateFolder& folder, const QList<int>& pages) {
    QStringList numbers;
    for (const int page : pages)
        numbers << QString::number(page);
    folder.replace(kUnreadable, records::encode({{"pages", numbers.join(QLatin1Char(','))}}));
}

void removeJournal(PrivateFolder& folder, const QString& fileName) {
    const std::string file = local(fileName);
    std::vector<std::string> names = folder.names();
    names.erase(std::remove_if(names.begin(), names.end(),
                               [&](const std::string& name) { return !isJournalsOwn(name, file); }),
                names.end());
    // For example "made", "page1", "manifest", "lock" are removed as "page1", "lock", "manifest",
    // "made"; names of equal rank keep their listed order.
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return removalRank(a) < removalRank(b);
    });
    for (const std::string& name : names) {
        folder.remove(name.c_str());
        // From here another process can take the lock while the manifest and note may still exist,
        // the moment a test wants to stop at.
        if (name == kLock) stepForTests()("unlocked");
    }
    folder.removeWhenEmpty();
}

QString recordFolder() {
    return records::folder(kRecordFolder);
}

QString recordJournal(const QString& folder, RecordState state) {
    return records::writeNew(recordFolder(), QStringLiteral("journal"), recordOf(folder, state));
}

void setRecordState(const QString& record, const QString& folder, RecordState state) {
    // The record is written anew with the folder as well as the state, so `folder` must be the
    // same path that was recorded. An empty record path means there is nothing to update.
    if (!record.isEmpty()) records::replace(record, recordOf(folder, state));
}

void forgetJournalRecord(const QString& record) {
    records::remove(record);
}

// Returns a reference to a single hook created at first use, so what a test sets here is what
// removeJournal calls.
TestHook<void(const char*)>& stepForTests() {
    static TestHook<void(const char*)> hook;
    return hook;
}

} // namespace journal_files
