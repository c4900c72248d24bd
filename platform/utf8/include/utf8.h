// UTF-8 encoding and decoding of single characters, header-only for every module including those
// that link nothing of ours.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vl {

// What decodeUtf8 answers for malformed input.
constexpr char32_t kUtf8Replacement = 0xFFFD;

// Appends the UTF-8 bytes of a code point; false, with nothing appended, above U+10FFFF.
inline bool appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x110000) {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        return false;
    }
    return true;
}

// Where decodeUtf8 goes on after malformed input: past every byte it read (one replacement per
// malformed sequence), or past the lead byte alone (one replacement per byte that starts no
// character, as the TWAIN texts are cleaned).
enum class Utf8Resume { AfterBytesRead, AfterLeadByte };

// Decodes the character at text[i] and moves i past it. Malformed input (a stray continuation
// byte, a cut sequence, an overlong form, a surrogate, a value above U+10FFFF) answers
// kUtf8Replacement, having moved as `resume` says. i must be below text.size().
inline char32_t decodeUtf8(std::string_view text, std::size_t& i,
                           Utf8Resume resume = Utf8Resume::AfterBytesRead) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const std::size_t start = i;
    const auto malformed = [&] {
        if (resume == Utf8Resume::AfterLeadByte) i = start + 1;
        return kUtf8Replacement;
    };
    const unsigned char lead = byte(i++);
    if (lead < 0x80) return lead;
    int extra = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, c = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, c = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, c = lead & 0x07, minimum = 0x10000;
    } else {
        return malformed();
    }
    for (int k = 0; k < extra; ++k) {
        if (i >= text.size() || (byte(i) & 0xC0) != 0x80) return malformed();
        c = (c << 6) | (byte(i++) & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return malformed();
    return c;
}

} // namespace vl
