// For tests of writes on a full disk: runs a piece of a test in a child process in which a folder is
// a small file system of its own (tmpfs in private user and mount namespaces), so the disk can be
// filled without touching a real one. Everything the piece plants and checks lives on that file
// system and goes with the child, so the piece does its own checks and answers 0 when all held.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

namespace vl::testing {

// The exit status of a piece run where no small file system can be made here.
constexpr int kNoSmallFileSystem = 77;

namespace detail {

inline bool writeText(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return written;
}

// In the child: its own mount namespace (and a user namespace when not root), then the tmpfs.
inline bool mountSmallFileSystem(const std::string& folder, size_t bytes) {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (uid != 0) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        writeText("/proc/self/setgroups", "deny");
        if (!writeText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !writeText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return false;
    } else if (::unshare(CLONE_NEWNS) != 0) {
        return false;
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
    return ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

} // namespace detail

// Runs `piece` in a child in which `folder` (an existing, empty folder) is a file system of `bytes`
// bytes. Answers the piece's result, kNoSmallFileSystem when the file system could not be made, or
// -1 when the child did not end normally. The piece must not need threads of the parent.
inline int runOnSmallFileSystem(const std::string& folder, size_t bytes, const std::function<int()>& piece) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (!detail::mountSmallFileSystem(folder, bytes)) ::_exit(kNoSmallFileSystem);
        const int result = piece();
        std::fflush(nullptr);
        ::_exit(result);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Fills the file system of `folder` with a file named `name`, then frees about `leftBytes` of it
// again, so that only so much room is left.
inline bool fillFileSystem(const std::string& folder, const std::string& name, size_t leftBytes) {
    const std::string path = folder + "/" + name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    char block[4096];
    std::memset(block, 0x5a, sizeof block);
    off_t size = 0;
    for (ssize_t written; (written = ::write(fd, block, sizeof block)) > 0;)
        size += written;
    const off_t kept = size > static_cast<off_t>(leftBytes) ? size - static_cast<off_t>(leftBytes) : 0;
    const bool ok = ::ftruncate(fd, kept) == 0;
    ::close(fd);
    return ok;
}

} // namespace vl::testing
