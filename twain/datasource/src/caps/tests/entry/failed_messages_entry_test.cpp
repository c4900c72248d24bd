// What a failed capability message leaves the application, through the manager: the record as it was
// sent and no block of the source's (an application frees nothing after a failure), and a container
// of a kind TWAIN does not define refused before the source reads, or even locks, any byte of it.
#include "caps_entry.h"

#include <algorithm>
#include <string>

namespace capsentry {
namespace {

using dstest::MemoryTracker;

struct Sent {
    TW_UINT16 cap;
    TW_UINT16 conType;
    TW_HANDLE container;
};

// One capability call by its raw record; a container the source answers with on success is freed.
TW_UINT16 callWith(dstest::TwainApp& app, TW_UINT16 msg, const Sent& sent, TW_CAPABILITY& record) {
    record = TW_CAPABILITY{sent.cap, sent.conType, sent.container};
    const TW_UINT16 rc = app.call(DG_CONTROL, DAT_CAPABILITY, msg, &record);
    if (rc != TWRC_FAILURE && record.hContainer && record.hContainer != sent.container)
        MemoryTracker::free(record.hContainer);
    return rc;
}

const char* const kProfiles[] = {"full", "minimal", "no-indicators", "no-features"};

std::string profileName(const ::testing::TestParamInfo<const char*>& info) {
    std::string name = info.param;
    name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
    return name;
}

class FailedMessages : public ProfileTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(FailedMessages, LeaveTheRecordAsSentAndNoBlockBehind) {
    openProfile(GetParam());
    const AppContainer value = AppContainer::oneValue(TWTY_UINT16, 0);
    int failures = 0;
    for (std::uint16_t id : supportedCaps()) {
        for (TW_UINT16 msg : {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT, MSG_SET, MSG_RESET}) {
            SCOPED_TRACE(::testing::Message() << "capability 0x" << std::hex << id << " message 0x" << msg);
            const Sent sent =
                msg == MSG_SET ? Sent{id, TWON_ONEVALUE, value.handle()} : Sent{id, TWON_DONTCARE16, nullptr};
            const std::size_t blocks = MemoryTracker::liveBlocks();
            TW_CAPABILITY record{};
            if (callWith(app, msg, sent, record) != TWRC_FAILURE) continue;
            ++failures;
            EXPECT_EQ(record.Cap, sent.cap);
            EXPECT_EQ(record.ConType, sent.conType);
            EXPECT_EQ(dstest::fieldValue(record.hContainer), sent.container);
            EXPECT_EQ(MemoryTracker::liveBlocks(), blocks) << "a block the application would never free";
        }
    }
    EXPECT_GT(failures, 0) << "the profile refuses something";
}

INSTANTIATE_TEST_SUITE_P(Profiles, FailedMessages, ::testing::ValuesIn(kProfiles), profileName);

// Without a colour-mode, brightness or contrast option the driver refuses their Reset.
class RefusedResets : public FailedMessages {};

TEST_P(RefusedResets, AnswerBadValueAlone) {
    openProfile(GetParam());
    for (std::uint16_t id : {ICAP_BITDEPTH, ICAP_PIXELTYPE, ICAP_BRIGHTNESS, ICAP_CONTRAST}) {
        SCOPED_TRACE(::testing::Message() << "capability 0x" << std::hex << id);
        const std::size_t blocks = MemoryTracker::liveBlocks();
        TW_CAPABILITY record{};
        EXPECT_EQ(callWith(app, MSG_RESET, Sent{id, TWON_DONTCARE16, nullptr}, record), TWRC_FAILURE);
        EXPECT_EQ(app.condition(), TWCC_BADVALUE);
        EXPECT_EQ(dstest::fieldValue(record.hContainer), nullptr);
        EXPECT_EQ(MemoryTracker::liveBlocks(), blocks);
    }
}

INSTANTIATE_TEST_SUITE_P(ProfilesWithoutTheOptions, RefusedResets,
                         ::testing::Values("minimal", "no-features"), profileName);

// A one-byte block: under the opaque manager reading a second byte stops the program, and no manager
// lets a source find out how long a block is.
class ContainersOfNoTwainKind : public ProfileTest {};

TEST_F(ContainersOfNoTwainKind, AreRefusedUnreadByEveryCapabilityAndMessage) {
    openProfile("full");
    std::vector<std::uint16_t> ids = supportedCaps();
    ids.push_back(0x7777); // no capability of the source's
    const TW_HANDLE block = MemoryTracker::allocate(1);
    for (TW_UINT16 conType : {TW_UINT16(0), TW_UINT16(1), TW_UINT16(7), TW_UINT16(0x80), TW_UINT16(0xFFFE)}) {
        for (std::uint16_t id : ids) {
            for (TW_UINT16 msg :
                 {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT, MSG_SET, MSG_RESET, MSG_QUERYSUPPORT}) {
                SCOPED_TRACE(::testing::Message() << "capability 0x" << std::hex << id << " message 0x" << msg
                                                  << " container kind 0x" << conType);
                TW_CAPABILITY record{};
                ASSERT_EQ(callWith(app, msg, Sent{id, conType, block}, record), TWRC_FAILURE);
                EXPECT_EQ(app.condition(), TWCC_BADVALUE);
                EXPECT_EQ(record.ConType, conType);
                EXPECT_EQ(dstest::fieldValue(record.hContainer), block);
            }
        }
    }
    EXPECT_EQ(MemoryTracker::locksTaken(block), 0u) << "not a byte of it was looked at";
    MemoryTracker::free(block);
}

} // namespace
} // namespace capsentry
