/*
 * Checks the conversions between raw driver values and what the window shows or accepts: speed,
 * product identifier, distortion figures and arrival records. They are called directly, without a
 * window or a scanner, and mostly through tables of cases that lie on both sides of a limit. The
 * cases share no state, so their order does not matter.
 */
#include "DeviceReadings.h"
#include "SaneEvents.h"

#include "sane_backend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace {

struct SpeedCase {
    const char* firmware;
    int mode;
    int pagesPerMinute;
};

void PrintTo(const SpeedCase& c, std::ostream* os) {
    *os << c.firmware << " mode " << c.mode;
}

class SpeedMode : public testing::TestWithParam<SpeedCase> {};

// The model comes from the firmware number and the mode selects within it. A result of 0 means
// that no speed is known.
TEST_P(SpeedMode, GivesPagesPerMinute) {
    EXPECT_EQ(speedForMode(QString::fromUtf8(GetParam().firmware), GetParam().mode),
              GetParam().pagesPerMinute);
}

// Below 40 the mode is a position in the model's own table, counted from 1. R5393 gives 70 for 1
// and 110 for 4 but has no fifth entry, whereas R8393 still gives 80 for 5.
INSTANTIATE_TEST_SUITE_P(Models, SpeedMode,
                         testing::Values(SpeedCase{"R9393B0500", 45, 45}, // 40 and more is the speed itself
                                         SpeedCase{"R6393B0500", 40, 40}, SpeedCase{"R6393B0500", 2, 110},
                                         SpeedCase{"R5393B0500", 1, 70}, SpeedCase{"R5393B0500", 4, 110},
                                         SpeedCase{"R7393B0500", 3, 60}, SpeedCase{"R8393B0500", 5, 80},
                                         SpeedCase{"R9393B0500", 1, 0}, // model outside the table
                                         SpeedCase{"R5393B0500", 5, 0}, // beyond the model's table
                                         SpeedCase{"R5393B0500", 0, 0}, // nothing read
                                         SpeedCase{"R5393B0500", -3, 0}, SpeedCase{"", 2, 0}));

// A struct of the same name exists in device_page_test.cpp with other fields; the unnamed
// namespaces keep the two apart if both files are linked into one program.
struct DeviceIdCase {
    uint32_t deviceId;
    bool allowed;
};

void PrintTo(const DeviceIdCase& c, std::ostream* os) {
    *os << std::hex << "0x" << c.deviceId;
}

class CorrectionControls : public testing::TestWithParam<DeviceIdCase> {};

TEST_P(CorrectionControls, FollowTheProductIdentifier) {
    EXPECT_EQ(correctionControlsAllowed(GetParam().deviceId), GetParam().allowed);
}

// The whole upper half has to match: 0x07000001 shares just its first byte with a refused product,
// and 0x17020000 differs in one digit, so both are allowed. The low half plays no part in refusing
// 0x07020001.
INSTANTIATE_TEST_SUITE_P(Ids, CorrectionControls,
                         testing::Values(DeviceIdCase{0x07020001, false}, DeviceIdCase{0x08020000, false},
                                         DeviceIdCase{0x00000702, true}, DeviceIdCase{0x07000001, true},
                                         DeviceIdCase{0x17020000, true}, DeviceIdCase{0, true}));

struct DistortionCase {
    int status;
    double first, second, third;
    bool accepted;
};

void PrintTo(const DistortionCase& c, std::ostream* os) {
    *os << c.status << ": " << c.first << ", " << c.second << ", " << c.third;
}

class DistortionResult : public testing::TestWithParam<DistortionCase> {};

TEST_P(DistortionResult, IsAcceptedWithinItsLimits) {
    const auto& c = GetParam();
    EXPECT_EQ(distortionResultAccepted(c.status, c.first, c.second, c.third), c.accepted);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Zero and 9999 still pass, while -1 and 9999.5 do not. A status other than 0 refuses even good
// values. NaN compares false with everything, so a check that merely looked for values outside the
// limits would let it through.
INSTANTIATE_TEST_SUITE_P(
    Records, DistortionResult,
    testing::Values(DistortionCase{0, 10.0, 20.0, 0.25, true}, DistortionCase{0, 0.0, 9999.0, 0.0, true},
                    DistortionCase{0, 10000.0, 20.0, 0.25, false}, DistortionCase{0, -1.0, 20.0, 0.25, false},
                    DistortionCase{0, 10.0, 9999.5, 0.25, false}, DistortionCase{0, 10.0, 20.0, -0.5, false},
                    DistortionCase{1, 10.0, 20.0, 0.25, false}, DistortionCase{9, 10.0, 20.0, 0.25, false},
                    DistortionCase{0, kNaN, 20.0, 0.25, false}, DistortionCase{0, 10.0, 20.0, kNaN, false}));

// Short values are filled up with zeros, and a float is accepted as well as a double.
TEST(DistortionText, HasFourDecimals) {
    EXPECT_EQ(distortionText(0.25), QStringLiteral("0.2500"));
    EXPECT_EQ(distortionText(1.0f), QStringLiteral("1.0000"));
}

struct DistortionTextCase {
    const char* text;
    std::optional<float> value;
};

void PrintTo(const DistortionTextCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class DistortionFromText : public testing::TestWithParam<DistortionTextCase> {};

// The floats are compared exactly, so the text must convert to the same float as the literal in
// the table.
TEST_P(DistortionFromText, TakesOnlyNumbersWithinTheDriversRange) {
    EXPECT_EQ(distortionFromText(QString::fromUtf8(GetParam().text)), GetParam().value);
}

// Both ends are excluded: 0.0001 and 9.9999 pass, 0 and 10 do not. Spaces around the number are
// ignored, but anything else left over, as in 2.5x, refuses the text. 1e50 does not fit a float,
// and nan and inf are refused although they can be parsed as numbers.
INSTANTIATE_TEST_SUITE_P(
    Texts, DistortionFromText,
    testing::Values(DistortionTextCase{"1.25", 1.25f}, DistortionTextCase{"0.0001", 0.0001f},
                    DistortionTextCase{"9.9999", 9.9999f}, DistortionTextCase{" 2.5 ", 2.5f},
                    DistortionTextCase{"abc", std::nullopt}, DistortionTextCase{"", std::nullopt},
                    DistortionTextCase{"2.5x", std::nullopt}, DistortionTextCase{"0", std::nullopt},
                    DistortionTextCase{"10", std::nullopt}, DistortionTextCase{"-1", std::nullopt},
                    DistortionTextCase{"1e50", std::nullopt}, DistortionTextCase{"nan", std::nullopt},
                    DistortionTextCase{"inf", std::nullopt}));

TEST(DeviceRecord, GivesTheNameAndTheOpenedFlag) {
    vlsane_device_record record{"VORLASCAN R500", "v", "m", "t", 1};
    DeviceArrival arrival = decodeDeviceRecord(&record);
    EXPECT_EQ(arrival.name, QStringLiteral("VORLASCAN R500"));
    EXPECT_TRUE(arrival.opened);
    record.opened = 2; // only 1 reopens
    EXPECT_FALSE(decodeDeviceRecord(&record).opened);
    // A missing name and a missing record both give an empty name instead of a crash.
    record.name = nullptr;
    EXPECT_TRUE(decodeDeviceRecord(&record).name.isEmpty());
    EXPECT_TRUE(decodeDeviceRecord(nullptr).name.isEmpty());
}

} // namespace
