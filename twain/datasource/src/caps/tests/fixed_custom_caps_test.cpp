/*
 * Tests the custom capabilities with fixed ids against a scripted driver: device values and texts,
 * a trigger, sign-in and sign-out, a roller count and the log requests. Messages go through ask,
 * set, current or call, and the answers are compared with what the scanner recorded in writes and
 * textWrites. loginArray builds the raw sign-in containers, well formed or not. The fixture
 * scripts a few options and registers the capabilities; tests may still change the script
 * afterwards, because the handlers read the driver when asked.
 */
#include "caps_fixture.h"

#include <cstring>

namespace {

using namespace caps_test;
using Twpp::ConditionCode;
using Twpp::ConType;
using Twpp::Msg;

// An application's Array of Str32 items (34 bytes each) as a sign-in sends it.
Twpp::Capability loginArray(std::uint16_t cap, const std::vector<std::string>& texts,
                            std::uint16_t itemType = 9, std::size_t bytesPerItem = 34) {
    // The packed array header takes 6 bytes, 2 for the item type and 4 for the count. Two Str32
    // items give 6 + 2 * 34 = 74 bytes, the size the sign-out Get is expected to answer.
    const std::size_t size = 6 + texts.size() * bytesPerItem;
    TW_HANDLE handle = Twpp::memAllocate(static_cast<std::uint32_t>(size));
    {
        Twpp::LockedData locked(handle);
        std::uint8_t* p = locked.bytes();
        const std::uint32_t count = static_cast<std::uint32_t>(texts.size());
        std::memcpy(p, &itemType, 2);
        // The count sits at offset 2, which is not aligned for a 32-bit value, so it is copied
        // bytewise.
        std::memcpy(p + 2, &count, 4);
        for (std::size_t i = 0; i < texts.size(); ++i)
            std::memcpy(p + 6 + i * bytesPerItem, texts[i].data(), std::min(texts[i].size(), bytesPerItem));
    }
    return Twpp::Capability(cap, ConType::Array, handle);
}

class FixedCustomCaps : public CapsFixture {
protected:
    void SetUp() override {
        // Options left out of this script, such as 0x884B and 0x8852, stand for values the driver
        // does not report; they read as empty text or 0.
        scanner.stringValue(0x884A, "1.0.0");
        scanner.intValue(0x8849, 0x07000001, 0);
        scanner.intValue(0x9902, 1200, 0);
        registerAll();
    }
};

TEST_F(FixedCustomCaps, DeviceValuesAnswerGetAndGetCurrentOnly) {
    EXPECT_EQ(ask(0x884A, Msg::Get).text(), "1.0.0");
    EXPECT_EQ(current(0x8849), 0x07000001u);
    EXPECT_EQ(ask(0x884B, Msg::GetCurrent).text(), "") << "an option the driver does not report";
    EXPECT_EQ(current(0x8852), 0u);
    Twpp::Result result;
    ask(0x884A, Msg::GetDefault, &result);
    EXPECT_EQ(result, failed(ConditionCode::CapUnsupported));
    EXPECT_EQ(host->registry.entries.at(0x884A).flags, 0x08);
    EXPECT_TRUE(host->logLines.empty());
}

TEST_F(FixedCustomCaps, LongDeviceTextsAreCutTo255Bytes) {
    // Scripted after registration, so the answer shows that the text is fetched when asked for and
    // not kept from registerAll.
    scanner.stringValue(0x8854, std::string(300, 'n'));
    EXPECT_EQ(ask(0x8854, Msg::GetCurrent).text(), std::string(255, 'n'));
}

TEST_F(FixedCustomCaps, TriggerWritesZeroAndReportsARefusal) {
    EXPECT_EQ(set(0x8851, Twpp::Int32(77)), kSuccess);
    // The application's 77 does not reach the driver; the trigger writes a fixed 0.
    EXPECT_EQ(scanner.writesOf(0x8851), std::vector<Value>{Value(0)});
    EXPECT_EQ(ask(0x8851, Msg::Get).one(), 0u);
    Twpp::Result result;
    ask(0x8851, Msg::GetCurrent, &result);
    EXPECT_EQ(result, failed(ConditionCode::CapUnsupported));
    scanner.intValue(0x8851, 0, 0);
    scanner.options[0x8851].setStatus = vlsane::StatusAccessDenied;
    EXPECT_EQ(set(0x8851, Twpp::Int32(0)), failed(ConditionCode::Denied));
}

struct LoginCase {
    const char* name;
    std::vector<std::string> texts;
    std::string user;     // expected 32 bytes of the record's user field
    std::string password; // expected 32 bytes
};
void PrintTo(const LoginCase& c, std::ostream* os) {
    *os << c.name;
}

class LoginRecords : public FixedCustomCaps, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(LoginRecords, CopyEachTextIntoItsZeroFilledField) {
    Twpp::Capability data = loginArray(0x9900, GetParam().texts);
    EXPECT_EQ(call(0x9900, Msg::Set, data), kSuccess);
    ASSERT_EQ(scanner.writes.size(), 1u);
    const std::vector<std::uint8_t>& record = scanner.writes[0].record;
    EXPECT_EQ(std::string(record.begin(), record.begin() + 32), GetParam().user);
    // Reading up to record.end() also fixes the length: the rest must equal 32 bytes, so the
    // record has to be exactly 64.
    EXPECT_EQ(std::string(record.begin() + 32, record.end()), GetParam().password);
}

// The zero padding uses the counting string constructor, since a plain literal would end at its
// first zero byte: "admin" plus 27 zeros gives 32. The 32-character password fills its field and
// leaves no room for a terminator.
INSTANTIATE_TEST_SUITE_P(
    FixedCustomCaps, LoginRecords,
    ::testing::Values(LoginCase{"ShortNameEmptyPassword",
                                {"admin", ""},
                                "admin" + std::string(27, '\0'),
                                std::string(32, '\0')},
                      LoginCase{"FullLengthPassword",
                                {"a", std::string(32, 'p')},
                                "a" + std::string(31, '\0'),
                                std::string(32, 'p')},
                      LoginCase{"SignOutAllZero", {"", ""}, std::string(32, '\0'), std::string(32, '\0')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FixedCustomCaps, MalformedSignInArraysAreRefusedWithoutADriverCall) {
    Twpp::Capability oneItem = loginArray(0x9900, {"admin"});
    EXPECT_EQ(call(0x9900, Msg::Set, oneItem), failed(ConditionCode::BadValue));
    Twpp::Capability wrongType = loginArray(0x9900, {"admin", "pw"}, 12);
    EXPECT_EQ(call(0x9900, Msg::Set, wrongType), failed(ConditionCode::BadValue));
    // A header stating more items than any container holds (the call turns it into BadValue).
    Twpp::Capability overlong = loginArray(0x9901, {"admin", "pw"});
    {
        Twpp::LockedData locked = Twpp::lockArray(overlong);
        // Only the stated count changes while the block keeps its 74 bytes, so a reader that
        // followed the header would run far past the end.
        const std::uint32_t count = Twpp::kMaxContainerItems + 1;
        std::memcpy(locked.bytes() + 2, &count, sizeof count);
    }
    EXPECT_THROW(call(0x9901, Msg::Set, overlong), Twpp::DataException);
    Twpp::Capability notArray = oneValue(0x9900, Twpp::Int32(1));
    // The wrong container kind raises an exception, unlike the wrong item count and item type
    // above, which come back as BadValue.
    EXPECT_THROW(call(0x9900, Msg::Set, notArray), Twpp::ContainerException);
    EXPECT_TRUE(scanner.writes.empty());
}

TEST_F(FixedCustomCaps, SignInRefusalMapsTheDriverStatus) {
    scanner.options[0x9900] = {};
    scanner.options[0x9900].setStatus = vlsane::StatusAccessDenied;
    Twpp::Capability data = loginArray(0x9900, {"admin", "wrong"});
    EXPECT_EQ(call(0x9900, Msg::Set, data), failed(ConditionCode::Denied));
}

TEST_F(FixedCustomCaps, SignOutGetIsAnArrayNamedLikeTheSignIn) {
    Decoded d = ask(0x9901, Msg::Get);
    EXPECT_EQ(d.conType, ConType::Array);
    EXPECT_EQ(d.cap, 0x9900);
    EXPECT_EQ(d.itemType, 9);
    EXPECT_EQ(d.bytes.size(), 74u);
}

TEST_F(FixedCustomCaps, RollerCountReadsAndResetsToZero) {
    EXPECT_EQ(current(0x9902), 1200u);
    Twpp::Result result;
    // Reset succeeds without answering a container, so the application has nothing to free.
    EXPECT_EQ(ask(0x9902, Msg::Reset, &result).conType, ConType::DontCare);
    EXPECT_EQ(result, kSuccess);
    EXPECT_EQ(scanner.writesOf(0x9902), std::vector<Value>{Value(0)});
}

TEST_F(FixedCustomCaps, LogsHandTheApplicationsPathToTheDriver) {
    EXPECT_EQ(ask(0x9903, Msg::Get).text(), "");
    Twpp::Capability path = oneValue(0x9904, Twpp::Str255("/tmp/device.log"));
    const TW_HANDLE sent = path.container();
    EXPECT_EQ(call(0x9904, Msg::GetCurrent, path), kSuccess);
    // Here GetCurrent takes its input from the container the application sent, and must leave that
    // same handle in place.
    EXPECT_EQ(path.container(), sent);
    EXPECT_EQ(scanner.textWrites, std::vector<std::string>{"/tmp/device.log"});
    scanner.textWriteResult = false;
    EXPECT_EQ(call(0x9904, Msg::GetCurrent, path), failed(ConditionCode::OperationError));
    Twpp::Capability none(0x9903, ConType::OneValue);
    EXPECT_THROW(call(0x9903, Msg::GetCurrent, none), Twpp::DataException);
}

TEST_F(FixedCustomCaps, ALogPathWithoutTerminatorIsReadWithinItsStr255) {
    // The block is 2 bytes of item type plus the 256 bytes of a Str255. All 256 are set to 'p', so
    // no terminator ends the text and the reader has to stop at 255 characters by itself.
    TW_HANDLE handle = Twpp::memAllocate(258);
    {
        Twpp::LockedData locked(handle);
        const std::uint16_t itemType = 12;
        std::memcpy(locked.bytes(), &itemType, 2);
        std::memset(locked.bytes() + 2, 'p', 256);
    }
    Twpp::Capability path(0x9903, ConType::OneValue, handle);
    EXPECT_EQ(call(0x9903, Msg::GetCurrent, path), kSuccess);
    ASSERT_EQ(scanner.textWrites.size(), 1u);
    EXPECT_EQ(scanner.textWrites[0], std::string(255, 'p'));
}

} // namespace
