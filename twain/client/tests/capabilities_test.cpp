// The maker's custom capabilities: device information, name, sign-in, roller counter and logs.
#include "ClientFixture.h"

#include <ostream>

#include <cstddef>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// Every test starts with one fake source already open and scripts its answers afterwards, so the
// capabilities are set on the live instance.
class Capabilities : public ClientTest {
protected:
    // Index 0 is the only source in the folder. The handle goes into `opened_`, so TearDown closes
    // it even when an ASSERT ends the test early.
    VLTwainDS open(FakeSource*& source) {
        source = &addSource("VORLASCAN R700 TWAIN");
        connect();
        VLTwainDS ds = nullptr;
        EXPECT_EQ(VLTwain_OpenDS(dsm_, 0, &ds), 0);
        opened_.push_back(ds);
        return ds;
    }
};

// Pins the binary layout that callers share with the library. The gaps give the room for each
// text: companyAddress runs from 552 to 808, 256 bytes, which is 255 characters and a terminator.
// The last field starts at 1068 and ends with the record at 1072, so there is no padding at the
// end.
TEST(DeviceInfoRecord, HasItsFieldsAtTheirOffsets) {
    EXPECT_EQ(sizeof(VLTwainDeviceCustomInfo), 1072u);
    EXPECT_EQ(offsetof(VLTwainDeviceCustomInfo, serialNumber), 8u);
    EXPECT_EQ(offsetof(VLTwainDeviceCustomInfo, driverVersion), 168u);
    EXPECT_EQ(offsetof(VLTwainDeviceCustomInfo, vendor), 200u);
    EXPECT_EQ(offsetof(VLTwainDeviceCustomInfo, copyright), 328u);
    EXPECT_EQ(offsetof(VLTwainDeviceCustomInfo, companyWebsite), 392u);
    EXPECT_EQ(offsetof(VLTwainDeviceCustomInfo, companyTelephone), 520u);
    EXPECT_EQ(offsetof(VLTwainDeviceCustomInfo, companyAddress), 552u);
    EXPECT_EQ(offsetof(VLTwainDeviceCustomInfo, companyGps), 808u);
    EXPECT_EQ(offsetof(VLTwainDeviceCustomInfo, rollerCount), 1064u);
    EXPECT_EQ(offsetof(VLTwainDeviceCustomInfo, intCap8849), 1068u);
}

TEST_F(Capabilities, DeviceInformationFillsEveryAnsweredField) {
    FakeSource* source = nullptr;
    VLTwainDS ds = open(source);
    // Small integers are widened with their sign: 0xFE as an INT8 is 254 - 256 = -2, and 0x8001 as
    // an INT16 is 32769 - 65536 = -32767.
    source->setInteger(0x8852, TWTY_INT8, 0xFE);
    source->setInteger(0x8853, TWTY_INT16, 0x8001);
    source->setInteger(0x9902, TWTY_INT32, 123456);
    source->setInteger(0x8849, TWTY_UINT32, 9); // another item type: left zero
    source->setText(0x8856, "SN-0001");
    source->setText(0x8855, "board 2");
    source->setText(0x8857, "motor 3");
    source->setText(0x8858, "sensor 4");
    source->setText(0x884A, "1.0.10100");
    source->setText(0x884B, "Vorla");
    source->setText(0x884C, "(c) Vorla");
    source->setText(0x884D, "http://vorla.example");
    source->setText(0x884E, "+86 10 0000");
    source->setText(0x884F, std::string(255, 'a'));
    source->setText(0x8850, "39.9,116.4");
    VLTwainDeviceCustomInfo info;
    // Filled with a non-zero pattern, so a field reads as zero or empty below only if the call
    // cleared it.
    std::memset(&info, 0x5A, sizeof(info));
    ASSERT_EQ(VLTwain_GetDSDeviceCustomInfo(ds, &info), 0);
    EXPECT_EQ(info.intCap8852, -2);
    EXPECT_EQ(info.intCap8853, -32767);
    EXPECT_EQ(info.rollerCount, 123456);
    EXPECT_EQ(info.intCap8849, 0);
    EXPECT_STREQ(info.serialNumber, "SN-0001");
    EXPECT_STREQ(info.strCap8855, "board 2");
    EXPECT_STREQ(info.strCap8857, "motor 3");
    EXPECT_STREQ(info.strCap8858, "sensor 4");
    EXPECT_STREQ(info.strCap8859, "") << "not supported by the source";
    EXPECT_STREQ(info.driverVersion, "1.0.10100");
    EXPECT_STREQ(info.vendor, "Vorla");
    EXPECT_STREQ(info.copyright, "(c) Vorla");
    EXPECT_STREQ(info.companyWebsite, "http://vorla.example");
    EXPECT_STREQ(info.companyTelephone, "+86 10 0000");
    EXPECT_EQ(std::string(info.companyAddress), std::string(255, 'a'))
        << "255 characters and the terminator fit";
    EXPECT_STREQ(info.companyGps, "39.9,116.4");
    // Asked in the order of the record, one request each, none with a container.
    const std::vector<FakeSourceRequest> asked = source->requests(DAT_CAPABILITY, MSG_GETCURRENT);
    const TW_UINT16 order[] = {0x8852, 0x8853, 0x8856, 0x8855, 0x8857, 0x8858, 0x8859, 0x884A,
                               0x884B, 0x884C, 0x884D, 0x884E, 0x884F, 0x8850, 0x9902, 0x8849};
    // Must be an ASSERT: with more requests than expected, the loop would read past the end of
    // `order`.
    ASSERT_EQ(asked.size(), std::size(order));
    for (std::size_t index = 0; index < asked.size(); ++index) {
        EXPECT_EQ(asked[index].cap, order[index]);
        EXPECT_EQ(asked[index].conType, TWON_ONEVALUE);
        EXPECT_EQ(asked[index].containerSize, 0u);
    }
}

// Refused capabilities do not make the call fail: it answers 0 and clears the record. The
// comparison covers all 1072 bytes, so no part of the 0x5A pattern may remain.
TEST_F(Capabilities, ASourceThatKnowsNoneLeavesTheRecordZero) {
    FakeSource* source = nullptr;
    VLTwainDS ds = open(source);
    VLTwainDeviceCustomInfo info;
    std::memset(&info, 0x5A, sizeof(info));
    ASSERT_EQ(VLTwain_GetDSDeviceCustomInfo(ds, &info), 0);
    const VLTwainDeviceCustomInfo zero{};
    EXPECT_EQ(std::memcmp(&info, &zero, sizeof(info)), 0);
    EXPECT_EQ(VLTwain_GetDSDeviceCustomInfo(ds, nullptr), 3);
}

struct TextFieldCase {
    std::size_t length;
    bool copied;
};

// GoogleTest finds this overload through the argument's type and prints it for a failing case
// instead of the raw bytes.
void PrintTo(const TextFieldCase& c, std::ostream* os) {
    *os << c.length << " characters";
}

class SerialNumber : public Capabilities, public testing::WithParamInterface<TextFieldCase> {};

// A serial number that is too long is dropped, not cut: the call still answers 0 and the field
// stays empty.
TEST_P(SerialNumber, IsCopiedOnlyWhenItFitsWithItsTerminator) {
    FakeSource* source = nullptr;
    VLTwainDS ds = open(source);
    const std::string serial(GetParam().length, '7');
    source->setText(0x8856, serial);
    VLTwainDeviceCustomInfo info{};
    ASSERT_EQ(VLTwain_GetDSDeviceCustomInfo(ds, &info), 0);
    EXPECT_EQ(std::string(info.serialNumber), GetParam().copied ? serial : std::string());
}

// The field takes 32 bytes: 31 characters and the terminator fit, 32 characters would need 33. An
// empty text counts as copied and reads back empty.
INSTANTIATE_TEST_SUITE_P(Lengths, SerialNumber,
                         testing::Values(TextFieldCase{31, true}, TextFieldCase{32, false},
                                         TextFieldCase{256, false}, TextFieldCase{0, true}));

// `bufLen` is the size told to the library, and `result` the code expected from it.
struct DeviceNameCase {
    std::size_t nameLength;
    unsigned bufLen;
    int result;
};

void PrintTo(const DeviceNameCase& c, std::ostream* os) {
    *os << c.nameLength << " characters into " << c.bufLen << " bytes";
}

class DeviceName : public Capabilities, public testing::WithParamInterface<DeviceNameCase> {};

TEST_P(DeviceName, NeedsRoomForItsTerminator) {
    FakeSource* source = nullptr;
    VLTwainDS ds = open(source);
    const std::string name(GetParam().nameLength, 'N');
    source->setText(0x8854, name);
    // The '#' filling makes a missing terminator visible, as the text read back would then run on
    // past the name.
    std::vector<char> buffer(GetParam().bufLen + 1, '#');
    EXPECT_EQ(VLTwain_GetDSDeviceName(ds, buffer.data(), GetParam().bufLen), GetParam().result);
    if (GetParam().result == 0) {
        EXPECT_EQ(std::string(buffer.data()), name);
    }
}

// Both limits are one byte wide: 10 characters need 11 bytes, so 10 is refused and 11 accepted;
// 256 characters need 257, so a buffer of 256 is refused while 512 is ample.
INSTANTIATE_TEST_SUITE_P(Lengths, DeviceName,
                         testing::Values(DeviceNameCase{10, 10, 3}, DeviceNameCase{10, 11, 0},
                                         DeviceNameCase{256, 512, 0}, DeviceNameCase{256, 256, 3}));

// Three kinds of failure keep distinct codes: a source that does not answer the capability gives
// VLTWAIN_ERR_FAIL, an answer that is an integer instead of a text gives 1, and a null or
// zero-sized buffer gives 3.
TEST_F(Capabilities, DeviceNameRefusedOrOfAnotherTypeIsReported) {
    FakeSource* source = nullptr;
    VLTwainDS ds = open(source);
    char name[64];
    EXPECT_EQ(VLTwain_GetDSDeviceName(ds, name, sizeof(name)), VLTWAIN_ERR_FAIL);
    source->setInteger(0x8854, TWTY_INT32, 5);
    EXPECT_EQ(VLTwain_GetDSDeviceName(ds, name, sizeof(name)), 1);
    EXPECT_EQ(VLTwain_GetDSDeviceName(ds, nullptr, 8), 3);
    EXPECT_EQ(VLTwain_GetDSDeviceName(ds, name, 0), 3);
}

// The wrong password is sent as well and refused by the source, hence two requests. The library
// does not judge the names itself.
TEST_F(Capabilities, LoginSendsTheTwoNamesAsAnArrayOfTwoStr32Items) {
    FakeSource* source = nullptr;
    VLTwainDS ds = open(source);
    EXPECT_EQ(VLTwain_LoginDS(ds, "admin", "secret"), 0);
    EXPECT_EQ(VLTwain_LoginDS(ds, "admin", "wrong"), VLTWAIN_ERR_FAIL);
    EXPECT_EQ(VLTwain_LogoutDS(ds), 0);
    const std::vector<FakeSourceRequest> logins = source->requests(DAT_CAPABILITY, MSG_SET, 0x9900);
    ASSERT_EQ(logins.size(), 2u);
    // A packed array container: 2 bytes of ItemType, 4 of NumItems and two items of 34 bytes make
    // 74. The user name therefore starts at 6 and the password at 6 + 34 = 40. Comparing the whole
    // block also requires zeros after each name.
    unsigned char expected[74] = {};
    expected[0] = TWTY_STR32; // ItemType
    expected[2] = 2;          // NumItems
    std::memcpy(expected + 6, "admin", 5);
    std::memcpy(expected + 40, "secret", 6);
    EXPECT_EQ(logins[0].conType, TWON_ARRAY);
    EXPECT_EQ(logins[0].containerSize, 74u);
    EXPECT_EQ(std::memcmp(logins[0].container, expected, sizeof(expected)), 0);

    // Signing out uses its own capability with the same container shape, both items left blank.
    const std::vector<FakeSourceRequest> logouts = source->requests(DAT_CAPABILITY, MSG_SET, 0x9901);
    ASSERT_EQ(logouts.size(), 1u);
    unsigned char empty[74] = {TWTY_STR32, 0, 2};
    EXPECT_EQ(logouts[0].containerSize, 74u);
    EXPECT_EQ(std::memcmp(logouts[0].container, empty, sizeof(empty)), 0) << "two empty items, not none";
}

struct LoginLengthCase {
    std::size_t userLength;
    std::size_t passwordLength;
    int result;
};

void PrintTo(const LoginLengthCase& c, std::ostream* os) {
    *os << "user " << c.userLength << ", password " << c.passwordLength;
}

class LoginLength : public Capabilities, public testing::WithParamInterface<LoginLengthCase> {};

// An item of 34 bytes holds 33 characters and the terminator. A longer name is refused with 3
// before anything reaches the source, which the request count confirms.
TEST_P(LoginLength, AcceptsUpTo33Characters) {
    FakeSource* source = nullptr;
    VLTwainDS ds = open(source);
    // The source is set up again to accept exactly these names, so a refusal can only come from
    // their length.
    FakeSourceSetup setup;
    const std::string user(GetParam().userLength, 'u');
    const std::string password(GetParam().passwordLength, 'p');
    std::snprintf(setup.loginUser, sizeof(setup.loginUser), "%s", user.c_str());
    std::snprintf(setup.loginPassword, sizeof(setup.loginPassword), "%s", password.c_str());
    source->configure(setup);
    EXPECT_EQ(VLTwain_LoginDS(ds, user.c_str(), password.c_str()), GetParam().result);
    EXPECT_EQ(source->requests(DAT_CAPABILITY, MSG_SET, 0x9900).size(), GetParam().result == 3 ? 0u : 1u);
}

// Each name is tried on both sides of the limit while the other stays short, so a check missing
// for one of them would show.
INSTANTIATE_TEST_SUITE_P(Lengths, LoginLength,
                         testing::Values(LoginLengthCase{5, 33, 0}, LoginLengthCase{5, 34, 3},
                                         LoginLengthCase{33, 5, 0}, LoginLengthCase{34, 5, 3}));

// A null handle is refused with the same code as a null name.
TEST_F(Capabilities, LoginRefusesNullNames) {
    FakeSource* source = nullptr;
    VLTwainDS ds = open(source);
    EXPECT_EQ(VLTwain_LoginDS(ds, nullptr, "x"), 3);
    EXPECT_EQ(VLTwain_LoginDS(ds, "x", nullptr), 3);
    EXPECT_EQ(VLTwain_LoginDS(nullptr, "x", "y"), 3);
}

// The one-value container is 6 bytes, 2 for the item type and 4 for the value, and the reset
// carries it although the value is zero.
TEST_F(Capabilities, RollerCountResetSendsAZeroInt32Value) {
    FakeSource* source = nullptr;
    VLTwainDS ds = open(source);
    EXPECT_EQ(VLTwain_ClearDSRollerCount(ds), 0);
    const std::vector<FakeSourceRequest> resets = source->requests(DAT_CAPABILITY, MSG_RESET, 0x9902);
    ASSERT_EQ(resets.size(), 1u);
    EXPECT_EQ(resets[0].containerSize, 6u);
    const unsigned char expected[6] = {TWTY_INT32, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(resets[0].container, expected, 6), 0);
}

// One log's capability with the pair of functions that fetch and clear it, and the text the fake
// source writes for it.
struct LogCase {
    TW_UINT16 cap;
    int (*fetch)(VLTwainDS, const char*);
    int (*clear)(VLTwainDS);
    const char* content;
};

void PrintTo(const LogCase& c, std::ostream* os) {
    *os << "capability 0x" << std::hex << c.cap;
}

class Logs : public Capabilities, public testing::WithParamInterface<LogCase> {};

// The source writes the file itself; the library only passes the path on, in a container of 2
// bytes of item type and 256 of text, 258 in all. The text therefore starts at offset 2.
TEST_P(Logs, AreSavedToTheNamedFile) {
    FakeSource* source = nullptr;
    VLTwainDS ds = open(source);
    const std::string path = std::string(std::getenv("TMPDIR")) + "saved log.txt";
    ASSERT_EQ(GetParam().fetch(ds, path.c_str()), 0);
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str(), GetParam().content);
    // Taken before the second fetch below, which would add another request to the list.
    const std::vector<FakeSourceRequest> asked =
        source->requests(DAT_CAPABILITY, MSG_GETCURRENT, GetParam().cap);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].containerSize, 258u);
    EXPECT_EQ(asked[0].container[0], TWTY_STR255);
    EXPECT_STREQ(reinterpret_cast<const char*>(asked[0].container + 2), path.c_str());

    // The source cannot create a file in a folder that does not exist, and its refusal comes back
    // as a plain failure.
    EXPECT_EQ(GetParam().fetch(ds, "/no/such/folder/log.txt"), VLTWAIN_ERR_FAIL);
    EXPECT_EQ(GetParam().clear(ds), 0);
    const std::vector<FakeSourceRequest> cleared =
        source->requests(DAT_CAPABILITY, MSG_RESET, GetParam().cap);
    ASSERT_EQ(cleared.size(), 1u);
    EXPECT_EQ(cleared[0].containerSize, 258u);
    EXPECT_EQ(cleared[0].container[2], 0) << "an empty text";
}

// The path must fit in 256 bytes with its terminator: 255 characters are sent, 256 are refused
// with 3 and no request goes out.
TEST_P(Logs, PathsOf256CharactersOrMoreAreRefused) {
    FakeSource* source = nullptr;
    VLTwainDS ds = open(source);
    // The slash and 255 letters alone make 256 characters, so both cuts below get their exact
    // length however short TMPDIR is.
    const std::string longest = std::string(std::getenv("TMPDIR")) + "/" + std::string(255, 'l');
    const std::string fits = longest.substr(0, 255);
    EXPECT_EQ(GetParam().fetch(ds, longest.substr(0, 256).c_str()), 3);
    EXPECT_EQ(source->requests(DAT_CAPABILITY, MSG_GETCURRENT, GetParam().cap).size(), 0u);
    // The result is left unchecked, since the point is only that the request is sent, not whether
    // the file can be created.
    GetParam().fetch(ds, fits.c_str());
    EXPECT_EQ(source->requests(DAT_CAPABILITY, MSG_GETCURRENT, GetParam().cap).size(), 1u) << "255 are sent";
    EXPECT_EQ(GetParam().fetch(ds, nullptr), 3);
}

// Both tests run once for each log, so a function wired to the other log's capability fails on the
// request count or the content.
INSTANTIATE_TEST_SUITE_P(
    DriverAndDevice, Logs,
    testing::Values(LogCase{0x9903, &VLTwain_GetDSDriverLog, &VLTwain_ClearDSDriverLog, "driver log\r\n"},
                    LogCase{0x9904, &VLTwain_GetDSDeviceLog, &VLTwain_ClearDSDeviceLog, "device log\r\n"}));

} // namespace
