// The running program's own file, as /proc/self/exe names it: its path and its name.
//
// Once the program's file is removed or replaced while it runs (an upgrade, a reinstall, a rebuild),
// the kernel appends " (deleted)" to the link's text; the path the program was started from is the
// text without it. A file whose own name ends that way is recognised by being the running file, and
// keeps its name.
//
// Header-only, for every module including the 32-bit data sources that link nothing of ours.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

namespace vl {
namespace running_program_detail {

// What the kernel appends to the program's link once its file was removed or replaced.
constexpr std::string_view kDeletedMarker = " (deleted)";

} // namespace running_program_detail

// The text of the link /proc/self/exe, whatever its length; false when it cannot be read.
inline bool readExecutableLink(std::string& path) {
    std::vector<char> area(256);
    for (;;) {
        const ssize_t got = ::readlink("/proc/self/exe", area.data(), area.size());
        if (got < 0) return false;
        if (static_cast<size_t>(got) < area.size()) {
            path.assign(area.data(), static_cast<size_t>(got));
            return true;
        }
        area.resize(area.size() * 2);
    }
}

// The link's text without the kernel's marker: the path the program was started from.
inline std::string withoutDeletedMarker(std::string path) {
    using running_program_detail::kDeletedMarker;
    if (path.size() <= kDeletedMarker.size() ||
        std::string_view(path).substr(path.size() - kDeletedMarker.size()) != kDeletedMarker)
        return path;
    struct stat running {};
    struct stat named {};
    if (::stat("/proc/self/exe", &running) == 0 && ::stat(path.c_str(), &named) == 0 &&
        running.st_dev == named.st_dev && running.st_ino == named.st_ino)
        return path;
    path.resize(path.size() - kDeletedMarker.size());
    return path;
}

// The path the running program was started from; empty when unknown.
inline std::string runningProgramPath() {
    std::string link;
    return readExecutableLink(link) ? withoutDeletedMarker(std::move(link)) : std::string();
}

// The running program's file name, without its folder; empty when unknown.
inline std::string runningProgramName() {
    const std::string path = runningProgramPath();
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace vl
