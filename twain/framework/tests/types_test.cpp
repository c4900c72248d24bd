/*
 * Pins down the basic value types: fixed-point conversion and ordering, item sizes, status
 * defaults, exception families and fixed-length strings filled from UTF-8. Each test builds its
 * own values and shares no state, so they can run in any order. Expected values are written out as
 * raw parts or bytes, because a round trip alone would hide an error made the same way in both
 * directions.
 */
#include "twpp/exceptions.h"
#include "twpp/types.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

using namespace Twpp;

namespace {

// The value is whole + frac / 65536 with the fraction counting upwards, so -0.75 is whole -1 and
// frac 0x4000 (-1 + 0.25).
struct Fix32Case {
    float value;
    std::int16_t whole;
    std::uint16_t frac;
};

class Fix32FromFloat : public ::testing::TestWithParam<Fix32Case> {};

TEST_P(Fix32FromFloat, RoundsHalfAwayFromZeroInSinglePrecision) {
    const Fix32Case c = GetParam();
    const Fix32 fixed(c.value);
    EXPECT_EQ(fixed.whole(), c.whole) << c.value;
    EXPECT_EQ(fixed.frac(), c.frac) << c.value;
}

// For -0.1f, the product with 65536 rounds to -6554, which splits into -1 * 65536 + 58982, hence
// whole -1 and frac 0xE666.
INSTANTIATE_TEST_SUITE_P(Vectors, Fix32FromFloat,
                         ::testing::Values(Fix32Case{1.5f, 1, 0x8000}, Fix32Case{-1.5f, -2, 0x8000},
                                           Fix32Case{0.1f, 0, 0x199A}, Fix32Case{-0.1f, -1, 0xE666},
                                           Fix32Case{-0.75f, -1, 0x4000}, Fix32Case{200.0f, 200, 0},
                                           // 123.456 * 65536 is 8090812.5 in single precision.
                                           Fix32Case{123.456f, 123, 0x74BD}, Fix32Case{0.0f, 0, 0},
                                           Fix32Case{-0.0f, 0, 0}));

// 0x199A is 6554, and 6554 / 65536 is exactly 0.100006103515625, so 0.1f does not survive the
// round trip unchanged.
TEST(Fix32, ConvertsBackThroughSinglePrecision) {
    EXPECT_EQ(Fix32(-2, 0x8000).toFloat(), -1.5f);
    EXPECT_EQ(Fix32(0, 0x199A).toFloat(), 0.100006103515625f);
    EXPECT_EQ(Fix32(200, 0).toFloat(), 200.0f);
}

TEST(Fix32, StepComputedThroughFloatKeepsSinglePrecisionRounding) {
    // A range step as handlers compute it: (max - min) / count in float. 211 / 3 is 70.3333359f,
    // whose fraction rounds to 0x5556 (exact arithmetic would give 0x5555).
    const float min = 0.0f;
    const float max = 211.0f;
    const float count = 3.0f;
    const Fix32 step((max - min) / count);
    // Floats near 70 are 1/131072 apart, so the scaled fraction is exactly 21845.5 and rounds up
    // to 21846 (0x5556). Near 1/3 they lie closer together: 21845.33 rounds down to 0x5555.
    EXPECT_EQ(step.whole(), 70);
    EXPECT_EQ(step.frac(), 0x5556);
    EXPECT_EQ(Fix32(1.0f / 3.0f).frac(), 0x5555);
}

// Converting an out-of-range float to an integer is undefined in C++, so the limits must be
// applied before the conversion.
TEST(Fix32, ValuesBeyondTheRangeSaturateInsteadOfWrappingUnpredictably) {
    EXPECT_EQ(Fix32(1e12f), Fix32(0x7FFF, 0xFFFF));
    EXPECT_EQ(Fix32(-1e12f), Fix32(std::int16_t(-0x8000), 0));
}

TEST(Fix32, OrdersAsTheValuesItHolds) {
    // Ascending values, negative ones with their fraction counting upwards from the whole below.
    const Fix32 ascending[] = {Fix32(std::int16_t(-0x8000), 0),
                               Fix32(-2, 0x8000),
                               Fix32(-1, 0),
                               Fix32(-1, 0xE666),
                               Fix32(0, 0),
                               Fix32(0, 0x0001),
                               Fix32(0, 0xFFFF),
                               Fix32(1, 0),
                               Fix32(0x7FFF, 0xFFFF)};
    const std::size_t count = sizeof ascending / sizeof ascending[0];
    for (std::size_t i = 0; i < count; ++i) {
        EXPECT_EQ(ascending[i].toFloat() < 0.0f, ascending[i] < Fix32(0, 0)) << i;
        // Running j over the whole array includes i == j, which checks that < and > are strict and
        // that <= and >= accept equal values.
        for (std::size_t j = 0; j < count; ++j) {
            EXPECT_EQ(ascending[i] < ascending[j], i < j) << i << " " << j;
            EXPECT_EQ(ascending[i] > ascending[j], i > j) << i << " " << j;
            EXPECT_EQ(ascending[i] <= ascending[j], i <= j) << i << " " << j;
            EXPECT_EQ(ascending[i] >= ascending[j], i >= j) << i << " " << j;
        }
    }
}

TEST(TypeSize, GivesTheItemSizesAndRefusesValuesThatAreNoType) {
    const std::pair<Type, std::uint32_t> sizes[] = {
        {Type::Int8, 1},     {Type::Int16, 2},
        {Type::Int32, 4},    {Type::UInt8, 1},
        {Type::UInt16, 2},   {Type::UInt32, 4},
        {Type::Bool, 2},     {Type::Fix32, 4},
        {Type::Frame, 16},   {Type::Str32, 34},
        {Type::Str64, 66},   {Type::Str128, 130},
        {Type::Str255, 256}, {Type::Handle, static_cast<std::uint32_t>(sizeof(void*))}};
    for (const auto& [type, size] : sizes)
        EXPECT_EQ(typeSize(type), size) << static_cast<int>(type);
    // The cast does not check the number, so the refusal has to come from typeSize itself.
    for (std::uint16_t noType : {13, 14, 16, 0xFFFF})
        EXPECT_THROW(typeSize(static_cast<Type>(noType)), TypeException) << noType;
}

// A status nobody filled in must not pass for success, whereas a default Result does mean success.
TEST(Status, ThatNoCallSetReadsBummerZero) {
    const Status status;
    EXPECT_EQ(status.condition(), ConditionCode::Bummer);
    EXPECT_EQ(status.data(), 0);
    EXPECT_EQ(Result(), Result(ConditionCode::Success, ReturnCode::Success));
    EXPECT_EQ(Result::failure(ConditionCode::BadValue).returnCode(), ReturnCode::Failure);
}

TEST(Exceptions, TellTheirTextsAndBelongToTheirFamilies) {
    EXPECT_STREQ(Exception().what(), "General TWPP error.");
    EXPECT_STREQ(TypeException().what(), "Invalid type.");
    EXPECT_STREQ(CapabilityException().what(), "Capability handling error.");
    EXPECT_STREQ(ContainerException().what(), "Unexpected container.");
    EXPECT_STREQ(DataException().what(), "No data.");
    // EXPECT_THROW also accepts a derived exception, so naming the base class here proves the
    // inheritance that handlers catching the base rely on.
    EXPECT_THROW(throw ContainerException(), CapabilityException);
    EXPECT_THROW(throw DataException(), CapabilityException);
    EXPECT_THROW(throw TypeException(), Exception);
}

TEST(FixedString, FromATextHoldsItAndNulInEveryOtherByte) {
    const Str32 s("VORLA");
    EXPECT_EQ(s.str(), "VORLA");
    // The check runs to the end of the storage, not just to the first NUL, so leftover bytes after
    // the text would fail it.
    for (std::size_t i = 5; i < Str32::bytes; ++i)
        EXPECT_EQ(s.data()[i], '\0') << i;
    const Str32 cut(std::string(40, 'x'));
    EXPECT_EQ(cut.size(), 32u);
    EXPECT_EQ(cut.data()[32], '\0');
}

TEST(Utf8ToStr255, EmptyTextGivesNulInTheFirstByte) {
    // Starting from a non-empty string exposes a conversion that returns early on empty input
    // without writing the NUL.
    Str255 out("previous");
    utf8ToStr255(out, "");
    EXPECT_EQ(out.data()[0], '\0');
}

TEST(Utf8ToStr255, LongAsciiTextKeeps255CharactersAndANul) {
    Str255 out;
    utf8ToStr255(out, std::string(300, 'a'));
    EXPECT_EQ(out.str(), std::string(255, 'a'));
    EXPECT_EQ(out.data()[255], '\0');
}

TEST(Utf8ToStr255, CutsAtACharacterBoundaryNeverInsideOne) {
    // 254 ASCII bytes then a three-byte character: it does not fit whole and is left out.
    Str255 out;
    // 254 + 3 is 257, beyond the 255 bytes available, so the size stays 254 and one byte goes
    // unused.
    utf8ToStr255(out, std::string(254, 'a') + "\xE4\xB8\xAD");
    EXPECT_EQ(out.size(), 254u);
    // 85 three-byte characters fill exactly 255 bytes.
    std::string chinese;
    for (int i = 0; i < 90; ++i)
        chinese += "\xE4\xB8\xAD";
    utf8ToStr255(out, chinese);
    EXPECT_EQ(out.size(), 255u);
    EXPECT_EQ(out.str(), chinese.substr(0, 255));
}

TEST(Utf8ToStr255, StopsAtTheFirstNulAndLeavesLaterBytesAlone) {
    Str255 out;
    std::memset(out.data(), 'z', Str255::bytes);
    // The explicit length 5 keeps the embedded NUL and "cd" in the string. The NUL lands at index
    // 2, so index 3 must still hold the 'z' from the memset; unlike construction from a text, this
    // call does not clear the rest.
    utf8ToStr255(out, std::string("ab\0cd", 5));
    EXPECT_STREQ(out.c_str(), "ab");
    EXPECT_EQ(out.data()[3], 'z');
}

TEST(Utf8ToStr255, InvalidSequencesBecomeTheReplacementCharacter) {
    Str255 out;
    // The literal is split because 'b' is a hex digit and would otherwise be read as part of the
    // \xFF escape.
    utf8ToStr255(out, "a\xFF"
                      "b");
    EXPECT_EQ(out.str(), "a\xEF\xBF\xBD"
                         "b");
    // Every byte that starts no character is replaced on its own, so a cut or overlong sequence
    // gives one replacement per byte.
    const std::pair<std::string, std::string> cases[] = {
        {"\xE4\xB8"
         "b",
         "\xEF\xBF\xBD\xEF\xBF\xBD"
         "b"},
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xE4\xE4\xB8\xAD", "\xEF\xBF\xBD\xE4\xB8\xAD"},
    };
    // In the last case the first \xE4 is followed by another lead byte, so it alone is replaced,
    // and decoding resumes at the second \xE4, which starts a complete character.
    for (const auto& [text, cleaned] : cases) {
        utf8ToStr255(out, text);
        EXPECT_EQ(out.str(), cleaned);
    }
}

} // namespace
