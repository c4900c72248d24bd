/*
 * Converts between UTF-8 bytes and wide characters one code point at a time, whichever code page
 * is passed, and compares byte texts ignoring case.
 */
#include "text_codec.h"

#include <cctype>
#include <cstdint>

#include "utf8.h"

namespace vlds {

std::string wideToNarrow(const std::wstring& text, CodePage) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t w : text) {
        if (w == L'\0') break;
        const auto c = static_cast<std::uint32_t>(w);
        // Surrogates become '?' too, since UTF-8 cannot encode them.
        vl::appendUtf8(out, c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) ? U'?' : static_cast<char32_t>(c));
    }
    return out;
}

std::wstring narrowToWide(const std::string& text, CodePage) {
    std::wstring out;
    out.reserve(text.size());
    std::size_t i = 0;
    // decodeUtf8 must advance i, as nothing else here does.
    while (i < text.size() && text[i] != '\0')
        out += static_cast<wchar_t>(vl::decodeUtf8(text, i));
    return out;
}

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    // The unsigned casts matter: tolower is undefined for negative char values.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace vlds
