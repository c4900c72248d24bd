/*
 * Builds one RTF string from the pages' texts. rtfDocument walks each text by index: nextCodePoint
 * decodes a character and moves the index on, then the character is escaped, dropped, copied or
 * passed to appendUnicode. The output is pure ASCII, whatever the input bytes are.
 */
#include "rtf_text.h"

#include <cstdint>

namespace vl::imgproc {

namespace {

// Decodes one UTF-8 sequence at text[i], advancing i; malformed bytes read as U+FFFD.
uint32_t nextCodePoint(const std::string& text, size_t& i) {
    const auto byte = [&](size_t k) { return uint8_t(text[k]); };
    const uint8_t lead = byte(i++);
    if (lead < 0x80) return lead;
    int extra = lead >= 0xF0 && lead < 0xF8 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    uint32_t value = lead & (0x3F >> extra);
    for (; extra > 0; --extra) {
        // The offending byte is not consumed, so the next call decodes it: 0xC3 followed by 'A'
        // gives U+FFFD and then 'A'.
        if (i >= text.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
        value = (value << 6) | (byte(i++) & 0x3F);
    }
    return value;
}

// \uN takes a signed 16-bit number; characters beyond the first plane go as a surrogate pair.
void appendUnicode(std::string& out, uint32_t code) {
    auto unit = [&](uint32_t u) { out += "\\u" + std::to_string(int16_t(uint16_t(u))) + "?"; };
    if (code > 0xFFFF) {
        code -= 0x10000;
        unit(0xD800 + (code >> 10));
        unit(0xDC00 + (code & 0x3FF));
        return;
    }
    unit(code);
}

} // namespace

std::string rtfDocument(const std::vector<std::string>& pages) {
    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0"
                      "{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}{\\f1\\fnil\\fcharset134 SimSun;}}"
                      "\\viewkind4\\pard\\f0\\fs22 ";
    for (size_t p = 0; p < pages.size(); ++p) {
        if (p > 0) out += "\\page\r\n";
        const std::string& text = pages[p];
        for (size_t i = 0; i < text.size();) {
            const uint32_t code = nextCodePoint(text, i);
            if (code == '\n') {
                out += "\\par\r\n";
            } else if (code == '\\' || code == '{' || code == '}') {
                out += '\\';
                out += char(code);
            } else if (code == '\t') {
                out += "\\tab ";
            } else if (code < 0x20 || code == 0x7F) {
                // Carriage returns end here too, so CRLF gives one \par. The index has already
                // moved on.
                continue; // other control characters carry nothing readable
            } else if (code < 0x80) {
                out += char(code);
            } else {
                appendUnicode(out, code);
            }
        }
    }
    out += "}\r\n";
    return out;
}

} // namespace vl::imgproc
