// File moves of the file transfer: a silent move that replaces the target (across file systems
// too, making the target's folders), and a rename that never replaces.
#pragma once

#include <string>

namespace vlds {

// 0 when moved, when both paths are the same text or name the same file; otherwise an errno value.
int moveFileSilently(const std::string& source, const std::string& target);

// Renames within one file system; fails with EEXIST when the target exists. 0 or an errno value.
int renameNoReplace(const std::string& source, const std::string& target);

} // namespace vlds
