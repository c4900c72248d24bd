// DES in electronic codebook mode with the bits of every byte numbered from the least
// significant: bit 1 of the algorithm is the low bit of byte 0, bit 8 its high bit, bit 9 the low
// bit of byte 1, for key, input and output alike.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vl::base {

class DesCipher {
public:
    explicit DesCipher(const uint8_t key[8]);

    // size is a multiple of 8; every 8-byte block is transformed in place on its own.
    void encrypt(uint8_t* data, size_t size) const;
    void decrypt(uint8_t* data, size_t size) const;

private:
    void transform(uint8_t* data, size_t size, bool decrypting) const;

    uint64_t roundKeys_[16];
};

} // namespace vl::base
