/*
 * Tests the Base64, MD5 and DES functions of the C interface against known vectors, round trips
 * and refused input. The Base64 tests rely on a two-step protocol: a call with a null output
 * yields the length, and a second call fills a buffer of that size. Digests are compared as
 * lowercase hex text. The DES functions work in place, so those tests keep a copy of the plaintext
 * or build it anew for the comparison.
 */
#include "VLBase.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The pointer stays valid only while the string lives and is not changed, so pass a named string
// rather than a temporary kept beyond the call.
const uint8_t* bytesOf(const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}

// Encodes in two calls, the first for the length and the second for the characters, and expects
// both to report the same length. Empty input makes the expectations fail, because the encoder
// refuses length 0.
std::string encode(const std::string& in) {
    uint32_t size = 0;
    EXPECT_EQ(VLBase_Base64Encode(bytesOf(in), uint32_t(in.size()), nullptr, &size), VL_OK);
    std::string out(size, '\0');
    uint32_t written = 0;
    EXPECT_EQ(
        VLBase_Base64Encode(bytesOf(in), uint32_t(in.size()), reinterpret_cast<uint8_t*>(&out[0]), &written),
        VL_OK);
    EXPECT_EQ(written, size);
    return out;
}

std::string hex(const uint8_t* bytes, size_t n) {
    std::string s;
    // Two digits and the terminating zero that snprintf writes.
    char two[3];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(two, sizeof two, "%02x", bytes[i]);
        s += two;
    }
    return s;
}

// Takes two digits at a time, so "0E32" gives 0x0E and 0x32. A single digit left at the end is
// ignored, and stoul throws when a pair does not start with a hex digit.
std::vector<uint8_t> fromHex(const std::string& h) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < h.size(); i += 2)
        bytes.push_back(uint8_t(std::stoul(h.substr(i, 2), nullptr, 16)));
    return bytes;
}

} // namespace

// The six inputs of one to six bytes cover each fill length, two, one and no '=', both in the
// first group and after a full one.
TEST(Base64, EncodesAndDecodesTheRfc4648Vectors) {
    const std::pair<std::string, std::string> vectors[] = {
        {"f", "Zg=="},        {"fo", "Zm8="},        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, coded] : vectors) {
        EXPECT_EQ(encode(plain), coded);
        uint32_t size = 0;
        ASSERT_EQ(VLBase_Base64Decode(bytesOf(coded), uint32_t(coded.size()), nullptr, &size), VL_OK);
        // Sized from the first call, so the comparison with plain also checks the announced
        // length. The second call passes a null size pointer, which the decoder must accept when
        // it has an output.
        std::string decoded(size, '\0');
        ASSERT_EQ(VLBase_Base64Decode(bytesOf(coded), uint32_t(coded.size()),
                                      reinterpret_cast<uint8_t*>(&decoded[0]), nullptr),
                  VL_OK);
        EXPECT_EQ(decoded, plain);
    }
}

// Includes the zero byte and the bytes above 0x7F, which would reveal string handling or sign
// extension in the codec.
TEST(Base64, EncodesEveryByteValueAndDecodesItBack) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    const std::string coded = encode(all);
    // 256 bytes are 85 groups of three and one byte over, so 86 groups of four characters: 344.
    EXPECT_EQ(coded.size(), 344u);
    uint32_t size = 0;
    std::string decoded(256, '\0');
    ASSERT_EQ(VLBase_Base64Decode(bytesOf(coded), uint32_t(coded.size()),
                                  reinterpret_cast<uint8_t*>(&decoded[0]), &size),
              VL_OK);
    EXPECT_EQ(size, 256u);
    EXPECT_EQ(decoded, all);
}

// Runs each input once for the length alone and once with an output, since both calls must reach
// the same answer. For accepted input the two lengths must also agree.
TEST(Base64, DecodingTakesShortLastGroupsAndRefusesForeignBytesAndMisplacedFill) {
    struct Case {
        const char* in;
        int answer;
        // Expected bytes; null for refused input, where the loop leaves before reading it.
        const char* out;
    };
    const Case cases[] = {
        {"Zm9vYg", VL_OK, "foob"},    // last group of two without fill
        {"Zm9vYmE", VL_OK, "fooba"},  // last group of three without fill
        {"Zm9vYg=", VL_OK, "foob"},   // fill cut short
        {"Zm9vY", VL_OK, "foo"},      // a lone last character carries no byte
        {"Z", VL_OK, ""},             //
        {"Zm9vYmE=", VL_OK, "fooba"}, // four characters ending in one '=' give two bytes
        {"Zm9v Yg==", VL_INVALID_DATA, nullptr},
        {"Zm9vYg==\n", VL_INVALID_DATA, nullptr},
        {"Zm9v\xC3\xA4Zg", VL_INVALID_DATA, nullptr},
        {"Zm=vYmFy", VL_INVALID_DATA, nullptr}, // '=' inside a full group
        {"Zg==Zg==", VL_INVALID_DATA, nullptr},
        {"Zm9vYg=x", VL_INVALID_DATA, nullptr}, // a character after the fill
        {"Zm9vY=", VL_INVALID_DATA, nullptr},   // fill where a second character is needed
        {"Zm9v=", VL_INVALID_DATA, nullptr},
        {"====", VL_INVALID_DATA, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        const std::string in = c.in;
        // An arbitrary start value that no case yields as a length, so an untouched size can be
        // recognised after a refusal.
        uint32_t lengthOnly = 12345;
        EXPECT_EQ(VLBase_Base64Decode(bytesOf(in), uint32_t(in.size()), nullptr, &lengthOnly), c.answer);
        uint8_t out[16];
        // The fill byte marks what the decoder has not written. The longest result has 5 bytes, so
        // out[size] below stays inside the 16.
        std::memset(out, 0xEE, sizeof out);
        uint32_t size = 12345;
        EXPECT_EQ(VLBase_Base64Decode(bytesOf(in), uint32_t(in.size()), out, &size), c.answer);
        if (c.answer != VL_OK) {
            EXPECT_EQ(size, 12345u) << "no length on refusal";
            continue;
        }
        EXPECT_EQ(lengthOnly, size);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), size), c.out);
        EXPECT_EQ(out[size], 0xEE) << "nothing written past the decoded bytes";
    }
}

// The largest length that fits is 3221225469: its third, 1073741823, times 4 gives 4294967292. One
// byte more starts another group and passes the 32-bit range.
TEST(Base64, LengthOnlyEncodingAndItsLimits) {
    const uint8_t in[6] = {1, 2, 3, 4, 5, 6};
    struct Case {
        uint32_t inLen;
        int answer;
        uint32_t outLen;
    };
    // With a null out the input is not read, so the large lengths need no large buffer.
    const Case cases[] = {
        {1, VL_OK, 4},
        {3, VL_OK, 4},
        {4, VL_OK, 8},
        {6, VL_OK, 8},
        {3221225469u, VL_OK, 4294967292u},
        {3221225470u, VL_INVALID_ARG, 0}, // 4 294 967 296 characters do not fit the length
        {0xFFFFFFFFu, VL_INVALID_ARG, 0},
        {0, VL_INVALID_ARG, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inLen);
        // Starts at 0, so the zeros in the refused cases state that no length was stored.
        uint32_t outLen = 0;
        EXPECT_EQ(VLBase_Base64Encode(in, c.inLen, nullptr, &outLen), c.answer);
        EXPECT_EQ(outLen, c.outLen);
    }
    EXPECT_EQ(VLBase_Base64Encode(nullptr, 3, nullptr, nullptr), VL_INVALID_ARG);
    EXPECT_EQ(VLBase_Base64Decode(nullptr, 4, nullptr, nullptr), VL_INVALID_ARG);
    EXPECT_EQ(VLBase_Base64Decode(in, 0, nullptr, nullptr), VL_INVALID_ARG);
}

// Padding adds one byte and an 8-byte length to the message. 55 bytes therefore just fill one
// 64-byte block (55 + 1 + 8), while 56 need a second; 63, 64 and 65 surround the block size
// itself.
TEST(Md5, GivesTheRfc1321DigestsAndPaddingBoundaries) {
    const std::pair<std::string, std::string> vectors[] = {
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
        {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
        {std::string(63, 'a'), "b06521f39153d618550606be297466d5"},
        {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
        {std::string(65, 'a'), "c743a45e0d2e6a95cb859adae0248435"},
        {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
    };
    for (const auto& [message, digest] : vectors) {
        uint8_t out[16] = {};
        ASSERT_EQ(VLBase_MakeMd5(message.data(), uint32_t(message.size()), out), VL_OK);
        EXPECT_EQ(hex(out, 16), digest) << "length " << message.size();
    }
}

TEST(Md5, RefusesEmptyAndNullInput) {
    uint8_t out[16] = {};
    EXPECT_EQ(VLBase_MakeMd5("x", 0, out), VL_INVALID_ARG);
    EXPECT_EQ(VLBase_MakeMd5(nullptr, 1, out), VL_INVALID_ARG);
    EXPECT_EQ(VLBase_MakeMd5("x", 1, nullptr), VL_INVALID_ARG);
    // The digest buffer must still hold its zeros after all the refusals.
    EXPECT_EQ(hex(out, 16), std::string(32, '0'));
}

namespace {

// The cipher numbers the bits of each byte from the least significant; the published vectors
// number them from the most significant. Reversing the bits of every byte maps one onto the other.
std::vector<uint8_t> reversedBits(std::vector<uint8_t> bytes) {
    // Each step shifts r left and appends bit i of b, so bit 0 ends up on top: 0x13 (00010011)
    // becomes 0xC8 (11001000). Applying it twice restores the byte.
    for (uint8_t& b : bytes) {
        uint8_t r = 0;
        for (int i = 0; i < 8; ++i)
            r = uint8_t(r << 1 | ((b >> i) & 1));
        b = r;
    }
    return bytes;
}

} // namespace

// Key, plaintext and expected ciphertext all pass through reversedBits, as the published values
// use the opposite bit order in all three. Decrypting the same buffer must then restore the
// plaintext.
TEST(Des, MatchesThePublishedVectorsThroughItsBitOrder) {
    struct Case {
        const char* key;
        const char* plain;
        const char* cipher;
    };
    const Case cases[] = {
        {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
        {"0E329232EA6D0D73", "8787878787878787", "0000000000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const auto key = reversedBits(fromHex(c.key));
        auto data = reversedBits(fromHex(c.plain));
        ASSERT_EQ(VLBase_DesEncrypt(data.data(), 8, key.data()), VL_OK);
        EXPECT_EQ(data, reversedBits(fromHex(c.cipher)));
        ASSERT_EQ(VLBase_DesDecrypt(data.data(), 8, key.data()), VL_OK);
        EXPECT_EQ(data, reversedBits(fromHex(c.plain)));
    }
}

// The first two blocks are equal and the third differs. Equal ciphertexts for the first two show
// that no block depends on its position or on the one before it.
TEST(Des, EncryptsBlocksIndependentlyAndDecryptionRestoresThem) {
    const uint8_t key[8] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE};
    std::vector<uint8_t> data = {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9, 9, 9, 9, 9, 9};
    const auto original = data;
    ASSERT_EQ(VLBase_DesEncrypt(data.data(), uint32_t(data.size()), key), VL_OK);
    EXPECT_NE(data, original);
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + 8, data.begin() + 8))
        << "equal blocks, equal ciphertexts";
    ASSERT_EQ(VLBase_DesDecrypt(data.data(), uint32_t(data.size()), key), VL_OK);
    EXPECT_EQ(data, original);
}

// DES leaves the least significant bit of each key byte out of the key. In the reversed bit order
// of this cipher that is the high bit, while the low bit takes part.
TEST(Des, IgnoresTheHighBitOfEachKeyByteButNotTheLowBit) {
    const uint8_t key[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    const std::vector<uint8_t> plain = {'s', 'c', 'a', 'n', 'n', 'e', 'r', '!'};
    // Works on a fresh copy of plain each time, because encryption overwrites its input.
    auto encrypt = [&](const uint8_t* k) {
        auto data = plain;
        EXPECT_EQ(VLBase_DesEncrypt(data.data(), 8, k), VL_OK);
        return data;
    };
    const auto reference = encrypt(key);
    for (int byte = 0; byte < 8; ++byte) {
        uint8_t changed[8];
        std::copy(key, key + 8, changed);
        changed[byte] ^= 0x80;
        EXPECT_EQ(encrypt(changed), reference) << "high bit of byte " << byte;
        // Undoes the 0x80 above and flips bit 0 in one step, as 0x80 ^ 0x81 is 0x01. The key now
        // differs from the original in its low bit alone.
        changed[byte] ^= 0x81;
        EXPECT_NE(encrypt(changed), reference) << "low bit of byte " << byte;
    }
}

TEST(Des, RefusesSizesThatAreNotWholeBlocksAndLeavesTheDataAlone) {
    const uint8_t key[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint8_t data[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    uint8_t copy[16];
    std::copy(data, data + 16, copy);
    // Zero is refused although it is a multiple of 8; 7 is less than a block and 12 is one and a
    // half.
    for (uint32_t size : {0u, 7u, 12u}) {
        EXPECT_EQ(VLBase_DesEncrypt(data, size, key), VL_INVALID_ARG) << size;
        EXPECT_EQ(VLBase_DesDecrypt(data, size, key), VL_INVALID_ARG) << size;
    }
    EXPECT_EQ(VLBase_DesEncrypt(nullptr, 8, key), VL_INVALID_ARG);
    EXPECT_EQ(VLBase_DesEncrypt(data, 8, nullptr), VL_INVALID_ARG);
    // Compared after all the refused calls, so a partial encryption of the first block at size 12
    // would show.
    EXPECT_TRUE(std::equal(data, data + 16, copy));
}
