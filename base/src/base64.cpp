#include "base64.h"

#include <array>

namespace vl::base {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint8_t kFill = '=';

// Decoding values: 0-63 for the alphabet, kFillValue for '=', kInvalid for every other byte.
// A group is sound when the OR of its values stays below 64.
constexpr uint8_t kFillValue = 0x40;
constexpr uint8_t kInvalid = 0x80;

constexpr std::array<uint8_t, 256> makeDecodeTable() {
    std::array<uint8_t, 256> table{};
    for (auto& v : table)
        v = kInvalid;
    for (int n = 0; n < 64; ++n)
        table[static_cast<uint8_t>(kAlphabet[n])] = static_cast<uint8_t>(n);
    table[kFill] = kFillValue;
    return table;
}

constexpr std::array<uint8_t, 256> kDecode = makeDecodeTable();

// Bytes of the last group of n (1 to 4) characters, or nothing when the group is malformed: the
// first two must be of the alphabet, and '=' may only end the group from its third place on.
std::optional<size_t> decodeLastGroup(const uint8_t* in, size_t n, uint8_t* out) {
    uint8_t v[4] = {0, 0, 0, 0};
    size_t symbols = 0;
    bool fillSeen = false;
    for (size_t k = 0; k < n; ++k) {
        const uint8_t value = kDecode[in[k]];
        if (value == kInvalid) return std::nullopt;
        if (value == kFillValue) {
            if (k < 2) return std::nullopt;
            fillSeen = true;
            continue;
        }
        if (fillSeen) return std::nullopt;
        v[k] = value;
        ++symbols;
    }
    if (symbols < 2) return 0; // a lone character carries no whole byte
    const size_t bytes = symbols - 1;
    if (out) {
        out[0] = uint8_t(v[0] << 2 | v[1] >> 4);
        if (bytes > 1) out[1] = uint8_t(v[1] << 4 | v[2] >> 2);
        if (bytes > 2) out[2] = uint8_t(v[2] << 6 | v[3]);
    }
    return bytes;
}

} // namespace

uint64_t base64EncodedSize(uint64_t inSize) {
    return (inSize + 2) / 3 * 4;
}

void base64Encode(const uint8_t* in, size_t inSize, uint8_t* out) {
    const size_t fullGroups = inSize / 3;
    for (size_t n = 0; n < fullGroups; ++n, in += 3, out += 4) {
        const uint32_t triple = uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | in[2];
        out[0] = kAlphabet[triple >> 18];
        out[1] = kAlphabet[(triple >> 12) & 0x3F];
        out[2] = kAlphabet[(triple >> 6) & 0x3F];
        out[3] = kAlphabet[triple & 0x3F];
    }
    const size_t rest = inSize % 3;
    if (rest == 0) return;
    const uint32_t triple = uint32_t(in[0]) << 16 | (rest == 2 ? uint32_t(in[1]) << 8 : 0);
    out[0] = kAlphabet[triple >> 18];
    out[1] = kAlphabet[(triple >> 12) & 0x3F];
    out[2] = rest == 2 ? kAlphabet[(triple >> 6) & 0x3F] : kFill;
    out[3] = kFill;
}

std::optional<size_t> base64Decode(const uint8_t* in, size_t inSize, uint8_t* out) {
    if (inSize == 0) return 0;
    // The last group is never decoded as a full one, even when it has four characters.
    const size_t fullGroups = (inSize - 1) / 4;
    uint8_t seen = 0;
    uint8_t* write = out;
    for (size_t n = 0; n < fullGroups; ++n, in += 4) {
        const uint8_t v0 = kDecode[in[0]], v1 = kDecode[in[1]], v2 = kDecode[in[2]], v3 = kDecode[in[3]];
        seen |= v0 | v1 | v2 | v3;
        if (write) {
            write[0] = uint8_t(v0 << 2 | v1 >> 4);
            write[1] = uint8_t(v1 << 4 | v2 >> 2);
            write[2] = uint8_t(v2 << 6 | v3);
            write += 3;
        }
    }
    if (seen >= 64) return std::nullopt;
    const auto last = decodeLastGroup(in, inSize - 4 * fullGroups, write);
    if (!last) return std::nullopt;
    return 3 * fullGroups + *last;
}

} // namespace vl::base
