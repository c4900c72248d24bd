// Image information, native and memory transfers of pages from the simulated scanner.
#include "ds_harness.h"

#include <algorithm>
#include <cstring>

namespace dstest {
namespace {

// A colour page of 1000 x 100 pixels: 3000-byte rows.
ScannerSetup wideColourPages(int pages = 2) {
    // Tests derive their row counts and buffer sizes from these values: at 100 dots per inch, 254
    // mm (10 inches) gives 1000 pixels and 25.4 mm gives 100 rows. At 24 bits a row takes 3000
    // bytes, already a multiple of four, so the whole page is 300000 bytes.
    ScannerSetup setup;
    setup.pages = pages;
    setup.widthMm = 254;
    setup.heightMm = 25.4;
    setup.resolution = 100;
    setup.bits = 24;
    return setup;
}

// Fixture for the tests that go through a whole session. A test opens the source with its own
// scanner setup, sets the transfer mechanism if it is not the native one, and only then calls
// enableAndWait, since capabilities are negotiated before the source is enabled.
class TransferTest : public DataSourceTest {
protected:
    // The transfer-ready message can arrive while later pages are still being scanned, so the wait
    // for an idle scanner is what makes the pending counts predictable. A failed ASSERT here
    // leaves only this helper; the calling test goes on with the failure recorded.
    void enableAndWait() {
        ASSERT_EQ(app.enable(false), TWRC_SUCCESS);
        ASSERT_EQ(app.waitForNotification(), MSG_XFERREADY);
        ASSERT_EQ(vlsane_test_wait_idle(10000), 0) << "every page queued";
    }
    // Asks for the next strip and returns the source's raw answer: TWRC_SUCCESS while rows remain,
    // TWRC_XFERDONE with the last one. The record is rebuilt for every call, so no value checked
    // afterwards can be left from an earlier strip. With TWMF_HANDLE, the buffer argument is a
    // memory handle instead of an address.
    TW_UINT16 memoryStrip(void* buffer, TW_UINT32 length, TW_IMAGEMEMXFER& mem,
                          TW_UINT32 flags = TWMF_POINTER) {
        mem = TW_IMAGEMEMXFER{};
        mem.Memory.Flags = TWMF_APPOWNS | flags;
        mem.Memory.Length = length;
        mem.Memory.TheMem = buffer;
        return app.call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &mem);
    }
};

// Scans one generated page twice, first as a native block and then as a BMP file, and compares the
// two.
TEST_F(TransferTest, NativeTransferHandsTheDriversBmpAfterItsFileHeader) {
    ScannerSetup oneColourPage;
    oneColourPage.pages = 1;
    openWith(oneColourPage);
    enableAndWait();
    std::vector<std::uint8_t> dib;
    ASSERT_EQ(app.nativeTransfer(dib), TWRC_XFERDONE);
    // Starts at a value the source cannot mean, so the 0 checked below must have been written by
    // the call.
    TW_UINT16 count = 9;
    EXPECT_EQ(app.endXfer(&count), TWRC_SUCCESS);
    EXPECT_EQ(count, 0);
    // The source has to be disabled before the mechanism can change to file transfer.
    ASSERT_EQ(app.disable(), TWRC_SUCCESS);

    // The same generated page again, this time written as the driver's own BMP bytes.
    ASSERT_EQ(app.setUInt16Cap(ICAP_XFERMECH, TWSX_FILE), TWRC_SUCCESS);
    const std::string path = std::string(std::getenv("TMPDIR")) + "page.bmp";
    TW_SETUPFILEXFER setup{};
    std::strcpy(setup.FileName, path.c_str());
    setup.Format = TWFF_BMP;
    ASSERT_EQ(app.call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
    enableAndWait();
    ASSERT_EQ(app.call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_XFERDONE);
    const std::vector<std::uint8_t> bmp = readAll(path);

    // Guards the iterator arithmetic below: begin() + 14 and end() - 14 need at least that many
    // bytes.
    ASSERT_GT(bmp.size(), 14u);
    ASSERT_EQ(dib.size(), bmp.size()) << "the block is as long as the whole BMP";
    // The block leaves out the 14-byte file header but keeps the length of the full file. A BMP of
    // 54 + N bytes therefore gives 40 + N bytes of DIB followed by 14 surplus bytes, which must be
    // zero.
    EXPECT_TRUE(std::equal(bmp.begin() + 14, bmp.end(), dib.begin())) << "packed DIB byte for byte";
    EXPECT_TRUE(std::all_of(dib.end() - 14, dib.end(), [](std::uint8_t b) { return b == 0; }));
    // Both start at values that a real mark for the first page does not have. Page 1 confirms that
    // the second session began again with the same page, on which the byte comparison rests.
    int page = 0, side = -1;
    EXPECT_EQ(vlsane_test_read_page_mark(bmp.data(), bmp.size(), &page, &side), 0);
    EXPECT_EQ(page, 1);
}

TEST_F(TransferTest, NativeTransfersWalkThePagesAndTheStates) {
    // Has to be written before the open, because the source reads its debug switches then.
    writeDebugConfig("[twain-app]\nlog-all-triple=1\n");
    openWith(ScannerSetup{});
    enableAndWait();
    // The setup's two pages leave 1 and then 0 pending. The count goes down in the call that ends
    // a transfer, not in the transfer itself.
    for (int expected = 1; expected >= 0; --expected) {
        std::vector<std::uint8_t> dib;
        ASSERT_EQ(app.nativeTransfer(dib), TWRC_XFERDONE);
        TW_UINT16 count = 9;
        ASSERT_EQ(app.endXfer(&count), TWRC_SUCCESS);
        EXPECT_EQ(count, expected);
    }
    // The word before the bracket is the state after the call: the native transfer moves to
    // Xferring, and ending the last page falls back to Enabled. The journal keeps line ends in
    // escaped form, hence the doubled backslashes.
    EXPECT_TRUE(journalHas("- Xferring]DSEntry(Image, ImageNativeXfer, Get) = {XferDone, Success}\\r\\n"));
    EXPECT_TRUE(journalHas("- Enabled]DSEntry(Control, PendingXfers, EndXfer) = {Success, Success}\\r\\n"));
}

// One driver fault to be injected while a native transfer is running.
struct NativeFaultCase {
    const char* name;
    const char* operation; // driver call made to misbehave once
    // What the driver call answers instead of its real result; for totalSize this is the size
    // itself.
    int status;
};

// GoogleTest prints parameters through this operator; without it a failing case would be shown as
// raw bytes.
std::ostream& operator<<(std::ostream& out, const NativeFaultCase& c) {
    return out << c.name;
}

class NativeFaultTest : public TransferTest, public ::testing::WithParamInterface<NativeFaultCase> {};

// A native transfer that fails half way must leave nothing behind: no memory block, no handle for
// the application, and no page lost from the queue.
TEST_P(NativeFaultTest, FreesTheBlockAndKeepsThePageQueued) {
    openWith(ScannerSetup{});
    enableAndWait();
    // Armed after the scan has finished, so the single faulty answer is used up by the transfer
    // and not by the scanning before it.
    ASSERT_EQ(vlsane_test_set_status(GetParam().operation, GetParam().status, 1), 0);
    // A non-null start value, so the null check below proves that the source cleared the handle on
    // failure.
    TW_HANDLE handle = reinterpret_cast<TW_HANDLE>(0x1);
    EXPECT_EQ(app.call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_FAILURE);
    EXPECT_EQ(app.condition(), TWCC_BUMMER);
    EXPECT_EQ(handle, nullptr);
    // Counts the blocks still allocated, which catches one obtained before the fault and then
    // forgotten.
    EXPECT_EQ(MemoryTracker::liveBlocks(), 0u);
    EXPECT_EQ(app.pendingCount(), 2);
    // Still in state 6: the same page transfers once the driver behaves.
    std::vector<std::uint8_t> dib;
    EXPECT_EQ(app.nativeTransfer(dib), TWRC_XFERDONE);
    EXPECT_EQ(app.endXfer(), TWRC_SUCCESS);
}

// The cases fail at different points: a chunk that cannot be fetched, a size larger than what can
// be read, and a size of 13, one byte short of the 14-byte file header that a native transfer cuts
// off.
INSTANTIATE_TEST_SUITE_P(Driver, NativeFaultTest,
                         ::testing::Values(NativeFaultCase{"MissingChunk", "chunkAt", 9},
                                           NativeFaultCase{"ShortRead", "totalSize", 4000000},
                                           NativeFaultCase{"SizeBelowFileHeader", "totalSize", 13}),
                         [](const ::testing::TestParamInfo<NativeFaultCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores here, and
                             // the names must differ within the suite.
                             return std::string(info.param.name);
                         });

TEST_F(TransferTest, FlowModeDescribesTheLastMemoryImageAndDisablesWhenTheFlowEnds) {
    writeDebugConfig("[twain-app]\nflow=1\nlog-all-triple=1\n");
    openWith(wideColourPages(1));
    ASSERT_EQ(app.setUInt16Cap(ICAP_XFERMECH, TWSX_MEMORY), TWRC_SUCCESS);
    enableAndWait();
    // Larger than the 300000-byte page, so a single call delivers everything and answers
    // TWRC_XFERDONE.
    std::vector<std::uint8_t> buffer(400000);
    TW_IMAGEMEMXFER mem{};
    ASSERT_EQ(memoryStrip(buffer.data(), 400000, mem), TWRC_XFERDONE);
    // The page has left the driver's queue; its description comes from the flow record.
    TW_IMAGEINFO info{};
    ASSERT_EQ(app.call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    EXPECT_EQ(info.ImageWidth, 1000);
    EXPECT_EQ(info.ImageLength, 100);
    TW_UINT16 count = 9;
    ASSERT_EQ(app.endXfer(&count), TWRC_SUCCESS);
    EXPECT_EQ(count, 0);
    // Asked after the flow has ended. The same question in the open state without flow mode
    // answers a preferred size of 36000000 instead of 1.
    TW_SETUPMEMXFER setup{};
    ASSERT_EQ(app.call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
    EXPECT_EQ(setup.Preferred, 1u);
    // The test never disables the source, so this logged call was made by the source itself when
    // the last page ended. The next entry shows that the application's following request already
    // found it in the Open state.
    EXPECT_TRUE(journalHas("- Open]DSEntry(Control, UserInterface, DisableDs) = {Success, Success}"));
    EXPECT_TRUE(journalHas("- Open]DSEntry(Control, SetupMemXfer, Get) = {Success, Success}")) << journal();
}

TEST_F(TransferTest, ImageInfoDescribesTheNextPage) {
    openWith(wideColourPages());
    enableAndWait();
    TW_IMAGEINFO info{};
    // A marker beyond the three colour samples. The source may fill entries 0 to 2 only, so this
    // one must survive the call.
    info.BitsPerSample[5] = 77;
    ASSERT_EQ(app.call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    EXPECT_EQ(info.ImageWidth, 1000);
    EXPECT_EQ(info.ImageLength, 100);
    EXPECT_EQ(info.SamplesPerPixel, 3);
    EXPECT_EQ(info.BitsPerSample[0], 8);
    EXPECT_EQ(info.BitsPerSample[2], 8);
    EXPECT_EQ(info.BitsPerSample[5], 77) << "entries past the samples stay as passed";
    EXPECT_EQ(info.BitsPerPixel, 24);
    EXPECT_EQ(info.PixelType, TWPT_RGB);
    EXPECT_EQ(info.XResolution.Whole, 100);
    EXPECT_EQ(info.YResolution.Whole, 100);
    EXPECT_EQ(info.Compression, TWCP_NONE);
    EXPECT_EQ(info.Planar, 0);
}

TEST_F(TransferTest, ImageLayoutIsThePageInInchesAndCannotBeChanged) {
    openWith(wideColourPages());
    enableAndWait();
    TW_IMAGELAYOUT layout{};
    ASSERT_EQ(app.call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout), TWRC_SUCCESS);
    // 1000 pixels at 100 per inch are exactly 10 inches, so the fraction is zero; the 100 rows
    // make 1 inch.
    EXPECT_EQ(layout.Frame.Right.Whole, 10);
    EXPECT_EQ(layout.Frame.Right.Frac, 0);
    EXPECT_EQ(layout.Frame.Bottom.Whole, 1);
    EXPECT_EQ(layout.DocumentNumber, 1u);
    EXPECT_EQ(layout.PageNumber, 1u);
}

// The source is open but not enabled, so there is no page to take a row length from: the answer is
// 6000 although a row of the coming pages has 3000 bytes.
TEST_F(TransferTest, MemorySetupWithoutAPendingImageAnswersTheFixedSizes) {
    openWith(wideColourPages());
    TW_SETUPMEMXFER setup{};
    ASSERT_EQ(app.call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
    EXPECT_EQ(setup.MinBufSize, 6000u);
    EXPECT_EQ(setup.MaxBufSize, 36000000u);
    EXPECT_EQ(setup.Preferred, 36000000u);
}

TEST_F(TransferTest, MemorySetupOfAPendingImageIsOneRowToTheWholePage) {
    openWith(wideColourPages());
    enableAndWait();
    TW_SETUPMEMXFER setup{};
    ASSERT_EQ(app.call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
    // One row is 1000 pixels of 3 bytes, and 100 such rows make the 300000 bytes given both as
    // maximum and as preferred size.
    EXPECT_EQ(setup.MinBufSize, 3000u);
    EXPECT_EQ(setup.MaxBufSize, 300000u);
    EXPECT_EQ(setup.Preferred, 300000u);
}

// A 10000-byte buffer holds three whole rows, 9000 bytes, and the last 1000 bytes stay unused
// because a row is never split. The 100 rows thus need 33 strips of three and a final one of a
// single row, 34 calls in all.
TEST_F(TransferTest, MemoryTransferHandsWholeRowsStripByStrip) {
    openWith(wideColourPages());
    ASSERT_EQ(app.setUInt16Cap(ICAP_XFERMECH, TWSX_MEMORY), TWRC_SUCCESS);
    enableAndWait();
    std::vector<std::uint8_t> buffer(10000);
    TW_IMAGEMEMXFER mem{};
    TW_UINT32 rows = 0;
    int calls = 0;
    TW_UINT16 rc = TWRC_SUCCESS;
    // The limit on calls turns a source that never reports the end into a failed test instead of
    // an endless loop.
    while (rc == TWRC_SUCCESS && calls < 100) {
        rc = memoryStrip(buffer.data(), 10000, mem);
        ++calls;
        ASSERT_TRUE(rc == TWRC_SUCCESS || rc == TWRC_XFERDONE) << app.condition();
        EXPECT_EQ(fieldValue(mem.BytesPerRow), 3000u);
        EXPECT_EQ(fieldValue(mem.Columns), 1000u);
        // The offset of a strip equals the rows already received, so a gap or a repeated row shows
        // at once.
        EXPECT_EQ(fieldValue(mem.YOffset), rows);
        EXPECT_EQ(fieldValue(mem.BytesWritten), mem.Rows * 3000u);
        // Only strips before the last must be full; the last carries whatever rows are left.
        if (rc == TWRC_SUCCESS) {
            EXPECT_EQ(fieldValue(mem.Rows), 3u);
        }
        rows += mem.Rows;
    }
    EXPECT_EQ(rc, TWRC_XFERDONE);
    EXPECT_EQ(rows, 100u);
    EXPECT_EQ(calls, 34);
    TW_UINT16 count = 0;
    EXPECT_EQ(app.endXfer(&count), TWRC_SUCCESS);
    // Two pages were queued, and all 34 strips together used up one of them.
    EXPECT_EQ(count, 1);
}

TEST_F(TransferTest, MemoryTransferIntoADsmHandleIsUnlockedAfterwards) {
    openWith(wideColourPages(1));
    ASSERT_EQ(app.setUInt16Cap(ICAP_XFERMECH, TWSX_MEMORY), TWRC_SUCCESS);
    enableAndWait();
    // The contents do not matter here; the vector only gives the block its size, enough for the
    // page in one call.
    const std::vector<std::uint8_t> zeros(400000);
    TW_HANDLE handle = applicationBlock(zeros.data(), zeros.size());
    TW_IMAGEMEMXFER mem{};
    EXPECT_EQ(memoryStrip(handle, 400000, mem, TWMF_HANDLE), TWRC_XFERDONE);
    EXPECT_EQ(fieldValue(mem.Rows), 100u);
    // Checked before the block is freed: a lock left by the source would keep the application's
    // memory pinned.
    EXPECT_EQ(MemoryTracker::lockCount(handle), 0u);
    MemoryTracker::free(handle);
}

// Length is the size of the application's handle, the one thing that says how much fits: each strip
// fills whole rows of it and the handle is unlocked after each.
TEST_F(TransferTest, MemoryTransferIntoAHandleFillsItsLengthStripByStrip) {
    openWith(wideColourPages(2));
    ASSERT_EQ(app.setUInt16Cap(ICAP_XFERMECH, TWSX_MEMORY), TWRC_SUCCESS);
    enableAndWait();
    const std::vector<std::uint8_t> zeros(10000);
    TW_HANDLE handle = applicationBlock(zeros.data(), zeros.size());
    std::vector<std::uint8_t> viaHandle;
    TW_IMAGEMEMXFER mem{};
    TW_UINT16 rc = TWRC_SUCCESS;
    for (int calls = 0; rc == TWRC_SUCCESS && calls < 100; ++calls) {
        rc = memoryStrip(handle, 10000, mem, TWMF_HANDLE);
        ASSERT_TRUE(rc == TWRC_SUCCESS || rc == TWRC_XFERDONE) << app.condition();
        if (rc == TWRC_SUCCESS) {
            EXPECT_EQ(fieldValue(mem.BytesWritten), 9000u);
        }
        // Has to come before the test's own lock below, which would raise the count.
        EXPECT_EQ(MemoryTracker::lockCount(handle), 0u);
        const auto* bytes = static_cast<const std::uint8_t*>(MemoryTracker::lock(handle));
        // Takes only the bytes written; the block's last 1000 bytes are not part of a 9000-byte
        // strip.
        viaHandle.insert(viaHandle.end(), bytes, bytes + mem.BytesWritten);
        MemoryTracker::unlock(handle);
    }
    EXPECT_EQ(rc, TWRC_XFERDONE);
    EXPECT_EQ(viaHandle.size(), 100u * 3000u);
    // The block began as all zeros, so a result of nothing but zeros would mean that the source
    // reported rows without storing them.
    EXPECT_NE(std::count(viaHandle.begin(), viaHandle.end(), 0),
              static_cast<std::ptrdiff_t>(viaHandle.size()))
        << "the page's pixels arrived";
    MemoryTracker::free(handle);
}

// A memory request the source has to refuse, with the condition code it must give as the reason.
struct RefusedBufferCase {
    const char* name;
    TW_UINT32 length;
    bool nullBuffer;
    TW_UINT16 condition;
};

std::ostream& operator<<(std::ostream& out, const RefusedBufferCase& c) {
    return out << c.name;
}

class RefusedBufferTest : public TransferTest, public ::testing::WithParamInterface<RefusedBufferCase> {};

// A refused buffer must not use up the page or any of its rows, so the application can simply try
// again with a better one.
TEST_P(RefusedBufferTest, LeavesThePagePending) {
    openWith(wideColourPages());
    ASSERT_EQ(app.setUInt16Cap(ICAP_XFERMECH, TWSX_MEMORY), TWRC_SUCCESS);
    enableAndWait();
    // Large enough for both refused lengths and for the retry, which takes six rows (18000 bytes)
    // and so ends in TWRC_SUCCESS with more to come.
    std::vector<std::uint8_t> buffer(20000);
    TW_IMAGEMEMXFER mem{};
    EXPECT_EQ(memoryStrip(GetParam().nullBuffer ? nullptr : buffer.data(), GetParam().length, mem),
              TWRC_FAILURE);
    EXPECT_EQ(app.condition(), GetParam().condition);
    EXPECT_EQ(app.pendingCount(), 2);
    // The refused page is still the first one handed out.
    EXPECT_EQ(memoryStrip(buffer.data(), 20000, mem), TWRC_SUCCESS);
    EXPECT_EQ(fieldValue(mem.YOffset), 0u);
}

// The first case has 100 bytes for a 3000-byte row. The second gives a sufficient length, so only
// the missing address can be the cause of the refusal, and it has a different condition code.
INSTANTIATE_TEST_SUITE_P(Buffers, RefusedBufferTest,
                         ::testing::Values(RefusedBufferCase{"SmallerThanOneRow", 100, false, TWCC_BADVALUE},
                                           RefusedBufferCase{"NullPointer", 10000, true, TWCC_BUMMER}),
                         [](const ::testing::TestParamInfo<RefusedBufferCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(TransferTest, ResetOfPendingTransfersDropsAnUnfinishedMemoryTransfer) {
    openWith(wideColourPages());
    ASSERT_EQ(app.setUInt16Cap(ICAP_XFERMECH, TWSX_MEMORY), TWRC_SUCCESS);
    enableAndWait();
    std::vector<std::uint8_t> buffer(10000);
    TW_IMAGEMEMXFER mem{};
    // Three of the 100 rows are taken, which leaves the source in the middle of page one.
    ASSERT_EQ(memoryStrip(buffer.data(), 10000, mem), TWRC_SUCCESS);
    // The reset from state 7 is refused, so the application ends the transfer first, which drops the
    // rest of the unfinished page; the reset then drops the page still pending.
    TW_UINT16 count = 0;
    ASSERT_EQ(app.endXfer(&count), TWRC_SUCCESS);
    EXPECT_EQ(count, 1) << "the unfinished page is gone";
    TW_PENDINGXFERS pending{};
    ASSERT_EQ(app.call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending), TWRC_SUCCESS);
    EXPECT_EQ(pending.Count, 0);
    // Accepted because the reset has emptied the queue and left the source enabled with nothing
    // pending.
    EXPECT_EQ(app.disable(), TWRC_SUCCESS);
}

TEST_F(TransferTest, GroupFourMemoryTransferSendsTheCompressedBytes) {
    ScannerSetup setup = wideColourPages(1);
    // One bit per pixel turns the 1000-pixel row into 125 bytes.
    setup.bits = 1;
    openWith(setup);
    ASSERT_EQ(app.setUInt16Cap(ICAP_XFERMECH, TWSX_MEMORY), TWRC_SUCCESS);
    ASSERT_EQ(app.setUInt16Cap(ICAP_COMPRESSION, TWCP_GROUP4), TWRC_SUCCESS);
    enableAndWait();
    TW_IMAGEINFO info{};
    ASSERT_EQ(app.call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    EXPECT_EQ(info.PixelType, TWPT_BW);
    EXPECT_EQ(info.Compression, TWCP_GROUP4);
    TW_SETUPMEMXFER memSetup{};
    ASSERT_EQ(app.call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &memSetup), TWRC_SUCCESS);
    ASSERT_GT(memSetup.Preferred, 0u);
    // For a compressed page the size is the length of the compressed data, not a number of rows;
    // the sum of all strips below confirms it.
    EXPECT_EQ(memSetup.MinBufSize, memSetup.Preferred);

    // The smallest buffer that holds one 125-byte row of the black-and-white page.
    constexpr TW_UINT32 kStrip = 130;
    std::vector<std::uint8_t> buffer(kStrip);
    TW_IMAGEMEMXFER mem{};
    TW_UINT32 total = 0;
    TW_UINT16 rc = TWRC_SUCCESS;
    // The limit is far higher than in the other loops because strips of 130 bytes can take many
    // calls.
    for (int calls = 0; rc == TWRC_SUCCESS && calls < 100000; ++calls) {
        rc = memoryStrip(buffer.data(), kStrip, mem);
        EXPECT_EQ(mem.Compression, TWCP_GROUP4);
        // Compressed data is cut without regard to rows, so each strip fills the buffer and the
        // last takes the remainder: 300 bytes would come as 130, 130 and 40.
        EXPECT_EQ(fieldValue(mem.BytesWritten), std::min(kStrip, memSetup.Preferred - total));
        total += mem.BytesWritten;
    }
    EXPECT_EQ(rc, TWRC_XFERDONE);
    EXPECT_EQ(total, memSetup.Preferred);
}

TEST_F(TransferTest, ExtendedImageInformationAnswersItsThreeEntries) {
    openWith(ScannerSetup{});
    enableAndWait();
    std::vector<std::uint8_t> dib;
    // Extended information belongs to an image already transferred, so the request comes between
    // the transfer and the call that ends it.
    ASSERT_EQ(app.nativeTransfer(dib), TWRC_XFERDONE);
    // The TWAIN record is declared with one entry and extended by the application. This local type
    // has the same layout with room for two, packed so that the entries follow the count without
    // padding.
    struct {
        TW_UINT32 NumInfos;
        TW_INFO Info[2];
    } __attribute__((packed)) record{};
    record.NumInfos = 2;
    record.Info[0].InfoID = 0x1219;
    record.Info[1].InfoID = 0x1001;
    ASSERT_EQ(app.call(DG_IMAGE, DAT_EXTIMAGEINFO, MSG_GET, &record), TWRC_SUCCESS);
    EXPECT_EQ(record.Info[0].ItemType, TWTY_UINT32);
    EXPECT_EQ(record.Info[0].NumItems, 1);
    EXPECT_EQ(record.Info[0].Item, 0u);
    // An unsupported entry is marked by its own return code while the call as a whole still
    // succeeds.
    EXPECT_EQ(record.Info[1].ReturnCode, TWRC_INFONOTSUPPORTED);
    EXPECT_EQ(app.endXfer(), TWRC_SUCCESS);
}

// What an application leaves in the entries it sends is its own: the answered entries are overwritten,
// and nothing they held is freed or even locked by the source (the application frees its blocks
// afterwards without a double free; garbage is never taken for a handle).
TEST_F(TransferTest, ExtendedImageInformationOverwritesTheApplicationsEntriesWithoutFreeingThem) {
    openWith(ScannerSetup{});
    enableAndWait();
    std::vector<std::uint8_t> dib;
    ASSERT_EQ(app.nativeTransfer(dib), TWRC_XFERDONE);
    const std::vector<std::uint8_t> text(256, 'a');
    TW_HANDLE ownText = applicationBlock(text.data(), text.size());
    // Three copies of one handle stored in a second block: a source that freed the list's contents
    // would free the same text several times.
    TW_HANDLE ownHandles[3] = {ownText, ownText, ownText};
    TW_HANDLE ownList = applicationBlock(ownHandles, sizeof ownHandles);
    struct {
        TW_UINT32 NumInfos;
        TW_INFO Info[4];
    } __attribute__((packed)) record{};
    record.NumInfos = 4;
    // The first three entries hold what a careless cleanup would trip over: a list of handles, a
    // value that is no handle at all, and a plain handle. The fourth has an ID that the source
    // leaves alone, so its handle must come back unchanged.
    record.Info[0] = TW_INFO{0x1219, TWTY_HANDLE, 3, TWRC_SUCCESS, reinterpret_cast<TW_UINTPTR>(ownList)};
    record.Info[1] = TW_INFO{0x1203, TWTY_STR255, 1, TWRC_SUCCESS, TW_UINTPTR(0x5A5A5A5A)};
    record.Info[2] = TW_INFO{0x121C, TWTY_HANDLE, 1, TWRC_SUCCESS, reinterpret_cast<TW_UINTPTR>(ownText)};
    record.Info[3] = TW_INFO{0x1202, TWTY_STR255, 1, TWRC_SUCCESS, reinterpret_cast<TW_UINTPTR>(ownText)};
    ASSERT_EQ(app.call(DG_IMAGE, DAT_EXTIMAGEINFO, MSG_GET, &record), TWRC_SUCCESS);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(record.Info[i].ItemType, TWTY_UINT32) << i;
        EXPECT_EQ(record.Info[i].NumItems, 1) << i;
        EXPECT_EQ(record.Info[i].Item, 0u) << i;
    }
    EXPECT_EQ(record.Info[3].Item, reinterpret_cast<TW_UINTPTR>(ownText)) << "0x1202 is left as sent";
    // The tracker still knows both blocks at their full size, so neither was freed during the
    // call.
    EXPECT_EQ(MemoryTracker::blockSize(ownList), sizeof ownHandles) << "still the application's";
    EXPECT_EQ(MemoryTracker::blockSize(ownText), text.size()) << "still the application's";
    MemoryTracker::free(ownList);
    MemoryTracker::free(ownText);
    EXPECT_EQ(app.endXfer(), TWRC_SUCCESS);
}

} // namespace
} // namespace dstest
