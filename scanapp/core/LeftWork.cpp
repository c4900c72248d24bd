#include "LeftWork.h"

#include "OcrQueue.h"
#include "PrivateFolder.h"
#include "RecordFiles.h"

#include "shared/ConfigAccess.h"

#include "VLBase.h"
#include "VLImgFmt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <set>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr const char* kWorkFolder = "left-work";
// The file of an export's folder that holds its token.
constexpr const char* kOwnerFile = ".export-owner";

std::string local(const QString& path) {
    return toLocal8BitString(path);
}

qint64 nanoseconds(const struct timespec& time) {
    return static_cast<qint64>(time.tv_sec) * 1000000000LL + time.tv_nsec;
}

// A noted file: "<size> <modified ns> <device> <inode> <path>".
QString fileNote(const QString& path, const struct stat& made) {
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(static_cast<qlonglong>(made.st_size))
        .arg(nanoseconds(made.st_mtim))
        .arg(static_cast<qulonglong>(made.st_dev))
        .arg(static_cast<qulonglong>(made.st_ino))
        .arg(path);
}

struct NotedFile {
    QString path;
    qint64 size = -1;
    qint64 modified = 0;
    quint64 device = 0;
    quint64 inode = 0;
};

bool parseFileNote(const QString& note, NotedFile* file) {
    const QStringList parts = note.split(QLatin1Char(' '));
    if (parts.size() < 5) return false;
    bool good[4] = {};
    file->size = parts[0].toLongLong(&good[0]);
    file->modified = parts[1].toLongLong(&good[1]);
    file->device = parts[2].toULongLong(&good[2]);
    file->inode = parts[3].toULongLong(&good[3]);
    file->path = note.section(QLatin1Char(' '), 4);
    return good[0] && good[1] && good[2] && good[3] && file->path.startsWith(QLatin1Char('/'));
}

// Whether the file stands under its noted name as it was noted.
bool stillAsNoted(const NotedFile& file) {
    struct stat info {};
    return ::lstat(local(file.path).c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           info.st_uid == ::geteuid() && info.st_size == file.size &&
           nanoseconds(info.st_mtim) == file.modified && static_cast<quint64>(info.st_dev) == file.device &&
           static_cast<quint64>(info.st_ino) == file.inode;
}

// The files named as the argument of a running text-recognition worker ("-filePath=<file>"), of
// any process (a running copy's workers): such a file is still being recognised, and is left to it.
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

// Whether the file (by its content) holds TIFF data.
bool holdsTiff(const QString& path) {
    uint32_t format = 0;
    return VLImgFmt_GetImgFmtTypeFromFileName(local(path).c_str(), &format) == VL_OK &&
           format == VLIMGFMT_TYPE_TIFF;
}

class LeftWork {
public:
    LeftWork(RecoveredBatches* recovered, const std::atomic<bool>* stop)
        : recovered_(recovered), stop_(stop) {}

    bool stopped() const { return stop_ && stop_->load(); }
    void takeUp(const QString& notePath);
    // Settles the file when it still holds TIFF data; false when its worker still runs.
    bool settle(const QString& path);

private:
    void removeExportFolder(const QString& folder, const QString& name, const QString& token);

    RecoveredBatches* recovered_;
    const std::atomic<bool>* stop_;
    std::set<QString> beingRecognised_;
    bool lookedForWorkers_ = false;
};

bool LeftWork::settle(const QString& path) {
    if (!lookedForWorkers_) {
        beingRecognised_ = filesBeingRecognised();
        lookedForWorkers_ = true;
    }
    if (beingRecognised_.count(path)) return false; // its worker still runs and settles it
    if (!holdsTiff(path)) return true;              // recognised, or settled already
    QString renamedTo;
    const OcrQueue::Kept kept = OcrQueue::settleUnrecognisedFile(path, &renamedTo);
    recovered_->recognitionNotes << OcrQueue::unrecognisedFileNote(path, kept, renamedTo);
    if (!renamedTo.isEmpty())
        std::replace(recovered_->files.begin(), recovered_->files.end(), path, renamedTo);
    VLBase_WriteInfo(VLBASE_INFOTYPE_DESC, "interrupted recognition settled: %s", local(path).c_str());
    return true;
}

// Only the export's own folder, opened without following a link, ours and holding the token it
// noted: what it holds goes, then the folder (one made just before the kill, its token not written
// yet, holds nothing and goes only when empty). A link or a folder of someone else's under its name
// stays as it is.
void LeftWork::removeExportFolder(const QString& folder, const QString& name, const QString& token) {
    if (!name.startsWith(QLatin1Char('.')) || name.contains(QLatin1Char('/')) ||
        !name.contains(QLatin1String(".export-")))
        return;
    const int parentFd = ::open(local(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0) return;
    PrivateFolder temporaries = PrivateFolder::open(parentFd, folder, name);
    ::close(parentFd);
    struct stat info {};
    if (!temporaries.ok() || ::fstat(temporaries.fd(), &info) != 0 || info.st_uid != ::geteuid()) return;
    QByteArray held;
    const bool known =
        !token.isEmpty() && temporaries.read(kOwnerFile, &held, 256) && QString::fromLatin1(held) == token;
    for (const std::string& entry : known ? temporaries.names() : std::vector<std::string>()) {
        struct stat file {};
        if (temporaries.stat(entry.c_str(), &file) && !S_ISDIR(file.st_mode))
            temporaries.remove(entry.c_str());
    }
    if (temporaries.removeWhenEmpty())
        VLBase_WriteInfo(VLBASE_INFOTYPE_DESC, "temporaries of an interrupted export removed: %s",
                         local(temporaries.path()).c_str());
}

void LeftWork::takeUp(const QString& notePath) {
    const int fd = ::open(local(notePath).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd); // its owner still runs
        return;
    }
    QFile file;
    QByteArray content;
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) content = file.read(1 << 20);
    file.close();
    records::Values values = records::decode(content);
    QString folder = values["folder"];
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    bool done = true;
    if (!folder.startsWith(QLatin1Char('/'))) {
        // Names nothing that could be ours.
    } else if (values["kind"] == QLatin1String("export")) {
        const QStringList made = records::all(content, "made");
        removeExportFolder(folder, values["name"], made.isEmpty() ? QString() : made.last());
    } else if (values["kind"] == QLatin1String("recognition")) {
        for (const QString& note : records::all(content, "file")) {
            if (stopped()) {
                done = false; // the rest at the next start
                break;
            }
            NotedFile noted;
            if (!parseFileNote(note, &noted) || !stillAsNoted(noted)) continue; // recognised, or changed
            done = settle(noted.path) && done;
        }
    }
    if (done) ::unlink(local(notePath).c_str());
    ::close(fd);
}

} // namespace

LeftWorkRecord::LeftWorkRecord(Kind kind, const QString& folder, const QString& name) {
    const QString kindName = kind == Kind::Export ? QStringLiteral("export") : QStringLiteral("recognition");
    records::Values values = {{"kind", kindName}, {"folder", folder}};
    if (!name.isEmpty()) values["name"] = name;
    path_ = records::writeNew(records::folder(kWorkFolder), kindName, records::encode(values), &lockFd_);
    if (path_.isEmpty())
        VLBase_WriteInfo(VLBASE_INFOTYPE_ERROR, "note of work for the next start not written: %s",
                         local(folder).c_str());
}

void LeftWorkRecord::noteFile(const QString& path, const struct stat& made) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (lockFd_ < 0) return;
    // Appended whole lines: a line a kill cuts short is not read.
    const QByteArray line = records::line("file", fileNote(path, made));
    if (::write(lockFd_, line.constData(), static_cast<size_t>(line.size())) != line.size())
        VLBase_WriteInfo(VLBASE_INFOTYPE_ERROR, "file not noted for the next start: %s", local(path).c_str());
}

void LeftWorkRecord::noteFolder(const QString& token) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (lockFd_ < 0) return;
    const QByteArray line = records::line("made", token);
    if (::write(lockFd_, line.constData(), static_cast<size_t>(line.size())) != line.size())
        VLBase_WriteInfo(VLBASE_INFOTYPE_ERROR, "folder not noted for the next start");
}

void LeftWorkRecord::leaveForNextStart() {
    std::lock_guard<std::mutex> lock(mutex_);
    path_.clear();
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
}

LeftWorkRecord::~LeftWorkRecord() {
    if (!path_.isEmpty()) ::unlink(local(path_).c_str());
    if (lockFd_ >= 0) ::close(lockFd_);
}

void takeUpLeftWork(RecoveredBatches* recovered, const std::atomic<bool>* stop) {
    const QString notes = records::folder(kWorkFolder);
    if (notes.isEmpty()) return;
    records::removeStaleTemporaries(notes);
    LeftWork work(recovered, stop);
    for (const QString& entry : QDir(notes).entryList(QDir::Files | QDir::NoDotAndDotDot)) {
        if (work.stopped()) return;
        if (!entry.startsWith(QLatin1Char('.'))) work.takeUp(notes + entry);
    }
}

bool settleRecognitionFile(const QString& file, RecoveredBatches* recovered) {
    return LeftWork(recovered, nullptr).settle(file);
}
