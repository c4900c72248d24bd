/*
 * Checks the names that the trace functions give to TWAIN numbers, and the capability table of a
 * vorlan_ds object. Values with a known name must print it, and others must print as decimal
 * numbers. The table tests register handlers that count their calls, then dispatch a request and
 * look at the counters, the flags and the returned id. No source is opened for this: registration
 * and dispatch work on a freshly built object.
 */
#include "trace_names.h"
#include "vorlan_ds.h"

#include "twpp/containers.h"

#include <gtest/gtest.h>

namespace {

TEST(TraceNames, NamedValuesPrintTheirNames) {
    EXPECT_EQ(vlds::dataGroupName(DG_CONTROL), L"Control");
    EXPECT_EQ(vlds::dataGroupName(DG_IMAGE), L"Image");
    EXPECT_EQ(vlds::datName(DAT_IMAGENATIVEXFER), L"ImageNativeXfer");
    EXPECT_EQ(vlds::datName(DAT_ENTRYPOINT), L"EntryPoint");
    EXPECT_EQ(vlds::msgName(MSG_ENABLEDSUIONLY), L"EnableDsUiOnly");
    EXPECT_EQ(vlds::msgName(MSG_RESETALL), L"ResetAll");
    EXPECT_EQ(vlds::returnCodeName(TWRC_XFERDONE), L"XferDone");
    EXPECT_EQ(vlds::conditionCodeName(TWCC_CHECKDEVICEONLINE), L"CheckDeviceOnline");
    EXPECT_EQ(vlds::stateName(6), L"XferReady");
}

TEST(TraceNames, UnnamedValuesPrintAsDecimalNumbers) {
    EXPECT_EQ(vlds::datName(0x0404), L"1028");
    EXPECT_EQ(vlds::dataGroupName(8), L"8");
    // The group number prints as a signed 32-bit value, so all bits set gives -1, whereas 0xFFFF
    // as a message stays 65535.
    EXPECT_EQ(vlds::dataGroupName(0xFFFFFFFF), L"-1");
    EXPECT_EQ(vlds::msgName(0xFFFF), L"65535");
    EXPECT_EQ(vlds::conditionCodeName(7), L"7");
    EXPECT_EQ(vlds::stateName(2), L"2");
}

// ---- The capability table of an instance that was never opened (no driver: nothing is logged) ----

CapHandler answerWithFixedCap(std::uint16_t cap, Twpp::UInt16 value, int* calls) {
    // The id and value are copied into the handler, but the counter is reached through its pointer
    // and must outlive the last dispatch.
    return [cap, value, calls](Twpp::Msg, Twpp::Capability& data) {
        ++*calls;
        Twpp::Capability answer = Twpp::createOneValue<Twpp::UInt16>(static_cast<Twpp::CapType>(cap), value);
        // Replaces the caller's whole capability, id included. That is why a request made through
        // an alias comes back with the target's id.
        Twpp::Capability::moveAssign(data, answer);
        return Twpp::Result::success();
    };
}

TEST(CapabilityTable, AliasAnswersExactlyAsItsTarget) {
    vorlan_ds ds;
    int calls = 0;
    ds.registerCapability(0x1024, 13, answerWithFixedCap(0x1024, 7, &calls));
    // The target has to be registered first: an alias to an unknown id adds no entry, as the last
    // test shows.
    ds.aliasCapability(0x8856, 0x1024);
    EXPECT_EQ(ds.capabilityFlags(static_cast<Twpp::CapType>(0x8856)), 13);
    Twpp::Capability asked(static_cast<std::uint16_t>(0x8856), Twpp::ConType::DontCare);
    EXPECT_EQ(ds.capabilityDispatch(Twpp::Msg::Get, asked), Twpp::Result::success());
    EXPECT_EQ(asked.id(), 0x1024) << "the target's id comes back";
    EXPECT_EQ(calls, 1);
}

TEST(CapabilityTable, RegisteringAgainReplacesFlagsAndHandler) {
    vorlan_ds ds;
    int first = 0, second = 0;
    ds.registerCapability(0x0001, 31, answerWithFixedCap(0x0001, 1, &first));
    ds.registerCapability(0x0001, 13, answerWithFixedCap(0x0001, 2, &second));
    // The id is listed once, so the second registration took over the existing entry instead of
    // adding another.
    EXPECT_EQ(ds.capabilityHost().registeredIds(), std::vector<std::uint16_t>{0x0001});
    EXPECT_EQ(ds.capabilityFlags(Twpp::CapType::XferCount), 13);
    Twpp::Capability asked(static_cast<std::uint16_t>(0x0001), Twpp::ConType::DontCare);
    ds.capabilityDispatch(Twpp::Msg::GetCurrent, asked);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST(CapabilityTable, AliasOfAnUnregisteredTargetAddsNothing) {
    vorlan_ds ds;
    ds.aliasCapability(0x8857, 0x9999);
    EXPECT_TRUE(ds.capabilityHost().registeredIds().empty());
    // Flags of 0 are the answer for an id that is not in the table.
    EXPECT_EQ(ds.capabilityFlags(static_cast<Twpp::CapType>(0x8857)), 0);
}

} // namespace
