// The trace lines of DS_Entry calls in the driver log and the rewriting of end-of-scan failures
// after a scan stopped with an error.

#include "ds_harness.h"

namespace dstest {
namespace {

constexpr int kIdleLimitMs = 10000;

// Whether the journal holds the trace line of a call at level 7: "[", the calling thread's id in
// lower-case hexadecimal, then the rest of the line as given.
bool hasTraceLine(const std::string& journal, const std::string& rest) {
    // The search text ends with the bracket, so the position found plus its length is the first
    // character of the thread id.
    const std::string head = "level=7, text=\"[";
    // Other level 7 lines may come first, so a line that does not fit only moves the search on by
    // one character.
    for (size_t at = journal.find(head); at != std::string::npos; at = journal.find(head, at + 1)) {
        const size_t digits = at + head.size();
        size_t end = digits;
        while (end < journal.size() &&
               ((journal[end] >= '0' && journal[end] <= '9') || (journal[end] >= 'a' && journal[end] <= 'f')))
            ++end;
        // At least one digit is required, and the rest must start exactly where the digits end.
        // For "[7f3a - Open]DSEntry(" the scan stops at the space, so the text passed in has to
        // begin with " - Open]". A text beginning with a digit or a letter from a to f would be
        // swallowed by the scan and not match.
        if (end > digits && journal.compare(end, rest.size(), rest) == 0) return true;
    }
    return false;
}

class CallTraceTest : public DataSourceTest {
protected:
    // Returns only the return code. A container in the answer belongs to the application by then
    // and is freed here, or the leak check in TearDown would fail the test.
    TW_UINT16 getCapability(TW_UINT16 cap, TW_UINT16 msg = MSG_GET) {
        TW_CAPABILITY capability{};
        capability.Cap = cap;
        capability.ConType = TWON_DONTCARE16;
        const TW_UINT16 rc = app.call(DG_CONTROL, DAT_CAPABILITY, msg, &capability);
        if (capability.hContainer) MemoryTracker::free(capability.hContainer);
        return rc;
    }
    // State 5 with nothing else going on: the interface is shown and the "user" does nothing.
    void openEnabledWithoutScan() {
        ScannerSetup setup;
        setup.settingsAction = "none";
        openWith(setup);
        ASSERT_EQ(app.enable(true), TWRC_SUCCESS);
    }
    // Waits for the driver to be idle again, so that what the event sets off is done before the
    // test goes on. A failed assertion leaves only this helper, not the test that called it.
    void driverEvent(int event) {
        ASSERT_EQ(vlsane_test_fire_event(0, event, nullptr), 0);
        ASSERT_EQ(vlsane_test_wait_idle(kIdleLimitMs), 0);
    }
};

TEST_F(CallTraceTest, SuccessfulCallsAreNotTracedByDefault) {
    openWith(ScannerSetup{});
    // Opening the source makes calls of its own; clearing here leaves only the lines of the calls
    // below.
    clearJournal();
    EXPECT_EQ(getCapability(ICAP_XFERMECH), TWRC_SUCCESS);
    EXPECT_FALSE(journalHas("DSEntry("));
    TW_UINT16 rc = 0;
    app.processEvent(&rc); // refused in state 4: traced as a failure
    // The journal writes line ends in escaped form, so the expected text holds a backslash and a
    // letter for each control character, not the characters themselves.
    EXPECT_TRUE(journalHas("- Open]DSEntry(Control, Event, ProcessEvent) = {Failure, SeqError}\\r\\n"));
}

TEST_F(CallTraceTest, LogAllTripleTracesEveryCallWithThreadAndState) {
    // The switch is written before the source is opened, so it is in place whenever the source
    // reads its settings.
    writeDebugConfig("[twain-app]\nlog-all-triple=1\n");
    openWith(ScannerSetup{});
    clearJournal();
    EXPECT_EQ(getCapability(ICAP_XFERMECH), TWRC_SUCCESS);
    const std::string all = journal();
    // The capability appears by its number in hexadecimal, 103 for ICAP_XFERMECH. The quote at the
    // end of the raw string closes the journal's text field, which proves that nothing follows the
    // line end.
    EXPECT_TRUE(
        hasTraceLine(all, R"( - Open]DSEntry(Control, Capability.103, Get) = {Success, Success}\r\n")"))
        << all;
}

struct UnnamedCase {
    const char* name;
    TW_UINT32 dataGroup;
    TW_UINT16 dat;
    const char* line;
};

std::ostream& operator<<(std::ostream& out, const UnnamedCase& c) {
    return out << c.name;
}

class UnnamedValueTest : public CallTraceTest, public ::testing::WithParamInterface<UnnamedCase> {};

// Both calls are refused, and failures are traced without log-all-triple, so no debug
// configuration is needed here.
TEST_P(UnnamedValueTest, PrintsAsADecimalNumber) {
    openWith(ScannerSetup{});
    TW_UINT32 dummy[8] = {};
    EXPECT_EQ(app.call(GetParam().dataGroup, GetParam().dat, MSG_GET, dummy), TWRC_FAILURE);
    EXPECT_TRUE(journalHas(GetParam().line)) << journal();
}

// The item 0x0404 has to appear as 1028 and the group as 8, while the named half of each triple
// keeps its name.
INSTANTIATE_TEST_SUITE_P(
    Values, UnnamedValueTest,
    ::testing::Values(
        UnnamedCase{"Dat", DG_IMAGE, 0x0404, "]DSEntry(Image, 1028, Get) = {Failure, BadProtocol}"},
        UnnamedCase{"DataGroup", 8, DAT_IMAGEINFO, "]DSEntry(8, ImageInfo, Get) = {Failure, BadProtocol}"}),
    [](const ::testing::TestParamInfo<UnnamedCase>& info) { return std::string(info.param.name); });

TEST_F(CallTraceTest, MalformedCapabilityRequestIsRefusedWithoutATraceLine) {
    writeDebugConfig("[twain-app]\nlog-all-triple=1\n");
    openWith(ScannerSetup{});
    TW_CAPABILITY capability{};
    capability.Cap = ICAP_XFERMECH;
    capability.ConType = TWON_ARRAY; // no reader of a single value takes an array
    const std::vector<std::uint8_t> zeros(64);
    capability.hContainer = applicationBlock(zeros.data(), zeros.size());
    clearJournal();
    EXPECT_EQ(app.call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability), TWRC_FAILURE);
    EXPECT_EQ(app.condition(), TWCC_BADVALUE);
    // Even with log-all-triple on, neither a success nor a failure line may appear. The text stops
    // before the capability number, so it catches a line for any capability.
    EXPECT_FALSE(journalHas("DSEntry(Control, Capability"));
    MemoryTracker::free(capability.hContainer);
}

// ---- Rewriting after a failed scan ----

struct RewriteCase {
    const char* name;
    TW_UINT32 dataGroup;
    TW_UINT16 dat;
    TW_UINT16 msg;
    TW_UINT16 rewrittenCode;      // with scan status 4
    TW_UINT16 rewrittenCondition; // with scan status 4
    const char* rewriteLine;
};

std::ostream& operator<<(std::ostream& out, const RewriteCase& c) {
    return out << c.name;
}

// Three calls combined with three scan events give nine tests: six expect the rewriting and the
// three with EventScanEnded expect the plain refusal.
class RewriteTest : public CallTraceTest,
                    public ::testing::WithParamInterface<std::tuple<RewriteCase, int /* scan event */>> {};

TEST_P(RewriteTest, OnlyAStoppedScanTurnsTheRefusalIntoSuccess) {
    const RewriteCase& c = std::get<0>(GetParam());
    const int event = std::get<1>(GetParam());
    const bool stopped = event != vlsane::EventScanEnded;
    openEnabledWithoutScan();
    driverEvent(event);
    clearJournal();
    TW_PENDINGXFERS record{}; // large enough for every record of the table's calls
    TW_IMAGEINFO info{};
    // The image record is larger than the pending transfers record, so that call gets its own
    // buffer; passing the smaller one would let the source write past its end.
    void* data = c.dat == DAT_IMAGEINFO ? static_cast<void*>(&info) : static_cast<void*>(&record);
    // A count other than zero shows whether the rewritten EndXfer really stores 0: the 7 has to be
    // gone afterwards.
    record.Count = 7;
    const TW_UINT16 rc = app.call(c.dataGroup, c.dat, c.msg, data);
    // In state 5 every one of these calls is refused with SeqError first.
    EXPECT_TRUE(journalHas(" = {Failure, SeqError}\\r\\n")) << journal();
    if (stopped) {
        EXPECT_EQ(rc, c.rewrittenCode);
        EXPECT_EQ(app.condition(), c.rewrittenCondition);
        EXPECT_TRUE(journalHas(c.rewriteLine)) << journal();
        if (c.msg == MSG_ENDXFER) {
            EXPECT_EQ(record.Count, 0);
        }
    } else {
        EXPECT_EQ(rc, TWRC_FAILURE);
        EXPECT_EQ(app.condition(), TWCC_SEQERROR);
        // A scan that ended normally must leave the refusal alone, in the log as well as in the
        // codes returned.
        EXPECT_FALSE(journalHas("modify result"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, RewriteTest,
    ::testing::Combine(
        ::testing::Values(RewriteCase{"PendingReset", DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, TWRC_SUCCESS,
                                      TWCC_SUCCESS, "  modify result to {Success, Success}.\\r\\n"},
                          RewriteCase{"ImageInfo", DG_IMAGE, DAT_IMAGEINFO, MSG_GET, TWRC_SUCCESS,
                                      TWCC_BUMMER, "  modify result to {Success, Bummer}.\\r\\n"},
                          RewriteCase{"EndXfer", DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, TWRC_SUCCESS,
                                      TWCC_SUCCESS, "  modify result to {Success, Success}.\\r\\n"}),
        ::testing::Values(vlsane::EventScanFault, vlsane::EventScanStopped, vlsane::EventScanEnded)),
    [](const ::testing::TestParamInfo<std::tuple<RewriteCase, int>>& info) {
        // GoogleTest needs unique names of letters, digits and underscores; the event number tells
        // apart the three runs of one call.
        return std::string(std::get<0>(info.param).name) + "_Event" + std::to_string(std::get<1>(info.param));
    });

// Here the source is past state 5, so ImageInfo is not refused for its order: it fails because
// there is no page, and takes another way to the same answer.
TEST_F(CallTraceTest, ImageInfoWithoutAPageAfterAStoppedScanBecomesBummerSuccess) {
    ScannerSetup setup;
    setup.pages = 0;
    openWith(setup);
    ASSERT_EQ(app.enable(false), TWRC_SUCCESS);
    ASSERT_EQ(vlsane_test_wait_idle(kIdleLimitMs), 0);
    driverEvent(vlsane::EventScanFault);
    TW_IMAGEINFO info{};
    // Set to a value the source would not leave by chance, so that the 0 expected below proves the
    // record was cleared.
    info.ImageLength = 5;
    EXPECT_EQ(app.call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    EXPECT_EQ(app.condition(), TWCC_BUMMER);
    EXPECT_EQ(info.ImageLength, 0);
    EXPECT_TRUE(journalHas(" imageInfoGet is false\\r\\n"));
    // The trace shows XferDone although the application receives Success; the two are meant to
    // differ here.
    EXPECT_TRUE(journalHas("DSEntry(Image, ImageInfo, Get) = {XferDone, Bummer}"));
}

TEST_F(CallTraceTest, RefusedMemoryStripAfterAStoppedScanStaysAFailure) {
    ScannerSetup setup;
    setup.pages = 1;
    openWith(setup);
    // The transfer mechanism is negotiated before enabling, while the source is still in state 4.
    ASSERT_EQ(app.setUInt16Cap(ICAP_XFERMECH, TWSX_MEMORY), TWRC_SUCCESS);
    ASSERT_EQ(app.enable(false), TWRC_SUCCESS);
    ASSERT_EQ(vlsane_test_wait_idle(kIdleLimitMs), 0);
    driverEvent(vlsane::EventScanFault);
    // The status is set after the scan and the fault, so it meets the copy made by the memory
    // transfer below.
    ASSERT_EQ(vlsane_test_set_status("copyTo", 4, 1), 0);
    std::vector<std::uint8_t> buffer(1 << 20);
    TW_IMAGEMEMXFER mem{};
    // The flags say that the application owns the memory and that TheMem is a plain pointer, so no
    // manager block is involved and the vector only has to outlive the call.
    mem.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
    mem.Memory.Length = static_cast<TW_UINT32>(buffer.size());
    mem.Memory.TheMem = buffer.data();
    // The application sees XferDone with Bummer, and no rewriting is logged. One EndXfer later the
    // count is still 1, the number of pages configured.
    EXPECT_EQ(app.call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &mem), TWRC_XFERDONE);
    EXPECT_EQ(app.condition(), TWCC_BUMMER);
    EXPECT_FALSE(journalHas("modify result"));
    EXPECT_EQ(app.endXfer(), TWRC_SUCCESS);
    EXPECT_EQ(app.pendingCount(), 1) << "the page the driver could not copy is still there";
}

} // namespace
} // namespace dstest
