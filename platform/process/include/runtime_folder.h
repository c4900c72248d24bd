// A private runtime folder for a session that has none (a container, su, ssh without a login
// manager): Qt and the libraries below it want $XDG_RUNTIME_DIR, a folder of this user's alone, and
// warn on every start without one. The programs call ensureRuntimeFolder() first thing in main, before
// any thread starts (it sets the environment); what they start inherits the folder.
//
// The folder is "vorla-runtime-<uid>" in the temporary folder, made readable by this user only and
// kept for the next start (scripts/run uses the same one). One there that is not plainly this user's
// own (a link, another owner, open to others) is not used: a new one is made with mkdtemp instead.
//
// Header-only.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

namespace vl {
namespace runtime_folder_detail {

inline bool privateFolderOfOurs(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
           (info.st_mode & 07777) == 0700;
}

} // namespace runtime_folder_detail

// Sets XDG_RUNTIME_DIR to a private folder when it names no folder (unset, empty, or gone); a folder
// it names is left to its owner. The folder's path, or empty when none is set and none could be made.
inline std::string ensureRuntimeFolder() {
    using runtime_folder_detail::privateFolderOfOurs;
    if (const char* set = std::getenv("XDG_RUNTIME_DIR"); set && *set) {
        struct stat info {};
        if (::stat(set, &info) == 0 && S_ISDIR(info.st_mode)) return set;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = tmp && *tmp ? tmp : "/tmp";
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const std::string base = folder + "/vorla-runtime-" + std::to_string(::getuid());
    std::string chosen;
    if ((::mkdir(base.c_str(), 0700) == 0 || errno == EEXIST) && privateFolderOfOurs(base)) {
        chosen = base;
    } else {
        std::vector<char> pattern(base.begin(), base.end());
        const std::string suffix = "-XXXXXX";
        pattern.insert(pattern.end(), suffix.begin(), suffix.end());
        pattern.push_back('\0');
        if (!::mkdtemp(pattern.data())) return {};
        chosen = pattern.data();
    }
    ::setenv("XDG_RUNTIME_DIR", chosen.c_str(), 1);
    return chosen;
}

} // namespace vl
