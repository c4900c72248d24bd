// The range of one value type with its limits, the one handler of ICAP_XRESOLUTION (an Int32 option)
// and ICAP_GAMMA (a float option): the driver's range answered as Fix32, values inside, at and beyond
// the limits, and Reset.
#include "caps_fixture.h"
#include "full_scanner.h"

#include <optional>
#include <ostream>

namespace {

using namespace caps_test;
using Twpp::ConditionCode;
using Twpp::ConType;
using Twpp::Fix32;
using Twpp::Msg;

const Twpp::Result kBadValue = Twpp::Result::failure(ConditionCode::BadValue);

// The full scanner's ranges: resolution 100..600 step 50, current 200, default 300; gamma 0.5..4.0
// step 0.1, current 2.2, default 1.0.
struct RangeSetCase {
    const char* name;
    std::uint16_t cap;
    Fix32 wanted;
    std::int32_t driverStatus;    // what the driver answers a write
    std::optional<Value> written; // what the driver is handed, none when the value is refused first
    Twpp::Result result;
};
void PrintTo(const RangeSetCase& c, std::ostream* os) {
    *os << c.name;
}

class RangeSet : public CapsFixture, public ::testing::WithParamInterface<RangeSetCase> {};

TEST_P(RangeSet, HandsTheValueOverOrRefusesItByTheLimits) {
    const RangeSetCase& c = GetParam();
    scriptFullScanner(scanner);
    const std::int32_t option = c.cap == 0x1108 ? opt::gamma : opt::resolution;
    scanner.options[option].setStatus = c.driverStatus;
    registerAll();
    EXPECT_EQ(set(c.cap, c.wanted), c.result);
    const std::vector<Value> writes = scanner.writesOf(option);
    if (c.written) {
        EXPECT_EQ(writes, std::vector<Value>{*c.written});
    } else {
        EXPECT_TRUE(writes.empty());
    }
}

constexpr std::int32_t kGood = 0;
constexpr std::int32_t kRefused = vlsane::StatusAccessDenied;

INSTANTIATE_TEST_SUITE_P(
    Table, RangeSet,
    ::testing::Values(
        // The resolution's limits are the driver's to judge: every value reaches it, truncated.
        RangeSetCase{"ResolutionInside", 0x1118, Fix32(400, 0), kGood, Value(400), kSuccess},
        RangeSetCase{"ResolutionAtMinimum", 0x1118, Fix32(100, 0), kGood, Value(100), kSuccess},
        RangeSetCase{"ResolutionAtMaximum", 0x1118, Fix32(600, 0), kGood, Value(600), kSuccess},
        RangeSetCase{"ResolutionBelowReachesTheDriver", 0x1118, Fix32(50, 0), kGood, Value(50), kSuccess},
        RangeSetCase{"ResolutionAboveReachesTheDriver", 0x1118, Fix32(1200, 0), kGood, Value(1200), kSuccess},
        RangeSetCase{"ResolutionFractionTruncated", 0x1118, Fix32(150, 0xC000), kGood, Value(150), kSuccess},
        RangeSetCase{"ResolutionTheDriverRefuses", 0x1118, Fix32(1200, 0), kRefused, Value(1200), kBadValue},
        RangeSetCase{"YResolutionThroughX", 0x1119, Fix32(50, 0), kGood, Value(50), kSuccess},
        // Gamma refuses a value beyond its limits itself, compared as Fix32, without a write.
        RangeSetCase{"GammaInside", 0x1108, Fix32(3, 0x8000), kGood, Value(3.5f), kSuccess},
        RangeSetCase{"GammaAtMinimum", 0x1108, Fix32(0, 0x8000), kGood, Value(0.5f), kSuccess},
        RangeSetCase{"GammaAtMaximum", 0x1108, Fix32(4, 0), kGood, Value(4.0f), kSuccess},
        RangeSetCase{"GammaJustBelowMinimumRefused", 0x1108, Fix32(0, 0x7FFF), kGood, std::nullopt,
                     kBadValue},
        RangeSetCase{"GammaJustAboveMaximumRefused", 0x1108, Fix32(4, 1), kGood, std::nullopt, kBadValue},
        RangeSetCase{"GammaNegativeRefused", 0x1108, Fix32(-1, 0x8000), kGood, std::nullopt, kBadValue},
        RangeSetCase{"GammaTheDriverRefuses", 0x1108, Fix32(2, 0), kRefused, Value(2.0f), kBadValue}),
    [](const auto& info) { return std::string(info.param.name); });

struct RangeAnswerCase {
    const char* name;
    std::uint16_t cap;
    std::int32_t option;
    Fix32 min, max, step, current, defaultValue;
    Value resetWrite;                   // what Reset hands the driver
    std::optional<std::uint32_t> reset; // what Reset answers; none: no container
};
void PrintTo(const RangeAnswerCase& c, std::ostream* os) {
    *os << c.name;
}

class RangeAnswers : public CapsFixture, public ::testing::WithParamInterface<RangeAnswerCase> {};

TEST_P(RangeAnswers, GetAnswersTheDriversRangeAndResetItsDefault) {
    const RangeAnswerCase& c = GetParam();
    scriptFullScanner(scanner);
    registerAll();
    const Decoded get = ask(c.cap, Msg::Get);
    EXPECT_EQ(get.conType, ConType::Range);
    EXPECT_EQ(get.cap, c.cap);
    EXPECT_EQ(get.itemType, TWTY_FIX32);
    EXPECT_EQ(get.min, fix(c.min));
    EXPECT_EQ(get.max, fix(c.max));
    EXPECT_EQ(get.step, fix(c.step));
    EXPECT_EQ(get.currentValue, fix(c.current));
    EXPECT_EQ(get.defaultValue, fix(c.defaultValue));
    EXPECT_EQ(current(c.cap), fix(c.current));
    EXPECT_EQ(ask(c.cap, Msg::GetDefault).one(), fix(c.defaultValue));
    EXPECT_TRUE(scanner.writesOf(c.option).empty());

    Twpp::Result result;
    const Decoded reset = ask(c.cap, Msg::Reset, &result);
    EXPECT_EQ(result, kSuccess);
    EXPECT_EQ(scanner.writesOf(c.option), std::vector<Value>{c.resetWrite});
    if (c.reset) {
        EXPECT_EQ(reset.one(), *c.reset);
    } else {
        EXPECT_EQ(reset.conType, ConType::DontCare);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RangeAnswers,
    ::testing::Values(RangeAnswerCase{"XResolution", 0x1118, opt::resolution, Fix32(100, 0), Fix32(600, 0),
                                      Fix32(50, 0), Fix32(200, 0), Fix32(300, 0), Value(300), fix(300, 0)},
                      RangeAnswerCase{"Gamma", 0x1108, opt::gamma, Fix32(0.5f), Fix32(4.0f), Fix32(0.1f),
                                      Fix32(2.2f), Fix32(1.0f), Value(1.0f), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
