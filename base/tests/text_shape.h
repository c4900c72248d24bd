// Compares a text with a shape: '#' stands for a decimal digit, '%' for an upper-case and '~' for a
// lower-case hexadecimal digit; every other byte stands for itself.
#pragma once

#include <string_view>

inline bool hasShape(std::string_view text, std::string_view shape) {
    if (text.size() != shape.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool digit = c >= '0' && c <= '9';
        switch (shape[i]) {
        case '#':
            if (!digit) return false;
            break;
        case '%':
            if (!digit && !(c >= 'A' && c <= 'F')) return false;
            break;
        case '~':
            if (!digit && !(c >= 'a' && c <= 'f')) return false;
            break;
        default:
            if (c != shape[i]) return false;
        }
    }
    return true;
}
