/*
 * Construction reserves an empty temporary file, write fills it, and commit puts it in the
 * target's place with a single rename. Write has to come before commit unless commit is given
 * another finished file. Destruction without a successful commit removes the temporary file and
 * leaves the target as it was.
 */
#include "atomic_file.h"

#include "errors.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace vl::imgproc {

namespace {

constexpr int kNameAttempts = 100;

std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string nameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

AtomicFile::AtomicFile(const std::string& target) : target_(target) {
    if (target.empty() || target.back() == '/') fail(kInvalidArgument, "no file name");
    std::random_device random;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%08x", unsigned(random()));
        // Staying in the target's folder keeps the later rename within one directory: /a/b.pdf
        // gives /a/.b.pdf.0012abcd.
        const std::string candidate = folderOf(target) + "." + nameOf(target) + suffix;
        // Created with the usual permissions (umask applies), never over an existing file.
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            temp_ = candidate;
            return;
        }
        // Only a name already taken is worth another try; a missing folder or denied access ends
        // the loop.
        if (errno != EEXIST) break;
    }
    fail(kOcrFailed, "cannot write beside " + target);
}

AtomicFile::~AtomicFile() {
    if (!committed_) ::unlink(temp_.c_str());
}

void AtomicFile::write(const std::string& bytes) {
    const int fd = ::open(temp_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) fail(kOcrFailed, "cannot write " + temp_);
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    // Flushed before commit can rename it, so a late disk error surfaces while the target is still
    // untouched.
    const bool flushed = ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (done != bytes.size() || !flushed || !closed) fail(kOcrFailed, "cannot write " + temp_);
}

void AtomicFile::commit(const std::string& from) {
    const std::string& source = from.empty() ? temp_ : from;
    if (::rename(source.c_str(), target_.c_str()) != 0) fail(kOcrFailed, "cannot replace " + target_);
    // When another file was renamed, the reserved one is left over, and the destructor skips it
    // once committed_ is set.
    if (source != temp_) ::unlink(temp_.c_str());
    committed_ = true;
}

} // namespace vl::imgproc
