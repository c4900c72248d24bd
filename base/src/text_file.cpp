#include "text_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vl::base {
namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) close(fd_);
    }
    int get() const { return fd_; }
    // Closes now and reports whether the close succeeded (it can report a late write error).
    bool closeNow() {
        int fd = fd_;
        fd_ = -1;
        return close(fd) == 0;
    }

private:
    int fd_;
};

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

std::string randomSuffix() {
    unsigned char bytes[6] = {};
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        unsigned value =
            static_cast<unsigned>(getpid()) ^ static_cast<unsigned>(reinterpret_cast<uintptr_t>(&bytes));
        for (auto& b : bytes)
            b = static_cast<unsigned char>(value >>= 3);
    }
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

// A symbolic link is kept: the file it points to is the one replaced.
std::string resolvedTarget(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved) return path;
    std::string target(resolved);
    std::free(resolved);
    return target;
}

} // namespace

FileRead readWholeFile(const std::string& path, std::string& content) {
    content.clear();
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return (errno == ENOENT || errno == ENOTDIR) ? FileRead::Missing : FileRead::Unreadable;
    // A folder, pipe or device is no settings file: reading it could block, replacing it would lose it.
    if (!S_ISREG(info.st_mode)) return FileRead::Unreadable;
    FileDescriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) return FileRead::Unreadable;
    char chunk[8192];
    for (;;) {
        ssize_t got = read(fd.get(), chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            content.clear();
            return FileRead::Unreadable;
        }
        if (got == 0) return FileRead::Read;
        content.append(chunk, static_cast<size_t>(got));
    }
}

bool replaceFileAtomically(const std::string& path, const std::string& content) {
    const std::string target = resolvedTarget(path);
    struct stat old {};
    const bool hadFile = stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);

    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        temporary = target + ".tmp" + randomSuffix();
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    FileDescriptor file(fd);
    bool written = writeAll(file.get(), content.data(), content.size());
    if (written && hadFile) fchmod(file.get(), old.st_mode & 07777);
    if (written) written = fsync(file.get()) == 0;
    if (!file.closeNow()) written = false;
    if (written && rename(temporary.c_str(), target.c_str()) == 0) return true;
    int error = errno;
    unlink(temporary.c_str());
    errno = error;
    return false;
}

} // namespace vl::base
