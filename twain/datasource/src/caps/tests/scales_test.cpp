/*
 * Checks the arithmetic between driver units and the values shown to the application, then what
 * the handlers answer when the driver's data is incomplete. The scale functions are called
 * directly with a range and need no scanner. The ShortDriverLists tests go through the registered
 * handlers: they start from the full scanner, replace single options, and call registerAll before
 * asking.
 */
#include "caps/capability_support.h"
#include "caps/scales.h"
#include "caps_fixture.h"
#include "full_scanner.h"

#include <cmath>
#include <limits>

namespace {

using namespace caps_test;

struct FloatToIntCase {
    float value;
    std::int32_t asInt32;
    std::uint32_t asUInt32;
};
void PrintTo(const FloatToIntCase& c, std::ostream* os) {
    *os << c.value;
}

class SaturatingConversions : public ::testing::TestWithParam<FloatToIntCase> {};

TEST_P(SaturatingConversions, TruncateInsideTheRangeAndSaturateOutside) {
    EXPECT_EQ(caps::floatToInt32(GetParam().value), GetParam().asInt32);
    EXPECT_EQ(caps::floatToUInt32(GetParam().value), GetParam().asUInt32);
}

// 3.0e9 lies above the Int32 maximum of 2147483647 but below the UInt32 maximum, so only the
// signed result saturates; a float holds it exactly, so the unsigned one can be compared digit for
// digit. Negative input gives 0 when unsigned, and not-a-number gives 0 in both.
INSTANTIATE_TEST_SUITE_P(
    Scales, SaturatingConversions,
    ::testing::Values(FloatToIntCase{300.75f, 300, 300}, FloatToIntCase{-2.5f, -2, 0},
                      FloatToIntCase{3.0e9f, std::numeric_limits<std::int32_t>::max(), 3000000000u},
                      FloatToIntCase{-3.0e9f, std::numeric_limits<std::int32_t>::min(), 0},
                      FloatToIntCase{1.0e12f, std::numeric_limits<std::int32_t>::max(),
                                     std::numeric_limits<std::uint32_t>::max()},
                      FloatToIntCase{std::numeric_limits<float>::quiet_NaN(), 0, 0},
                      FloatToIntCase{std::numeric_limits<float>::infinity(),
                                     std::numeric_limits<std::int32_t>::max(),
                                     std::numeric_limits<std::uint32_t>::max()}));

struct BrightnessCase {
    std::int32_t min, max, driver;
    float twain;
};
void PrintTo(const BrightnessCase& c, std::ostream* os) {
    *os << c.driver << " in " << c.min << ".." << c.max;
}

class BrightnessScale : public ::testing::TestWithParam<BrightnessCase> {};

TEST_P(BrightnessScale, MapsTheDriverRangeOntoMinusToPlusThousand) {
    const BrightnessCase& c = GetParam();
    const caps::IntRange range{c.min, c.max};
    EXPECT_FLOAT_EQ(caps::brightnessOfDriver(c.driver, range), c.twain);
    // The way back must land on the same driver step. For 30 in -100..100: 130 of 200 steps is
    // 0.65, times 2000 less 1000 is 300, and 300 leads back to 30.
    EXPECT_EQ(caps::driverOfBrightness(c.twain, range), c.driver);
}

INSTANTIATE_TEST_SUITE_P(Scales, BrightnessScale,
                         ::testing::Values(BrightnessCase{0, 255, 0, -1000.0f},
                                           BrightnessCase{0, 255, 255, 1000.0f},
                                           BrightnessCase{-100, 100, 30, 300.0f},
                                           BrightnessCase{-100, 100, -100, -1000.0f},
                                           BrightnessCase{-100, 100, -30, -300.0f}));

TEST(Scales, NegativeDriverValuesRoundToTheNearestStep) {
    const caps::IntRange range{-100, 100};
    // This scale runs from 10 to 300: 10 meets the driver's minimum, and 155, halfway between,
    // meets the middle of the range, 0.
    EXPECT_EQ(caps::driverOfScale8107(10, range), -100);
    EXPECT_EQ(caps::driverOfScale8107(155, range), 0);
    EXPECT_EQ(caps::driverOfBrightness(-995.0f, range), -100) << "-99.5 rounds away from zero";
}

TEST(Scales, AWideDriverRangeSaturatesInsteadOfWrapping) {
    // The span of this range, 4294967295, does not fit an Int32; computed in 32 bits it would
    // wrap, and the top of the scale would miss the maximum.
    const caps::IntRange wide{std::numeric_limits<std::int32_t>::min(),
                              std::numeric_limits<std::int32_t>::max()};
    EXPECT_EQ(caps::driverOfBrightness(1000.0f, wide), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(caps::driverOfScale8107(300, wide), std::numeric_limits<std::int32_t>::max());
}

TEST(Scales, FilterTableBothWays) {
    EXPECT_EQ(caps::driverFilterOf(0), 1);
    // The application's 3 and the driver's 0 belong together and also serve as the fallback: the
    // unlisted 99 becomes 0, and the unlisted -1 becomes 3.
    EXPECT_EQ(caps::driverFilterOf(3), 0);
    EXPECT_EQ(caps::driverFilterOf(99), 0);
    EXPECT_EQ(caps::twainFilterOf(3), 2);
    EXPECT_EQ(caps::twainFilterOf(0), 3);
    EXPECT_EQ(caps::twainFilterOf(-1), 3);
}

class ShortDriverLists : public CapsFixture {
protected:
    // Runs before each test body, so a body can overwrite single options of the full scanner and
    // register afterwards.
    void SetUp() override { scriptFullScanner(scanner); }
};

TEST_F(ShortDriverLists, RangeCapabilitiesReadMissingValuesAsZero) {
    // The single item is both current and default, so the script holds one entry and reports no
    // minimum, maximum or step.
    scanner.intList(opt::resolution, {300}, 300, 300);
    scanner.options[opt::resolution].script.resize(1); // one item, no range
    // With no items, the current and default values are still reported, as two entries carrying
    // the step bit, so gamma keeps its current 1 while its minimum reads as 0.
    scanner.floatList(opt::gamma, {}, 1.0f, 1.0f);
    scanner.intList(opt::brightness, {}, 10, 10);
    registerAll();
    const Decoded resolution = ask(0x1118, Twpp::Msg::Get);
    EXPECT_EQ(resolution.conType, Twpp::ConType::Range);
    EXPECT_EQ(resolution.currentValue, fix(300, 0));
    const Decoded gamma = ask(0x1108, Twpp::Msg::Get);
    EXPECT_EQ(gamma.currentValue, fix(1, 0));
    EXPECT_EQ(gamma.min, 0u);
    EXPECT_EQ(current(0x1101), fix(0, 0)) << "no range to scale: the neutral value";
}

TEST_F(ShortDriverLists, NotANumberFromTheDriverCountsAsZero) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    scanner.floatRange(opt::o8092, 0.5f, 2.0f, 0.25f, nan, nan);
    registerAll();
    EXPECT_EQ(current(0x8092), 0u);
}

TEST_F(ShortDriverLists, ResetKeepsAContainerTheApplicationOwns) {
    registerAll();
    Twpp::Capability data = oneValue(0x1118, Twpp::Fix32(75, 0));
    // Noted before the call, because the test is about identity: after Reset the capability must
    // still hold this same handle with 75 inside, although the driver was given its default of
    // 300.
    const TW_HANDLE sent = data.container();
    EXPECT_EQ(call(0x1118, Twpp::Msg::Reset, data), kSuccess);
    EXPECT_EQ(data.container(), sent);
    EXPECT_EQ(decode(data).one(), fix(75, 0));
    EXPECT_EQ(scanner.writesOf(opt::resolution), std::vector<Value>{Value(300)})
        << "the default all the same";
}

} // namespace
