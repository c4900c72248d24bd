// Negotiation through the manager on the full profile: Set round trips into the simulated
// scanner, the capabilities that share a driver option, Reset and MSG_RESETALL, and the fixed
// custom capabilities.
#include "caps_entry.h"

#include <fstream>
#include <optional>

namespace capsentry {
namespace {

// Sends values to the source and checks both ends: the journal for what reached the simulated
// driver, and MSG_GETCURRENT for what the application reads back. Two tables, one for Set and one
// for Reset, cover capabilities that one call can check; the separate tests cover those where one
// capability changes another or where order matters. Journal checks depend on clearJournal running
// after the source is open and just before the messages of interest, as earlier writes would match
// too.
struct RoundTrip {
    const char* name;
    std::uint16_t cap;
    TW_UINT16 itemType;
    // The raw 32 bits placed in the OneValue. For TWTY_FIX32 the whole part is the low half, so a
    // plain 300 means 300.0.
    std::uint32_t item;
    // Matched as a fragment of a journal line, so a row can include the driver's status after the
    // arrow or stop short of it.
    const char* driverWrite; // journal text of the expected write ("" for none)
    TW_UINT16 rc;
    // Left empty, the read-back is skipped.
    std::optional<std::uint32_t> currentAfter;
};

// GoogleTest finds this by argument lookup and shows the row's name in its messages in place of
// the struct's raw bytes.
void PrintTo(const RoundTrip& row, std::ostream* os) {
    *os << row.name;
}

class SetRoundTrip : public ProfileTest, public ::testing::WithParamInterface<RoundTrip> {};

// Each row opens the source afresh, so one row's Set does not carry over into the next through the
// session.
TEST_P(SetRoundTrip, ReachesTheDriverAndReadsBack) {
    const RoundTrip& row = GetParam();
    openProfile("full");
    dstest::clearJournal();
    const AppContainer value = AppContainer::oneValue(row.itemType, row.item);
    EXPECT_EQ(send(row.cap, MSG_SET, value).rc, row.rc);
    // An empty text turns the check round: then no option write of any kind may appear.
    if (*row.driverWrite) {
        EXPECT_TRUE(dstest::journalHas(row.driverWrite)) << dstest::journal();
    } else {
        EXPECT_FALSE(dstest::journalHas("setOptionValue(")) << dstest::journal();
    }
    if (row.currentAfter) {
        EXPECT_EQ(ask(row.cap, MSG_GETCURRENT).decoded.one(), *row.currentAfter);
    }
}

// Whole part in the upper half, as decoded values are compared: fixed(300) is 0x012C0000. That is
// the reverse of the item sent, where 300 sits in the low half. The step through uint16_t keeps a
// negative number's sign bits from spreading before the shift.
constexpr std::uint32_t fixed(std::int16_t whole) {
    return static_cast<std::uint32_t>(static_cast<std::uint16_t>(whole)) << 16;
}

// The value written often differs from the one sent: Contrast 500 reaches the driver as 50,
// Custom8092 150 as 1.5, and a bool of 5 or 0x100 as 1. BitDepthOne writes the same option as
// PixelTypeGray. Resolution 700 does reach the driver, which answers 4; the Set then fails and the
// current value stays at 200. A row's name becomes its test name, so it must be unique and free of
// spaces and dashes.
INSTANTIATE_TEST_SUITE_P(
    FullProfile, SetRoundTrip,
    ::testing::Values(
        RoundTrip{"XResolution", 0x1118, TWTY_FIX32, 300, "option=0x8801, value=300) -> 0", TWRC_SUCCESS,
                  fixed(300)},
        RoundTrip{"XResolutionOutsideTheDriversRange", 0x1118, TWTY_FIX32, 700,
                  "option=0x8801, value=700) -> 4", TWRC_FAILURE, fixed(200)},
        RoundTrip{"PixelTypeGray", 0x0101, TWTY_UINT16, 1, "option=0x8802, value=1) -> 0", TWRC_SUCCESS, 1},
        RoundTrip{"BitDepthOne", 0x112B, TWTY_UINT16, 1, "option=0x8802, value=0) -> 0", TWRC_SUCCESS, 1},
        RoundTrip{"SupportedSizes", 0x1122, TWTY_UINT16, 4, "option=0x8805, value=4) -> 0", TWRC_SUCCESS, 4},
        RoundTrip{"Contrast", 0x1103, TWTY_FIX32, 500, "option=0x8808, value=50) -> 0", TWRC_SUCCESS,
                  fixed(500)},
        RoundTrip{"Gamma", 0x1108, TWTY_FIX32, 2, "option=0x8809, value=2.000000) -> 0", TWRC_SUCCESS,
                  fixed(2)},
        RoundTrip{"Custom8092", 0x8092, TWTY_UINT32, 150, "option=0x880A, value=1.500000) -> 0", TWRC_SUCCESS,
                  150},
        RoundTrip{"Custom8107", 0x8107, TWTY_UINT32, 300, "option=0x880E, value=100) -> 0", TWRC_SUCCESS,
                  300},
        RoundTrip{"FilterGreen", 0x1106, TWTY_UINT16, 1, "option=0x881A, value=2) -> 0", TWRC_SUCCESS, 1},
        RoundTrip{"Custom8007Blue", 0x8007, TWTY_UINT16, 2, "option=0x881B, value=3) -> 0", TWRC_SUCCESS, 2},
        RoundTrip{"DiscardBlankAuto", 0x1134, TWTY_INT32, 0xFFFFFFFF, "option=0x8806, value=1) -> 0",
                  TWRC_SUCCESS, 0xFFFFFFFF},
        RoundTrip{"AutoSize", 0x1156, TWTY_UINT16, 1, "option=0x8814, value=1) -> 0", TWRC_SUCCESS, 1},
        RoundTrip{"OrientationLandscape", 0x1110, TWTY_UINT16, 3, "option=0x8813, value=1) -> 0",
                  TWRC_SUCCESS, 3},
        RoundTrip{"DoubleFeedOff", 0x103F, TWTY_UINT16, 1, "option=0x880D, value=0) -> 0", TWRC_SUCCESS, 1},
        RoundTrip{"Custom8113", 0x8113, TWTY_INT32, 20, "option=0x8810, value=20) -> 0", TWRC_SUCCESS, 20},
        RoundTrip{"Language", 0x102C, TWTY_UINT16, 13, "option=0x102C, value=13) -> 0", TWRC_SUCCESS, 13},
        RoundTrip{"BridgedRange", 0x8820, TWTY_INT32, 400, "option=0x8820, value=400) -> 0", TWRC_SUCCESS,
                  400},
        RoundTrip{"AliasWritesItsTarget", 0x8112, TWTY_INT32, 250, "option=0x8801, value=250", TWRC_SUCCESS,
                  std::nullopt},
        RoundTrip{"DeskewBoolNormalised", 0x1151, TWTY_BOOL, 5, "option=0x880C, value=1) -> 0", TWRC_SUCCESS,
                  1},
        RoundTrip{"BorderDetectionBoolNormalised", 0x1150, TWTY_BOOL, 0x100, "option=0x880B, value=1) -> 0",
                  TWRC_SUCCESS, 1},
        RoundTrip{"JpegQualityIsTheSourcesOwn", 0x1153, TWTY_UINT16, 55, "", TWRC_SUCCESS, 55},
        RoundTrip{"ImageFileFormatIsTheSourcesOwn", 0x110C, TWTY_UINT16, 4, "", TWRC_SUCCESS, 4}),
    [](const auto& info) { return std::string(info.param.name); });

using Negotiation = ProfileTest;

// The driver option counts sheets while duplex is on. Five images need three sheets, so 3 is
// written and the count reads back as 3 * 2 = 6.
TEST_F(Negotiation, XferCountInImagesAndDuplexInSheets) {
    openProfile("full");
    EXPECT_EQ(send(CAP_DUPLEXENABLED, MSG_SET, AppContainer::oneValue(TWTY_BOOL, 1)).rc, TWRC_SUCCESS);
    dstest::clearJournal();
    EXPECT_EQ(send(CAP_XFERCOUNT, MSG_SET, AppContainer::oneValue(TWTY_INT16, 5)).rc, TWRC_SUCCESS);
    EXPECT_TRUE(dstest::journalHas("option=0x8804, value=3) -> 0")) << dstest::journal();
    EXPECT_EQ(ask(CAP_XFERCOUNT, MSG_GETCURRENT).decoded.one(), 6u);
    // Cleared again so that the value=5 line expected below can only come from switching duplex
    // off.
    dstest::clearJournal();
    ask(CAP_DUPLEXENABLED, MSG_GET);
    ask(CAP_XFERCOUNT, MSG_GET);
    EXPECT_FALSE(dstest::journalHas("setOptionValue(")) << "reading writes nothing";
    EXPECT_EQ(send(CAP_DUPLEXENABLED, MSG_SET, AppContainer::oneValue(TWTY_BOOL, 0)).rc, TWRC_SUCCESS);
    // Turning duplex off writes the count again as the 5 images first asked for, not the 6 read
    // back in between.
    EXPECT_TRUE(dstest::journalHas("option=0x8804, value=5) -> 0"));
    EXPECT_EQ(ask(CAP_XFERCOUNT, MSG_GETCURRENT).decoded.one(), 5u);
}

TEST_F(Negotiation, AutomaticRotateIsAMarkInTheRotationOption) {
    openProfile("full");
    EXPECT_EQ(send(ICAP_AUTOMATICROTATE, MSG_SET, AppContainer::oneValue(TWTY_BOOL, 1)).rc, TWRC_SUCCESS);
    // The mark is an angle of 123 + 0x74BD / 65536, about 123.456, and an application reading the
    // rotation sees it as it stands.
    EXPECT_EQ(ask(ICAP_ROTATION, MSG_GETCURRENT).decoded.one(), caps_test::fix(123, 0x74BD));
    EXPECT_EQ(ask(ICAP_AUTOMATICROTATE, MSG_GETCURRENT).decoded.one(), 1u);
    EXPECT_EQ(send(ICAP_ROTATION, MSG_SET, AppContainer::oneValue(TWTY_FIX32, 90)).rc, TWRC_SUCCESS);
    // Setting 90 overwrote the mark, so automatic rotation reads as off without a Set of its own.
    EXPECT_EQ(ask(ICAP_AUTOMATICROTATE, MSG_GETCURRENT).decoded.one(), 0u);
}

TEST_F(Negotiation, AutomaticColorAndTheNonColorTypeShareOneOption) {
    openProfile("full");
    EXPECT_EQ(send(ICAP_AUTOMATICCOLORENABLED, MSG_SET, AppContainer::oneValue(TWTY_BOOL, 1)).rc,
              TWRC_SUCCESS);
    EXPECT_EQ(ask(ICAP_AUTOMATICCOLORENABLED, MSG_GETCURRENT).decoded.one(), 1u);
    // The profile's automatic-colour option takes 2 and 0xA0C only: the non-colour type is refused.
    const CapAnswer nonColor =
        send(ICAP_AUTOMATICCOLORNONCOLORPIXELTYPE, MSG_SET, AppContainer::oneValue(TWTY_UINT16, 1));
    EXPECT_EQ(nonColor.condition, TWCC_SEQERROR);
    // The refused Set must leave both readings of the shared option as they were: type 0, and
    // automatic colour still on.
    EXPECT_EQ(ask(ICAP_AUTOMATICCOLORNONCOLORPIXELTYPE, MSG_GETCURRENT).decoded.one(), 0u);
    EXPECT_EQ(ask(ICAP_AUTOMATICCOLORENABLED, MSG_GETCURRENT).decoded.one(), 1u);
    EXPECT_EQ(send(ICAP_AUTOMATICCOLORENABLED, MSG_SET, AppContainer::oneValue(TWTY_BOOL, 0)).rc,
              TWRC_SUCCESS);
    EXPECT_EQ(ask(ICAP_AUTOMATICCOLORENABLED, MSG_GETCURRENT).decoded.one(), 0u);
}

TEST_F(Negotiation, YResolutionWorksThroughTheXResolution) {
    openProfile("full");
    dstest::clearJournal();
    EXPECT_EQ(send(ICAP_YRESOLUTION, MSG_SET, AppContainer::oneValue(TWTY_FIX32, 300)).rc, TWRC_SUCCESS);
    // The log line names 1118, the X resolution, although the Set was sent to ICAP_YRESOLUTION.
    EXPECT_TRUE(dstest::journalHas("text=\"Set 1118\\r\\n\""));
    EXPECT_EQ(ask(ICAP_XRESOLUTION, MSG_GETCURRENT).decoded.one(), caps_test::fix(300, 0));
    const CapAnswer y = ask(ICAP_YRESOLUTION, MSG_GETCURRENT);
    // The value is shared, but the answer must still carry the id that was asked for.
    EXPECT_EQ(y.decoded.cap, ICAP_YRESOLUTION);
    EXPECT_EQ(y.decoded.one(), caps_test::fix(300, 0));
}

TEST_F(Negotiation, DeviceOnlineFollowsTheScanner) {
    openProfile("full");
    EXPECT_EQ(ask(CAP_DEVICEONLINE, MSG_GETCURRENT).decoded.one(), 1u);
    ASSERT_EQ(vlsane_test_unplug(dstest::deviceName().c_str()), 0);
    // Asked in the same open session, so the answer cannot be one remembered from opening.
    EXPECT_EQ(ask(CAP_DEVICEONLINE, MSG_GETCURRENT).decoded.one(), 0u);
    ASSERT_EQ(vlsane_test_plug(dstest::deviceName().c_str()), 0);
    // Plugging the scanner in again is enough; the source is not reopened.
    EXPECT_EQ(ask(CAP_DEVICEONLINE, MSG_GET).decoded.one(), 1u);
}

// One Reset and its expected effects. It has no return code because each row must succeed.
struct ResetRow {
    const char* name;
    std::uint16_t cap;
    // The id is in lower-case hex, as in "Reset 110c", and the comparison is exact.
    const char* logLine;                 // the handler's "Reset xxxx" line
    const char* driverWrite;             // "" for none
    std::optional<std::uint32_t> answer; // the OneValue answered, when the row answers one
};

// Serves failure messages as the PrintTo for RoundTrip does.
void PrintTo(const ResetRow& row, std::ostream* os) {
    *os << row.name;
}

class ResetRows : public ProfileTest, public ::testing::WithParamInterface<ResetRow> {};

TEST_P(ResetRows, LogTheirLineAndWriteWhatTheirRowSays) {
    const ResetRow& row = GetParam();
    openProfile("full");
    dstest::clearJournal();
    const CapAnswer answer = ask(row.cap, MSG_RESET);
    EXPECT_EQ(answer.rc, TWRC_SUCCESS);
    // The closing \r\n and quote are part of the match, so a longer line that merely starts the
    // same way does not count.
    EXPECT_TRUE(dstest::journalHas(std::string("log_info(level=1, text=\"") + row.logLine + "\\r\\n\")"))
        << dstest::journal();
    // As in the Set rows, an empty text demands that no option was written.
    if (*row.driverWrite) {
        EXPECT_TRUE(dstest::journalHas(row.driverWrite)) << dstest::journal();
    } else {
        EXPECT_FALSE(dstest::journalHas("setOptionValue(")) << dstest::journal();
    }
    if (row.answer) {
        EXPECT_EQ(answer.decoded.one(), *row.answer);
    }
}

// XferCount writes -1 and answers 0xFFFF, the same value in 16 bits. XResolution writes a plain
// 200 but answers it as a fixed-point number. Compression, Filter and ImageFileFormat answer 0, 3
// and 2 without touching the driver. Where the answer is std::nullopt, it goes unchecked.
INSTANTIATE_TEST_SUITE_P(
    FullProfile, ResetRows,
    ::testing::Values(
        ResetRow{"XferCount", 0x0001, "Reset 0001", "option=0x8804, value=-1) -> 0", 0xFFFF},
        ResetRow{"XResolution", 0x1118, "Reset 1118", "option=0x8801, value=200) -> 0", fixed(200)},
        ResetRow{"Brightness", 0x1101, "Reset 1101", "option=0x8807, value=128) -> 0", std::nullopt},
        ResetRow{"Gamma", 0x1108, "Reset 1108", "option=0x8809, value=2.200000) -> 0", std::nullopt},
        ResetRow{"Custom8107", 0x8107, "Reset 8107", "option=0x880E, value=50) -> 0", std::nullopt},
        ResetRow{"Compression", 0x0100, "Reset 0100", "", 0}, ResetRow{"Filter", 0x1106, "Reset 1106", "", 3},
        ResetRow{"AutoScan", 0x1010, "Reset 1010", "option=0x880F, value=0) -> 0", std::nullopt},
        ResetRow{"BridgedOption", 0x8820, "Reset 8820", "option=0x8820, value=100) -> 0", 100},
        ResetRow{"ImageFileFormat", 0x110C, "Reset 110c", "", 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Negotiation, ResetAllResetsTheNegotiableCapabilitiesAndLeavesCountersAndLogs) {
    openProfile("full");
    // Values are moved away from their defaults first, or the checks at the end could not tell a
    // reset from no change.
    send(ICAP_JPEGQUALITY, MSG_SET, AppContainer::oneValue(TWTY_UINT16, 50));
    send(ICAP_COMPRESSION, MSG_SET, AppContainer::oneValue(TWTY_UINT16, 5));
    send(ICAP_XRESOLUTION, MSG_SET, AppContainer::oneValue(TWTY_FIX32, 400));
    dstest::clearJournal();
    // Built by hand because the test looks at the record itself, which capCall keeps to itself.
    TW_CAPABILITY record{};
    // One capability is named, yet the message reaches the others as well.
    record.Cap = CAP_XFERCOUNT;
    record.ConType = TWON_DONTCARE16;
    EXPECT_EQ(app.call(DG_CONTROL, DAT_CAPABILITY, MSG_RESETALL, &record), TWRC_SUCCESS);
    EXPECT_EQ(dstest::fieldValue(record.hContainer), nullptr);
    for (const char* line : {"Reset 0001", "Reset 0100", "Reset 1101", "Reset 8107", "Reset 1153"})
        EXPECT_EQ(dstest::journalCount(std::string("text=\"") + line + "\\r\\n\""), 1) << line;
    EXPECT_EQ(dstest::journalCount("text=\"Reset 1118\\r\\n\""), 2)
        << "ICAP_XRESOLUTION and ICAP_YRESOLUTION";
    EXPECT_EQ(dstest::journalCount("text=\"Reset 8801\\r\\n\""), 2) << "the option and its alias 0x8112";
    EXPECT_FALSE(dstest::journalHas("Reset 1005")) << "read-only capabilities are not reset";
    // These three are the roller count and the two logs, which must see no write.
    EXPECT_FALSE(dstest::journalHas("option=0x9902"));
    EXPECT_FALSE(dstest::journalHas("option=0x9903"));
    EXPECT_FALSE(dstest::journalHas("option=0x9904"));
    EXPECT_EQ(ask(ICAP_XRESOLUTION, MSG_GETCURRENT).decoded.one(), caps_test::fix(200, 0));
    EXPECT_EQ(ask(ICAP_COMPRESSION, MSG_GETCURRENT).decoded.one(), 0u);
    EXPECT_EQ(ask(ICAP_JPEGQUALITY, MSG_GETCURRENT).decoded.one(), 50u) << "its Reset only answers";
    // Still the profile's count; a Reset sent to 0x9902 by itself would bring it to 0.
    EXPECT_EQ(ask(0x9902, MSG_GETCURRENT).decoded.one(), 1200u);
}

// Two TWTY_STR32 items of 34 bytes each, the user at 0 and the password at 34. The zero fill ends
// both strings. Lengths are not checked, so each text must stay within 33 characters to keep its
// terminator and its place.
std::vector<std::uint8_t> loginItems(const std::string& user, const std::string& password) {
    std::vector<std::uint8_t> items(68, 0);
    std::memcpy(items.data(), user.data(), user.size());
    std::memcpy(items.data() + 34, password.data(), password.size());
    return items;
}

TEST_F(Negotiation, AdministratorSignInChecksTheRecordAndSignOutClearsIt) {
    openProfile("full");
    dstest::clearJournal();
    const CapAnswer wrong =
        send(0x9900, MSG_SET, AppContainer::array(TWTY_STR32, loginItems("admin", "nope"), 2));
    EXPECT_EQ(wrong.rc, TWRC_FAILURE);
    // Checked before the right password is sent, so the line belongs to the refused attempt and
    // shows that the driver was asked.
    EXPECT_TRUE(dstest::journalHas("setOptionValue(option=0x9900, value=record)")) << dstest::journal();
    EXPECT_EQ(send(0x9900, MSG_SET, AppContainer::array(TWTY_STR32, loginItems("admin", "vorla"), 2)).rc,
              TWRC_SUCCESS);
    EXPECT_EQ(send(0x9901, MSG_SET, AppContainer::array(TWTY_STR32, loginItems("", ""), 2)).rc, TWRC_SUCCESS);
    const CapAnswer get = ask(0x9901, MSG_GET);
    // 0x9901 answers under the sign-in id, the same pairing as in the label table of the message
    // matrix.
    EXPECT_EQ(get.decoded.cap, 0x9900);
    // A 6-byte Array header, for item type and count, plus 2 * 34 bytes of strings.
    EXPECT_EQ(get.decoded.bytes.size(), 74u);
}

TEST_F(Negotiation, RollerCountResetsAndLogsAreWrittenWhereTheApplicationSays) {
    openProfile("full");
    EXPECT_EQ(ask(0x9902, MSG_GETCURRENT).decoded.one(), 1200u);
    EXPECT_EQ(ask(0x9902, MSG_RESET).rc, TWRC_SUCCESS);
    EXPECT_EQ(ask(0x9902, MSG_GET).decoded.one(), 0u);
    // TMPDIR must be set for the run, since a std::string cannot be built from the null pointer
    // getenv would return.
    const std::string path = std::string(std::getenv("TMPDIR")) + "/device.log";
    dstest::clearJournal();
    // Here a reading message carries input: the OneValue sent with MSG_GETCURRENT holds the path
    // to write to.
    EXPECT_EQ(send(0x9904, MSG_GETCURRENT, AppContainer::oneValueText(path)).rc, TWRC_SUCCESS);
    EXPECT_TRUE(dstest::journalHas("writeOptionString(option=0x9904, text=\"" + path + "\") -> true"));
    // The journal shows the request; opening the file shows that it was carried out.
    EXPECT_TRUE(std::ifstream(path).good());
    // The folder does not exist, so the log cannot be created and the application must hear of it.
    EXPECT_EQ(
        send(0x9903, MSG_GETCURRENT, AppContainer::oneValueText("/nonexistent/folder/driver.log")).condition,
        TWCC_OPERATIONERROR);
}

TEST_F(Negotiation, TriggerAndDeviceInformation) {
    openProfile("full");
    dstest::clearJournal();
    EXPECT_EQ(send(0x8851, MSG_SET, AppContainer::oneValue(TWTY_INT32, 9)).rc, TWRC_SUCCESS);
    // The 9 that was sent does not reach the driver; the trigger writes 0.
    EXPECT_TRUE(dstest::journalHas("setOptionValue(option=0x8851, value=0) -> 0"));
    EXPECT_EQ(ask(0x8854, MSG_GETCURRENT).decoded.text(), dstest::deviceName());
    EXPECT_EQ(ask(0x884B, MSG_GET).decoded.text(), "VORLA");
    EXPECT_EQ(ask(0x8857, MSG_GETCURRENT).decoded.text(), "R700");
    // An informational capability that offers no default.
    EXPECT_EQ(ask(0x884A, MSG_GETDEFAULT).condition, TWCC_CAPUNSUPPORTED);
}

} // namespace
} // namespace capsentry
