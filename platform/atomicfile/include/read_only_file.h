// Whether a file may be replaced on the user's behalf. Replacing goes through the folder (a new file
// renamed over the old one), which ignores the file's own permissions; this asks them first.
// Header-only, for every module including those that link nothing of ours.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

namespace vl {

// True when the file exists and its owner made it read-only (no write permission for anyone, which
// holds for root too), or this process's user may not write it. A missing file is not read-only.
inline bool isReadOnlyFile(const char* path) {
    struct stat info {};
    if (::stat(path, &info) != 0) return false;
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path, W_OK) != 0;
}

} // namespace vl
