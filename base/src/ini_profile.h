// Profile lookups for code inside the library that needs a value of any length.
#pragma once

#include <string>
#include <string_view>

namespace vl::base {

// VL_OK with the value when the key exists; VL_FAILURE when the section or key is absent;
// VL_FILE_NOT_EXIST or VL_ACCESS_DENIED when the file is missing or cannot be read.
int lookupProfileValue(const std::string& file, std::string_view section, std::string_view key,
                       std::string& value);

// The leading decimal integer of a text as atoi reads it, clamped to the int range.
int parseProfileInt(std::string_view text);

} // namespace vl::base
