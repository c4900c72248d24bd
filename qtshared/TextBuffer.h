// Reading a text that a C export writes into a caller's buffer, without a fixed limit: the buffer
// grows until the text fits.
#pragma once

#include <string>
#include <vector>

enum class FitResult { Fits, TooSmall };

// Largest buffer tried; a text that does not fit even there counts as unreadable (empty).
constexpr unsigned int kMaxTextBuffer = 16u * 1024u * 1024u;
constexpr unsigned int kFirstTextBuffer = 512;

// fill(buffer, length) writes a zero-terminated text and says whether it fitted. The buffer is
// zeroed before every try. Returns the text, or empty when it never fits.
template <class Fill>
std::string readGrowingBuffer(Fill fill) {
    for (unsigned int length = kFirstTextBuffer; length <= kMaxTextBuffer; length *= 2) {
        std::vector<char> buffer(length, '\0');
        if (fill(buffer.data(), length) == FitResult::Fits) return std::string(buffer.data());
    }
    return {};
}
