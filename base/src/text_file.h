// Whole-file reading and atomic replacement of the small text files the library keeps.
#pragma once

#include <string>

namespace vl::base {

enum class FileRead { Read, Missing, Unreadable };

// Reads every byte of a regular file. Missing: nothing exists at the path; Unreadable: something
// exists but is no regular file (a folder, a pipe) or cannot be read.
FileRead readWholeFile(const std::string& path, std::string& content);

// Writes the content to a new file in the target's folder and renames it over the target, so readers
// see the old or the new file, never a part. On failure the old file is untouched and errno is kept.
bool replaceFileAtomically(const std::string& path, const std::string& content);

} // namespace vl::base
