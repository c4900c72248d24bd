// UTF-8 by its definition: the byte forms of each length, and what malformed input answers.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "utf8.h"

namespace {

TEST(Utf8, EncodesEachLengthAtItsEdges) {
    struct Case {
        char32_t c;
        std::string bytes;
    };
    // Values on both sides of each change of length: 0x7F takes one byte and 0x80 two, 0x7FF two
    // and 0x800 three, 0xFFFF three and 0x10000 four. NUL is built by count, since a literal would
    // end at it and give an empty string.
    const Case cases[] = {
        {0x00, std::string(1, '\0')},
        {0x41, "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0x4E2D, "\xE4\xB8\xAD"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const Case& c : cases) {
        // The leading x shows that encoding appends rather than overwrites, and makes decoding
        // start at index 1; for 0x4E2D the index then goes from 1 to 4.
        std::string out = "x";
        ASSERT_TRUE(vl::appendUtf8(out, c.c)) << std::hex << uint32_t(c.c);
        EXPECT_EQ(out, "x" + c.bytes) << std::hex << uint32_t(c.c);
        size_t i = 1;
        const char32_t decoded = vl::decodeUtf8(out, i);
        EXPECT_EQ(uint32_t(decoded), uint32_t(c.c));
        EXPECT_EQ(i, out.size());
    }
    std::string out = "x";
    EXPECT_FALSE(vl::appendUtf8(out, 0x110000));
    EXPECT_EQ(out, "x");
}

TEST(Utf8, MalformedInputAnswersTheReplacementAndMovesOn) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<uint32_t> decoded;       // going on after the bytes read
        std::vector<uint32_t> decodedByByte; // going on after the lead byte
    };
    const uint32_t bad = vl::kUtf8Replacement;
    // Some literals are split because a hex escape would swallow a following A or B as another
    // digit. In E4 B8 41 the decoder stops at the 41 without taking it: one replacement, or two
    // when it resumes at B8, by then a stray continuation byte. The overlong C0 AF is complete but
    // gives 0x2F, below the two-byte minimum of 0x80.
    const Case cases[] = {
        {"stray continuation byte",
         "\x80"
         "A",
         {bad, 'A'},
         {bad, 'A'}},
        {"cut two-byte sequence at the end", "A\xC3", {'A', bad}, {'A', bad}},
        {"cut three-byte sequence before ASCII",
         "\xE4\xB8"
         "A",
         {bad, 'A'},
         {bad, bad, 'A'}},
        {"cut four-byte sequence at the end", "\xF0\x9F\x98", {bad}, {bad, bad, bad}},
        {"overlong slash", "\xC0\xAF", {bad}, {bad, bad}},
        {"overlong three-byte NUL", "\xE0\x80\x80", {bad}, {bad, bad, bad}},
        {"surrogate", "\xED\xA0\x80", {bad}, {bad, bad, bad}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {bad}, {bad, bad, bad, bad}},
        {"invalid lead byte",
         "\xFF"
         "B",
         {bad, 'B'},
         {bad, 'B'}},
        {"valid character after a cut one", "\xE4\xE4\xB8\xAD", {bad, 0x4E2D}, {bad, 0x4E2D}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> decoded;
        // No increment here: each call moves i by at least the lead byte, malformed or not, so the
        // loop ends.
        for (size_t i = 0; i < c.text.size();)
            decoded.push_back(vl::decodeUtf8(c.text, i));
        EXPECT_EQ(decoded, c.decoded) << c.name;
        std::vector<uint32_t> decodedByByte;
        for (size_t i = 0; i < c.text.size();)
            decodedByByte.push_back(vl::decodeUtf8(c.text, i, vl::Utf8Resume::AfterLeadByte));
        EXPECT_EQ(decodedByByte, c.decodedByByte) << c.name;
    }
}

} // namespace
