#include "text_file.h"

#include "atomic_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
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

private:
    int fd_;
};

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
    // A symbolic link stays a link: the atomic file replaces the file it leads to.
    return vl::replaceFileAtomically(path, content);
}

} // namespace vl::base
