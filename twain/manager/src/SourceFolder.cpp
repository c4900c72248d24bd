/*
 * Decides which folder holds the data sources and collects the paths of the candidates in it.
 * Candidates are judged by name and file type alone; whether one really is a source shows when it
 * is loaded.
 */
#include "SourceFolder.h"

#include "c_free.h"
#include "twaindsm.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>

namespace vl::dsm {

namespace {

std::string folderOfThisLibrary() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&DSM_Entry), &info) == 0 || !info.dli_fname) return {};
    std::string file = info.dli_fname;
    // Symbolic links are resolved, so the folder is that of the real file. If realpath fails, the
    // name from dladdr is kept.
    if (const vl::CPtr<char, std::free> resolved{::realpath(file.c_str(), nullptr)}) {
        file = resolved.get();
    }
    auto slash = file.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : file.substr(0, slash);
}

bool endsWith(const std::string& text, const std::string& suffix) {
    // The strict comparison refuses a file named just ".ds".
    return text.size() > suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

std::string sourceFolder() {
    const char* configured = std::getenv(kTwainDsPathVariable);
    if (configured && *configured) return configured;
    return folderOfThisLibrary() + "/twain";
}

std::vector<std::string> findSourceFiles(const std::string& folder) {
    std::vector<std::string> files;
    const vl::CPtr<DIR, ::closedir> dir(::opendir(folder.c_str()));
    if (!dir) return files;
    std::string prefix = folder;
    if (prefix.empty() || prefix.back() != '/') prefix += '/';
    while (const dirent* entry = ::readdir(dir.get())) {
        std::string path = prefix + entry->d_name;
        struct stat info {};
        // stat follows links, so a link to a regular file counts, while a directory named "x.ds"
        // is skipped.
        if (!endsWith(entry->d_name, ".ds") || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        files.push_back(std::move(path));
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace vl::dsm
