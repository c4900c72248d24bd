/*
 * Works on a folder through an open descriptor and system calls that take names relative to it, so
 * its path is not looked up again for each file. make() and open() return an object that owns two
 * descriptors, the folder's and its parent's; the second lets removeWhenEmpty() check and remove
 * the folder's name. An object without a folder, default made or moved from, holds -1 in both.
 * Callers learn the reason of a failure from errno, so several paths save it around their cleanup
 * calls, which may change it.
 */
#include "PrivateFolder.h"

#include "shared/ConfigAccess.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <unistd.h>

namespace {

std::string local(const QString& path) {
    return toLocal8BitString(path);
}

// path() joins parent and name without a separator of its own, so "/home/u" must be kept as
// "/home/u/".
QString withSlash(QString folder) {
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

} // namespace

PrivateFolder::PrivateFolder(int fd, int parentFd, QString parent, QString name)
    : fd_(fd), parentFd_(parentFd), parent_(withSlash(std::move(parent))), name_(std::move(name)) {}

PrivateFolder::~PrivateFolder() {
    close();
}

PrivateFolder::PrivateFolder(PrivateFolder&& other) noexcept
    : fd_(other.fd_), parentFd_(other.parentFd_), parent_(std::move(other.parent_)),
      name_(std::move(other.name_)) {
    // The source gives both descriptors up, or its destructor would close them under this object.
    other.fd_ = -1;
    other.parentFd_ = -1;
}

PrivateFolder& PrivateFolder::operator=(PrivateFolder&& other) noexcept {
    // Moving an object onto itself would otherwise close the very descriptors it is about to take.
    if (this != &other) {
        close();
        fd_ = other.fd_;
        parentFd_ = other.parentFd_;
        parent_ = std::move(other.parent_);
        name_ = std::move(other.name_);
        other.fd_ = -1;
        other.parentFd_ = -1;
    }
    return *this;
}

void PrivateFolder::close() {
    if (fd_ >= 0) ::close(fd_);
    if (parentFd_ >= 0) ::close(parentFd_);
    // A second call then closes nothing; the old number may by that time belong to another open
    // file.
    fd_ = -1;
    parentFd_ = -1;
}

QString PrivateFolder::freshName(const QString& stem) {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // One generator per thread, seeded at its first use, so callers on several threads need no
    // lock.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    QString name = stem;
    // Six picks from 62 characters give about 57 thousand million names. A clash stays possible,
    // so the name must still be created exclusively. The array's closing null is left out of the
    // choice.
    for (int i = 0; i < 6; ++i)
        name += QLatin1Char(kLetters[random() % (sizeof kLetters - 1)]);
    return name;
}

PrivateFolder PrivateFolder::make(const QString& parent, const QString& name) {
    const int parentFd = ::open(local(parent).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0) return {};
    // Fails with EEXIST for whatever already has the name, a link included, so an existing folder
    // is not taken over.
    if (::mkdirat(parentFd, local(name).c_str(), 0700) != 0) {
        const int error = errno;
        ::close(parentFd);
        errno = error;
        return {};
    }
    // The name is looked up again here, after the folder was made; O_NOFOLLOW refuses a link that
    // took its place meanwhile.
    const int fd = ::openat(parentFd, local(name).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        ::unlinkat(parentFd, local(name).c_str(), AT_REMOVEDIR);
        ::close(parentFd);
        errno = error;
        return {};
    }
    return PrivateFolder(fd, parentFd, parent, name);
}

PrivateFolder PrivateFolder::open(int parentFd, const QString& parent, const QString& name) {
    const int fd = ::openat(parentFd, local(name).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return {};
    // The caller keeps parentFd and may close it; the object owns and later closes this duplicate.
    const int parentCopy = ::fcntl(parentFd, F_DUPFD_CLOEXEC, 0);
    if (parentCopy < 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return {};
    }
    return PrivateFolder(fd, parentCopy, parent, name);
}

QString PrivateFolder::inside(const QString& file) const {
    // With descriptor 7, "a.txt" gives /proc/self/fd/7/a.txt, which works in this process while
    // the folder is open. The file is appended after arg(), so a percent sign in its name stays as
    // it is.
    return QStringLiteral("/proc/self/fd/%1/").arg(fd_) + file;
}

bool PrivateFolder::lock() {
    // The lock belongs to the open descriptor: it stays with the folder through a move and ends
    // when close() runs.
    return fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
}

namespace {

bool writeWhole(int fd, const QByteArray& bytes) {
    const char* at = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        // A write may take only part: of 10 bytes it may take 4, and the next round sends the 6
        // left from there.
        const ssize_t written = ::write(fd, at, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            // A write of nothing sets no errno, so a full disk is reported in its place.
            if (written == 0) errno = ENOSPC;
            return false;
        }
        at += written;
        left -= written;
    }
    return true;
}

} // namespace

bool PrivateFolder::writeNew(const char* file, const QByteArray& bytes) {
    const int fd = ::openat(fd_, file, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool written = writeWhole(fd, bytes);
    const int error = errno;
    // Closing can be the first call to report a failed write, so its result counts too.
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlinkat(fd_, file, 0);
        errno = written ? errno : error;
        return false;
    }
    return true;
}

bool PrivateFolder::replace(const char* file, const QByteArray& bytes) {
    // The temporary lies in the same folder, as a rename cannot cross file systems; for "list" it
    // is ".list." and six random characters.
    const std::string temporary = "." + std::string(file) + local(freshName(QStringLiteral(".")));
    const int fd =
        ::openat(fd_, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // Synced before the rename, or a crash could leave the final name on a file whose bytes never
    // reached the disk.
    bool good = writeWhole(fd, bytes) && ::fsync(fd) == 0;
    int error = errno;
    // close() stands first so that it also runs after a failed write.
    good = ::close(fd) == 0 && good;
    if (good) good = ::renameat(fd_, temporary.c_str(), fd_, file) == 0;
    if (!good) {
        error = errno;
        ::unlinkat(fd_, temporary.c_str(), 0);
        errno = error;
    }
    return good;
}

bool PrivateFolder::read(const char* file, QByteArray* bytes, qint64 limit) const {
    const int fd = ::openat(fd_, file, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    QFile opened;
    // From here QFile owns the descriptor and closes it on return; only a failed open leaves that
    // to this function.
    if (!opened.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    *bytes = opened.read(limit);
    return true;
}

bool PrivateFolder::stat(const char* file, struct stat* info) const {
    return ::fstatat(fd_, file, info, AT_SYMLINK_NOFOLLOW) == 0;
}

bool PrivateFolder::has(const char* file) const {
    // A link counts as present even when it points nowhere, because stat() looks at the link
    // itself.
    struct stat info {};
    return stat(file, &info);
}

std::vector<std::string> PrivateFolder::names() const {
    std::vector<std::string> names;
    // A descriptor of its own: reading the entries moves its position.
    const int own = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0) return names;
    // The stream takes the descriptor over and closedir() closes it. A folder that cannot be read
    // gives an empty list, just as an empty one does.
    DIR* dir = ::fdopendir(own);
    if (!dir) {
        ::close(own);
        return names;
    }
    while (const dirent* entry = ::readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    ::closedir(dir);
    return names;
}

bool PrivateFolder::remove(const char* file) {
    return ::unlinkat(fd_, file, 0) == 0;
}

bool PrivateFolder::removeWhenEmpty() {
    if (fd_ < 0 || parentFd_ < 0) return false;
    // Only the folder opened here: whatever took its name meanwhile stays.
    struct stat own {};
    struct stat named {};
    if (::fstat(fd_, &own) != 0 ||
        ::fstatat(parentFd_, local(name_).c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        own.st_dev != named.st_dev || own.st_ino != named.st_ino)
        return false;
    // With AT_REMOVEDIR this is an rmdir, which the system refuses while the folder has entries.
    return ::unlinkat(parentFd_, local(name_).c_str(), AT_REMOVEDIR) == 0;
}

bool moveWithoutReplacingAt(int fromFd, const std::string& from, int toFd, const std::string& to) {
    if (::renameat2(fromFd, from.c_str(), toFd, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // Only these codes mean that the flag is not supported. Others, EEXIST above all, are final
    // and must not reach the ways below.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
    // Without the flag (some network and user-space file systems) a hard link claims the name.
    if (::linkat(fromFd, from.c_str(), toFd, to.c_str(), 0) == 0) {
        ::unlinkat(fromFd, from.c_str(), 0);
        return true;
    }
    // A name taken since then ends here with EEXIST; only a lack of hard links goes on.
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return false;
    // Without hard links either: an empty file created exclusively holds the name, and the file is
    // renamed over that placeholder of ours.
    const int placeholder = ::openat(toFd, to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (placeholder < 0) return false;
    ::close(placeholder);
    if (::renameat(fromFd, from.c_str(), toFd, to.c_str()) == 0) return true;
    // The placeholder is removed again, so that a failed move does not leave the name taken by an
    // empty file.
    const int error = errno;
    ::unlinkat(toFd, to.c_str(), 0);
    errno = error;
    return false;
}
