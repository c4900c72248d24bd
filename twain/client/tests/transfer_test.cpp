// Enabling, the transfer thread and its callbacks, disabling and closing.
#include "ClientFixture.h"

#include <ostream>

#include <atomic>

namespace {

using Entry = CallbackRecorder::Entry;

// The open request itself reaches a source that is not open yet, so MSG_OPENDS is exempt. Any
// other request recorded outside the open state counts as a violation.
bool sentToAClosedSource(const FakeSource& source) {
    for (const FakeSourceRequest& request : source.requests())
        if (!request.whileOpen && request.msg != MSG_OPENDS) return true;
    return false;
}

class Transfer : public ClientTest {
protected:
    // Opens the source at index 0, so a test adds its source first. The handle goes into opened_;
    // a test that closes it itself clears that list afterwards.
    VLTwainDS openFirst() {
        connect();
        VLTwainDS ds = nullptr;
        EXPECT_EQ(VLTwain_OpenDS(dsm_, 0, &ds), 0);
        opened_.push_back(ds);
        return ds;
    }

    // The recorder is handed over twice, as the context of the event callback and of the image
    // callback, so both kinds of entry land in one list in the order they arrive.
    int enable(VLTwainDS ds) {
        return VLTwain_EnableDS(ds, 0, window_.get(), &CallbackRecorder::onEvent, &recorder_,
                                &CallbackRecorder::onImage, &recorder_);
    }

    int enableSingle(VLTwainDS ds) {
        return VLTwain_EnableDSWithSingleScan(ds, window_.get(), &CallbackRecorder::onEvent, &recorder_,
                                              &CallbackRecorder::onImage, &recorder_);
    }

    // Pumps until the batch has ended with event 2.
    bool finishBatch(std::size_t entries) {
        // The end is recognised by the number of entries alone: one for the start, one for each
        // page and one for the finish, so three pages make 5. The count runs over the recorder's
        // whole life, so a second batch of three waits for 10.
        const bool done = pumpUntil([&] { return recorder_.entries().size() >= entries; });
        if (!done) {
            // On a timeout the entries that did arrive are listed, which shows how far the batch
            // got.
            for (const Entry& entry : recorder_.entries())
                ADD_FAILURE() << "seen: " << entry.kind << " page " << entry.pageNumber;
        }
        return done;
    }

    // Lost pages are not image entries, so they show up here as a gap in the numbers.
    std::vector<int> pageNumbers() const {
        std::vector<int> numbers;
        for (const Entry& entry : recorder_.entries())
            if (entry.kind == Entry::Image) numbers.push_back(entry.pageNumber);
        return numbers;
    }

    CallbackRecorder recorder_;
};

TEST_F(Transfer, ABatchOfThreePagesArrivesInOrderBetweenTheTwoEvents) {
    FakeSource& source = addSource("VORLASCAN R700 TWAIN");
    VLTwainDS ds = openFirst();
    ASSERT_EQ(enable(ds), 0);
    // The announcement waits in the window's queue: no callback before the window is pumped.
    EXPECT_TRUE(window_->waitForQueued(1, std::chrono::seconds(5)));
    EXPECT_TRUE(recorder_.entries().empty());

    ASSERT_TRUE(finishBatch(5));
    const std::vector<Entry> entries = recorder_.entries();
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries.front().kind, Entry::Working);
    EXPECT_EQ(entries.back().kind, Entry::Finish);
    EXPECT_EQ(pageNumbers(), (std::vector<int>{1, 2, 3}));
    for (const Entry& entry : entries) {
        EXPECT_NE(entry.thread, std::this_thread::get_id()) << "callbacks run on the transfer thread";
        EXPECT_EQ(entry.thread, entries.front().thread);
    }
    // Entry 0 is the working event, so the first page is entry 1.
    const Entry& page = entries[1];
    EXPECT_EQ(page.info.width, 24u);
    EXPECT_EQ(page.info.height, 8u);
    EXPECT_EQ(page.info.type, static_cast<std::uint32_t>(VLBASE_IMGTYPE_BGR));
    EXPECT_EQ(page.xDpi, 300u);
    // Each of the three pages is closed with its own MSG_ENDXFER, the last one included.
    EXPECT_EQ(source.requests(DAT_PENDINGXFERS, MSG_ENDXFER).size(), 3u);
    EXPECT_FALSE(sentToAClosedSource(source));
}

// With no usable total, the loop has to go on until the source reports that nothing is pending.
// Taking the unknown count for a real number or for none would end the batch at the wrong page.
TEST_F(Transfer, AnUnknownNumberOfPendingPagesKeepsTheBatchGoing) {
    FakeSourceSetup setup;
    setup.unknownCount = true;
    addSource(setup);
    VLTwainDS ds = openFirst();
    ASSERT_EQ(enable(ds), 0);
    ASSERT_TRUE(finishBatch(5));
    EXPECT_EQ(pageNumbers(), (std::vector<int>{1, 2, 3}));
}

TEST_F(Transfer, TheDibPixelsStartWhereItsPaletteEnds) {
    FakeSourceSetup setup;
    setup.bitsPerPixel = 8;
    // Two entries of four bytes each make those 8 bytes. A full palette for 8 bits per pixel would
    // take 256 * 4 = 1024 bytes, so a reader assuming that would start 1016 bytes too far on.
    setup.paletteEntries = 2; // a short palette: the pixels begin 8 bytes after the header
    setup.pagesPerBatch = 1;
    addSource(setup);
    VLTwainDS ds = openFirst();
    ASSERT_EQ(enable(ds), 0);
    ASSERT_TRUE(finishBatch(3));
    ASSERT_EQ(pageNumbers(), (std::vector<int>{1}));
    EXPECT_EQ(recorder_.entries()[1].info.width, 24u);
}

// A page whose transfer fails is reported where it was lost, and the batch goes on.
struct LostPageCase {
    // Becomes the last part of the test's name, so it must be unique within the suite and made of
    // letters, digits or underscores.
    const char* name;
    // Pages count from 1, so 0 in this field or the next breaks none.
    int brokenPage;     // its DIB cannot be decoded
    int failedInfoPage; // its image information is refused
};

class LostPage : public Transfer, public testing::WithParamInterface<LostPageCase> {};

TEST_P(LostPage, IsReportedInItsPlaceAndTheBatchGoesOn) {
    FakeSourceSetup setup;
    setup.brokenPage = GetParam().brokenPage;
    setup.failedInfoPage = GetParam().failedInfoPage;
    addSource(setup);
    VLTwainDS ds = openFirst();
    ASSERT_EQ(enable(ds), 0);
    ASSERT_TRUE(finishBatch(5));
    std::vector<Entry::Kind> kinds;
    for (const Entry& entry : recorder_.entries())
        kinds.push_back(entry.kind);
    // The lost page takes the slot its image would have had, so the batch still makes five
    // entries. It also uses up its number: the page after it is 3, not 2.
    EXPECT_EQ(kinds, (std::vector<Entry::Kind>{Entry::Working, Entry::Image, Entry::PageLost, Entry::Image,
                                               Entry::Finish}));
    EXPECT_EQ(pageNumbers(), (std::vector<int>{1, 3}));
}

INSTANTIATE_TEST_SUITE_P(Failures, LostPage,
                         testing::Values(LostPageCase{"UndecodableDib", 2, 0},
                                         LostPageCase{"RefusedImageInformation", 0, 2}),
                         [](const testing::TestParamInfo<LostPageCase>& info) {
                             return std::string(info.param.name);
                         });

// A batch the device stopped says why just before its end; one that ran out of pages does not.
struct StopCase {
    const char* name;
    TW_UINT16 condition; // of the batch's last MSG_ENDXFER
    unsigned int event;  // 0: none
};

class StopReason : public Transfer, public testing::WithParamInterface<StopCase> {};

TEST_P(StopReason, ComesJustBeforeTheFinishEvent) {
    FakeSourceSetup setup;
    setup.endCondition = GetParam().condition;
    addSource(setup);
    VLTwainDS ds = openFirst();
    ASSERT_EQ(enable(ds), 0);
    // Working, three images and finish make 5. A stop reason adds one more between the last image
    // and the finish, which puts it at index 4.
    const std::size_t expected = GetParam().event ? 6 : 5;
    ASSERT_TRUE(finishBatch(expected));
    const std::vector<Entry> entries = recorder_.entries();
    ASSERT_EQ(entries.size(), expected);
    EXPECT_EQ(pageNumbers(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(entries.back().kind, Entry::Finish);
    if (GetParam().event) {
        EXPECT_EQ(entries[4].kind, Entry::Stopped);
        EXPECT_EQ(entries[4].event, GetParam().event);
    }
}

// A condition without an event of its own, such as TWCC_BUMMER, ends the batch just like running
// out of pages.
INSTANTIATE_TEST_SUITE_P(
    Conditions, StopReason,
    testing::Values(StopCase{"RanOutOfPages", TWCC_SUCCESS, 0},
                    StopCase{"PaperJam", TWCC_PAPERJAM, VLTWAIN_DSEVENT_PAPERJAM},
                    StopCase{"DoubleFeed", TWCC_PAPERDOUBLEFEED, VLTWAIN_DSEVENT_DOUBLEFEED},
                    StopCase{"DeviceLost", TWCC_CHECKDEVICEONLINE, VLTWAIN_DSEVENT_DEVICELOST},
                    StopCase{"OtherCondition", TWCC_BUMMER, 0}),
    [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

TEST_F(Transfer, ARefusedEnableStoresNoCallback) {
    FakeSourceSetup setup;
    setup.refuseEnable = TWCC_OPERATIONERROR;
    FakeSource& source = addSource(setup);
    VLTwainDS ds = openFirst();
    EXPECT_EQ(enable(ds), VLTWAIN_ERR_FAIL);
    // A stray announcement finds no callback.
    source.notify(MSG_XFERREADY);
    // The notifier runs on its own thread. Joining it first makes sure the announcement has been
    // sent before the single pump; otherwise the recorder could be empty merely because the pump
    // came too early.
    source.joinNotifier();
    window_->pump();
    EXPECT_EQ(VLTwain_CloseDS(ds), 0);
    opened_.clear();
    EXPECT_TRUE(recorder_.entries().empty());
}

// The single scan replaces the source's transfer count of 5 with 1 before it enables, and the
// disable puts the 5 back.
TEST_F(Transfer, ASingleScanTakesOnePageAndTheDisableRestoresTheCount) {
    FakeSourceSetup setup;
    setup.transferCount = 5;
    FakeSource& source = addSource(setup);
    VLTwainDS ds = openFirst();
    ASSERT_EQ(enableSingle(ds), 0);
    EXPECT_EQ(source.currentCount(), 1);
    ASSERT_TRUE(finishBatch(3));
    EXPECT_EQ(pageNumbers(), (std::vector<int>{1}));
    EXPECT_EQ(VLTwain_DisableDS(ds), 0);
    EXPECT_EQ(source.currentCount(), 5);
    // Taken after the first disable, so the comparison below shows that the second one sends no
    // further set request.
    const std::size_t sets = source.requests(DAT_CAPABILITY, MSG_SET, CAP_XFERCOUNT).size();
    EXPECT_EQ(VLTwain_DisableDS(ds), 0);
    EXPECT_EQ(source.requests(DAT_CAPABILITY, MSG_SET, CAP_XFERCOUNT).size(), sets)
        << "a second disable restores nothing";
    for (const FakeSourceRequest& request : source.requests(DAT_CAPABILITY, MSG_SET, CAP_XFERCOUNT)) {
        // The structure holds a two-byte type and a four-byte item, packed without a gap. With
        // natural alignment it would grow to 8 bytes and the item would move.
        EXPECT_EQ(request.containerSize, sizeof(TW_ONEVALUE)) << "a TW_ONEVALUE container is 6 bytes";
        EXPECT_EQ(request.conType, TWON_ONEVALUE);
    }
}

struct CountTypeCase {
    TW_UINT16 itemType;
    std::int32_t stored;   // as the source keeps it
    std::int32_t restored; // as the disable sets it back
};

// GoogleTest finds this overload by argument lookup and uses it to describe the parameter in its
// output, in place of a dump of raw bytes.
void PrintTo(const CountTypeCase& c, std::ostream* os) {
    *os << "item type " << c.itemType << ", stored " << c.stored;
}

class SingleScanCount : public Transfer, public testing::WithParamInterface<CountTypeCase> {};

// The stored value has to be read at the width of its type. 0xFF as TWTY_INT8 and 0xFFFF as
// TWTY_INT16 both mean -1, while reading them unsigned would put back 255 or 65535. A positive
// value such as 7 comes back unchanged.
TEST_P(SingleScanCount, IsReadSignExtendedAndPutBack) {
    FakeSourceSetup setup;
    setup.countItemType = GetParam().itemType;
    setup.transferCount = GetParam().stored;
    FakeSource& source = addSource(setup);
    VLTwainDS ds = openFirst();
    ASSERT_EQ(enableSingle(ds), 0);
    ASSERT_TRUE(finishBatch(3));
    EXPECT_EQ(VLTwain_DisableDS(ds), 0);
    EXPECT_EQ(source.currentCount(), GetParam().restored);
}

INSTANTIATE_TEST_SUITE_P(ItemTypes, SingleScanCount,
                         testing::Values(CountTypeCase{TWTY_INT8, 0xFF, -1}, CountTypeCase{TWTY_INT8, 7, 7},
                                         CountTypeCase{TWTY_INT16, 0xFFFF, -1},
                                         CountTypeCase{TWTY_INT32, -1, -1},
                                         CountTypeCase{TWTY_INT32, 12, 12}));

// The item type is checked before anything is altered, so the call answers 1 with neither a count
// set nor an enable sent to the source.
TEST_F(Transfer, ASingleScanOnACountOfAnotherTypeChangesNothing) {
    FakeSourceSetup setup;
    setup.countItemType = TWTY_UINT16;
    setup.transferCount = 5;
    FakeSource& source = addSource(setup);
    VLTwainDS ds = openFirst();
    EXPECT_EQ(enableSingle(ds), 1);
    EXPECT_EQ(source.currentCount(), 5);
    EXPECT_TRUE(source.requests(DAT_CAPABILITY, MSG_SET, CAP_XFERCOUNT).empty());
    EXPECT_TRUE(source.requests(DAT_USERINTERFACE, MSG_ENABLEDS).empty());
}

TEST_F(Transfer, ASingleScanWhoseEnableFailsRestoresTheCountAtOnce) {
    FakeSourceSetup setup;
    setup.transferCount = 5;
    setup.refuseEnable = TWCC_OPERATIONERROR;
    FakeSource& source = addSource(setup);
    VLTwainDS ds = openFirst();
    EXPECT_EQ(enableSingle(ds), VLTWAIN_ERR_FAIL);
    // No disable was called here: the failing enable has to undo the count itself.
    EXPECT_EQ(source.currentCount(), 5) << "later scans are not cut to one page";

    setup.refuseEnable = 0;
    source.configure(setup);
    // An ordinary scan leaves the count alone, so a leftover 1 would show here as a batch of one
    // page.
    ASSERT_EQ(enable(ds), 0);
    ASSERT_TRUE(finishBatch(5));
    EXPECT_EQ(pageNumbers(), (std::vector<int>{1, 2, 3}));
}

TEST_F(Transfer, ARefusedCountChangeAnswersFailure) {
    FakeSourceSetup setup;
    setup.refuseCountSet = TWCC_BADVALUE;
    FakeSource& source = addSource(setup);
    VLTwainDS ds = openFirst();
    EXPECT_EQ(enableSingle(ds), VLTWAIN_ERR_FAIL);
    // The count is set before the enable, and a refusal there ends the call, so the source is not
    // enabled with its old count.
    EXPECT_TRUE(source.requests(DAT_USERINTERFACE, MSG_ENABLEDS).empty());
}

struct RefusalCase {
    TW_UINT16 condition;
    int result;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << "condition " << c.condition;
}

class ScanRefusal : public Transfer, public testing::WithParamInterface<RefusalCase> {};

// The source's status, asked right after the refused enable, names the reason for both kinds of scan.
TEST_P(ScanRefusal, NamesTheReasonTheSourceGives) {
    FakeSourceSetup setup;
    setup.transferCount = 5;
    setup.refuseEnable = GetParam().condition;
    FakeSource& source = addSource(setup);
    VLTwainDS ds = openFirst();
    EXPECT_EQ(enable(ds), GetParam().result);
    // The second enable follows on the same handle with no disable between, so a refusal must
    // leave the source ready to be tried again.
    EXPECT_EQ(enableSingle(ds), GetParam().result);
    EXPECT_EQ(source.currentCount(), 5) << "later scans are not cut to one page";
    EXPECT_TRUE(recorder_.entries().empty());
}

// A paper jam has no result of its own at this point and falls under the general failure, whereas
// during a batch it is reported as a stop event.
INSTANTIATE_TEST_SUITE_P(Conditions, ScanRefusal,
                         testing::Values(RefusalCase{TWCC_CHECKDEVICEONLINE, VLTWAIN_ERR_DEVICEOFFLINE},
                                         RefusalCase{TWCC_MAXCONNECTIONS, VLTWAIN_ERR_DEVICEBUSY},
                                         RefusalCase{TWCC_NOMEDIA, VLTWAIN_ERR_NOPAPER},
                                         RefusalCase{TWCC_PAPERJAM, VLTWAIN_ERR_FAIL},
                                         RefusalCase{TWCC_OPERATIONERROR, VLTWAIN_ERR_FAIL},
                                         RefusalCase{TWCC_BUMMER, VLTWAIN_ERR_FAIL}));

struct SettingsCase {
    TW_UINT16 condition;
    int result;
};

void PrintTo(const SettingsCase& c, std::ostream* os) {
    *os << "condition " << c.condition;
}

class SettingsOnly : public Transfer, public testing::WithParamInterface<SettingsCase> {};

TEST_P(SettingsOnly, ARefusalTellsAnOfflineDeviceFromOtherFailures) {
    FakeSourceSetup setup;
    setup.refuseSettings = GetParam().condition;
    addSource(setup);
    VLTwainDS ds = openFirst();
    EXPECT_EQ(VLTwain_EnableDSUIOnly(ds, window_.get(), &CallbackRecorder::onEvent, &recorder_),
              GetParam().result);
}

// Condition 0 refuses nothing, so the first case is the successful call.
INSTANTIATE_TEST_SUITE_P(Conditions, SettingsOnly,
                         testing::Values(SettingsCase{0, 0},
                                         SettingsCase{TWCC_CHECKDEVICEONLINE, VLTWAIN_ERR_DEVICEOFFLINE},
                                         SettingsCase{TWCC_OPERATIONERROR, VLTWAIN_ERR_FAIL},
                                         SettingsCase{TWCC_BUMMER, VLTWAIN_ERR_FAIL}));

TEST_F(Transfer, ACloseRequestFromTheSourcesThreadDisablesIt) {
    FakeSource& source = addSource("VORLASCAN R700 TWAIN");
    VLTwainDS ds = openFirst();
    ASSERT_EQ(VLTwain_EnableDSUIOnly(ds, window_.get(), &CallbackRecorder::onEvent, &recorder_), 0);
    source.notify(MSG_CLOSEDSREQ);
    source.joinNotifier();
    // The request comes from the source's thread, but the disable is carried out only while the
    // window is pumped, so the test has to pump until it appears.
    ASSERT_TRUE(pumpUntil([&] { return !source.requests(DAT_USERINTERFACE, MSG_DISABLEDS).empty(); }));
    const FakeSourceRequest disable = source.requests(DAT_USERINTERFACE, MSG_DISABLEDS).front();
    EXPECT_TRUE(disable.onOpeningThread) << "disabled on the window's thread";
    EXPECT_TRUE(recorder_.entries().empty());
}

TEST_F(Transfer, ADisableFromTheFinishEventLeavesTheThreadReadyForTheNextScan) {
    addSource("VORLASCAN R700 TWAIN");
    VLTwainDS ds = openFirst();
    // Runs on the transfer thread, inside the finish callback. The disable must therefore neither
    // wait for that thread nor end it, as the second enable relies on it. The hook is set before
    // the enable because callbacks may run from then on.
    recorder_.afterEvent = [](VLTwainDS source, unsigned event) {
        if (event == VLTWAIN_DSEVENT_FINISH) VLTwain_DisableDS(source);
    };
    ASSERT_EQ(enable(ds), 0);
    ASSERT_TRUE(finishBatch(5));
    ASSERT_EQ(enable(ds), 0);
    ASSERT_TRUE(finishBatch(10));
    // The page number carries on across batches on one open source, so the second batch delivers 4
    // to 6.
    EXPECT_EQ(pageNumbers(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(Transfer, ACloseRightAfterTheEnableEndsTheThreadWithoutACallback) {
    FakeSource& source = addSource("VORLASCAN R700 TWAIN");
    VLTwainDS ds = openFirst();
    ASSERT_EQ(enable(ds), 0);
    EXPECT_EQ(VLTwain_CloseDS(ds), 0);
    opened_.clear();
    // Whatever announcement was still queued for the window is delivered now, after the close, and
    // must not reach the callbacks.
    window_->pump();
    EXPECT_TRUE(recorder_.entries().empty());
    EXPECT_FALSE(sentToAClosedSource(source));
}

TEST_F(Transfer, ACloseFromACallbackIsRefused) {
    addSource("VORLASCAN R700 TWAIN");
    VLTwainDS ds = openFirst();
    // Written on the transfer thread and read here, hence atomic. The initial -1 shows that the
    // callback never made the call.
    std::atomic<int> closeResult{-1};
    recorder_.afterEvent = [&](VLTwainDS source, unsigned event) {
        if (event == VLTWAIN_DSEVENT_WORKING) closeResult = VLTwain_CloseDS(source);
    };
    ASSERT_EQ(enable(ds), 0);
    ASSERT_TRUE(finishBatch(5));
    // Closing has to end the very thread this callback runs on, so it is refused with 1, and the
    // batch still delivers all its entries.
    EXPECT_EQ(closeResult.load(), 1);
}

// The callback and the test meet through two flags under one mutex: the callback reports the start
// and then holds the transfer thread until the test is about to close. Fifty pages leave the close
// plenty of batch to interrupt.
TEST_F(Transfer, ACloseInTheMiddleOfABatchSendsNothingToTheClosedSource) {
    FakeSourceSetup setup;
    setup.pagesPerBatch = 50;
    FakeSource& source = addSource(setup);
    VLTwainDS ds = openFirst();
    std::mutex mutex;
    std::condition_variable changed;
    bool working = false;
    bool closing = false;
    // The batch starts only once the close is under way.
    recorder_.afterEvent = [&](VLTwainDS, unsigned event) {
        if (event != VLTWAIN_DSEVENT_WORKING) return;
        std::unique_lock<std::mutex> lock(mutex);
        working = true;
        changed.notify_all();
        // The wait gives up the mutex, so the test can set its flag. The time limit keeps a failed
        // run from hanging.
        changed.wait_for(lock, std::chrono::seconds(20), [&] { return closing; });
    };
    ASSERT_EQ(enable(ds), 0);
    // Delivers the announcement that gets the transfer going; without it the working event would
    // not come.
    window_->pump();
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return working; }));
        // The block ends before the close so that the mutex is free again. The callback needs it
        // to return from its wait, and the close could not end a thread still stuck there.
        closing = true;
        changed.notify_all();
    }
    EXPECT_EQ(VLTwain_CloseDS(ds), 0);
    opened_.clear();
    EXPECT_FALSE(sentToAClosedSource(source));
    const std::size_t ended = source.requests(DAT_PENDINGXFERS, MSG_ENDXFER).size();
    const std::size_t reset = source.requests(DAT_PENDINGXFERS, MSG_RESET).size();
    // How far the batch gets depends on timing. Either all 50 pages were ended one by one, or the
    // transfer stopped earlier, say after 12, and a single MSG_RESET dropped the other 38.
    EXPECT_TRUE(ended == 50u || reset == 1u) << "the pages still pending are dropped before the close";
}

} // namespace
