// Files for the fuzz targets whose parsers read from a path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vlfuzz {

// A private folder of this process (under $TMPDIR), removed when the process ends.
const std::string& scratchFolder();

// Writes the bytes as `name` in the scratch folder, replacing what was there, and answers its path.
std::string writeScratchFile(const std::string& name, const std::uint8_t* data, std::size_t size);

} // namespace vlfuzz
