// Conversions between the narrow texts of TWAIN and the driver (the ANSI code page, which is UTF-8
// here, and UTF-8 itself) and the wide texts of the driver log (UTF-32 wchar_t).
#pragma once

#include <string>

namespace vlds {

enum class CodePage { Ansi, Utf8 };

// Both convert up to the first zero character; invalid UTF-8 becomes U+FFFD and a wide character
// outside Unicode becomes '?'.
std::string wideToNarrow(const std::wstring& text, CodePage codePage = CodePage::Ansi);
std::wstring narrowToWide(const std::string& text, CodePage codePage = CodePage::Ansi);

// Byte texts equal but for the case of ASCII letters, as names in settings files are compared.
bool equalsIgnoringCase(const std::string& a, const std::string& b);

} // namespace vlds
