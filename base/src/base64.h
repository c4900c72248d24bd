// Base64 with the standard alphabet and '=' fill (RFC 4648, section 4), without line breaks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace vl::base {

// Characters that inSize bytes encode to.
uint64_t base64EncodedSize(uint64_t inSize);
// Writes base64EncodedSize(inSize) characters to out.
void base64Encode(const uint8_t* in, size_t inSize, uint8_t* out);

// Decodes the input as groups of four characters with a last group of one to four; a last group
// may lack its fill. Writes the bytes to out unless out is null and answers their number, or
// nothing for a byte outside the alphabet or a misplaced '=' (out may then hold part of the
// output).
std::optional<size_t> base64Decode(const uint8_t* in, size_t inSize, uint8_t* out);

} // namespace vl::base
