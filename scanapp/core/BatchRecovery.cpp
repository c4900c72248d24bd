#include "BatchRecovery.h"

#include "BatchJournalFiles.h"
#include "OcrQueue.h"
#include "SaveRules.h"

#include "shared/AquireIntoScheme.h"
#include "shared/BatchFileNaming.h"
#include "shared/ConfigAccess.h"
#include <TextBuffer.h>

#include "VLImgFmt.h"

#include <atomic_file.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <random>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kLock = "lock";
// The note of the file a journal made, written just before that file claims its name.
constexpr const char* kMade = "made";
constexpr const char* kRecordFolder = "batch-journals";
constexpr const char* kWorkFolder = "left-work";
// The journal folder's name: "." + the batch file's name + ".pages-" + six characters of mkdtemp.
const QRegularExpression kJournalName(QStringLiteral("^\\.(.+)\\.pages-[A-Za-z0-9]{6}$"));
// Hidden temporaries of our own records, left by a kill while one was written: removed once older.
constexpr std::time_t kStaleTemporary = 600;
// How far the clock of a file may lie before the start of the work that wrote it.
constexpr std::time_t kClockSlack = 2;
// Folders below a recognition batch's folder that may hold its files: a blank-page batch and a
// colour folder inside it.
constexpr int kRecognitionDepth = 2;

using Values = std::map<QByteArray, QString>;

QString configFolder() {
    return QString::fromStdString(readGrowingBuffer([](char* buffer, unsigned int size) {
        return VLBase_GetConfigPath(buffer, size) == VL_OK ? FitResult::Fits : FitResult::TooSmall;
    }));
}

QString configSubFolder(const char* name) {
    QString folder = configFolder();
    if (folder.isEmpty()) return QString();
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder + QLatin1String(name) + QLatin1Char('/');
}

std::string local(const QString& path) {
    return toLocal8BitString(path);
}

QString fromLocal(const char* bytes) {
    return QString::fromLocal8Bit(bytes);
}

// "key=value" lines, values percent-encoded: the manifest's form and the records'.
QByteArray encodeValues(const Values& values) {
    QByteArray text;
    for (const auto& [key, value] : values)
        text += key + '=' + QUrl::toPercentEncoding(value) + '\n';
    return text;
}

Values decodeValues(const QByteArray& text) {
    Values values;
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        const int equals = line.indexOf('=');
        if (equals > 0)
            values[line.left(equals)] =
                QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(equals + 1)));
    }
    return values;
}

// The whole content of a file inside the folder `dirFd` (never through a link), at most `limit` bytes;
// false when it cannot be read.
bool readInside(int dirFd, const char* name, QByteArray* content, qint64 limit = 1 << 16) {
    const int fd = ::openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    QFile file;
    const bool read = file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    if (!read) {
        ::close(fd);
        return false;
    }
    *content = file.read(limit);
    return true;
}

// The names in the folder `dirFd` (without "." and ".."), read through a descriptor of their own.
std::vector<std::string> namesIn(int dirFd) {
    std::vector<std::string> names;
    const int own = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0) return names;
    DIR* dir = ::fdopendir(own);
    if (!dir) {
        ::close(own);
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    return names;
}

// Empties the folder `dirFd` of the journal through its descriptor: the pages and whatever else first,
// then the manifest, the lock and the note of the made file (so that a start after a kill here still
// finds the file it names).
void emptyJournalFolder(int dirFd) {
    std::vector<std::string> names = namesIn(dirFd);
    const auto rank = [](const std::string& name) {
        if (name == journal_files::kManifest) return 1;
        if (name == kLock) return 2;
        if (name == kMade) return 3;
        return 0;
    };
    std::stable_sort(names.begin(), names.end(),
                     [&](const std::string& a, const std::string& b) { return rank(a) < rank(b); });
    for (const std::string& name : names) {
        ::unlinkat(dirFd, name.c_str(), 0);
        if (name == kLock)
            if (auto& step = journal_files::stepForTests()) step("unlocked");
    }
}

// A name of 16 random hexadecimal digits after the prefix.
QString randomName(const QString& prefix) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    return prefix + QStringLiteral("%1").arg(static_cast<qulonglong>(random()), 16, 16, QLatin1Char('0'));
}

// Writes a new record file "<prefix>-<random>" in the folder whole (a hidden temporary file, then
// its name, which never replaces a file); with lockFd, the record is locked before it takes its
// name and the descriptor kept there. The record's path, or empty.
QString writeNewRecord(const QString& folder, const QString& prefix, const QByteArray& content, int* lockFd) {
    if (folder.isEmpty() || VLBase_CreateDir(local(folder).c_str()) != VL_OK) return QString();
    vl::AtomicFile file(local(folder + prefix));
    if (!file.ok() || !file.write(content.constData(), static_cast<size_t>(content.size()))) return QString();
    int lock = -1;
    if (lockFd) {
        lock = ::open(file.tempPath().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0) {
            if (lock >= 0) ::close(lock);
            return QString();
        }
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = randomName(folder + prefix + QLatin1Char('-'));
        if (file.claim(local(name))) {
            if (lockFd) *lockFd = lock;
            return name;
        }
        if (errno != EEXIST) break;
    }
    if (lock >= 0) ::close(lock);
    return QString();
}

// Removes the hidden temporaries our own records left in their folder when a kill came while one
// was written (only old ones: a running copy may be writing one now).
void removeStaleRecordTemporaries(const QString& folder) {
    const int dirFd = ::open(local(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return;
    const std::time_t now = std::time(nullptr);
    for (const std::string& name : namesIn(dirFd)) {
        struct stat info {};
        if (name.front() != '.' || ::fstatat(dirFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && info.st_mtime + kStaleTemporary < now)
            ::unlinkat(dirFd, name.c_str(), 0);
    }
    ::close(dirFd);
}

// The files named as the argument of a running text-recognition worker ("-filePath=<file>"), of
// any process: such a file is still being recognised, and is left to its worker.
std::set<QString> filesBeingRecognised() {
    std::set<QString> files;
    QDir proc(QStringLiteral("/proc"));
    const QByteArray option("-filePath=");
    for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (pid.isEmpty() || !pid.at(0).isDigit()) continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!cmdline.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& argument : cmdline.readAll().split('\0'))
            if (argument.startsWith(option))
                files.insert(QString::fromLocal8Bit(argument.mid(option.size())));
    }
    return files;
}

// The texts here, in the catalogue context "BatchRecovery".
struct Texts {
    Q_DECLARE_TR_FUNCTIONS(BatchRecovery)
};

// Whether the file (by its content) holds TIFF data.
bool holdsTiff(const QString& path) {
    uint32_t format = 0;
    return VLImgFmt_GetImgFmtTypeFromFileName(local(path).c_str(), &format) == VL_OK &&
           format == VLIMGFMT_TYPE_TIFF;
}

bool isTiffSuffix(const QString& suffix) {
    return suffix.compare(QLatin1String("tif"), Qt::CaseInsensitive) == 0 ||
           suffix.compare(QLatin1String("tiff"), Qt::CaseInsensitive) == 0;
}

// What the files of one recognition batch are: where, and how they are named.
struct RecognitionFiles {
    QString folder; // ending in "/"
    QString prefix;
    QString suffix;
    std::time_t since = 0;
};

// The recovery's own state: what it found, the files workers still recognise.
class Recovery {
public:
    explicit Recovery(const std::atomic<bool>* stop) : stop_(stop) {}

    RecoveredBatches run();

private:
    bool stopped() const { return stop_ && stop_->load(); }
    void recoverJournal(const QString& recordPath);
    // Makes what the journal holds into its file; true when the journal is done with.
    bool makeFile(const QString& recordPath, const Values& record, int parentFd, int journalFd, int lockFd,
                  const QString& parent, const QString& journal, const QString& fileName);
    void takeUpWork(const QString& recordPath);
    bool settleRecognitionFiles(const RecognitionFiles& files);
    bool settleRecognitionFilesIn(int dirFd, const QString& folder, const RecognitionFiles& files, int depth);
    void removeExportTemporaries(const QString& folder, const QString& name, const QString& suffix,
                                 std::time_t since);
    // Tells a journal that cannot be used, once: the record remembers what it was told.
    void tellOnce(const QString& recordPath, Values values, const QByteArray& key, const QString& folder,
                  const QString& reason);

    const std::atomic<bool>* stop_;
    RecoveredBatches recovered_;
    std::set<QString> beingRecognised_;
    bool lookedForWorkers_ = false;
};

RecoveredBatches Recovery::run() {
    const QString records = configSubFolder(kRecordFolder);
    if (!records.isEmpty()) {
        removeStaleRecordTemporaries(records);
        const QStringList entries = QDir(records).entryList({QStringLiteral("journal-*")}, QDir::Files);
        for (const QString& entry : entries) {
            if (stopped()) return recovered_;
            recoverJournal(records + entry);
        }
    }
    const QString work = configSubFolder(kWorkFolder);
    if (!work.isEmpty()) {
        removeStaleRecordTemporaries(work);
        for (const QString& entry : QDir(work).entryList(QDir::Files | QDir::NoDotAndDotDot)) {
            if (stopped()) return recovered_;
            if (!entry.startsWith(QLatin1Char('.'))) takeUpWork(work + entry);
        }
    }
    return recovered_;
}

void Recovery::tellOnce(const QString& recordPath, Values values, const QByteArray& key,
                        const QString& folder, const QString& reason) {
    VLBase_WriteInfo(VLBASE_INFOTYPE_ERROR, "interrupted batch in %s not usable: %s", local(folder).c_str(),
                     local(reason).c_str());
    if (values["told"] == QLatin1String(key)) return;
    recovered_.unusable.push_back({folder, reason});
    values["told"] = QString::fromLatin1(key);
    const QByteArray content = encodeValues(values);
    vl::replaceFileAtomically(local(recordPath), std::string_view(content.constData(), content.size()));
}

void Recovery::recoverJournal(const QString& recordPath) {
    QFile recordFile(recordPath);
    if (!recordFile.open(QIODevice::ReadOnly)) return;
    const QByteArray content = recordFile.read(1 << 16);
    recordFile.close();
    Values values = decodeValues(content);
    if (!values.count("journal")) {
        // A record of the path alone, as earlier versions wrote it (a line end tolerated).
        QByteArray path = content;
        while (path.endsWith('\n') || path.endsWith('\r'))
            path.chop(1);
        values.clear();
        values["journal"] = QString::fromLocal8Bit(path);
    }
    QString journal = values["journal"];
    while (journal.endsWith(QLatin1Char('/')))
        journal.chop(1);
    const int slash = journal.lastIndexOf(QLatin1Char('/'));
    const QString base = slash >= 0 ? journal.mid(slash + 1) : QString();
    const QString parent = slash >= 0 ? journal.left(slash + 1) : QString();
    const QRegularExpressionMatch named = kJournalName.match(base);
    if (!journal.startsWith(QLatin1Char('/')) || !named.hasMatch()) {
        // Names no journal folder of ours: nothing to look for.
        tellOnce(recordPath, values, "record", values["journal"],
                 Texts::tr("its record names no batch journal"));
        journal_files::forgetJournalRecord(recordPath);
        return;
    }
    const QString fileName = named.captured(1);
    const int parentFd = ::open(local(parent).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0) {
        // Away for now (an unplugged disk, an unmounted share, a renamed folder): kept for when it is
        // back.
        const bool away = errno == ENOENT || errno == ENOTDIR;
        tellOnce(recordPath, values, away ? "away" : "parent", parent,
                 away ? Texts::tr("its folder cannot be found; its pages are kept for when it is back")
                      : Texts::tr("its folder cannot be opened: %1").arg(errorText(resultOfErrno(errno))));
        return;
    }
    const int journalFd =
        ::openat(parentFd, local(base).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (journalFd < 0) {
        const int error = errno;
        if (error == ENOENT) {
            journal_files::forgetJournalRecord(recordPath); // its folder is there, the journal is gone
        } else if (error == ELOOP || error == ENOTDIR) {
            // A link or a file has taken its name: nothing of ours is there to use.
            tellOnce(recordPath, values, "taken", parent,
                     Texts::tr("something else has taken the name of its folder; that was left as it is"));
            journal_files::forgetJournalRecord(recordPath);
        } else {
            tellOnce(recordPath, values, "open", parent,
                     Texts::tr("it cannot be opened: %1").arg(errorText(resultOfErrno(error))));
        }
        ::close(parentFd);
        return;
    }
    struct stat info {};
    if (::fstat(journalFd, &info) != 0 || info.st_uid != ::geteuid()) {
        tellOnce(recordPath, values, "owner", parent,
                 Texts::tr("it belongs to another user; it was left as it is"));
        journal_files::forgetJournalRecord(recordPath);
        ::close(journalFd);
        ::close(parentFd);
        return;
    }
    int lockFd = ::openat(journalFd, kLock, O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    const bool lockGone = lockFd < 0 && errno == ENOENT;
    if (lockFd >= 0 && ::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        // A running copy's (or this one's): left alone.
        ::close(lockFd);
        ::close(journalFd);
        ::close(parentFd);
        return;
    }
    if (lockFd < 0 && !lockGone) {
        tellOnce(recordPath, values, "lock", parent,
                 Texts::tr("it cannot be opened: %1").arg(errorText(resultOfErrno(errno))));
        ::close(journalFd);
        ::close(parentFd);
        return;
    }
    if (makeFile(recordPath, values, parentFd, journalFd, lockFd, parent, journal, fileName)) {
        emptyJournalFolder(journalFd);
        ::unlinkat(parentFd, local(base).c_str(), AT_REMOVEDIR);
        journal_files::forgetJournalRecord(recordPath);
    }
    ::close(journalFd);
    ::close(parentFd);
}

// The file the journal noted as made just before it claimed its name, found in the journal's parent
// by its identity; empty when there is none (not claimed, or gone since).
QString claimedFile(int parentFd, int journalFd, const QString& parent) {
    QByteArray note;
    if (!readInside(journalFd, kMade, &note)) return QString();
    const QList<QByteArray> parts = note.trimmed().split(' ');
    bool goodDevice = false;
    bool goodInode = false;
    const qulonglong device = parts.value(0).toULongLong(&goodDevice);
    const qulonglong inode = parts.value(1).toULongLong(&goodInode);
    if (!goodDevice || !goodInode) return QString();
    for (const std::string& name : namesIn(parentFd)) {
        struct stat info {};
        if (::fstatat(parentFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
            static_cast<qulonglong>(info.st_dev) == device && static_cast<qulonglong>(info.st_ino) == inode)
            return parent + fromLocal(name.c_str());
    }
    return QString();
}

// The offers of a recovered file: the name it was opened under, then the next free numbers, all in
// the journal's parent folder.
NameOffers offersFrom(AquireIntoParam naming, const QString& first) {
    return [naming, first, step = 0]() mutable {
        if (step++ == 0) return naming.folder + first;
        if (naming.index == INT_MAX) return QString();
        ++naming.index;
        return freeBatchFilePath(naming.folder, naming);
    };
}

bool Recovery::makeFile(const QString& recordPath, const Values& record, int parentFd, int journalFd,
                        int lockFd, const QString& parent, const QString& journal, const QString& fileName) {
    const QString claimed = claimedFile(parentFd, journalFd, parent);
    QByteArray manifest;
    BatchJournal::Target target;
    const bool described = readInside(journalFd, journal_files::kManifest, &manifest);
    Values values = decodeValues(manifest);
    AquireIntoParam& naming = target.naming;
    // The file goes beside the journal, under the name the journal folder was made for: the
    // description decides neither.
    naming.folder = parent;
    naming.namePrefix = values["prefix"];
    naming.index = values["index"].toInt();
    naming.digits = values["digits"].toInt();
    // The suffix is the name's, whatever the description says: it decides what the file holds.
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    naming.suffix = dot > 0 ? fileName.mid(dot + 1) : QString();
    naming.saveParams.jpegQuality = values["jpegQuality"].toInt();
    naming.saveParams.tiffCompBW = values["tiffCompBW"].toInt();
    naming.saveParams.tiffCompClr = values["tiffCompClr"].toInt();
    naming.saveParams.tiffQuality = values["tiffQuality"].toInt();
    target.fileType = values["type"].toUInt();
    const bool recognition = target.fileType == VLIMGFMT_TYPE_TIFF && !isTiffSuffix(naming.suffix);
    struct stat manifestInfo {};
    const std::time_t since =
        ::fstatat(journalFd, journal_files::kManifest, &manifestInfo, AT_SYMLINK_NOFOLLOW) == 0
            ? manifestInfo.st_mtime
            : std::time(nullptr);
    const RecognitionFiles recognitionFiles{parent, naming.namePrefix, naming.suffix, since};

    if (!claimed.isEmpty() || lockFd < 0) {
        // Done already: the file took its name (or the journal was being removed after it did); only
        // the journal is left to go.
        if (!claimed.isEmpty()) recovered_.files << claimed;
        if (lockFd >= 0) ::close(lockFd);
        if (described && recognition && !settleRecognitionFiles(recognitionFiles))
            LeftWorkRecord(LeftWorkRecord::Kind::Recognition, parent, naming.namePrefix, naming.suffix, since)
                .leaveForNextStart();
        return true;
    }
    // A prefix that names no file of the folder leaves the file its first name alone.
    const bool furtherNames = bringBatchNamingIntoRange(naming);
    if (!furtherNames) naming.namePrefix.clear();
    const bool usable = described && bringBatchNamingIntoRange(naming) &&
                        (target.fileType == 0 || target.fileType == VLIMGFMT_TYPE_TIFF) &&
                        fileName != QLatin1String(".") && fileName != QLatin1String("..") &&
                        !fileName.contains(QLatin1Char('\\'));
    if (!usable) {
        tellOnce(recordPath, record, "manifest", parent,
                 described ? Texts::tr("its description names no file of a batch; its pages are kept")
                           : Texts::tr("its description cannot be read; its pages are kept"));
        ::close(lockFd);
        return false;
    }
    // While the file is made and settled, a kill leaves this note, so that the next start settles
    // the recognition batch's files still.
    std::unique_ptr<LeftWorkRecord> note;
    if (recognition)
        note = std::make_unique<LeftWorkRecord>(LeftWorkRecord::Kind::Recognition, parent, naming.namePrefix,
                                                naming.suffix, since);
    // Every access inside goes through the folder opened here, whatever takes its path meanwhile.
    const QString inside = QStringLiteral("/proc/self/fd/%1/").arg(journalFd);
    int pages = 0;
    QString made;
    QList<int> unreadable;
    const NameOffers offers = furtherNames
                                  ? offersFrom(naming, fileName)
                                  : NameOffers([first = naming.folder + fileName, offered = false]() mutable {
                                        if (offered) return QString();
                                        offered = true;
                                        return first;
                                    });
    const int result =
        BatchJournal::resume(inside, fileName, target, lockFd, QString(), offers, &made, &pages, &unreadable);
    if (!unreadable.isEmpty()) {
        recovered_.unreadable.append({made.isEmpty() ? parent + fileName : made, unreadable});
        VLBase_WriteInfo(VLBASE_INFOTYPE_WARNING, "interrupted batch: %d pages could not be read: %s",
                         static_cast<int>(unreadable.size()), local(journal).c_str());
    }
    if (result != VL_OK) {
        recovered_.lostPages += pages;
        recovered_.lastError = result;
        VLBase_WriteInfo(VLBASE_INFOTYPE_ERROR, "interrupted batch not recovered, result %d: %s", result,
                         local(journal).c_str());
        return false;
    }
    if (!made.isEmpty()) {
        VLBase_WriteInfo(VLBASE_INFOTYPE_DESC, "interrupted batch recovered: %s", local(made).c_str());
        recovered_.files << made;
    }
    if (recognition && !settleRecognitionFiles(recognitionFiles)) note->leaveForNextStart();
    return true;
}

bool Recovery::settleRecognitionFiles(const RecognitionFiles& files) {
    if (!lookedForWorkers_) {
        beingRecognised_ = filesBeingRecognised();
        lookedForWorkers_ = true;
    }
    const int dirFd = ::open(local(files.folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return errno == ENOENT; // gone with its files, or away for now
    const bool done = settleRecognitionFilesIn(dirFd, files.folder, files, 0);
    ::close(dirFd);
    return done;
}

// Settles the batch's files in the folder and the folders below it; false when one is still being
// recognised (to be looked at again at the next start).
bool Recovery::settleRecognitionFilesIn(int dirFd, const QString& folder, const RecognitionFiles& files,
                                        int depth) {
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(files.prefix) + QStringLiteral("[0-9]+\\.") +
        QRegularExpression::escape(files.suffix)));
    bool done = true;
    for (const std::string& entry : namesIn(dirFd)) {
        if (stopped()) return false; // the rest at the next start
        const QString name = fromLocal(entry.c_str());
        struct stat info {};
        if (::fstatat(dirFd, entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || info.st_uid != ::geteuid())
            continue;
        if (S_ISDIR(info.st_mode) && depth < kRecognitionDepth && !name.startsWith(QLatin1Char('.'))) {
            const int below = ::openat(dirFd, entry.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (below < 0) continue;
            done =
                settleRecognitionFilesIn(below, folder + name + QLatin1Char('/'), files, depth + 1) && done;
            ::close(below);
            continue;
        }
        if (!S_ISREG(info.st_mode) || info.st_mtime + kClockSlack < files.since ||
            !pattern.match(name).hasMatch())
            continue;
        const QString path = folder + name;
        if (beingRecognised_.count(path)) {
            done = false; // its worker still runs and settles it
            continue;
        }
        if (!holdsTiff(path)) continue; // recognised, or settled already
        QString renamedTo;
        const OcrQueue::Kept kept = OcrQueue::settleUnrecognisedFile(path, &renamedTo);
        recovered_.recognitionNotes << OcrQueue::unrecognisedFileNote(path, kept, renamedTo);
        if (!renamedTo.isEmpty())
            std::replace(recovered_.files.begin(), recovered_.files.end(), path, renamedTo);
        VLBase_WriteInfo(VLBASE_INFOTYPE_DESC, "interrupted recognition settled: %s", local(path).c_str());
    }
    return done;
}

void Recovery::removeExportTemporaries(const QString& folder, const QString& name, const QString& suffix,
                                       std::time_t since) {
    const int dirFd = ::open(local(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return;
    // The atomic file's temporaries of the export's files ("." + the name, its number when it is one
    // of several, eight hexadecimal digits and the suffix on either side), and those of the writers
    // that write them ("." once more, eight more digits, the suffix again).
    const QString dotSuffix =
        QStringLiteral("(\\.") + QRegularExpression::escape(suffix) + QStringLiteral(")?");
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("\\.{1,2}") + QRegularExpression::escape(name) + QStringLiteral("([0-9]{3,})?") +
        dotSuffix + QStringLiteral("\\.[0-9a-f]{8}") + dotSuffix + QStringLiteral("(\\.[0-9a-f]{8})?") +
        dotSuffix));
    for (const std::string& entry : namesIn(dirFd)) {
        struct stat info {};
        if (entry.front() != '.' || !pattern.match(fromLocal(entry.c_str())).hasMatch()) continue;
        if (::fstatat(dirFd, entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && info.st_mtime + kClockSlack >= since) {
            ::unlinkat(dirFd, entry.c_str(), 0);
            VLBase_WriteInfo(VLBASE_INFOTYPE_DESC, "temporary of an interrupted export removed: %s%s",
                             local(folder).c_str(), entry.c_str());
        }
    }
    ::close(dirFd);
}

void Recovery::takeUpWork(const QString& recordPath) {
    const int fd = ::open(local(recordPath).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd); // its owner still runs
        return;
    }
    QFile file;
    QByteArray content;
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) content = file.read(1 << 16);
    file.close();
    const Values values = decodeValues(content);
    const auto value = [&](const char* key) {
        const auto at = values.find(key);
        return at == values.end() ? QString() : at->second;
    };
    QString folder = value("folder");
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    const std::time_t since = static_cast<std::time_t>(value("since").toLongLong());
    bool done = true;
    if (folder.startsWith(QLatin1Char('/')) && !value("name").contains(QLatin1Char('/'))) {
        if (value("kind") == QLatin1String("export") && !value("name").isEmpty())
            removeExportTemporaries(folder, value("name"), value("suffix"), since);
        else if (value("kind") == QLatin1String("recognition") && !value("suffix").isEmpty())
            done = settleRecognitionFiles({folder, value("name"), value("suffix"), since});
    }
    if (done) ::unlink(local(recordPath).c_str());
    ::close(fd);
}

} // namespace

namespace journal_files {

QByteArray manifestOf(const BatchJournal::Target& target, const QString& name) {
    const AquireIntoParam& n = target.naming;
    return encodeValues({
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

int lockJournal(const QString& journal, bool create) {
    const int fd = ::open(local(journal + QLatin1String(kLock)).c_str(),
                          O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0), 0600);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void noteMadeFile(const QString& journal, const std::string& made) {
    struct stat info {};
    if (::stat(made.c_str(), &info) != 0) return;
    const QByteArray note = QByteArray::number(static_cast<qulonglong>(info.st_dev)) + ' ' +
                            QByteArray::number(static_cast<qulonglong>(info.st_ino)) + '\n';
    if (!vl::replaceFileAtomically(local(journal + QLatin1String(kMade)),
                                   std::string_view(note.constData(), note.size())))
        VLBase_WriteInfo(VLBASE_INFOTYPE_WARNING, "batch journal cannot note its file: %s",
                         local(journal).c_str());
}

std::function<void(const char*)>& stepForTests() {
    static std::function<void(const char*)> step;
    return step;
}

void removeJournalFolder(const QString& journal) {
    QString path = journal;
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const int fd = ::open(local(path).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    emptyJournalFolder(fd);
    ::close(fd);
    ::rmdir(local(path).c_str());
}

QString recordJournal(const QString& folder) {
    return writeNewRecord(configSubFolder(kRecordFolder), QStringLiteral("journal"),
                          encodeValues({{"journal", folder}}), nullptr);
}

void forgetJournalRecord(const QString& record) {
    if (!record.isEmpty()) ::unlink(local(record).c_str());
}

} // namespace journal_files

using namespace journal_files;

RecoveredBatches recoverBatchJournals(const std::atomic<bool>* stop) {
    return Recovery(stop).run();
}

LeftWorkRecord::LeftWorkRecord(Kind kind, const QString& folder, const QString& name, const QString& suffix,
                               std::time_t since) {
    const Values values = {
        {"kind", kind == Kind::Export ? QStringLiteral("export") : QStringLiteral("recognition")},
        {"folder", folder},
        {"name", name},
        {"suffix", suffix},
        {"since", QString::number(static_cast<qlonglong>(since))}};
    path_ = writeNewRecord(configSubFolder(kWorkFolder),
                           kind == Kind::Export ? QStringLiteral("export") : QStringLiteral("recognition"),
                           encodeValues(values), &lockFd_);
}

void LeftWorkRecord::leaveForNextStart() {
    path_.clear();
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
}

LeftWorkRecord::~LeftWorkRecord() {
    if (!path_.isEmpty()) ::unlink(local(path_).c_str());
    if (lockFd_ >= 0) ::close(lockFd_);
}

QString recoveredBatchesText(const RecoveredBatches& recovered, bool* warning) {
    QStringList lines;
    if (!recovered.files.isEmpty())
        //: %1 lists the files
        lines << Texts::tr("The pages of a batch scan that was interrupted were saved as %1")
                     .arg(recovered.files.join(QLatin1String(", ")));
    for (const RecoveredBatches::UnreadablePages& unreadable : recovered.unreadable) {
        QStringList numbers;
        for (const int page : unreadable.pages)
            numbers << QString::number(page);
        //: %1 lists page numbers, %2 is a file
        lines << (numbers.size() == 1
                      ? Texts::tr("Page %1 of %2, a batch scan that was interrupted, could not be read")
                      : Texts::tr("Pages %1 of %2, a batch scan that was interrupted, could not be read"))
                     .arg(numbers.join(QLatin1String(", ")), unreadable.file);
    }
    if (recovered.lostPages == 1)
        //: %1 is the reason
        lines << Texts::tr("1 page of a batch scan that was interrupted could not be saved yet: %1; "
                           "it is kept for the next start")
                     .arg(errorText(recovered.lastError));
    else if (recovered.lostPages > 1)
        //: %1 is the number of pages, %2 the reason
        lines << Texts::tr("%1 pages of a batch scan that was interrupted could not be saved yet: %2; "
                           "they are kept for the next start")
                     .arg(recovered.lostPages)
                     .arg(errorText(recovered.lastError));
    for (const RecoveredBatches::Unusable& unusable : recovered.unusable)
        //: %1 is a folder, %2 the reason
        lines << Texts::tr("A batch scan that was interrupted in %1 cannot be taken up: %2")
                     .arg(unusable.folder, unusable.reason);
    if (!recovered.recognitionNotes.isEmpty())
        //: %1 says what became of each file
        lines << Texts::tr("Text recognition of a batch scan that was interrupted did not end: %1")
                     .arg(recovered.recognitionNotes.join(QLatin1String("; ")));
    if (warning)
        *warning = recovered.lostPages > 0 || !recovered.unreadable.isEmpty() ||
                   !recovered.unusable.isEmpty() || !recovered.recognitionNotes.isEmpty();
    return lines.join(QLatin1Char('\n'));
}

BatchRecovery::BatchRecovery(QObject* parent) : QObject(parent) {}

BatchRecovery::~BatchRecovery() {
    worker_.stopAndWait();
}

void BatchRecovery::start() {
    worker_.start([](const Worker::Control& control) { return recoverBatchJournals(&control.stopFlag()); },
                  [this](RecoveredBatches recovered) {
                      if (recoveredBatchesText(recovered).isEmpty()) return;
                      emit found(recovered);
                  });
}
