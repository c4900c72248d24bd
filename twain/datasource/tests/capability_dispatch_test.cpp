// The capability table's dispatch of vorlan_ds, driven directly with handlers of the test's own that
// answer a container and then fail, in the ways a handler can: the application's record comes back
// as it was sent and no block of the source's is left (the table memory reports any).
#include "vorlan_ds.h"

#include "table_memory.h"
#include "twpp/containers.h"
#include "twpp/exceptions.h"
#include "twpp/memory.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

constexpr std::uint16_t kCap = 0x9999;

class TestableSource : public vorlan_ds {
public:
    using Twpp::SourceBase::setState;
};

struct FailureCase {
    const char* name;
    std::function<Twpp::Result()> fail; // after the handler has answered
    TW_UINT16 condition;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class CapabilityDispatch : public ::testing::TestWithParam<FailureCase> {
protected:
    void SetUp() override {
        Twpp::setDsmMemory(Twpp::DsmMemoryEntries{&twtest::processTableAllocate, &twtest::processTableFree,
                                                  &twtest::processTableLock, &twtest::processTableUnlock});
        twtest::processTable().reset();
        source.setState(Twpp::DsState::Open);
        source.registerCapability(kCap, 31, [this](Twpp::Msg, Twpp::Capability& data) {
            Twpp::Capability built = Twpp::createOneValue(Twpp::CapType(0x1005), Twpp::UInt16(7));
            Twpp::Capability::moveAssign(data, built);
            return GetParam().fail();
        });
    }
    void TearDown() override {
        Twpp::setDsmMemory(Twpp::defaultDsmMemory());
        EXPECT_TRUE(twtest::processTable().errors().empty())
            << ::testing::PrintToString(twtest::processTable().errors());
    }
    // As the routing calls the source: the application's container guarded for the call.
    TW_UINT16 call(Twpp::Msg msg, TW_CAPABILITY& record) {
        Twpp::setAppContainerGuard(record.hContainer);
        const Twpp::Result result =
            source.call(origin, Twpp::DataGroup::Control, Twpp::Dat::Capability, msg, &record);
        Twpp::clearAppContainerGuard();
        return static_cast<TW_UINT16>(result.condition());
    }

    Twpp::Identity origin{};
    TestableSource source;
};

TEST_P(CapabilityDispatch, AFailedHandlerLeavesTheRecordAsSent) {
    for (const Twpp::Msg msg : {Twpp::Msg::Get, Twpp::Msg::Reset, Twpp::Msg::Set}) {
        SCOPED_TRACE(static_cast<int>(msg));
        const TW_HANDLE sent = msg == Twpp::Msg::Set ? twtest::processTable().allocate(6) : nullptr;
        TW_CAPABILITY record{kCap, msg == Twpp::Msg::Set ? TWON_ONEVALUE : TWON_DONTCARE16, sent};
        EXPECT_EQ(call(msg, record), GetParam().condition);
        EXPECT_EQ(record.Cap, kCap);
        EXPECT_EQ(record.ConType, msg == Twpp::Msg::Set ? TWON_ONEVALUE : TWON_DONTCARE16);
        const TW_HANDLE answered = record.hContainer; // a packed field: copied before it is compared
        EXPECT_EQ(answered, sent);
        EXPECT_EQ(twtest::processTable().liveBlocks(), sent ? 1u : 0u) << "what the handler built is freed";
        if (sent) twtest::processTable().free(sent);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Handlers, CapabilityDispatch,
    ::testing::Values(FailureCase{"Refuses",
                                  [] { return Twpp::Result::failure(Twpp::ConditionCode::BadValue); },
                                  TWCC_BADVALUE},
                      FailureCase{"ThrowsOnTheContainer",
                                  []() -> Twpp::Result { throw Twpp::ContainerException(); }, TWCC_BADVALUE}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

} // namespace
