/*
 * Checks the standard capability handlers against a fully scripted scanner: which driver writes a
 * message causes, what it answers, and which host fields and log lines change. Parameterised
 * suites cover Set round trips, driver refusals, refused resets, physical sizes and constants; the
 * Handlers tests cover capabilities with rules of their own. The usual order is to script the
 * scanner, call registerAll, send messages and then compare the answers with scanner.writes and
 * the host. Writes and log lines pile up during a test, so several tests clear them before the
 * step they measure.
 */
#include "caps_fixture.h"
#include "full_scanner.h"

#include <functional>
#include <optional>

namespace {

using namespace caps_test;
using Twpp::Bool;
using Twpp::ConditionCode;
using Twpp::ConType;
using Twpp::Fix32;
using Twpp::Int16;
using Twpp::Int32;
using Twpp::Msg;
using Twpp::UInt16;
using Twpp::UInt32;

using MakeContainer = std::function<Twpp::Capability(std::uint16_t)>;
// Defers building the container until the test runs and passes its capability id, so the case
// tables hold plain values and no allocated blocks.
template <class T>
MakeContainer one(T value) {
    // The value is captured by copy, because the parameter is gone by the time the test calls the
    // lambda.
    return [value](std::uint16_t cap) { return oneValue(cap, value); };
}

struct SetCase {
    const char* name;
    std::uint16_t cap;
    MakeContainer container;
    // The comparison covers the full list, so an empty list states that the handler must not write
    // to the driver at all.
    std::vector<std::pair<std::int32_t, Value>> writes; // expected driver writes, in order
    Twpp::Result result;
    // Value read back after the Set, also after a refused one, where it shows that the old value
    // stayed. Without a value the read-back is skipped.
    std::optional<std::uint32_t> currentAfter;
};
void PrintTo(const SetCase& c, std::ostream* os) {
    *os << c.name;
}

const Twpp::Result kBadValue = Twpp::Result::failure(ConditionCode::BadValue);
const Twpp::Result kSeqError = Twpp::Result::failure(ConditionCode::SeqError);
// -1 as it decodes from a 16-bit item: the value is widened without its sign, so it differs from
// the 32-bit kMinusOne below.
constexpr std::uint32_t kMinusOne16 = 0xFFFF;
constexpr std::uint32_t kMinusOne = 0xFFFFFFFF;
constexpr std::uint32_t kMinusTwo = 0xFFFFFFFE;

class SetRoundTrips : public CapsFixture, public ::testing::WithParamInterface<SetCase> {
protected:
    void SetUp() override {
        // The script has to be complete before registerAll, as the set of registered capabilities
        // depends on the features the scanner reports.
        scriptFullScanner(scanner);
        registerAll();
    }
};

TEST_P(SetRoundTrips, WriteTheDriverAnswerAndReadBack) {
    const SetCase& c = GetParam();
    // Built from the case for this one call. The read-back further down goes through a separate
    // request, so it cannot simply return the value sent here.
    Twpp::Capability data = c.container(c.cap);
    EXPECT_EQ(call(c.cap, Msg::Set, data), c.result);
    std::vector<std::pair<std::int32_t, Value>> writes;
    // Copies option and value of each write, whichever option it went to, so a stray write to
    // another option fails the comparison as well.
    for (const OptionWrite& w : scanner.writes)
        writes.emplace_back(w.option, w.value);
    EXPECT_EQ(writes, c.writes);
    if (c.currentAfter) {
        EXPECT_EQ(current(c.cap), *c.currentAfter);
    }
}

using namespace opt;
// Some rows convert on the way. XResolution 300.75 is written as 300. BitDepth 16 goes to the
// driver as code 16 and reads back as 24. Contrast 300 becomes (300 + 1000) * 200 / 2000 - 100 =
// 30. Brightness 0 becomes 127.5, written as 128, which maps back to about 3.9 and not 0, so that
// row has no read-back value. Custom 0x8092 counts hundredths: 150 is written as 1.5, and 250 lies
// above the maximum of 2.0.
INSTANTIATE_TEST_SUITE_P(
    Capabilities, SetRoundTrips,
    ::testing::Values(
        SetCase{"XferCountAll", 0x0001, one(Int16(-1)), {{scanCount, -1}}, kSuccess, kMinusOne16},
        SetCase{"XferCountFive", 0x0001, one(Int16(5)), {{scanCount, 5}}, kSuccess, 5},
        SetCase{"XferCountZeroRefused", 0x0001, one(Int16(0)), {}, kBadValue, kMinusOne16},
        SetCase{"XferCountBelowAllRefused", 0x0001, one(Int16(-2)), {}, kBadValue, kMinusOne16},
        SetCase{"CompressionGroup4", 0x0100, one(UInt16(5)), {}, kSuccess, 5},
        SetCase{"CompressionOtherRefused", 0x0100, one(UInt16(2)), {}, kBadValue, 0},
        SetCase{"Language", 0x102C, one(UInt16(5)), {{language, 5}}, kSuccess, 5},
        SetCase{"BitDepthEight", 0x112B, one(UInt16(8)), {{colorMode, 1}}, kSuccess, 8},
        SetCase{"BitDepthOneIsBlackAndWhite", 0x112B, one(UInt16(1)), {{colorMode, 0}}, kSuccess, 1},
        SetCase{"BitDepthOtherPassesAsCode", 0x112B, one(UInt16(16)), {{colorMode, 16}}, kSuccess, 24},
        SetCase{"XResolutionTruncated",
                0x1118,
                one(Fix32(300, 0xC000)),
                {{resolution, 300}},
                kSuccess,
                fix(300, 0)},
        SetCase{
            "YResolutionThroughX", 0x1119, one(Fix32(150, 0)), {{resolution, 150}}, kSuccess, fix(150, 0)},
        SetCase{"SupportedSizes", 0x1122, one(UInt16(4)), {{paperSize, 4}}, kSuccess, 4},
        SetCase{"XferMechMemory", 0x0103, one(UInt16(2)), {}, kSuccess, 2},
        SetCase{"XferMechBeyondRefused", 0x0103, one(UInt16(3)), {}, kBadValue, 0},
        SetCase{"PixelTypeGray", 0x0101, one(UInt16(1)), {{colorMode, 1}}, kSuccess, 1},
        SetCase{"AutomaticColorOn", 0x1159, one(Bool(true)), {{autoColor, 0xA0C}}, kSuccess, 1},
        SetCase{"AutomaticColorOff", 0x1159, one(Bool(false)), {{autoColor, 2}}, kSuccess, 0},
        SetCase{"JpegQualityHundred", 0x1153, one(UInt16(100)), {}, kSuccess, 100},
        SetCase{"JpegQualityZeroRefused", 0x1153, one(UInt16(0)), {}, kBadValue, 80},
        SetCase{"JpegQualityAboveRefused", 0x1153, one(UInt16(101)), {}, kBadValue, 80},
        SetCase{"OrientationLandscape", 0x1110, one(UInt16(3)), {{orientation, true}}, kSuccess, 3},
        SetCase{"OrientationOtherIsPortrait", 0x1110, one(UInt16(2)), {{orientation, false}}, kSuccess, 0},
        SetCase{"Rotation", 0x1121, one(Fix32(180, 0)), {{rotation, 180.0f}}, kSuccess, fix(180, 0)},
        SetCase{"FeederEnabledOff", 0x1002, one(Bool(false)), {}, kSuccess, 0},
        SetCase{"DuplexEnabledOn", 0x1013, one(Bool(true)), {{duplex, true}}, kSuccess, 1},
        SetCase{"AutoFeedOff", 0x1007, one(Bool(false)), {}, kSuccess, 0},
        SetCase{"ImageFileFormatJfif", 0x110C, one(UInt16(4)), {}, kSuccess, 4},
        SetCase{"ImageFileFormatPngRefused", 0x110C, one(UInt16(6)), {}, kBadValue, 2},
        SetCase{"DeskewBoolNormalised", 0x1151, one(UInt16(5)), {{deskew, true}}, kSuccess, 1},
        SetCase{"AutomaticRotate", 0x1152, one(Bool(true)), {{rotation, 123.456f}}, kSuccess, 1},
        SetCase{"AutoScanOff", 0x1010, one(Bool(false)), {{autoScan, false}}, kSuccess, 0},
        SetCase{"DoubleFeedUltrasonicIsOn", 0x103F, one(UInt16(0)), {{doubleFeed, true}}, kSuccess, 0},
        SetCase{"DoubleFeedOtherMethodIsOff", 0x103F, one(UInt16(1)), {{doubleFeed, false}}, kSuccess, 1},
        SetCase{"IndicatorsOff", 0x100B, one(Bool(false)), {}, kSuccess, 0},
        SetCase{"UnitsInches", 0x0102, one(UInt16(0)), {}, kSuccess, 0},
        SetCase{"UnitsOtherRefused", 0x0102, one(UInt16(1)), {}, kBadValue, 0},
        SetCase{"AutoSizeAuto", 0x1156, one(UInt16(1)), {{autoSize, true}}, kSuccess, 1},
        SetCase{"AutoSizeCurrentIsOff", 0x1156, one(UInt16(2)), {{autoSize, false}}, kSuccess, 0},
        SetCase{"BorderDetectionOff", 0x1150, one(Bool(false)), {{borderDetection, false}}, kSuccess, 0},
        SetCase{"DiscardBlankAuto", 0x1134, one(Int32(-1)), {{discardBlank, true}}, kSuccess, kMinusOne},
        SetCase{"DiscardBlankThresholdIsOff",
                0x1134,
                one(Int32(1024)),
                {{discardBlank, false}},
                kSuccess,
                kMinusTwo},
        SetCase{"FilterRed", 0x1106, one(UInt16(0)), {{filter, 1}}, kSuccess, 0},
        SetCase{"FilterUnknownIsNone", 0x1106, one(UInt16(5)), {{filter, 0}}, kSuccess, 3},
        SetCase{"BrightnessMiddle", 0x1101, one(Fix32(0, 0)), {{brightness, 128}}, kSuccess, std::nullopt},
        SetCase{"BrightnessTop", 0x1101, one(Fix32(1000, 0)), {{brightness, 255}}, kSuccess, fix(1000, 0)},
        SetCase{"BrightnessAboveRefused", 0x1101, one(Fix32(1000, 0x8000)), {}, kBadValue, fix(-1000, 0)},
        SetCase{"BrightnessBelowRefused", 0x1101, one(Fix32(-1001, 0)), {}, kBadValue, fix(-1000, 0)},
        SetCase{"Contrast", 0x1103, one(Fix32(300, 0)), {{contrast, 30}}, kSuccess, fix(300, 0)},
        SetCase{"Gamma", 0x1108, one(Fix32(3, 0)), {{gamma, 3.0f}}, kSuccess, fix(3, 0)},
        SetCase{"GammaAboveMaximumRefused", 0x1108, one(Fix32(5, 0)), {}, kBadValue, std::nullopt},
        SetCase{"NonColorGray", 0x115A, one(UInt16(1)), {{autoColor, 1}}, kSuccess, 1},
        SetCase{"NonColorBeyondRefused", 0x115A, one(UInt16(2)), {}, kSeqError, 0},
        SetCase{"Custom8091Auto", 0x8091, one(Int32(-1)), {{o8091, true}}, kSuccess, kMinusOne},
        SetCase{"Custom8091Other", 0x8091, one(Int32(1024)), {{o8091, false}}, kSuccess, kMinusTwo},
        SetCase{"Custom8092InHundredths", 0x8092, one(UInt32(150)), {{o8092, 1.5f}}, kSuccess, 150},
        SetCase{"Custom8092AboveRefused", 0x8092, one(UInt32(250)), {}, kBadValue, 100},
        SetCase{"Custom8092MinusOneRefused", 0x8092, one(Int32(-1)), {}, kBadValue, 100},
        SetCase{"Custom8037On", 0x8037, one(Int32(5)), {{o8037, true}}, kSuccess, 1},
        SetCase{"Custom8111Off", 0x8111, one(Int32(0)), {{o8111, false}}, kSuccess, 0},
        SetCase{"Custom8114On", 0x8114, one(Int32(1)), {{o8114, true}}, kSuccess, 1},
        SetCase{"Custom8107Top", 0x8107, one(UInt32(300)), {{o8107, 100}}, kSuccess, 300},
        SetCase{"Custom8107Bottom", 0x8107, one(UInt32(10)), {{o8107, 0}}, kSuccess, 10},
        SetCase{"Custom8107BelowRefused", 0x8107, one(UInt32(9)), {}, kBadValue, 155},
        SetCase{"Custom8106On", 0x8106, one(Bool(true)), {{o8106, true}}, kSuccess, 1},
        SetCase{"Custom8106OtherIsOff", 0x8106, one(UInt16(2)), {{o8106, false}}, kSuccess, 0},
        SetCase{"Custom8113", 0x8113, one(Int32(20)), {{o8113, 20}}, kSuccess, 20},
        SetCase{"Custom8104", 0x8104, one(UInt32(100)), {{o8104, 100}}, kSuccess, 100},
        SetCase{"Custom8022", 0x8022, one(Int32(1)), {{o8022, 1}}, kSuccess, 1},
        SetCase{"Custom8097Off", 0x8097, one(Bool(false)), {{o8097, false}}, kSuccess, 0},
        SetCase{"Custom8007ThroughFilterTable", 0x8007, one(UInt16(0)), {{o8007, 1}}, kSuccess, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
    const char* name;
    std::uint16_t cap;
    // The option whose writes the driver refuses. It can differ from the feature the capability is
    // named after: AutomaticColorEnabled and NonColor both write autoColor.
    std::int32_t option;
    MakeContainer container;
    Twpp::Result result;
};
void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class DriverRefusals : public CapsFixture, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(DriverRefusals, AnswerTheCapabilitysRefusalCode) {
    scriptFullScanner(scanner);
    // The driver status is the same for every row, so a difference between the results comes from
    // the capability and not from the driver.
    scanner.options[GetParam().option].setStatus = vlsane::StatusAccessDenied;
    registerAll();
    Twpp::Capability data = GetParam().container(GetParam().cap);
    EXPECT_EQ(call(GetParam().cap, Msg::Set, data), GetParam().result);
}

// The answer to a refusal belongs to the capability: BadValue for some, SeqError for others.
// Language instead passes the driver's status on, so access denied becomes Denied. Two
// capabilities on one option can differ: through autoColor, 0x1159 answers BadValue and 0x115A
// SeqError.
INSTANTIATE_TEST_SUITE_P(
    Capabilities, DriverRefusals,
    ::testing::Values(RefusalCase{"XferCount", 0x0001, scanCount, one(Int16(5)), kBadValue},
                      RefusalCase{"AutomaticColorEnabled", 0x1159, autoColor, one(Bool(true)), kBadValue},
                      RefusalCase{"Deskew", 0x1151, deskew, one(Bool(true)), kSeqError},
                      RefusalCase{"DoubleFeed", 0x103F, doubleFeed, one(UInt16(0)), kSeqError},
                      RefusalCase{"NonColor", 0x115A, autoColor, one(UInt16(1)), kSeqError},
                      RefusalCase{"Custom8111", 0x8111, o8111, one(Int32(1)), kSeqError},
                      RefusalCase{"Custom8114", 0x8114, o8114, one(Int32(1)), kSeqError},
                      RefusalCase{"Custom8037", 0x8037, o8037, one(Int32(1)), kBadValue},
                      RefusalCase{"LanguageMapsTheStatus", 0x102C, language, one(UInt16(2)),
                                  Twpp::Result::failure(ConditionCode::Denied)},
                      RefusalCase{"Brightness", 0x1101, brightness, one(Fix32(0, 0)), kBadValue}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusedResetCase {
    const char* name;
    std::uint16_t cap;
    std::int32_t option;
};
void PrintTo(const RefusedResetCase& c, std::ostream* os) {
    *os << c.name;
}

class DriverRefusedResets : public CapsFixture, public ::testing::WithParamInterface<RefusedResetCase> {};

// A Reset that hands the default to the driver answers no container when the driver refuses it: the
// application frees nothing after a failure (the fixture finds any block left over).
TEST_P(DriverRefusedResets, AnswerBadValueWithoutAContainer) {
    scriptFullScanner(scanner);
    scanner.options[GetParam().option].setStatus = vlsane::StatusAccessDenied;
    registerAll();
    Twpp::Result result;
    // DontCare means that no container came back. The result is checked separately, since some
    // successful resets answer no container either.
    EXPECT_EQ(ask(GetParam().cap, Msg::Reset, &result).conType, ConType::DontCare);
    EXPECT_EQ(result, kBadValue);
}

// The last row takes the bridged option 0x8801 straight through, while XResolution reaches the
// same driver option under its standard id; both have to give the same answer.
INSTANTIATE_TEST_SUITE_P(Capabilities, DriverRefusedResets,
                         ::testing::Values(RefusedResetCase{"BitDepth", 0x112B, opt::colorMode},
                                           RefusedResetCase{"PixelType", 0x0101, opt::colorMode},
                                           RefusedResetCase{"Brightness", 0x1101, opt::brightness},
                                           RefusedResetCase{"Contrast", 0x1103, opt::contrast},
                                           RefusedResetCase{"XResolution", 0x1118, opt::resolution},
                                           RefusedResetCase{"SupportedSizes", 0x1122, opt::paperSize},
                                           RefusedResetCase{"XferCount", 0x0001, opt::scanCount},
                                           RefusedResetCase{"BridgedOption", 0x8801, opt::resolution}),
                         [](const auto& info) { return std::string(info.param.name); });

class Handlers : public CapsFixture {
protected:
    // Registration is left to the tests, because some of them change the script or doubleCheckMode
    // first.
    void SetUp() override { scriptFullScanner(scanner); }
};

TEST_F(Handlers, XferCountResetGoesBackToEveryImage) {
    // With duplex on, counts are halved into sheets. This checks that -1, meaning all images, is
    // written as it is and not treated as a count.
    scanner.boolValue(duplex, true, false);
    registerAll();
    EXPECT_EQ(set(0x0001, Int16(5)), kSuccess);
    // Drops the write made by the Set, so that the comparison below sees the Reset's write alone.
    scanner.writes.clear();
    Twpp::Result result;
    EXPECT_EQ(ask(0x0001, Msg::Reset, &result).one(), kMinusOne16);
    EXPECT_EQ(result, kSuccess);
    EXPECT_EQ(scanner.writesOf(scanCount), std::vector<Value>{Value(-1)});
    EXPECT_EQ(host->xferCount, -1);
    EXPECT_EQ(current(0x0001), kMinusOne16) << "Get agrees with the answer";
}

TEST_F(Handlers, RefusedValuesKeepTheFieldsTheyWouldHaveChanged) {
    // The refusing status is set before registration and stays for the whole test, so both Sets
    // below fail at the driver.
    scanner.options[scanCount].setStatus = vlsane::StatusInvalid;
    scanner.options[autoColor].setStatus = vlsane::StatusInvalid;
    registerAll();
    set(0x0001, Int16(5));
    // The host field may change only after the driver has accepted the value; otherwise the host
    // and the driver would disagree about the count.
    EXPECT_EQ(host->xferCount, -1);
    set(0x115A, UInt16(1));
    EXPECT_EQ(host->nonColorPixelType, 0u);
}

TEST_F(Handlers, XferCountAsksForSheetsWhenDuplexIsOn) {
    scanner.boolValue(duplex, true, false);
    registerAll();
    EXPECT_EQ(set(0x0001, Int16(5)), kSuccess);
    // The driver counts sheets and the application counts images. Five images need (5 + 1) / 2 = 3
    // sheets, and 3 sheets read back as 6 images, while the host field keeps the 5 that was asked
    // for.
    EXPECT_EQ(scanner.writesOf(scanCount), std::vector<Value>{Value(3)})
        << "an odd count gets the extra sheet";
    EXPECT_EQ(host->xferCount, 5);
    EXPECT_EQ(current(0x0001), 6u);
    EXPECT_EQ(set(0x0001, Int16(1)), kSuccess);
    // One image still takes a whole sheet, so it reads back as 2.
    EXPECT_EQ(current(0x0001), 2u);
    EXPECT_EQ(set(0x0001, Int16(-1)), kSuccess);
    EXPECT_EQ(current(0x0001), kMinusOne16);
}

TEST_F(Handlers, XferCountDoublingSaturates) {
    scanner.boolValue(duplex, true, false);
    // 20000 sheets would be 40000 images, more than a signed 16-bit count can hold, so the answer
    // stops at 32767 and does not turn negative.
    scanner.intValue(scanCount, 20000, -1);
    registerAll();
    EXPECT_EQ(current(0x0001), 32767u);
}

TEST_F(Handlers, DuplexEnabledRewritesSheetsOnlyWhenSet) {
    registerAll();
    set(0x0001, Int16(5));
    scanner.writes.clear();
    // The count was written as 5 while duplex was off. Switching duplex on recomputes it from the
    // host's 5 images and writes 3 sheets; without that the driver would scan 5 sheets, or 10
    // images.
    EXPECT_EQ(set(0x1013, Bool(true)), kSuccess);
    EXPECT_EQ(scanner.writesOf(scanCount), std::vector<Value>{Value(3)});
    EXPECT_EQ(host->logLines.back(), std::make_pair(std::wstring(L"Set1 Duplex is: true\r\n"), 0));
    scanner.writes.clear();
    ask(0x1013, Msg::Get);
    // Reset acts as a read here: it writes neither the duplex option nor the scan count, and it
    // logs the same line as Get.
    ask(0x1013, Msg::Reset);
    EXPECT_TRUE(scanner.writes.empty()) << "reading never writes the scan count";
    EXPECT_EQ(host->logLines.back().first, L"Get Duplex is: true\r\n");
    EXPECT_EQ(current(0x0001), 6u);
}

TEST_F(Handlers, DuplexEnabledLeavesSmallCountsAlone) {
    registerAll();
    set(0x0001, Int16(1));
    scanner.writes.clear();
    set(0x1013, Bool(true));
    // A count of 1 is the same number in images and in sheets, so enabling duplex has no new value
    // to send.
    EXPECT_TRUE(scanner.writesOf(scanCount).empty());
}

TEST_F(Handlers, BitDepthListsDepthsAtTheCodesPositions) {
    registerAll();
    Decoded get = ask(0x112B, Msg::Get);
    // Each driver code is replaced by its depth at the same position: 0, 1, 2 become 1, 8, 24. The
    // indexes therefore carry over from the driver's list, with current code 2 at index 2.
    EXPECT_EQ(get.items, (std::vector<std::uint32_t>{1, 8, 24}));
    EXPECT_EQ(get.currentIndex, 2u);
    EXPECT_EQ(get.defaultIndex, 1u);
    // Changes the default to code 0 after registration. Reset then has to write code 0 and answer
    // depth 1, while its log line shows the driver code.
    scanner.intList(colorMode, {0, 1, 2}, 2, 0);
    Decoded reset = ask(0x112B, Msg::Reset);
    EXPECT_EQ(reset.one(), 1u);
    EXPECT_EQ(scanner.writesOf(colorMode), std::vector<Value>{Value(0)});
    EXPECT_EQ(host->logLines.back().first, L"set CapType::IBitDepth = 0\r\n");
}

TEST_F(Handlers, PixelTypeSetKeepsTheApplicationsContainerAndLogsTheName) {
    registerAll();
    // 5 is not in the scripted list, yet the Set succeeds: the handler passes the code on and
    // leaves the decision to the driver. The log falls back to hexadecimal for a type it has no
    // name for.
    Twpp::Capability data = oneValue(0x0101, UInt16(5));
    const TW_HANDLE sent = data.container();
    EXPECT_EQ(call(0x0101, Msg::Set, data), kSuccess);
    // Same handle as before the call, so the container the application sent was not replaced.
    EXPECT_EQ(data.container(), sent);
    EXPECT_EQ(host->logLines.back().first, L"set CapType::IPixelType = 0x5\r\n");
    set(0x0101, UInt16(1));
    EXPECT_EQ(host->logLines.back().first, L"set CapType::IPixelType = Gray\r\n");
    Decoded reset = ask(0x0101, Msg::Reset);
    EXPECT_EQ(reset.conType, ConType::OneValue);
    EXPECT_EQ(reset.one(), 1u) << "the driver's default";
}

TEST_F(Handlers, CompressionTellsTheDriverAndResetOnlyTheField) {
    registerAll();
    set(0x0100, UInt16(5));
    // Compression reaches the driver through a call of its own and not through an option write, so
    // it is recorded in compressionCalls.
    EXPECT_EQ(scanner.compressionCalls, std::vector<std::uint16_t>{5});
    EXPECT_EQ(ask(0x0100, Msg::GetDefault).one(), 0u);
    EXPECT_EQ(current(0x0100), 5u);
    EXPECT_EQ(ask(0x0100, Msg::Get).currentIndex, 1u);
    EXPECT_EQ(ask(0x0100, Msg::Reset).one(), 0u);
    EXPECT_EQ(current(0x0100), 0u);
    // Still one call, from the Set. Reset puts the host field back to 0 without telling the
    // driver.
    EXPECT_EQ(scanner.compressionCalls.size(), 1u);
}

TEST_F(Handlers, JpegQualityResetAnswersTheDefaultWithoutChangingIt) {
    registerAll();
    set(0x1153, UInt16(100));
    EXPECT_EQ(ask(0x1153, Msg::Reset).one(), 80u);
    // Reset answers 80 but leaves the stored quality at 100, so an application that wants the
    // default has to set it.
    EXPECT_EQ(current(0x1153), 100u);
}

TEST_F(Handlers, ImageFileFormatListsDriverCodesAndResetsToAnAcceptedDefault) {
    registerAll();
    Decoded get = ask(0x110C, Msg::Get);
    EXPECT_EQ(get.items, (std::vector<std::uint32_t>{0, 2, 4, 7}));
    // The current position comes from the host's own format, 2, found in the driver's list at
    // index 1.
    EXPECT_EQ(get.currentIndex, 1u);
    EXPECT_EQ(get.defaultIndex, 1u);
    set(0x110C, UInt16(4));
    EXPECT_EQ(ask(0x110C, Msg::GetDefault).one(), 2u);
    EXPECT_EQ(ask(0x110C, Msg::Reset).one(), 2u) << "the driver's default record";
    // The format is kept in the host: neither the Set nor the Reset writes to the driver.
    EXPECT_TRUE(scanner.writes.empty());
    // Now the driver's default is code 7, which Set does not take. Reset must not store a format
    // that the application could not choose itself, so it answers and keeps 2.
    scanner.options[fileFormat].script = {{Value(record(7)), 0x03, 1}, {Value(record(4)), 0, 1}};
    EXPECT_EQ(ask(0x110C, Msg::Reset).one(), 2u) << "a default that Set would refuse gives BMP";
    EXPECT_EQ(host->fileFormat, 2u);
}

TEST_F(Handlers, AutomaticRotateMarksTheRotationOption) {
    registerAll();
    set(0x1152, Bool(true));
    // Automatic rotation is stored as the angle 123.456 in the rotation option, so the plain
    // rotation capability shows it. The nearest float is 123 + 29884.5 / 65536; rounded up, the
    // fraction is 29885, or 0x74BD.
    EXPECT_EQ(current(0x1121), fix(123, 0x74BD));
    EXPECT_EQ(current(0x1152), 1u);
    EXPECT_EQ(ask(0x1152, Msg::GetDefault).one(), 0u);
}

TEST_F(Handlers, ResolutionAnswersARangeAndYNamesItself) {
    registerAll();
    Decoded get = ask(0x1118, Msg::Get);
    EXPECT_EQ(get.conType, ConType::Range);
    EXPECT_EQ(get.min, fix(100, 0));
    EXPECT_EQ(get.max, fix(600, 0));
    EXPECT_EQ(get.step, fix(50, 0));
    EXPECT_EQ(get.defaultValue, fix(300, 0));
    EXPECT_EQ(get.currentValue, fix(200, 0));
    // Cleared so that the count below covers the Y request alone.
    host->logLines.clear();
    Decoded y = ask(0x1119, Msg::GetCurrent);
    EXPECT_EQ(y.cap, 0x1119);
    EXPECT_EQ(y.one(), fix(200, 0));
    ASSERT_EQ(host->logLines.size(), 1u);
    // Y is answered by the X handler, which logs its own id once. The container has to be renamed
    // afterwards, or an application asking for 0x1119 would receive 0x1118.
    EXPECT_EQ(host->logLines[0].first, L"GetCurrent 1118\r\n");
    Decoded reset = ask(0x1118, Msg::Reset);
    EXPECT_EQ(reset.one(), fix(300, 0));
    EXPECT_EQ(scanner.writesOf(resolution), std::vector<Value>{Value(300)});
}

TEST_F(Handlers, LanguageIndexesAreTheLastMatchesAndResetHandsTheDefault) {
    // The value 11 appears at positions 2 and 3. The search goes on after a match, so both indexes
    // are 3 and not 2.
    scanner.intList(language, {2, 5, 11, 11}, 11, 11);
    registerAll();
    Decoded get = ask(0x102C, Msg::Get);
    EXPECT_EQ(get.currentIndex, 3u);
    EXPECT_EQ(get.defaultIndex, 3u);
    Twpp::Result result;
    // Unlike most resets here, this one writes the default and succeeds without answering a
    // container.
    EXPECT_EQ(ask(0x102C, Msg::Reset, &result).conType, ConType::DontCare);
    EXPECT_EQ(result, kSuccess);
    EXPECT_EQ(scanner.writesOf(language), std::vector<Value>{Value(11)});
}

TEST_F(Handlers, SerialNumberIsCutTo255Bytes) {
    // One more than fits is already too long for a Str255, so 300 bytes must be cut to 255 and
    // leave room for the terminator.
    scanner.stringValue(serial, std::string(300, 's'));
    registerAll();
    EXPECT_EQ(ask(0x1024, Msg::Get).text(), std::string(255, 's'));
    Twpp::Result result;
    ask(0x1024, Msg::Set, &result);
    EXPECT_EQ(result, failed(ConditionCode::CapBadOperation));
}

TEST_F(Handlers, SupportedExtImageInfoAnswersItsListWithoutLoggingAndLeavesASetsContainer) {
    registerAll();
    // The same list answers all three messages, because there is no separate current or default
    // value to report.
    for (Msg msg : {Msg::Get, Msg::GetCurrent, Msg::GetDefault}) {
        Decoded d = ask(0x115E, msg);
        EXPECT_EQ(d.conType, ConType::Array);
        EXPECT_EQ(d.items, (std::vector<std::uint32_t>{0x1219, 0x1202, 0x1203, 0x121C}));
    }
    // A Set is answered Success; the application's container stays its own, as it sent it.
    Twpp::Capability data = oneValue(0x115E, UInt16(0));
    EXPECT_EQ(call(0x115E, Msg::Set, data), kSuccess);
    Decoded kept = decode(data);
    EXPECT_EQ(kept.conType, ConType::OneValue);
    EXPECT_EQ(kept.items, (std::vector<std::uint32_t>{0}));
    EXPECT_TRUE(host->logLines.empty());
}

TEST_F(Handlers, IndicatorsAnswerAListWithoutAContainerAndTheValueWithOne) {
    registerAll();
    // Whether the application passes a container decides the shape of the answer: ask sends none
    // and gets the list of both values, while the request with a container below gets a single
    // value.
    Decoded list = ask(0x100B, Msg::GetCurrent);
    EXPECT_EQ(list.conType, ConType::Enumeration);
    EXPECT_EQ(list.defaultIndex, 1u);
    Twpp::Capability withContainer = oneValue(0x100B, Bool(false));
    call(0x100B, Msg::Get, withContainer);
    EXPECT_EQ(decode(withContainer).conType, ConType::OneValue);
    set(0x100B, Bool(true));
    // The second member of the pair is 1 here, where the duplex lines carry 0.
    EXPECT_EQ(host->logLines.back(), std::make_pair(std::wstring(L"Set show indicator: true\r\n"), 1));
    set(0x100B, Bool(false));
    // Reset answers the list with the stored value still current, at index 0 for false, and the
    // host field stays false. It does not return to the default.
    EXPECT_EQ(ask(0x100B, Msg::Reset).currentIndex, 0u);
    EXPECT_FALSE(host->indicators);
}

TEST_F(Handlers, DeviceOnlineAsksTheScannerElseTheExport) {
    registerAll();
    scanner.online = false;
    EXPECT_EQ(current(0x100F), 0u);
    // Without a scanner object the handler turns to the bound export. If that is not bound either,
    // the device counts as offline.
    host->setScanner(nullptr);
    host->onlineExportBound = true;
    host->onlineExportAnswer = true;
    EXPECT_EQ(current(0x100F), 1u);
    host->onlineExportBound = false;
    EXPECT_EQ(current(0x100F), 0u);
}

TEST_F(Handlers, FeederLoadedAsksTheDriverBeforeRefusingSet) {
    registerAll();
    Twpp::Result result;
    ask(0x1003, Msg::Set, &result);
    EXPECT_EQ(result, failed(ConditionCode::CapBadOperation));
    // The driver is queried before the message is looked at, so even a refused Set costs one
    // feeder query.
    EXPECT_EQ(scanner.feederQueries, 1);
}

struct PhysicalCase {
    bool hasParams;
    std::int32_t pixels;
    std::int32_t dpi;
    // Expected size as a fixed-point value, the same for width and height.
    std::uint32_t inches;
};
void PrintTo(const PhysicalCase& c, std::ostream* os) {
    *os << c.pixels << " pixels at " << c.dpi << " dpi" << (c.hasParams ? "" : " without parameters");
}

class PhysicalSize : public CapsFixture, public ::testing::WithParamInterface<PhysicalCase> {};

TEST_P(PhysicalSize, IsPixelsOverResolutionOrTenInches) {
    scanner.hasParams = GetParam().hasParams;
    // Both directions get the same pixel count, so one expected value serves 0x1111 and 0x1112.
    scanner.params.pixelsPerLine = GetParam().pixels;
    scanner.params.lines = GetParam().pixels;
    scanner.paramsDpi = GetParam().dpi;
    registerAll();
    EXPECT_EQ(current(0x1111), GetParam().inches);
    EXPECT_EQ(current(0x1112), GetParam().inches);
}

// 1700 pixels at 200 dpi are 8.5 inches, or 8 plus 0x8000 / 65536. Without parameters, or with a
// resolution of 0 that cannot be divided by, the answer is 10 inches.
INSTANTIATE_TEST_SUITE_P(Handlers, PhysicalSize,
                         ::testing::Values(PhysicalCase{true, 1700, 200, fix(8, 0x8000)},
                                           PhysicalCase{false, 1700, 200, fix(10, 0)},
                                           PhysicalCase{true, 1700, 0, fix(10, 0)}));

TEST_F(Handlers, DoubleFeedInBoolModeIsAListAndLogs) {
    // Has to be set before registerAll, in place of the mode the other tests run with.
    doubleCheckMode = 2;
    registerAll();
    Decoded d = ask(0x103F, Msg::GetCurrent);
    EXPECT_EQ(d.conType, ConType::Enumeration);
    EXPECT_EQ(d.currentIndex, 1u);
    set(0x103F, UInt16(1));
    // In this mode the value is read as a boolean, so 1 switches the check on. In the ordinary
    // mode 0 is the ultrasonic method and means on, and 1 writes false.
    EXPECT_EQ(scanner.writesOf(doubleFeed), std::vector<Value>{Value(true)});
    EXPECT_EQ(host->logLines.back().first,
              L"DoubleFeedDetection parameter is boolean for Ultrasonic. set to TRUE\r\n");
}

TEST_F(Handlers, AutoScanDefaultIsFalseAndResetWritesOff) {
    registerAll();
    // The scripted driver default is true, so this false comes from the capability itself, and
    // Reset below writes the same false.
    EXPECT_EQ(ask(0x1010, Msg::GetDefault).one(), 0u);
    Twpp::Capability data = oneValue(0x1010, Bool(true));
    const TW_HANDLE sent = data.container();
    EXPECT_EQ(call(0x1010, Msg::Reset, data), kSuccess);
    EXPECT_EQ(data.container(), sent);
    EXPECT_EQ(scanner.writesOf(autoScan), std::vector<Value>{Value(false)});
}

TEST_F(Handlers, BrightnessScalesTheDriversRange) {
    registerAll();
    // Driver values 0 to 255 are stretched over -1000 to 1000, so the current 0 reads as -1000.
    EXPECT_EQ(current(0x1101), fix(-1000, 0));
    Decoded get = ask(0x1101, Msg::Get);
    EXPECT_EQ(get.min, fix(-1000, 0));
    EXPECT_EQ(get.max, fix(1000, 0));
    // The step is not the driver's step of 1 scaled up, which would be 2000 / 255, about 7.8; the
    // answer is about 333.33.
    EXPECT_EQ(get.step, fix(333, 0x5540));
    scanner.intRange(brightness, 0, 255, 1, 255, 128);
    EXPECT_EQ(current(0x1101), fix(1000, 0));
    Decoded reset = ask(0x1101, Msg::Reset);
    // Reset writes the driver's own default of 128 unconverted. Going through 0 on the
    // application's scale is not needed.
    EXPECT_EQ(scanner.writesOf(brightness), std::vector<Value>{Value(128)}) << "its own default";
    EXPECT_EQ(reset.one(), ask(0x1101, Msg::GetCurrent).one()) << "Reset answers as Get maps";
    EXPECT_EQ(current(0x1103), fix(300, 0));
}

TEST_F(Handlers, EmptyRangesAnswerNeutralValuesAndRefuseWrites) {
    // Minimum equals maximum, so the width that the scaling divides by is 0. Reads have to answer
    // a neutral value, 0 for brightness and 10 for 0x8107, and a Set has no driver value to
    // convert to.
    scanner.intRange(brightness, 7, 7, 1, 7, 7);
    scanner.intRange(o8107, 4, 4, 1, 4, 4);
    registerAll();
    EXPECT_EQ(current(0x1101), fix(0, 0));
    EXPECT_EQ(set(0x1101, Fix32(10, 0)), kBadValue);
    EXPECT_EQ(current(0x8107), 10u);
    EXPECT_EQ(set(0x8107, UInt32(100)), kBadValue);
    EXPECT_TRUE(scanner.writes.empty());
    Twpp::Result result;
    ask(0x1101, Msg::Reset, &result);
    // Reset does no scaling on the way to the driver, so it can still write the default 7 for an
    // empty range.
    EXPECT_EQ(scanner.writesOf(brightness), std::vector<Value>{Value(7)});
}

TEST_F(Handlers, FilterMapsItemsAndFindsPositionsOnDriverValues) {
    registerAll();
    Decoded get = ask(0x1106, Msg::Get);
    // The filter table maps driver 0 to 3 for none, and driver 1, 2, 3 to 0, 1, 2. Positions are
    // searched among the driver's values: current 2 is found at index 2 and reads as 1.
    EXPECT_EQ(get.items, (std::vector<std::uint32_t>{3, 0, 1, 2}));
    EXPECT_EQ(get.currentIndex, 2u);
    EXPECT_EQ(get.defaultIndex, 0u);
    EXPECT_EQ(current(0x1106), 1u);
    scanner.intList(filter, {0, 1, 2, 3}, 7, 0);
    EXPECT_EQ(current(0x1106), 3u);
    // The driver value 7 is not in the list. The index then equals the number of items, 4, one
    // past the last, while the single value falls back to 3.
    EXPECT_EQ(ask(0x1106, Msg::Get).currentIndex, 4u);
    Decoded custom = ask(0x8007, Msg::Get);
    EXPECT_EQ(custom.items, (std::vector<std::uint32_t>{3, 0, 1, 2}));
    EXPECT_EQ(custom.currentIndex, 1u);
    EXPECT_EQ(current(0x8007), 0u);
}

TEST_F(Handlers, Custom8007ResetWritesItsDefaultThroughTheFilterTable) {
    registerAll();
    Twpp::Result result;
    ask(0x8007, Msg::Reset, &result);
    EXPECT_EQ(result, kSuccess);
    EXPECT_EQ(scanner.writesOf(o8007), std::vector<Value>{Value(0)});
    // 0x8007 shares the value table with the filter capability but has an option of its own, which
    // must receive the write.
    EXPECT_TRUE(scanner.writesOf(filter).empty());
}

TEST_F(Handlers, MakerRangesInTheirOwnScales) {
    registerAll();
    Decoded get = ask(0x8092, Msg::Get);
    // Hundredths in a 32-bit unsigned range: the driver's 0.5 to 2.0 in steps of 0.25 becomes 50
    // to 200 in steps of 25.
    EXPECT_EQ(get.itemType, 5);
    EXPECT_EQ(get.min, 50u);
    EXPECT_EQ(get.max, 200u);
    EXPECT_EQ(get.step, 25u);
    EXPECT_EQ(get.defaultValue, 150u);
    EXPECT_EQ(get.currentValue, 100u);
    EXPECT_EQ(current(0x8107), 155u);
    // 0x8107 has limits too, but Get answers a single value and no range, so an application cannot
    // read the limits from it.
    EXPECT_EQ(ask(0x8107, Msg::Get).conType, ConType::OneValue);
}

TEST_F(Handlers, MakerListsAnswerTheDriversItems) {
    registerAll();
    Decoded get = ask(0x8113, Msg::Get);
    EXPECT_EQ(get.items, (std::vector<std::uint32_t>{5, 10, 20}));
    EXPECT_EQ(get.currentIndex, 1u);
    // The default 7 is not an item, so the index is 3, past the end. GetDefault on the next line
    // still answers the driver's 7.
    EXPECT_EQ(get.defaultIndex, 3u);
    EXPECT_EQ(ask(0x8113, Msg::GetDefault).one(), 7u);
    EXPECT_EQ(ask(0x8104, Msg::Get).itemType, 5);
}

TEST_F(Handlers, MakerTextsAnswerEveryMessage) {
    registerAll();
    EXPECT_EQ(ask(0x8105, Msg::GetCurrent).text(), std::string(32, 'v'));
    Twpp::Result result;
    // Even a Set is answered with the text and Success; it changes nothing, and the text remains
    // the first 32 of the 40 scripted bytes.
    EXPECT_EQ(ask(0x8105, Msg::Set, &result).text(), std::string(32, 'v'));
    EXPECT_EQ(result, kSuccess);
    EXPECT_EQ(ask(0x8025, Msg::Reset).text(), "R700");
    EXPECT_EQ(ask(0x8857, Msg::GetCurrent).cap, 0x8025);
}

TEST_F(Handlers, Custom8106AnswersCurrentAndDefaultUnderCropUsesFrame) {
    registerAll();
    Decoded get = ask(0x8106, Msg::Get);
    // The container carries 0x1157 although 0x8106 was asked. The two do not share a value: 0x8106
    // reads 1 here and 0x1157 reads 0.
    EXPECT_EQ(get.cap, 0x1157);
    EXPECT_EQ(get.one(), 1u);
    EXPECT_EQ(ask(0x8106, Msg::GetDefault).one(), 0u);
    EXPECT_EQ(current(0x1157), 0u);
    Twpp::Result result;
    ask(0x1157, Msg::Set, &result);
    EXPECT_EQ(result, failed(ConditionCode::CapBadOperation));
}

TEST_F(Handlers, OnOffAndDiscardResetsAsTheirRowsSay) {
    registerAll();
    Twpp::Result result;
    // 0x8091 answers its off value, -2, without a driver write, whereas 0x8037 writes false. The
    // default of 0x8037 is false even though the scripted option says true.
    EXPECT_EQ(ask(0x8091, Msg::Reset, &result).one(), kMinusTwo);
    EXPECT_EQ(ask(0x8037, Msg::GetDefault).one(), 0u);
    ask(0x8037, Msg::Reset, &result);
    EXPECT_EQ(scanner.writesOf(o8091), std::vector<Value>{});
    EXPECT_EQ(scanner.writesOf(o8037), std::vector<Value>{Value(false)});
}

TEST_F(Handlers, NonColorPixelTypeKeepsItsOwnValue) {
    registerAll();
    EXPECT_EQ(ask(0x115A, Msg::GetDefault).one(), 1u);
    // Starts at 0 although its default is 1, so Reset visibly changes the field. That change stays
    // in the host and writes nothing.
    EXPECT_EQ(current(0x115A), 0u);
    EXPECT_EQ(ask(0x115A, Msg::Reset).one(), 1u);
    EXPECT_EQ(current(0x115A), 1u);
    EXPECT_TRUE(scanner.writes.empty());
    set(0x115A, UInt16(0));
    // A Set, unlike the Reset above, does write autoColor. AutomaticColorEnabled reads that same
    // option and is off after this.
    EXPECT_EQ(current(0x1159), 0u) << "the shared option now holds 0";
}

struct ConstantCase {
    std::uint16_t cap;
    // Shape of the Get answer. GetCurrent and GetDefault are compared by value alone.
    ConType getKind;
    std::uint16_t itemType;
    std::uint32_t value;
    // Says whether Reset succeeds. A capability that cannot be negotiated refuses it with
    // CapBadOperation.
    bool negotiable;
};
void PrintTo(const ConstantCase& c, std::ostream* os) {
    *os << "0x" << std::hex << c.cap;
}

class ConstantCaps : public CapsFixture, public ::testing::WithParamInterface<ConstantCase> {};

TEST_P(ConstantCaps, AnswerTheirConstant) {
    // Registers without scripting anything, so the constants must not depend on a driver option.
    registerAll();
    const ConstantCase& c = GetParam();
    Decoded get = ask(c.cap, Msg::Get);
    EXPECT_EQ(get.conType, c.getKind);
    EXPECT_EQ(get.itemType, c.itemType);
    // Even where Get answers an enumeration, the list has exactly one item.
    EXPECT_EQ(get.items, std::vector<std::uint32_t>{c.value});
    EXPECT_EQ(current(c.cap), c.value);
    EXPECT_EQ(ask(c.cap, Msg::GetDefault).one(), c.value);
    Twpp::Result reset;
    ask(c.cap, Msg::Reset, &reset);
    EXPECT_EQ(reset, c.negotiable ? kSuccess : failed(ConditionCode::CapBadOperation));
    EXPECT_TRUE(host->logLines.empty());
}

INSTANTIATE_TEST_SUITE_P(Handlers, ConstantCaps,
                         ::testing::Values(ConstantCase{0x100E, ConType::OneValue, 6, 1, false},
                                           ConstantCase{0x100D, ConType::OneValue, 6, 1, false},
                                           ConstantCase{0x1014, ConType::Enumeration, 6, 1, false},
                                           ConstantCase{0x1012, ConType::OneValue, 4, 1, false},
                                           ConstantCase{0x0102, ConType::Enumeration, 4, 0, true},
                                           ConstantCase{0x1120, ConType::Enumeration, 4, 0, true},
                                           ConstantCase{0x111F, ConType::Enumeration, 4, 0, true},
                                           ConstantCase{0x111C, ConType::OneValue, 4, 1, true},
                                           ConstantCase{0x1116, ConType::Enumeration, 7, fix(200, 0), false},
                                           ConstantCase{0x1117, ConType::Enumeration, 7, fix(200, 0),
                                                        false}));

TEST_F(Handlers, ContainersAReaderDoesNotTakeRaiseWithoutAWrite) {
    registerAll();
    // A range is well formed, but these handlers take no single value from it, so reading raises
    // before anything is stored or written.
    Twpp::Capability range =
        Twpp::createRange(Twpp::CapType(0x0102), Int32(0), Int32(1), Int32(1), Int32(0), Int32(0));
    EXPECT_THROW(call(0x0102, Msg::Set, range), Twpp::ContainerException);
    Twpp::Capability discard =
        Twpp::createRange(Twpp::CapType(0x1134), Int32(0), Int32(1), Int32(1), Int32(0), Int32(0));
    EXPECT_THROW(call(0x1134, Msg::Set, discard), Twpp::ContainerException);
    // A container kind without a block raises DataException, not ContainerException: the kind is
    // acceptable and the data is absent.
    Twpp::Capability empty(0x1101, ConType::OneValue);
    EXPECT_THROW(call(0x1101, Msg::Set, empty), Twpp::DataException);
    EXPECT_TRUE(scanner.writes.empty());
}

} // namespace

namespace {

using namespace caps_test;

TEST(ImageFileFormatWithoutDriverList, OffersTheWrittenFormatsSoTheCurrentOneIsListed) {
    // Declared before the host, which keeps a pointer to it, so the scanner is destroyed last.
    ScriptedScanner scanner;
    auto host = std::make_shared<TestHost>(&scanner);
    caps::registerStandardCaps(host, host->registry);
    // The handlers hold the host, which holds their registry: break the cycle when the test ends.
    const std::unique_ptr<TestHost, void (*)(TestHost*)> breakCycle(host.get(),
                                                                    [](TestHost* h) { h->registry.clear(); });
    Twpp::Capability data(0x110C, Twpp::ConType::DontCare);
    ASSERT_EQ(host->callRegistered(0x110C, Twpp::Msg::Get, data), Twpp::Result::success());
    const Decoded get = decode(data);
    // With no feature scripted there is no driver list to show, so the handler offers 0, 2 and 4.
    // The host's starting format, 2, is then found at index 1; an empty list would have no place
    // for it.
    EXPECT_EQ(get.items, (std::vector<std::uint32_t>{0, 2, 4}));
    EXPECT_EQ(get.currentIndex, 1u);
    EXPECT_EQ(get.defaultIndex, 1u);
}

} // namespace
