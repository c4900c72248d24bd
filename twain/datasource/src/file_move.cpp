#include "file_move.h"

#include "atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <fcntl.h>

namespace vlds {
namespace fs = std::filesystem;

int moveFileSilently(const std::string& source, const std::string& target) {
    // Paths are compared exactly: the file system tells letter cases apart.
    if (source == target) return 0;
    std::error_code ec;
    if (fs::equivalent(source, target, ec) && !ec) return 0;
    if (!fs::exists(source, ec)) return ENOENT;
    const fs::path targetPath(target);
    if (targetPath.has_parent_path()) {
        fs::create_directories(targetPath.parent_path(), ec);
        if (ec) return ec.value();
    }
    fs::rename(source, target, ec);
    if (!ec) return 0;
    if (ec.value() != EXDEV) return ec.value();
    // Another file system: copied beside the target (with the source's permissions) and renamed over
    // it, then the source removed; a failed copy leaves the file that was there before.
    ec.clear();
    vl::AtomicFile copy(target);
    if (!copy.ok()) return errno;
    fs::copy_file(source, copy.tempPath(), fs::copy_options::overwrite_existing, ec);
    if (ec) return ec.value();
    if (!copy.commit()) return errno;
    fs::remove(source, ec);
    return 0;
}

int renameNoReplace(const std::string& source, const std::string& target) {
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return 0;
    return errno;
}

} // namespace vlds
