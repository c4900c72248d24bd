#include "twpp/types.h"

#include "twpp/exceptions.h"

#include <cstdint>

namespace Twpp {
namespace {

// Rounds to single precision also where the compiler keeps floats in wider x87 registers, so the
// fixed-point conversions give the same bits in 32-bit and 64-bit builds.
#if defined(__i386__) && !defined(__SSE2_MATH__)
float single(float value) {
    volatile float stored = value;
    return stored;
}
#else
float single(float value) {
    return value;
}
#endif

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 character at text[pos]; an invalid sequence yields the replacement character
// and consumes one byte.
char32_t decodeUtf8(const std::string& text, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    std::size_t length = 0;
    char32_t code = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, minimum = 0x10000;
    } else {
        ++pos;
        return kReplacement;
    }
    if (pos + length > text.size()) {
        ++pos;
        return kReplacement;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return kReplacement;
        }
        code = (code << 6) | (next & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        ++pos;
        return kReplacement;
    }
    pos += length;
    return code;
}

std::string encodeUtf8(char32_t code) {
    std::string out;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

} // namespace

std::uint32_t typeSize(Type type) {
    switch (type) {
    case Type::Int8:
    case Type::UInt8:
        return 1;
    case Type::Int16:
    case Type::UInt16:
    case Type::Bool:
        return 2;
    case Type::Int32:
    case Type::UInt32:
    case Type::Fix32:
        return 4;
    case Type::Frame:
        return 16;
    case Type::Str32:
        return 34;
    case Type::Str64:
        return 66;
    case Type::Str128:
        return 130;
    case Type::Str255:
        return 256;
    case Type::Handle:
        return sizeof(TW_HANDLE);
    }
    throw TypeException();
}

Fix32::Fix32(float value) {
    const float scaled = single(value * 65536.0f);
    const float rounded = single(value >= 0.0f ? scaled + 0.5f : scaled - 0.5f);
    // Out-of-range values saturate instead of converting with undefined behaviour.
    std::int32_t n = 0;
    if (rounded >= 2147483648.0f)
        n = INT32_MAX;
    else if (rounded <= -2147483648.0f)
        n = INT32_MIN;
    else if (rounded == rounded)
        n = static_cast<std::int32_t>(rounded);
    m_whole = static_cast<std::int16_t>(n >> 16);
    m_frac = static_cast<std::uint16_t>(n & 0xFFFF);
}

float Fix32::toFloat() const {
    const float fraction = single(static_cast<float>(m_frac) * single(1.0f / 65536.0f));
    return single(fraction + static_cast<float>(m_whole));
}

void utf8ToStr255(Str255& out, std::string text) {
    const std::size_t end = text.find('\0');
    if (end != std::string::npos) text.resize(end);
    std::size_t written = 0;
    char* chars = out.data();
    for (std::size_t pos = 0; pos < text.size();) {
        const std::string encoded = encodeUtf8(decodeUtf8(text, pos));
        if (written + encoded.size() > Str255::capacity) break;
        std::memcpy(chars + written, encoded.data(), encoded.size());
        written += encoded.size();
    }
    chars[written] = '\0';
}

} // namespace Twpp
