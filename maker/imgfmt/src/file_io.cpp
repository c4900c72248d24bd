#include "file_io.h"

#include "errors.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace vl::imgfmt {

namespace {

// The process's umask, read without changing it (umask() would race with other threads).
mode_t currentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) return mode_t(std::stoul(line.substr(6), nullptr, 8));
    }
    return 022;
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string baseNameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

static FILE* openForReading(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file) return file;
    if (errno == ENOENT || errno == ENOTDIR) fail(kFileMissing, "no such file: " + path);
    fail(kBadData, "cannot read " + path);
}

Bytes readWholeFile(const std::string& path) {
    FILE* file = openForReading(path);
    Bytes bytes;
    struct stat st {};
    if (::fstat(fileno(file), &st) == 0 && st.st_size > 0) bytes.resize(size_t(st.st_size));
    size_t used = std::fread(bytes.data(), 1, bytes.size(), file);
    // A file that grew since fstat (or reports no size) is read on in chunks.
    uint8_t chunk[65536];
    size_t got;
    while (used == bytes.size() && (got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
        used += got;
    }
    const bool failed = std::ferror(file);
    std::fclose(file);
    if (failed) fail(kBadData, "cannot read " + path);
    bytes.resize(used);
    return bytes;
}

Bytes readFileHead(const std::string& path, size_t count) {
    FILE* file = openForReading(path);
    Bytes bytes(count);
    bytes.resize(std::fread(bytes.data(), 1, count, file));
    std::fclose(file);
    return bytes;
}

AtomicFile::AtomicFile(std::string target) : target_(std::move(target)) {
    if (target_.empty() || target_.back() == '/') fail(kCannotWrite, "no file name: " + target_);
    std::string pattern = folderOf(target_) + "." + baseNameOf(target_) + ".XXXXXX";
    fd_ = ::mkstemp(pattern.data());
    if (fd_ < 0) fail(kCannotWrite, "cannot create a file beside " + target_);
    tempPath_ = pattern;
    // Keep the permissions of the file being replaced, else what a new file would get.
    struct stat st {};
    const mode_t mode = ::stat(target_.c_str(), &st) == 0 ? (st.st_mode & 07777) : (0666 & ~currentUmask());
    ::fchmod(fd_, mode);
}

AtomicFile::~AtomicFile() {
    closeStream();
    if (!committed_) ::unlink(tempPath_.c_str());
}

FILE* AtomicFile::stream() {
    if (!stream_) {
        stream_ = ::fdopen(fd_, "wb");
        if (!stream_) fail(kCannotWrite, "cannot write " + tempPath_);
        fd_ = -1;
        std::setvbuf(stream_, nullptr, _IOFBF, 1 << 20);
    }
    return stream_;
}

void AtomicFile::write(const void* data, size_t size) {
    if (size && std::fwrite(data, 1, size, stream()) != size) fail(kCannotWrite, "cannot write " + tempPath_);
}

void AtomicFile::closeStream() {
    if (stream_) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

void AtomicFile::commit() {
    bool ok = true;
    if (stream_) {
        ok = std::fflush(stream_) == 0 && !std::ferror(stream_);
        ok = (std::fclose(stream_) == 0) && ok;
        stream_ = nullptr;
    }
    if (fd_ >= 0) {
        ok = (::close(fd_) == 0) && ok;
        fd_ = -1;
    }
    if (!ok) fail(kCannotWrite, "cannot write " + tempPath_);
    struct stat st {};
    if (::stat(tempPath_.c_str(), &st) != 0 || st.st_size == 0)
        fail(kCannotWrite, "nothing written for " + target_);
    if (::rename(tempPath_.c_str(), target_.c_str()) != 0) fail(kCannotWrite, "cannot replace " + target_);
    committed_ = true;
}

} // namespace vl::imgfmt
