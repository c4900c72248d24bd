/*
 * Keeps a growing file whole by tracking where its last finished page ends. append moves end_
 * forward, while pageWhole writes the trailer past end_ without counting it, so the next append
 * lands on top of it. A failed write in JournalFile goes through failPage, which takes the file
 * back to wholeEnd_ and seals it. For a file whose writer was killed, MappedFile gives the bytes
 * to examine and cutJournalFile makes the repair.
 */
#include "journal_file.h"

#include "errors.h"
#include "file_io.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vl::imgfmt {

namespace {

// Writes all of it at offset, through interruptions and short writes; false with errno set.
bool writeAllAt(int fd, const void* data, size_t size, uint64_t offset) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t written = ::pwrite(fd, bytes, size, off_t(offset));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            // pwrite answering 0 sets no errno, so one is given here: the callers choose their
            // error code by it.
            if (written == 0) errno = ENOSPC;
            return false;
        }
        bytes += written;
        size -= size_t(written);
        offset += uint64_t(written);
    }
    return true;
}

} // namespace

JournalFile::JournalFile(const std::string& path) : path_(path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0) failWriting(path, "cannot create " + path);
}

JournalFile::~JournalFile() {
    if (fd_ >= 0) ::close(fd_);
}

void JournalFile::append(const void* data, size_t size) {
    if (sealed_) fail(kCannotWrite, "the file is closed: " + path_);
    if (!writeAllAt(fd_, data, size, end_)) failPage();
    end_ += size;
}

void JournalFile::writeAt(uint64_t offset, const void* data, size_t size) {
    if (sealed_) fail(kCannotWrite, "the file is closed: " + path_);
    if (offset + size > end_) fail(kInvalidArgument, "write beyond the document: " + path_);
    if (!writeAllAt(fd_, data, size, offset)) failPage();
}

void JournalFile::pageWhole(const std::string& trailer) {
    if (sealed_) fail(kCannotWrite, "the file is closed: " + path_);
    // wholeEnd_ and trailer_ change only once the trailer is written: should that write fail,
    // failPage still cuts back to the page before and puts its trailer back.
    if (!trailer.empty() && !writeAllAt(fd_, trailer.data(), trailer.size(), end_)) failPage();
    wholeEnd_ = end_;
    trailer_ = trailer;
}

void JournalFile::failPage() {
    // The cut and the trailer's write may change errno, which must still name the first failure
    // when failWriting runs.
    const int error = errno;
    sealed_ = true;
    // Less room is needed after the cut than before it, so putting the trailer back succeeds on a
    // full disk too; should either fail, the completion at the next start cuts the file back.
    if (::ftruncate(fd_, off_t(wholeEnd_)) == 0 && !trailer_.empty())
        writeAllAt(fd_, trailer_.data(), trailer_.size(), wholeEnd_);
    end_ = wholeEnd_;
    errno = error;
    failWriting(path_, "cannot write a page: " + path_);
}

void JournalFile::sync() {
    // Sealed before the sync, so that nothing can be appended after a failed one either.
    sealed_ = true;
    if (::fsync(fd_) != 0) failWriting(path_, "cannot write " + path_);
}

MappedFile::MappedFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) fail(errno == ENOENT ? kFileMissing : kBadData, "cannot open " + path);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        fail(kBadData, "cannot read " + path);
    }
    size_ = size_t(info.st_size);
    // mmap refuses a length of 0, so an empty file keeps data_ null and the destructor has nothing
    // to unmap.
    if (size_ > 0) {
        void* mapped = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
        if (mapped == MAP_FAILED) {
            ::close(fd);
            fail(kBadData, "cannot read " + path);
        }
        data_ = static_cast<const uint8_t*>(mapped);
    }
    ::close(fd);
}

MappedFile::~MappedFile() {
    if (data_) ::munmap(const_cast<uint8_t*>(data_), size_);
}

void cutJournalFile(const std::string& path, uint64_t size, const std::string& tail, uint64_t patchAt,
                    const std::string& patch) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) failWriting(path, "cannot open " + path);
    // The cut comes first so that the tail starts exactly at size, and the sync last so that it
    // covers every write. A step that fails stops the rest.
    const bool done = ::ftruncate(fd, off_t(size)) == 0 &&
                      (tail.empty() || writeAllAt(fd, tail.data(), tail.size(), size)) &&
                      (patch.empty() || writeAllAt(fd, patch.data(), patch.size(), patchAt)) &&
                      ::fsync(fd) == 0;
    // Kept because close may change errno.
    const int error = errno;
    ::close(fd);
    if (!done) {
        errno = error;
        failWriting(path, "cannot complete " + path);
    }
}

} // namespace vl::imgfmt
