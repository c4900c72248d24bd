// File name helpers and the creation and removal of folders and files.
#include "service_support.h"

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

using namespace vl::base;

namespace {

using PathTransform = bool (*)(std::string_view, std::string&);

// Shared road of the exports that derive one text from a path.
int answerFromPath(const char* path, char* buffer, unsigned int length, PathTransform transform) {
    if (!path || !buffer || length == 0) return VL_INVALID_ARG;
    return guardedExport([&]() -> int {
        std::string result;
        // A transform that finds nothing to return reports false, and the caller's buffer is then
        // left unwritten.
        if (!transform(path, result)) return VL_FAILURE;
        return copyWhole(result, buffer, length);
    });
}

// The dot of the extension, or npos when the last dot belongs to a folder name or there is none.
size_t extensionDot(std::string_view path) {
    size_t dot = path.rfind('.');
    if (dot == std::string_view::npos) return dot;
    // A separator after the dot puts the dot in a folder name: in "/a.b/c" the last dot is at 2
    // and a slash follows at 4, so there is no extension.
    if (path.find_first_of("/\\", dot + 1) != std::string_view::npos) return std::string_view::npos;
    return dot;
}

} // namespace

// A path without a separator fails instead of coming back whole, and one that ends in a separator
// gives an empty name.
extern "C" VLBASE_API int VLBase_GetFileName(const char* path, char* buffer, unsigned int length) {
    return answerFromPath(path, buffer, length, [](std::string_view p, std::string& out) {
        size_t separator = lastSeparator(p);
        if (separator == std::string_view::npos) return false;
        out = std::string(p.substr(separator + 1));
        return true;
    });
}

extern "C" VLBASE_API int VLBase_GetFilePath(const char* path, char* buffer, unsigned int length) {
    return answerFromPath(path, buffer, length, [](std::string_view p, std::string& out) {
        size_t separator = lastSeparator(p);
        if (separator == std::string_view::npos) return false;
        // The separator stays on the folder, so a file name can be appended directly: "a/b.c"
        // gives "a/".
        out = std::string(p.substr(0, separator + 1));
        return true;
    });
}

extern "C" VLBASE_API int VLBase_GetFilePrefix(const char* path, char* buffer, unsigned int length) {
    return answerFromPath(path, buffer, length, [](std::string_view p, std::string& out) {
        // With no extension the count is npos, which substr() takes as the rest, so the path comes
        // back whole; "a/b.tar.gz" gives "a/b.tar".
        out = std::string(p.substr(0, extensionDot(p)));
        return true;
    });
}

extern "C" VLBASE_API int VLBase_GetFileSuffix(const char* path, char* buffer, unsigned int length) {
    return answerFromPath(path, buffer, length, [](std::string_view p, std::string& out) {
        size_t dot = extensionDot(p);
        // Here a missing extension is a failure, while a path ending in a dot gives an empty
        // suffix.
        if (dot == std::string_view::npos) return false;
        out = std::string(p.substr(dot + 1));
        return true;
    });
}

extern "C" VLBASE_API int VLBase_StandardiseFileName(const char* path, char* buffer, unsigned int length) {
    return answerFromPath(path, buffer, length, [](std::string_view p, std::string& out) {
        out.clear();
        // Comparing with the last character written folds a run of separators into one slash,
        // leading ones included: "//a//b" becomes "/a/b".
        for (char c : p) {
            if (!isSeparator(c)) {
                out += c;
            } else if (out.empty() || out.back() != '/') {
                out += '/';
            }
        }
        return true;
    });
}

extern "C" VLBASE_API int VLBase_CreateDir(const char* path) {
    if (!path) return VL_INVALID_ARG;
    return guardedExport([&]() -> int {
        std::error_code error;
        // An existing folder is no error here, and the error_code form reports file system
        // failures without throwing.
        std::filesystem::create_directories(path, error);
        struct stat info {};
        if (!error && stat(path, &info) == 0 && S_ISDIR(info.st_mode)) return VL_OK;
        unsigned int code =
            error ? static_cast<unsigned int>(error.value()) : static_cast<unsigned int>(ENOTDIR);
        VLBase_WriteInfo(VLBASE_INFOTYPE_ERROR, "VLBase_CreateDir: mkdir fail, %s errno=%u", path, code);
        // Codes other than a long name, a full disk or a spent quota come back as
        // VL_ACCESS_DENIED.
        if (code == ENAMETOOLONG) return VL_NAME_TOO_LONG;
        return code == ENOSPC || code == EDQUOT ? VL_DISK_FULL : VL_ACCESS_DENIED;
    });
}

extern "C" VLBASE_API int VLBase_DeleteDir(const char* path) {
    if (!path) return VL_INVALID_ARG;
    // rmdir() removes empty folders only, so a folder with content fails.
    return rmdir(path) == 0 ? VL_OK : VL_FAILURE;
}

extern "C" VLBASE_API int VLBase_DeleteFile(const char* path) {
    if (!path) return VL_INVALID_ARG;
    return unlink(path) == 0 ? VL_OK : VL_FAILURE;
}
