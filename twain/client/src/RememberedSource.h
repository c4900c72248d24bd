// The source opened last, kept in [twain] source of the hosting program's config.ini.
#pragma once

#include <string>

namespace vl::twain {

// The remembered ProductName; empty when none is kept or the file cannot be read.
std::string readRememberedSource();
// Remembers the ProductName; failures are not reported (the setting is a convenience).
void writeRememberedSource(const std::string& productName) noexcept;

} // namespace vl::twain
