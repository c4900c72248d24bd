/*
 * Computes an MD5 digest of a whole buffer in one call. Full 64-byte blocks are read straight from
 * the caller's memory, then the remainder is padded in a local buffer and run through the same
 * transform. The four-word state carries the result from block to block, so blocks must be
 * processed in order. No state outlives a call.
 */
#include "md5.h"

#include <cstring>

namespace vl::base {

namespace {

// These start values are fixed by the MD5 algorithm; a new state must begin with them or every
// digest changes.
struct Md5State {
    uint32_t a = 0x67452301u;
    uint32_t b = 0xefcdab89u;
    uint32_t c = 0x98badcfeu;
    uint32_t d = 0x10325476u;
};

// Going through memcpy lets p have any alignment, which matters because blocks are read directly
// from the caller's buffer.
inline uint32_t loadLittleEndian32(const uint8_t* p) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
#else
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
#endif
}

// Low byte first whatever the host order: 0x67452301 is stored as 01 23 45 67.
inline void storeLittleEndian32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// s must stay within 1 to 31, since a shift by 32 is undefined; the steps pass 4 to 23.
inline uint32_t rotateLeft(uint32_t v, int s) {
    return (v << s) | (v >> (32 - s));
}

// One step per round function. The parts that do not need b, the newest word, are added first,
// so that they overlap with the step before; MD5's speed is set by the chain through b.
inline void stepF(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t word, uint32_t constant,
                  int shift) {
    a += word + constant;
    // Bitwise choice without a branch: where b has a 1 the result is c's bit, where it has a 0 the
    // two d terms leave d's bit.
    a += ((c ^ d) & b) ^ d;
    a = rotateLeft(a, shift) + b;
}

inline void stepG(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t word, uint32_t constant,
                  int shift) {
    // (b & d) | (c & ~d) with disjoint terms, so it is also their sum.
    a += word + constant + (c & ~d);
    a += b & d;
    a = rotateLeft(a, shift) + b;
}

inline void stepH(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t word, uint32_t constant,
                  int shift) {
    a += word + constant;
    // b is combined last, so c ^ d can be computed before the previous step delivers it.
    a += (c ^ d) ^ b;
    a = rotateLeft(a, shift) + b;
}

inline void stepI(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t word, uint32_t constant,
                  int shift) {
    a += word + constant;
    a += (b | ~d) ^ c;
    a = rotateLeft(a, shift) + b;
}

// Mixes exactly 64 bytes at block into state. Each step overwrites its first argument, and the
// argument order rotates from call to call, so the word just written is passed as b to the next
// step.
void transform(Md5State& state, const uint8_t* block) {
    uint32_t x[16];
    for (int n = 0; n < 16; ++n)
        x[n] = loadLittleEndian32(block + 4 * n);
    uint32_t a = state.a, b = state.b, c = state.c, d = state.d;

    stepF(a, b, c, d, x[0], 0xd76aa478, 7);
    stepF(d, a, b, c, x[1], 0xe8c7b756, 12);
    stepF(c, d, a, b, x[2], 0x242070db, 17);
    stepF(b, c, d, a, x[3], 0xc1bdceee, 22);
    stepF(a, b, c, d, x[4], 0xf57c0faf, 7);
    stepF(d, a, b, c, x[5], 0x4787c62a, 12);
    stepF(c, d, a, b, x[6], 0xa8304613, 17);
    stepF(b, c, d, a, x[7], 0xfd469501, 22);
    stepF(a, b, c, d, x[8], 0x698098d8, 7);
    stepF(d, a, b, c, x[9], 0x8b44f7af, 12);
    stepF(c, d, a, b, x[10], 0xffff5bb1, 17);
    stepF(b, c, d, a, x[11], 0x895cd7be, 22);
    stepF(a, b, c, d, x[12], 0x6b901122, 7);
    stepF(d, a, b, c, x[13], 0xfd987193, 12);
    stepF(c, d, a, b, x[14], 0xa679438e, 17);
    stepF(b, c, d, a, x[15], 0x49b40821, 22);

    // Second round: the word index starts at 1 and advances by 5 modulo 16, giving 1, 6, 11, 0 and
    // so on, so each word is used once.
    stepG(a, b, c, d, x[1], 0xf61e2562, 5);
    stepG(d, a, b, c, x[6], 0xc040b340, 9);
    stepG(c, d, a, b, x[11], 0x265e5a51, 14);
    stepG(b, c, d, a, x[0], 0xe9b6c7aa, 20);
    stepG(a, b, c, d, x[5], 0xd62f105d, 5);
    stepG(d, a, b, c, x[10], 0x02441453, 9);
    stepG(c, d, a, b, x[15], 0xd8a1e681, 14);
    stepG(b, c, d, a, x[4], 0xe7d3fbc8, 20);
    stepG(a, b, c, d, x[9], 0x21e1cde6, 5);
    stepG(d, a, b, c, x[14], 0xc33707d6, 9);
    stepG(c, d, a, b, x[3], 0xf4d50d87, 14);
    stepG(b, c, d, a, x[8], 0x455a14ed, 20);
    stepG(a, b, c, d, x[13], 0xa9e3e905, 5);
    stepG(d, a, b, c, x[2], 0xfcefa3f8, 9);
    stepG(c, d, a, b, x[7], 0x676f02d9, 14);
    stepG(b, c, d, a, x[12], 0x8d2a4c8a, 20);

    // Third round: the index starts at 5 and advances by 3 modulo 16.
    stepH(a, b, c, d, x[5], 0xfffa3942, 4);
    stepH(d, a, b, c, x[8], 0x8771f681, 11);
    stepH(c, d, a, b, x[11], 0x6d9d6122, 16);
    stepH(b, c, d, a, x[14], 0xfde5380c, 23);
    stepH(a, b, c, d, x[1], 0xa4beea44, 4);
    stepH(d, a, b, c, x[4], 0x4bdecfa9, 11);
    stepH(c, d, a, b, x[7], 0xf6bb4b60, 16);
    stepH(b, c, d, a, x[10], 0xbebfbc70, 23);
    stepH(a, b, c, d, x[13], 0x289b7ec6, 4);
    stepH(d, a, b, c, x[0], 0xeaa127fa, 11);
    stepH(c, d, a, b, x[3], 0xd4ef3085, 16);
    stepH(b, c, d, a, x[6], 0x04881d05, 23);
    stepH(a, b, c, d, x[9], 0xd9d4d039, 4);
    stepH(d, a, b, c, x[12], 0xe6db99e5, 11);
    stepH(c, d, a, b, x[15], 0x1fa27cf8, 16);
    stepH(b, c, d, a, x[2], 0xc4ac5665, 23);

    // Fourth round: the index starts at 0 and advances by 7 modulo 16.
    stepI(a, b, c, d, x[0], 0xf4292244, 6);
    stepI(d, a, b, c, x[7], 0x432aff97, 10);
    stepI(c, d, a, b, x[14], 0xab9423a7, 15);
    stepI(b, c, d, a, x[5], 0xfc93a039, 21);
    stepI(a, b, c, d, x[12], 0x655b59c3, 6);
    stepI(d, a, b, c, x[3], 0x8f0ccc92, 10);
    stepI(c, d, a, b, x[10], 0xffeff47d, 15);
    stepI(b, c, d, a, x[1], 0x85845dd1, 21);
    stepI(a, b, c, d, x[8], 0x6fa87e4f, 6);
    stepI(d, a, b, c, x[15], 0xfe2ce6e0, 10);
    stepI(c, d, a, b, x[6], 0xa3014314, 15);
    stepI(b, c, d, a, x[13], 0x4e0811a1, 21);
    stepI(a, b, c, d, x[4], 0xf7537e82, 6);
    stepI(d, a, b, c, x[11], 0xbd3af235, 10);
    stepI(c, d, a, b, x[2], 0x2ad7d2bb, 15);
    stepI(b, c, d, a, x[9], 0xeb86d391, 21);

    // The block's result is added to the incoming state, not stored over it; this links each block
    // to those before it. Unsigned wraparound is intended.
    state.a += a;
    state.b += b;
    state.c += c;
    state.d += d;
}

} // namespace

Md5Digest md5(const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    Md5State state;
    const size_t fullBlocks = size / 64;
    for (size_t n = 0; n < fullBlocks; ++n)
        transform(state, bytes + 64 * n);

    // The tail, the 0x80 marker, zeros up to 56 modulo 64 and the length in bits fill one or two
    // final blocks.
    uint8_t tail[128] = {};
    const size_t rest = size % 64;
    std::memcpy(tail, bytes + 64 * fullBlocks, rest);
    tail[rest] = 0x80;
    // The marker takes 1 byte and the length 8, so 55 leftover bytes just fit in one block (55 + 1
    // + 8 = 64), while 56 need a second.
    const size_t tailSize = rest < 56 ? 64 : 128;
    // The length counts the message without padding, modulo 2^64. For 3 bytes it is 24, so
    // tail[56] becomes 0x18 and the seven bytes after it stay 0.
    const uint64_t bitCount = uint64_t(size) * 8;
    for (int n = 0; n < 8; ++n)
        tail[tailSize - 8 + n] = uint8_t(bitCount >> (8 * n));
    for (size_t offset = 0; offset < tailSize; offset += 64)
        transform(state, tail + offset);

    Md5Digest digest;
    storeLittleEndian32(digest.data(), state.a);
    storeLittleEndian32(digest.data() + 4, state.b);
    storeLittleEndian32(digest.data() + 8, state.c);
    storeLittleEndian32(digest.data() + 12, state.d);
    return digest;
}

} // namespace vl::base
