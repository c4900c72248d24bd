/*
 * Keeps small records as text, one key=value line per entry, in files with random names inside one
 * folder. encode() builds the text from line(), and decode() and all() read it back; the rest
 * carries it to and from disk. The line end marks a line as complete, which lets readers skip one
 * that was cut short while being appended. A new record is written under a temporary name and gets
 * its final one afterwards, in the pattern that list() looks for.
 */
#include "RecordFiles.h"

#include "shared/ConfigAccess.h"
#include <TextBuffer.h>

#include "VLBase.h"

#include <atomic_file.h>

#include <QDir>
#include <QFile>
#include <QUrl>

#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace records {

namespace {

// Hidden temporaries of our own records, left by a kill while one was written: removed once older.
constexpr std::time_t kStaleTemporary = 600;

std::string local(const QString& path) {
    return toLocal8BitString(path);
}

// A name of 16 random hexadecimal digits after the prefix.
QString randomName(const QString& prefix) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    // Padded with zeros, so 255 gives 00000000000000ff and the names of one prefix are equally
    // long.
    return prefix + QStringLiteral("%1").arg(static_cast<qulonglong>(random()), 16, 16, QLatin1Char('0'));
}

} // namespace

QByteArray line(const QByteArray& key, const QString& value) {
    // Encoding hides line ends, "=" and "%" inside the value: "a b=1" is written as a%20b%3D1. The
    // key is written as it is, so it must contain neither "=" nor a line end.
    return key + '=' + QUrl::toPercentEncoding(value) + '\n';
}

QByteArray encode(const Values& values) {
    QByteArray text;
    for (const auto& [key, value] : values)
        text += line(key, value);
    return text;
}

Values decode(const QByteArray& text) {
    Values values;
    QList<QByteArray> lines = text.split('\n');
    // The last piece has no line end: whole only when the record is one line written without one (as
    // earlier versions wrote a record of a path), never a line an append left cut short.
    if (lines.size() > 1) lines.removeLast();
    for (QByteArray line : lines) {
        // Accepts lines ended by two characters; a carriage return within a value is written as
        // %0D and so is not lost here.
        if (line.endsWith('\r')) line.chop(1);
        const int equals = line.indexOf('=');
        // Lines without "=" or with nothing before it are skipped. Of a key that occurs twice the
        // last value stays; all() returns both.
        if (equals > 0)
            values[line.left(equals)] =
                QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(equals + 1)));
    }
    return values;
}

QStringList all(const QByteArray& text, const QByteArray& key) {
    QStringList found;
    QList<QByteArray> lines = text.split('\n');
    // Splitting gives at least one piece even for empty text, so there is something to remove.
    // Unlike in decode(), a single line without an end is dropped too.
    lines.removeLast(); // whole lines only
    // The "=" belongs to the match, so that "page" does not also find "pages=3".
    const QByteArray start = key + '=';
    for (const QByteArray& line : lines)
        if (line.startsWith(start))
            found << QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(start.size())));
    return found;
}

QString folder(const char* name) {
    QString config = QString::fromStdString(readGrowingBuffer([](char* buffer, unsigned int size) {
        return VLBase_GetConfigPath(buffer, size) == VL_OK ? FitResult::Fits : FitResult::TooSmall;
    }));
    if (config.isEmpty()) return QString();
    if (!config.endsWith(QLatin1Char('/'))) config += QLatin1Char('/');
    return config + QLatin1String(name) + QLatin1Char('/');
}

QString writeNew(const QString& folder, const QString& prefix, const QByteArray& content, int* lockFd) {
    if (folder.isEmpty()) {
        // No system call has failed here, so errno is set by hand for the caller.
        errno = ENOENT;
        return QString();
    }
    if (VLBase_CreateDir(local(folder).c_str()) != VL_OK) {
        if (errno == 0) errno = EACCES;
        return QString();
    }
    vl::AtomicFile file(local(folder + prefix));
    if (!file.ok() || !file.write(content.constData(), static_cast<size_t>(content.size()))) return QString();
    int lock = -1;
    if (lockFd) {
        // The lock is taken while the file still has its temporary name, so whoever finds the
        // record under its final name finds it locked already. O_APPEND makes later writes through
        // this descriptor add to the end.
        lock = ::open(file.tempPath().c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
        if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0) {
            if (lock >= 0) ::close(lock);
            return QString();
        }
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = randomName(folder + prefix + QLatin1Char('-'));
        if (file.claim(local(name))) {
            // The descriptor now belongs to the caller, and closing it gives up the lock.
            if (lockFd) *lockFd = lock;
            return name;
        }
        // Only a taken name is worth another try with new digits; another error would just repeat.
        if (errno != EEXIST) break;
    }
    const int error = errno;
    if (lock >= 0) ::close(lock);
    errno = error;
    return QString();
}

bool replace(const QString& path, const QByteArray& content) {
    return !path.isEmpty() &&
           vl::replaceFileAtomically(local(path), std::string_view(content.constData(), content.size()));
}

// Takes at most 1048576 bytes; a longer file is cut there and still counts as read.
bool read(const QString& path, QByteArray* content) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    *content = file.read(1 << 20);
    return true;
}

QStringList list(const QString& folder, const QString& prefix) {
    QStringList paths;
    if (folder.isEmpty()) return paths;
    // Without QDir::Hidden, names that begin with a dot are left out, so temporaries do not appear
    // as records.
    for (const QString& entry : QDir(folder).entryList({prefix + QStringLiteral("-*")}, QDir::Files))
        paths << folder + entry;
    return paths;
}

void remove(const QString& path) {
    if (!path.isEmpty()) ::unlink(local(path).c_str());
}

void removeStaleTemporaries(const QString& folder) {
    const int dirFd = ::open(local(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return;
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return;
    }
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        struct stat info {};
        if (entry->d_name[0] != '.' || std::string(entry->d_name) == "." ||
            std::string(entry->d_name) == "..")
            continue;
        // An entry may vanish between being listed and being looked at, as when its writer
        // finishes; it is passed over.
        if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        // Only this user's regular files go, and only when last changed more than 600 seconds ago:
        // at 600 a file stays, at 601 it is removed. This spares a record that another process is
        // writing just now.
        if (S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && info.st_mtime + kStaleTemporary < now)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

} // namespace records
