// For tests of what an ordinary user may write: root writes every file it reaches, whatever its mode,
// so a test running as root makes the attempt in a child process running as the unprivileged user
// "nobody"; a test running as an ordinary user makes it in its own process.
#pragma once

#include <dirent.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vl::testing {

// The answer of asUnprivilegedUser when root could not become an ordinary user here.
constexpr int kNoUnprivilegedUser = 78;

namespace detail {

constexpr uid_t kNobody = 65534;

// Gives every entry below `folder` (not following links) to `user`.
inline void handOver(const std::string& folder, uid_t user) {
    DIR* dir = ::opendir(folder.c_str());
    while (dirent* entry = dir ? ::readdir(dir) : nullptr) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string inside = folder + "/" + name;
        if (::lchown(inside.c_str(), user, user) != 0) continue;
        struct stat info {};
        if (::lstat(inside.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) handOver(inside, user);
    }
    if (dir) ::closedir(dir);
}

} // namespace detail

// Runs `body` as an ordinary user and answers its result: in this process when it is not root's;
// as root, in a child running as "nobody", with `folder` opened to that user (and the folders above
// it passable, their modes restored afterwards), answering the child's exit status,
// kNoUnprivilegedUser when it could not drop its rights, -1 when it did not end normally. With
// `ownsFiles` the files planted below `folder` are given to that user first, as the user's own. The
// body must not need threads of the parent and does its own checks (answers 0 when all held).
inline int asUnprivilegedUser(const std::string& folder, const std::function<int()>& body,
                              bool ownsFiles = false) {
    if (::geteuid() != 0) return body();
    char* real = ::realpath(folder.c_str(), nullptr);
    if (!real) return -1;
    const std::string target = real;
    std::free(real);
    std::vector<std::pair<std::string, mode_t>> opened;
    for (std::string at = target; !at.empty() && at != "/"; at = at.substr(0, at.rfind('/'))) {
        struct stat info {};
        if (::stat(at.c_str(), &info) != 0) return -1;
        const mode_t wanted = at == target ? 0777 : (info.st_mode | S_IXOTH) & 07777;
        if ((info.st_mode & 07777) == wanted) continue;
        opened.emplace_back(at, info.st_mode & 07777);
        ::chmod(at.c_str(), wanted);
    }
    if (ownsFiles) detail::handOver(target, detail::kNobody);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(detail::kNobody) != 0 || ::setuid(detail::kNobody) != 0)
            ::_exit(kNoUnprivilegedUser);
        const int result = body();
        std::fflush(nullptr);
        ::_exit(result);
    }
    int status = 0;
    const bool ended = child > 0 && ::waitpid(child, &status, 0) == child;
    for (const auto& [path, mode] : opened)
        ::chmod(path.c_str(), mode);
    return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace vl::testing
