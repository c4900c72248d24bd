// The capability table of an open instance: lookup, QuerySupport from the flags, ResetAll and the
// handlers' log lines.
#include "ds_harness.h"

namespace dstest {
namespace {

class CapabilityTableTest : public DataSourceTest {
protected:
    // Sends the message; the answer's ConType and first 4-byte item (OneValue) are returned.
    TW_UINT16 ask(TW_UINT16 cap, TW_UINT16 msg, TW_UINT16* conType = nullptr, TW_UINT16* itemType = nullptr,
                  TW_UINT32* item = nullptr) {
        // The container starts out null, so a handle found after the call comes from the source.
        TW_CAPABILITY capability{};
        capability.Cap = cap;
        capability.ConType = TWON_DONTCARE16;
        const TW_UINT16 rc = app.call(DG_CONTROL, DAT_CAPABILITY, msg, &capability);
        if (conType) *conType = capability.ConType;
        // The block is read as a OneValue whatever its ConType says, so a caller that uses the
        // item should know or check the container type. Without a container the type and item
        // outputs keep the caller's values. The lock is released before the free, because the
        // tracker reports the freeing of a locked block as an error.
        if (capability.hContainer) {
            const auto* one = static_cast<const TW_ONEVALUE*>(MemoryTracker::lock(capability.hContainer));
            if (itemType) *itemType = one->ItemType;
            if (item) *item = one->Item;
            MemoryTracker::unlock(capability.hContainer);
            MemoryTracker::free(capability.hContainer);
        }
        return rc;
    }
};

struct QueryCase {
    const char* name;
    TW_UINT16 cap;
    TW_UINT32 flags;
};

std::ostream& operator<<(std::ostream& out, const QueryCase& c) {
    return out << c.name;
}

class QuerySupportTest : public CapabilityTableTest, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(QuerySupportTest, AnswersTheRegisteredFlagsAsInt32OneValue) {
    openWith(ScannerSetup{});
    TW_UINT16 conType = 0, itemType = 0;
    // Neither expected value is 99, so an answer that was not filled in cannot pass.
    TW_UINT32 item = 99;
    EXPECT_EQ(ask(GetParam().cap, MSG_QUERYSUPPORT, &conType, &itemType, &item), TWRC_SUCCESS);
    EXPECT_EQ(conType, TWON_ONEVALUE);
    EXPECT_EQ(itemType, TWTY_INT32);
    EXPECT_EQ(item, GetParam().flags);
}

// QuerySupport succeeds for an unregistered capability too and answers 0, whereas the other
// messages are refused with CapUnsupported.
INSTANTIATE_TEST_SUITE_P(Ids, QuerySupportTest,
                         ::testing::Values(QueryCase{"Unregistered", 0x8FFE, 0},
                                           QueryCase{"XferMech", ICAP_XFERMECH, 31}),
                         [](const ::testing::TestParamInfo<QueryCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(CapabilityTableTest, UnregisteredCapabilityIsUnsupportedAndLeftAlone) {
    openWith(ScannerSetup{});
    TW_CAPABILITY capability{};
    capability.Cap = 0x8FFE;
    capability.ConType = TWON_ONEVALUE;
    const std::vector<std::uint8_t> zeros(16);
    capability.hContainer = applicationBlock(zeros.data(), zeros.size());
    // Kept apart from the record, so that the handle can be compared after each call and the right
    // block freed at the end even if the source changed the field.
    const TW_HANDLE sent = capability.hContainer;
    // The five messages share one record, so a change made by one of them would also show in the
    // rounds after it.
    for (TW_UINT16 msg : {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT, MSG_SET, MSG_RESET}) {
        EXPECT_EQ(app.call(DG_CONTROL, DAT_CAPABILITY, msg, &capability), TWRC_FAILURE) << msg;
        EXPECT_EQ(app.condition(), TWCC_CAPUNSUPPORTED) << msg;
        EXPECT_EQ(fieldValue(capability.hContainer), sent);
        EXPECT_EQ(capability.ConType, TWON_ONEVALUE);
    }
    MemoryTracker::free(sent);
}

TEST_F(CapabilityTableTest, ResetAllResetsNegotiableCapabilitiesAndLeavesTheRecord) {
    openWith(ScannerSetup{});
    // Moves the mechanism away from its default; without this the reset would have nothing visible
    // to undo.
    ASSERT_EQ(app.setUInt16Cap(ICAP_XFERMECH, TWSX_MEMORY), TWRC_SUCCESS);
    TW_CAPABILITY capability{};
    // ResetAll concerns the whole table, so the Cap field is not used to pick an entry: the number
    // has to come back unchanged and no container may be added.
    capability.Cap = 0x1234;
    capability.ConType = TWON_DONTCARE16;
    clearJournal();
    EXPECT_EQ(app.call(DG_CONTROL, DAT_CAPABILITY, MSG_RESETALL, &capability), TWRC_SUCCESS);
    EXPECT_EQ(capability.Cap, 0x1234);
    EXPECT_EQ(fieldValue(capability.hContainer), nullptr);
    // Exactly one line is expected, so resetting the capability twice would fail as well.
    EXPECT_EQ(journalCount("log_info(level=1, text=\"Reset 0103\\r\\n\")"), 1);
    // TWSX_NATIVE is 0, so the variable starts at 9; starting at 0 would hide a missing answer.
    TW_UINT32 current = 9;
    EXPECT_EQ(ask(ICAP_XFERMECH, MSG_GETCURRENT, nullptr, nullptr, &current), TWRC_SUCCESS);
    EXPECT_EQ(current, TWSX_NATIVE);
}

// The level separates harmless reads from changes: a Get is logged at 0, a Set at 1, both with the
// capability as four hexadecimal digits.
TEST_F(CapabilityTableTest, HandlersLogReadsAtLevelZeroAndChangesAtLevelOne) {
    openWith(ScannerSetup{});
    clearJournal();
    EXPECT_EQ(ask(ICAP_XFERMECH, MSG_GET), TWRC_SUCCESS);
    EXPECT_EQ(app.setUInt16Cap(ICAP_XFERMECH, TWSX_FILE), TWRC_SUCCESS);
    EXPECT_TRUE(journalHas("log_info(level=0, text=\"Get 0103\\r\\n\")")) << journal();
    EXPECT_TRUE(journalHas("log_info(level=1, text=\"Set 0103\\r\\n\")"));
}

} // namespace
} // namespace dstest
