// C exports of Base64, MD5 and the DES block cipher.
#include "VLBase.h"

#include "base64.h"
#include "des.h"
#include "md5.h"

#include <algorithm>
#include <cstring>

extern "C" {

// Checks the arguments of C callers, passes them to the Base64, MD5 and DES code and turns the
// outcome into status codes. Null or empty input is refused before any work. The Base64 calls
// accept a null out, so a caller can ask for the length first.
VLBASE_API int VLBase_Base64Encode(const uint8_t* in, uint32_t inLen, uint8_t* out, uint32_t* outLen) {
    if (!in || inLen == 0) return VL_INVALID_ARG;
    const uint64_t size = vl::base::base64EncodedSize(inLen);
    // 3221225469 bytes still fit, giving 4294967292 characters; one more gives 4294967296.
    if (size > UINT32_MAX) return VL_INVALID_ARG;
    if (out) vl::base::base64Encode(in, inLen, out);
    if (outLen) *outLen = static_cast<uint32_t>(size);
    return VL_OK;
}

VLBASE_API int VLBase_Base64Decode(const uint8_t* in, uint32_t inLen, uint8_t* out, uint32_t* outLen) {
    if (!in || inLen == 0) return VL_INVALID_ARG;
    const auto size = vl::base::base64Decode(in, inLen, out);
    // Tests for an absent result, not zero: a lone alphabet character succeeds with length 0.
    if (!size) return VL_INVALID_DATA;
    if (outLen) *outLen = static_cast<uint32_t>(*size);
    return VL_OK;
}

VLBASE_API int VLBase_MakeMd5(const void* data, uint32_t size, uint8_t digest[16]) {
    if (!data || size == 0 || !digest) return VL_INVALID_ARG;
    const vl::base::Md5Digest result = vl::base::md5(data, size);
    std::copy(result.begin(), result.end(), digest);
    return VL_OK;
}

VLBASE_API int VLBase_DesEncrypt(uint8_t* data, uint32_t size, const uint8_t key[8]) {
    // Works in place on whole 8-byte blocks without padding, so 12 bytes are refused.
    if (!data || !key || size == 0 || size % 8 != 0) return VL_INVALID_ARG;
    vl::base::DesCipher(key).encrypt(data, size);
    return VL_OK;
}

VLBASE_API int VLBase_DesDecrypt(uint8_t* data, uint32_t size, const uint8_t key[8]) {
    if (!data || !key || size == 0 || size % 8 != 0) return VL_INVALID_ARG;
    vl::base::DesCipher(key).decrypt(data, size);
    return VL_OK;
}

} // extern "C"
