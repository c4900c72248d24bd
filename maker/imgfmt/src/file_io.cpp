/*
 * Reads files whole or by their head, writes them through one of two targets, and turns failures
 * into result codes. AtomicTarget collects the data in a temporary file that replaces the target
 * on commit; DirectTarget writes to the path itself. Both take writes, then one commit, which
 * refuses an empty result. Write failures go through failWriting, which reads errno, so it must be
 * called before anything else can change errno.
 */
#include "file_io.h"

#include "c_free.h"
#include "errors.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace vl::imgfmt {

// Follows symbolic links; a folder or device counts as not existing.
bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

namespace {

// Less free space than this after a failed write counts as a full disk.
constexpr unsigned long long kNearlyFullBytes = 64 * 1024;

bool isOnFullFileSystem(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    // Asks about the folder, as the file itself may not exist: "/a/b.tif" gives "/a/", a bare name
    // the current folder.
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    struct statvfs fs {};
    // No answer counts as not full, which leaves the caller's code as it is.
    if (::statvfs(folder.c_str(), &fs) != 0) return false;
    return static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize < kNearlyFullBytes;
}

} // namespace

void failWriting(const std::string& path, const std::string& what) {
    // Saved first, because the access calls below may change it.
    const int error = errno;
    // A file of the name that exists and refuses writing is the file's own fault, not its folder's.
    const bool refusedFile = (error == EACCES || error == EPERM) && ::access(path.c_str(), F_OK) == 0 &&
                             ::access(path.c_str(), W_OK) != 0;
    const int code = refusedFile ? kCannotWrite : writeFailureCodeOf(error);
    // Only the general code is looked at again: an I/O error with 10 KB left is reported as a full
    // disk, while a missing folder keeps its own code.
    if (code == kCannotWrite && isOnFullFileSystem(path)) fail(kDiskFull, what);
    fail(code, what);
}

static FILE* openForReading(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file) return file;
    // Callers tell a missing file (9) from one that is there but can't be opened (11).
    if (errno == ENOENT || errno == ENOTDIR) fail(kFileMissing, "no such file: " + path);
    fail(kBadData, "cannot read " + path);
}

Bytes readWholeFile(const std::string& path) {
    const FilePtr owner(openForReading(path));
    FILE* const file = owner.get();
    Bytes bytes;
    struct stat st {};
    // The size is just a first guess; the reading below copes with one that is too small, too
    // large or absent.
    if (::fstat(fileno(file), &st) == 0 && st.st_size > 0) bytes.resize(size_t(st.st_size));
    size_t used = std::fread(bytes.data(), 1, bytes.size(), file);
    // A file that grew since fstat (or reports no size) is read on in chunks.
    uint8_t chunk[65536];
    size_t got;
    // Goes on only if the guess was filled completely. For a file of 100 bytes that has grown to
    // 150, the first read gives 100, the loop 50 and then 0, which ends it. Both sides of the test
    // grow by got, so they stay equal.
    while (used == bytes.size() && (got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
        used += got;
    }
    if (std::ferror(file)) fail(kBadData, "cannot read " + path);
    // Drops the unread tail when the file turned out shorter than its reported size.
    bytes.resize(used);
    return bytes;
}

Bytes readFileHead(const std::string& path, size_t count) {
    const FilePtr file(openForReading(path));
    Bytes bytes(count);
    // A file shorter than count gives just the bytes it has.
    bytes.resize(std::fread(bytes.data(), 1, count, file.get()));
    return bytes;
}

AtomicTarget::AtomicTarget(const std::string& target) : file_(target) {
    if (target.empty() || target.back() == '/') fail(kCannotWrite, "no file name: " + target);
    if (!file_.ok()) failWriting(target, "cannot create a file beside " + target);
}

FILE* AtomicTarget::stream() {
    FILE* stream = file_.stream();
    if (!stream) failWriting(tempPath(), "cannot write " + tempPath());
    return stream;
}

void AtomicTarget::write(const void* data, size_t size) {
    if (!file_.write(data, size)) failWriting(tempPath(), "cannot write " + tempPath());
}

void AtomicTarget::commit() {
    // Whatever went through the stream counts, so it is flushed before the size is looked at.
    if (FILE* open = file_.stream(); open && std::fflush(open) != 0)
        failWriting(tempPath(), "cannot write " + tempPath());
    struct stat st {};
    // Checked before the replacement, so an empty result leaves an existing target as it was.
    if (::stat(tempPath().c_str(), &st) != 0 || st.st_size == 0)
        fail(kCannotWrite, "nothing written for " + file_.target());
    const std::string target = file_.target();
    if (!file_.commit()) failWriting(target, "cannot replace " + target);
}

DirectTarget::DirectTarget(const std::string& path) : path_(path) {
    // An existing file is emptied right here, before the first write. O_NOFOLLOW makes the open
    // fail when the path's last part is a symbolic link.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) failWriting(path, "cannot write " + path);
    stream_ = ::fdopen(fd, "wb");
    // When fdopen fails the descriptor still has to be closed here; errno is carried across that
    // close for failWriting.
    if (!stream_) {
        const int error = errno;
        ::close(fd);
        errno = error;
        failWriting(path, "cannot write " + path);
    }
    // A 1 MiB buffer; it has to be set before the stream is first used.
    std::setvbuf(stream_, nullptr, _IOFBF, 1 << 20);
}

DirectTarget::~DirectTarget() {
    // Still open only when commit was not reached; the file then stays with whatever was written.
    if (stream_) std::fclose(stream_);
}

void DirectTarget::write(const void* data, size_t size) {
    if (size != 0 && std::fwrite(data, 1, size, stream_) != size) failWriting(path_, "cannot write " + path_);
}

void DirectTarget::commit() {
    // ferror also catches an earlier write that failed, even if this flush succeeds.
    const bool flushed = std::fflush(stream_) == 0 && !std::ferror(stream_);
    // The position has to be asked for while the stream is open; after writing in sequence it
    // equals the file's size.
    const long size = flushed ? std::ftell(stream_) : 0;
    const int error = errno;
    const bool closed = std::fclose(stream_) == 0;
    // Cleared even when fclose failed, since the stream is gone either way and the destructor must
    // not close it again.
    stream_ = nullptr;
    if (!flushed || !closed) {
        // Restores the errno of the failed flush, which fclose may have overwritten; otherwise
        // that of fclose stands.
        if (!flushed) errno = error;
        failWriting(path_, "cannot write " + path_);
    }
    if (size <= 0) fail(kCannotWrite, "nothing written for " + path_);
}

} // namespace vl::imgfmt
