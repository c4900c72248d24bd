// Base64 of the base library: the input decoded (its length asked first, then into a buffer of
// exactly that length) and, as bytes, encoded and decoded back to itself.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "VLBase.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Both directions refuse an empty input (VL_INVALID_ARG).
    if (size == 0 || size > UINT32_MAX / 2) return 0;
    const auto length = static_cast<std::uint32_t>(size);

    std::uint32_t decodedLength = 0;
    const int asked = VLBase_Base64Decode(data, length, nullptr, &decodedLength);
    if (asked == VL_OK) {
        std::vector<std::uint8_t> decoded(decodedLength);
        std::uint32_t written = 0;
        if (VLBase_Base64Decode(data, length, decoded.data(), &written) != VL_OK || written != decodedLength)
            std::abort();
    }

    std::uint32_t encodedLength = 0;
    if (VLBase_Base64Encode(data, length, nullptr, &encodedLength) != VL_OK) std::abort();
    std::vector<std::uint8_t> encoded(encodedLength);
    std::uint32_t written = 0;
    if (VLBase_Base64Encode(data, length, encoded.data(), &written) != VL_OK || written != encodedLength)
        std::abort();
    std::vector<std::uint8_t> back(size);
    std::uint32_t backLength = 0;
    if (VLBase_Base64Decode(encoded.data(), encodedLength, back.data(), &backLength) != VL_OK ||
        backLength != length || (size > 0 && std::memcmp(back.data(), data, size) != 0))
        std::abort();
    return 0;
}
