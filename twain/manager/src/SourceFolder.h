// Where the manager looks for data sources.
#pragma once

#include <string>
#include <vector>

namespace vl::dsm {

// $VL_TWAIN_DS_PATH when set and not empty, else the folder "twain" beside the manager library.
std::string sourceFolder();

// Paths of the files named "*.ds" in `folder`, sorted by name, so the listing order is stable;
// empty when the folder cannot be read.
std::vector<std::string> findSourceFiles(const std::string& folder);

} // namespace vl::dsm
