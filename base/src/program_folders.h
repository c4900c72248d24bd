// Folder rules of the program: configuration and log folders, system folders, the program's path.
#pragma once

#include <string>

namespace vl::base {

enum class ProgramFolder { Config, Log };

// The program's configuration or log folder, ending in '/'; false when it cannot be had.
bool programFolder(ProgramFolder which, std::string& folder);
// Path of the running program's executable file as it was when the program started (settled once,
// so a file replaced since does not move the program's folders); false when the system gives none.
bool executablePath(std::string& path);

} // namespace vl::base
