// Files replaced only when complete: written under a unique temporary name in the target's folder,
// flushed to the disk, then renamed over the target, so readers see the old file or the new one,
// never a part. A file that must not replace anything claims its name instead: it takes the name
// only while no file has it, checked and taken in one step. A target named through symbolic links is
// the file they lead to: that file is replaced in its own folder and the links stay links. A file
// with other names (hard links) is never replaced, since its other names would keep the old content.
// Header-only, for every module including those that link nothing of ours.
#pragma once

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdio.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

namespace vl {

class AtomicFile {
public:
    // How the temporary file is named and what permissions the new file gets.
    struct Options {
        // Ends the temporary name with the target's extension, for writers that choose the format
        // by the file name.
        bool keepExtension = false;
        // The permissions of the new file; negative: those of the file being replaced, else what a
        // new file gets under the umask.
        int mode = -1;
        // Whether commit() flushes the file to the disk before the rename (a claim always does).
        // Without it readers still see the old file or the new one, and a process killed after the
        // commit loses nothing (the kernel holds what was written); only a power cut may lose the
        // new content. For files replaced often whose owner syncs them at moments of its own
        // (syncByName).
        bool sync = true;
    };

    // Creates the temporary file beside the target (beside the file it leads to when it is a symbolic
    // link); ok() tells whether that worked (errno then says why not).
    explicit AtomicFile(std::string target) : AtomicFile(std::move(target), Options{}) {}
    AtomicFile(std::string target, Options options) : given_(std::move(target)), target_(given_) {
        if (!target_.empty()) {
            target_ = followLinks(std::move(target_));
            if (target_.empty()) return; // a loop of links (errno ELOOP)
        }
        create(options);
    }
    // Without a commit the temporary file goes and the target stays as it was.
    ~AtomicFile() { discard(); }
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool ok() const { return !tempPath_.empty(); }
    // The file the commit replaces: the target as given, or the file its symbolic links lead to.
    const std::string& target() const { return target_; }
    // The temporary file, for writers that open files by name (they may also replace it).
    const std::string& tempPath() const { return tempPath_; }

    // A buffered stream on the temporary file, opened on first use; null when it cannot be.
    FILE* stream() {
        if (!stream_ && fd_ >= 0) {
            stream_ = ::fdopen(fd_, "wb");
            if (!stream_) return nullptr;
            fd_ = -1;
            std::setvbuf(stream_, nullptr, _IOFBF, 1 << 20);
        }
        return stream_;
    }

    // Appends bytes; false on a short write (errno set).
    bool write(const void* data, size_t size) {
        if (size == 0) return ok();
        FILE* out = stream();
        if (!out) return false;
        return std::fwrite(data, 1, size, out) == size;
    }
    bool write(std::string_view bytes) { return write(bytes.data(), bytes.size()); }

    // Flushes what was written through this object or by name to the disk and renames the
    // temporary file over the target. False when a step fails: the temporary file is gone then, the
    // target untouched, errno kept (EMLINK: the target has other names).
    bool commit() { return commitFrom(tempPath_); }

    // Why the file at `path` cannot be replaced without harm: EMLINK when it is a regular file with
    // other names (hard links), which a replacement would leave with the old content; else 0. A
    // symbolic link is judged by the file it leads to.
    static int replaceRefusal(const std::string& path) {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) return 0;
        return S_ISREG(info.st_mode) && info.st_nlink > 1 ? EMLINK : 0;
    }

    // The file that `path` leads to through symbolic links (the last part of the path only; the
    // folders may be links, the rename goes through them): the path as given when it is no link, the
    // link's target when it names none that exists yet. Empty with errno ELOOP after too many links.
    static std::string followLinks(std::string path) {
        // As many links as the kernel follows in one path.
        constexpr int kMaxLinks = 40;
        for (int hop = 0; hop <= kMaxLinks; ++hop) {
            struct stat info {};
            if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
            std::string link(static_cast<size_t>(info.st_size > 0 ? info.st_size : 64) + 1, '\0');
            ssize_t length = 0;
            // The link may have grown since lstat: read again with room to spare until it fits.
            while ((length = ::readlink(path.c_str(), link.data(), link.size())) >= 0 &&
                   static_cast<size_t>(length) == link.size())
                link.resize(link.size() * 2);
            if (length <= 0) return path;
            link.resize(static_cast<size_t>(length));
            if (link.front() == '/') {
                path = std::move(link);
            } else {
                // A relative link counts from the link's own folder.
                const size_t slash = path.find_last_of('/');
                path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + link;
            }
        }
        errno = ELOOP;
        return std::string();
    }

    // The same for a file a writer named itself beside the temporary name (such writers add an
    // extension of their own); the temporary file goes either way.
    bool commitFrom(const std::string& written) {
        if (!ok() || finished_) {
            errno = EINVAL;
            return false;
        }
        bool good = closeOwn();
        // The writer may have replaced the file by name, so the sync goes through the name.
        if (good && sync_) good = syncByName(written);
        if (good) {
            // Checked last, just before the rename, so a link made while the file was written counts.
            const int refusal = replaceRefusal(target_);
            if (refusal != 0) {
                errno = refusal;
                good = false;
            }
        }
        if (good) good = ::rename(written.c_str(), target_.c_str()) == 0;
        const int error = errno;
        if (written != tempPath_ || !good) ::unlink(written.c_str());
        if (good) {
            finished_ = true;
            if (written != tempPath_) ::unlink(tempPath_.c_str());
        } else {
            discard();
        }
        errno = error;
        return good;
    }

    // Gives the finished file the name `name` (in the target's folder) only while no file has it:
    // renameat2 with RENAME_NOREPLACE, or a hard link where the file system lacks it, so a file that
    // appeared since any earlier check is never replaced. A symbolic link, even one that leads
    // nowhere, holds its name. False with errno EEXIST when the name is taken: the finished file is
    // kept then, so another name can be claimed; any other failure discards it (errno kept).
    bool claim(const std::string& name) {
        if (!ok() || finished_) {
            errno = EINVAL;
            return false;
        }
        if (!synced_) {
            bool good = closeOwn();
            if (good) good = syncByName(tempPath_);
            if (!good) {
                discard();
                return false;
            }
            synced_ = true;
        }
        if (moveWithoutReplacing(tempPath_, name)) {
            finished_ = true;
            return true;
        }
        // The temporary file lies beside a link's target on another file system: a taken name
        // still reads as taken.
        struct stat taken {};
        if (errno == EXDEV && ::lstat(name.c_str(), &taken) == 0) errno = EEXIST;
        if (errno != EEXIST) discard();
        return false;
    }
    // claim() of the target's name as given: a symbolic link there holds the name like any file.
    bool commitNew() { return claim(given_); }

    // Moves the file `from` to `to` unless `to` exists (errno EEXIST then), in one step where the
    // file system allows.
    static bool moveWithoutReplacing(const std::string& from, const std::string& to) {
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
        // Without the flag (some network and user-space file systems) a hard link claims the name.
        if (::link(from.c_str(), to.c_str()) == 0) {
            ::unlink(from.c_str());
            return true;
        }
        if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return false;
        // Without hard links either: an empty file created exclusively holds the name, and the
        // finished file is renamed over that placeholder of ours.
        const int placeholder = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (placeholder < 0) return false;
        ::close(placeholder);
        if (::rename(from.c_str(), to.c_str()) == 0) return true;
        const int error = errno;
        ::unlink(to.c_str());
        errno = error;
        return false;
    }

    // Flushes the file or folder at `path` to the disk; false (errno set) when it cannot.
    static bool syncByName(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        const bool synced = ::fsync(fd) == 0;
        const int error = errno;
        ::close(fd);
        errno = error;
        return synced;
    }

private:
    // The longest temporary name: the file system's name limit less room for an extension that a
    // writer adds to the temporary name (".pdf"), so a target near the limit still gets one.
    static constexpr size_t kTempNameLimit = NAME_MAX - 8;

    // The stem cut to at most `limit` bytes, never inside a UTF-8 character.
    static std::string shortenedStem(const std::string& stem, size_t limit) {
        if (stem.size() <= limit) return stem;
        size_t end = limit;
        while (end > 0 && (static_cast<unsigned char>(stem[end]) & 0xC0) == 0x80)
            --end;
        return stem.substr(0, end);
    }

    void create(const Options& options) {
        sync_ = options.sync;
        if (target_.empty() || target_.back() == '/') {
            errno = EISDIR;
            return;
        }
        const size_t slash = target_.find_last_of('/');
        const std::string folder = slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
        const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
        size_t dot = options.keepExtension ? name.find_last_of('.') : std::string::npos;
        if (dot == 0) dot = std::string::npos;
        std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
        // ".", "." and the eight random digits around the stem and before the extension.
        constexpr size_t kFixedBytes = 10;
        // An extension that long names no format; the temporary name goes without it.
        if (extension.size() + kFixedBytes >= kTempNameLimit) extension.clear();
        const std::string stem =
            folder + "." +
            shortenedStem(name.substr(0, dot), kTempNameLimit - kFixedBytes - extension.size()) + ".";
        // Created as a new file would be (the umask applies), never over an existing one.
        std::random_device random;
        for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
            const std::string candidate = stem + suffix + extension;
            fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ >= 0)
                tempPath_ = candidate;
            else if (errno != EEXIST)
                return;
        }
        if (fd_ < 0) return;
        struct stat old {};
        if (options.mode >= 0) {
            ::fchmod(fd_, static_cast<mode_t>(options.mode));
        } else if (::stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
            // A replaced file keeps its permissions.
            ::fchmod(fd_, old.st_mode & 07777);
        }
    }

    // Closes the stream or descriptor of this object; false when buffered bytes could not be written.
    bool closeOwn() {
        bool good = true;
        if (stream_) {
            good = std::fflush(stream_) == 0 && !std::ferror(stream_);
            const int error = errno;
            good = std::fclose(stream_) == 0 && good;
            if (!good && error) errno = error;
            stream_ = nullptr;
        }
        if (fd_ >= 0) {
            good = ::close(fd_) == 0 && good;
            fd_ = -1;
        }
        return good;
    }

    void discard() {
        const int error = errno;
        closeOwn();
        if (ok() && !finished_) ::unlink(tempPath_.c_str());
        finished_ = true;
        errno = error;
    }

    std::string given_;  // the target as the caller named it
    std::string target_; // the file replaced: given_ with its symbolic links followed
    std::string tempPath_;
    int fd_ = -1;
    FILE* stream_ = nullptr;
    bool finished_ = false;
    bool synced_ = false; // closed and on the disk, waiting for a free name
    bool sync_ = true;    // Options::sync
};

// Replaces the file at `path` by `content`; false (errno set) when it could not, the old file then
// untouched.
inline bool replaceFileAtomically(const std::string& path, std::string_view content,
                                  AtomicFile::Options options = {}) {
    AtomicFile file(path, options);
    return file.ok() && file.write(content) && file.commit();
}

} // namespace vl
