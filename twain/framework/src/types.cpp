/*
 * Gives the byte size of TWAIN item types, converts between float and the 16.16 fixed-point Fix32,
 * and fits UTF-8 text into a Str255. The functions share no state. A type without a size ends in
 * TypeException, while out-of-range numbers and overlong text are cut to what the target can hold.
 */
#include "twpp/types.h"

#include "twpp/exceptions.h"

#include <cstdint>

#include "utf8.h"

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
    // INT32_MAX has no exact float, so the bound is 2^31 itself. NaN fails all three tests and
    // leaves n at 0.
    if (rounded >= 2147483648.0f)
        n = INT32_MAX;
    else if (rounded <= -2147483648.0f)
        n = INT32_MIN;
    else if (rounded == rounded)
        n = static_cast<std::int32_t>(rounded);
    // For -1.5, n is -98304 or 0xFFFE8000: whole -2 and fraction 0x8000, which toFloat adds up
    // again as 0.5 - 2.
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
        std::string encoded;
        vl::appendUtf8(encoded, vl::decodeUtf8(text, pos, vl::Utf8Resume::AfterLeadByte));
        // Stops before a character that does not fit whole, so the cut cannot leave half a UTF-8
        // sequence at the end.
        if (written + encoded.size() > Str255::capacity) break;
        std::memcpy(chars + written, encoded.data(), encoded.size());
        written += encoded.size();
    }
    chars[written] = '\0';
}

} // namespace Twpp
