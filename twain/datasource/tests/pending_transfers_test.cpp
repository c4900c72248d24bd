// Ending, declining, cancelling and resetting transfers, as an application that follows the TWAIN
// state rules sees them: the pending count and the state after every call, and the pages that come
// after a cancelled one, for native and memory transfers on a simplex and on a duplex scanner.
//
// The state is asked of the source the way the TWAIN state tables tell it (DAT_XFERGROUP MSG_GET is
// allowed in states 4 to 6, MSG_SET in state 6 alone, DAT_IMAGELAYOUT MSG_RESET in state 4 alone), and
// every delivered page is compared, pixel for pixel, with the page of the same number from a batch
// that nobody cancelled.
#include "ds_harness.h"

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace dstest {
namespace {

constexpr int kSheets = 4;

// The pixels of a delivered image: top-down rows of R, G, B without padding.
struct Page {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgb;
    bool operator==(const Page& other) const {
        return width == other.width && height == other.height && rgb == other.rgb;
    }
};

template <class T>
T readLittle(const std::uint8_t* bytes) {
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// A packed DIB (BITMAPINFOHEADER, bottom-up rows of B, G, R padded to 4 bytes) as a page.
Page pageOfDib(const std::vector<std::uint8_t>& dib) {
    Page page;
    if (dib.size() < 40) return page;
    const auto headerSize = readLittle<std::uint32_t>(dib.data());
    const auto width = readLittle<std::int32_t>(dib.data() + 4);
    const auto height = readLittle<std::int32_t>(dib.data() + 8);
    const auto bits = readLittle<std::uint16_t>(dib.data() + 14);
    EXPECT_EQ(bits, 24);
    if (bits != 24 || width <= 0 || height <= 0) return page;
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    if (headerSize + stride * static_cast<std::size_t>(height) > dib.size()) return page;
    page.width = static_cast<std::uint32_t>(width);
    page.height = static_cast<std::uint32_t>(height);
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint8_t* row = dib.data() + headerSize + stride * static_cast<std::size_t>(height - 1 - y);
        for (std::int32_t x = 0; x < width; ++x)
            page.rgb.insert(page.rgb.end(), {row[x * 3 + 2], row[x * 3 + 1], row[x * 3]});
    }
    return page;
}

// The page as a BMP file, for the simulated scanner's reader of page marks.
std::vector<std::uint8_t> bmpOf(const Page& page) {
    const std::size_t stride = (static_cast<std::size_t>(page.width) * 3 + 3) / 4 * 4;
    std::vector<std::uint8_t> bmp(54 + stride * page.height, 0);
    const auto put32 = [&](std::size_t at, std::uint32_t value) { std::memcpy(&bmp[at], &value, 4); };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, static_cast<std::uint32_t>(bmp.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, page.width);
    put32(22, page.height);
    bmp[26] = 1;
    bmp[28] = 24;
    for (std::uint32_t y = 0; y < page.height && !page.rgb.empty(); ++y) {
        std::uint8_t* row = &bmp[54 + stride * (page.height - 1 - y)];
        const std::uint8_t* from = &page.rgb[static_cast<std::size_t>(y) * page.width * 3];
        for (std::uint32_t x = 0; x < page.width; ++x) {
            row[x * 3] = from[x * 3 + 2];
            row[x * 3 + 1] = from[x * 3 + 1];
            row[x * 3 + 2] = from[x * 3];
        }
    }
    return bmp;
}

// "sheet 2 back": what the page's mark says, or why it says nothing.
std::string markOf(const Page& page) {
    if (page.rgb.empty()) return "no page";
    const std::vector<std::uint8_t> bmp = bmpOf(page);
    int sheet = 0;
    int side = 0;
    if (vlsane_test_read_page_mark(bmp.data(), bmp.size(), &sheet, &side) != 0) return "no mark";
    return "sheet " + std::to_string(sheet) + (side ? " back" : " front");
}

struct TransferCase {
    const char* name;
    TW_UINT16 mechanism; // TWSX_NATIVE or TWSX_MEMORY
    bool duplex;
};

std::ostream& operator<<(std::ostream& out, const TransferCase& c) {
    return out << c.name;
}

const TransferCase kTransferCases[] = {
    {"NativeSimplex", TWSX_NATIVE, false},
    {"NativeDuplex", TWSX_NATIVE, true},
    {"MemorySimplex", TWSX_MEMORY, false},
    {"MemoryDuplex", TWSX_MEMORY, true},
};

std::string caseName(const ::testing::TestParamInfo<TransferCase>& info) {
    return info.param.name;
}

class PendingTransfers : public DataSourceTest, public ::testing::WithParamInterface<TransferCase> {
protected:
    // kSheets generated colour sheets, each one image or, with duplex, two; the scanner counts
    // sheets (CAP_XFERCOUNT) and scans both sides as its duplex option says.
    void SetUp() override {
        DataSourceTest::SetUp();
        ScannerSetup setup;
        setup.pages = kSheets;
        setup.widthMm = 40;
        setup.heightMm = 30;
        setup.resolution = 100;
        setup.bits = 24;
        setup.deviceMembers =
            std::string(R"("features": {"duplex": "0x8803", "scanCount": "0x8804"}, "options": [)") +
            R"({"id": "0x8803", "name": "duplex", "type": "bool", "current": )" +
            (GetParam().duplex ? "true" : "false") +
            R"(, "default": false}, {"id": "0x8804", "name": "scanCount", "type": "int", "current": -1,)"
            R"( "default": -1}])";
        openWith(setup);
        ASSERT_EQ(app.setUInt16Cap(ICAP_XFERMECH, GetParam().mechanism), TWRC_SUCCESS);
    }

    int imagesPerBatch() const { return GetParam().duplex ? 2 * kSheets : kSheets; }
    // The mark of the n-th image (from 1) of a batch.
    std::string markOfImage(int n) const {
        const int sheet = GetParam().duplex ? (n + 1) / 2 : n;
        const bool back = GetParam().duplex && n % 2 == 0;
        return "sheet " + std::to_string(sheet) + (back ? " back" : " front");
    }

    bool outOfSequence(TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, void* data) {
        return app.call(group, dat, msg, data) == TWRC_FAILURE && app.condition() == TWCC_SEQERROR;
    }
    // The state, from operations that the TWAIN state tables allow in some states only.
    int twainState() {
        TW_UINT32 group = DG_IMAGE;
        if (outOfSequence(DG_CONTROL, DAT_XFERGROUP, MSG_GET, &group)) return 7;
        group = DG_IMAGE;
        if (!outOfSequence(DG_CONTROL, DAT_XFERGROUP, MSG_SET, &group)) return 6;
        TW_IMAGELAYOUT layout{};
        if (!outOfSequence(DG_IMAGE, DAT_IMAGELAYOUT, MSG_RESET, &layout)) return 4;
        return 5;
    }
    TW_UINT16 pendingCount() {
        TW_PENDINGXFERS pending{};
        EXPECT_EQ(app.call(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &pending), TWRC_SUCCESS);
        return pending.Count;
    }
    // The state after a call, and in states 5 to 7 the pending count too.
    void expectAfter(const char* call, int state, int count = -1) {
        SCOPED_TRACE(call);
        const int now = twainState();
        EXPECT_EQ(now, state);
        if (count >= 0 && now >= 5) {
            EXPECT_EQ(pendingCount(), count);
        }
    }

    // MSG_ENABLEDS without the interface until every page is queued: state 6 with a full batch.
    void enableAndWait(int images) {
        ASSERT_EQ(app.enable(false), TWRC_SUCCESS);
        ASSERT_EQ(app.waitForNotification(), MSG_XFERREADY);
        ASSERT_EQ(vlsane_test_wait_idle(10000), 0) << "every page queued";
        expectAfter("MSG_ENABLEDS", 6, images);
    }

    // The next image, whole, by the case's mechanism; state 7 afterwards.
    Page transferWhole() {
        if (GetParam().mechanism == TWSX_NATIVE) {
            std::vector<std::uint8_t> dib;
            EXPECT_EQ(app.nativeTransfer(dib), TWRC_XFERDONE);
            return pageOfDib(dib);
        }
        TW_SETUPMEMXFER setup{};
        EXPECT_EQ(app.call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
        // Strips of a quarter page, so that every page is handed out in several calls.
        std::vector<std::uint8_t> buffer(std::max<TW_UINT32>(setup.MaxBufSize / 4, setup.MinBufSize));
        Page page;
        TW_UINT16 rc = TWRC_SUCCESS;
        for (int calls = 0; rc == TWRC_SUCCESS && calls < 100; ++calls) {
            rc = memoryStrip(buffer, buffer.size());
            if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) break;
            EXPECT_EQ(fieldValue(m_mem.YOffset), page.height) << "strips follow one another";
            page.width = m_mem.Columns;
            page.height += m_mem.Rows;
            page.rgb.insert(page.rgb.end(), buffer.begin(), buffer.begin() + m_mem.BytesWritten);
        }
        EXPECT_EQ(rc, TWRC_XFERDONE);
        return page;
    }
    TW_UINT16 memoryStrip(std::vector<std::uint8_t>& buffer, std::size_t length) {
        m_mem = TW_IMAGEMEMXFER{};
        m_mem.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
        m_mem.Memory.Length = static_cast<TW_UINT32>(length);
        m_mem.Memory.TheMem = buffer.data();
        return app.call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &m_mem);
    }

    TW_UINT16 endXfer(TW_UINT16 expectedCount) {
        TW_UINT16 count = 0xFFFF;
        const TW_UINT16 rc = app.endXfer(&count);
        EXPECT_EQ(count, expectedCount) << "the count MSG_ENDXFER answers";
        return rc;
    }
    TW_UINT16 resetPending() {
        TW_PENDINGXFERS pending{};
        pending.Count = 0xFFFF;
        const TW_UINT16 rc = app.call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
        EXPECT_EQ(pending.Count, 0) << "the count MSG_RESET answers";
        return rc;
    }

    // Every image of a batch that nobody cancels, from a fresh open to state 4 again.
    std::vector<Page> uncancelledBatch() {
        std::vector<Page> pages;
        enableAndWait(imagesPerBatch());
        for (int n = 1; n <= imagesPerBatch(); ++n) {
            pages.push_back(transferWhole());
            EXPECT_EQ(markOf(pages.back()), markOfImage(n));
            EXPECT_EQ(endXfer(static_cast<TW_UINT16>(imagesPerBatch() - n)), TWRC_SUCCESS);
        }
        expectAfter("the last MSG_ENDXFER", 5, 0);
        EXPECT_EQ(app.disable(), TWRC_SUCCESS);
        expectAfter("MSG_DISABLEDS", 4);
        return pages;
    }

    // The next image is the n-th of its batch, whole and with the pixels it has when nothing is cancelled.
    void expectNextImage(int n, const std::vector<Page>& uncancelled) {
        SCOPED_TRACE("image " + std::to_string(n));
        const Page page = transferWhole();
        EXPECT_EQ(markOf(page), markOfImage(n));
        ASSERT_LE(static_cast<std::size_t>(n), uncancelled.size());
        EXPECT_TRUE(page == uncancelled[static_cast<std::size_t>(n - 1)])
            << page.width << " x " << page.height << " pixels, " << markOf(page);
        expectAfter("the transfer", 7);
    }

    TW_IMAGEMEMXFER m_mem{};
};

// MSG_ENDXFER in state 6 declines the next image without its transfer: the count goes down by one, to
// state 5 at 0, and the image after it is the next sheet's, whole.
TEST_P(PendingTransfers, EndXferInStateSixDeclinesTheNextImage) {
    const std::vector<Page> uncancelled = uncancelledBatch();
    const int images = imagesPerBatch();
    enableAndWait(images);
    expectNextImage(1, uncancelled);
    ASSERT_EQ(endXfer(static_cast<TW_UINT16>(images - 1)), TWRC_SUCCESS);
    expectAfter("MSG_ENDXFER after the first image", 6, images - 1);
    ASSERT_EQ(endXfer(static_cast<TW_UINT16>(images - 2)), TWRC_SUCCESS);
    expectAfter("MSG_ENDXFER declining the second image", 6, images - 2);
    expectNextImage(3, uncancelled);
    ASSERT_EQ(endXfer(static_cast<TW_UINT16>(images - 3)), TWRC_SUCCESS);
    // The rest declined one by one.
    for (int left = images - 3; left > 0; --left) {
        ASSERT_EQ(endXfer(static_cast<TW_UINT16>(left - 1)), TWRC_SUCCESS);
        expectAfter("MSG_ENDXFER declining an image", left - 1 > 0 ? 6 : 5, left - 1);
    }
    ASSERT_EQ(app.disable(), TWRC_SUCCESS);
    expectAfter("MSG_DISABLEDS", 4);
}

// MSG_ENDXFER in state 7 after some strips of a memory transfer drops the rest of that image: the next
// transfer is the next image from its first row, not the tail of the one the application stopped.
class PartialMemoryTransfers : public PendingTransfers {};

TEST_P(PartialMemoryTransfers, EndXferDropsTheRestOfTheImage) {
    const std::vector<Page> uncancelled = uncancelledBatch();
    const int images = imagesPerBatch();
    enableAndWait(images);
    TW_SETUPMEMXFER setup{};
    ASSERT_EQ(app.call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
    std::vector<std::uint8_t> buffer(setup.MinBufSize * 5);
    for (int strip = 0; strip < 2; ++strip) {
        ASSERT_EQ(memoryStrip(buffer, buffer.size()), TWRC_SUCCESS) << "five rows of a longer page";
        EXPECT_EQ(fieldValue(m_mem.Rows), 5u);
        expectAfter("a strip", 7);
    }
    ASSERT_EQ(endXfer(static_cast<TW_UINT16>(images - 1)), TWRC_SUCCESS);
    expectAfter("MSG_ENDXFER in the middle of the first image", 6, images - 1);
    expectNextImage(2, uncancelled);
    ASSERT_EQ(endXfer(static_cast<TW_UINT16>(images - 2)), TWRC_SUCCESS);
    expectAfter("MSG_ENDXFER after the second image", 6, images - 2);
    // Stopped again after the first strip of the third image: the fourth comes whole.
    ASSERT_EQ(memoryStrip(buffer, buffer.size()), TWRC_SUCCESS);
    EXPECT_EQ(fieldValue(m_mem.YOffset), 0u);
    ASSERT_EQ(endXfer(static_cast<TW_UINT16>(images - 3)), TWRC_SUCCESS);
    expectNextImage(4, uncancelled);
    ASSERT_EQ(endXfer(static_cast<TW_UINT16>(images - 4)), TWRC_SUCCESS);
    expectAfter("MSG_ENDXFER after the fourth image", images > 4 ? 6 : 5, images - 4);
}

// MSG_RESET in state 6 drops every pending image, a memory transfer's unfinished one too: Count 0 and
// state 5. After MSG_DISABLEDS the next batch starts afresh, with the first sheet.
TEST_P(PendingTransfers, ResetInStateSixDropsEveryPendingImage) {
    const std::vector<Page> uncancelled = uncancelledBatch();
    const int images = imagesPerBatch();
    enableAndWait(images);
    expectNextImage(1, uncancelled);
    ASSERT_EQ(endXfer(static_cast<TW_UINT16>(images - 1)), TWRC_SUCCESS);
    expectAfter("MSG_ENDXFER", 6, images - 1);
    ASSERT_EQ(resetPending(), TWRC_SUCCESS);
    expectAfter("MSG_RESET", 5, 0);
    ASSERT_EQ(app.disable(), TWRC_SUCCESS);
    expectAfter("MSG_DISABLEDS", 4);

    // Reset straight after MSG_XFERREADY, nothing transferred.
    enableAndWait(images);
    ASSERT_EQ(resetPending(), TWRC_SUCCESS);
    expectAfter("MSG_RESET before any transfer", 5, 0);
    ASSERT_EQ(app.disable(), TWRC_SUCCESS);

    enableAndWait(images);
    expectNextImage(1, uncancelled);
    ASSERT_EQ(endXfer(static_cast<TW_UINT16>(images - 1)), TWRC_SUCCESS);
    expectNextImage(2, uncancelled);
    ASSERT_EQ(endXfer(static_cast<TW_UINT16>(images - 2)), TWRC_SUCCESS);
}

struct CancelCase {
    const char* name;
    bool resetFirst; // MSG_RESET before MSG_DISABLEDS, or MSG_DISABLEDS alone in state 6
};

// A batch cancelled part way, then one of CAP_XFERCOUNT 1: the second batch holds its one sheet's
// images, those of a fresh scan, and none of the cancelled batch.
TEST_P(PendingTransfers, ACancelledBatchIsNeverDeliveredLater) {
    const std::vector<Page> uncancelled = uncancelledBatch();
    const int images = imagesPerBatch();
    for (const CancelCase cancel : {CancelCase{"reset, then disable", true}, CancelCase{"disable", false}}) {
        SCOPED_TRACE(cancel.name);
        ASSERT_EQ(app.setUInt16Cap(CAP_XFERCOUNT, TW_UINT16(-1)), TWRC_SUCCESS);
        enableAndWait(images);
        expectNextImage(1, uncancelled);
        ASSERT_EQ(endXfer(static_cast<TW_UINT16>(images - 1)), TWRC_SUCCESS);
        if (cancel.resetFirst) {
            ASSERT_EQ(resetPending(), TWRC_SUCCESS);
            expectAfter("MSG_RESET", 5, 0);
        }
        ASSERT_EQ(app.disable(), TWRC_SUCCESS);
        expectAfter("MSG_DISABLEDS", 4);

        ASSERT_EQ(app.setUInt16Cap(CAP_XFERCOUNT, 1), TWRC_SUCCESS);
        const int sheetImages = GetParam().duplex ? 2 : 1;
        enableAndWait(sheetImages);
        for (int n = 1; n <= sheetImages; ++n) {
            expectNextImage(n, uncancelled);
            ASSERT_EQ(endXfer(static_cast<TW_UINT16>(sheetImages - n)), TWRC_SUCCESS);
        }
        expectAfter("the last MSG_ENDXFER", 5, 0);
        ASSERT_EQ(app.disable(), TWRC_SUCCESS);
    }
}

INSTANTIATE_TEST_SUITE_P(Transfers, PendingTransfers, ::testing::ValuesIn(kTransferCases), caseName);
// Native images come whole: the memory cases alone.
INSTANTIATE_TEST_SUITE_P(Transfers, PartialMemoryTransfers,
                         ::testing::Values(kTransferCases[2], kTransferCases[3]), caseName);

// CAP_XFERCOUNT MSG_RESET: the count is -1 again for Get as for the answer, and the next batch holds
// every sheet. The transfer mechanism plays no part: one case per scanner configuration.
class XferCountReset : public PendingTransfers {};

TEST_P(XferCountReset, BringsBackEveryImage) {
    TW_CAPABILITY reset{};
    reset.Cap = CAP_XFERCOUNT;
    reset.ConType = TWON_DONTCARE16;
    ASSERT_EQ(app.setUInt16Cap(CAP_XFERCOUNT, 1), TWRC_SUCCESS);
    ASSERT_EQ(app.call(DG_CONTROL, DAT_CAPABILITY, MSG_RESET, &reset), TWRC_SUCCESS);
    ASSERT_NE(fieldValue(reset.hContainer), nullptr);
    ASSERT_EQ(reset.ConType, TWON_ONEVALUE);
    TW_ONEVALUE answered{};
    std::memcpy(&answered, MemoryTracker::lock(reset.hContainer), sizeof answered);
    MemoryTracker::unlock(reset.hContainer);
    MemoryTracker::free(reset.hContainer);
    EXPECT_EQ(static_cast<TW_INT16>(answered.Item), -1);

    TW_CAPABILITY get{};
    get.Cap = CAP_XFERCOUNT;
    get.ConType = TWON_DONTCARE16;
    ASSERT_EQ(app.call(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &get), TWRC_SUCCESS);
    TW_ONEVALUE current{};
    std::memcpy(&current, MemoryTracker::lock(get.hContainer), sizeof current);
    MemoryTracker::unlock(get.hContainer);
    MemoryTracker::free(get.hContainer);
    EXPECT_EQ(static_cast<TW_INT16>(current.Item), -1);

    const int images = imagesPerBatch();
    enableAndWait(images);
    for (int n = 1; n <= images; ++n) {
        transferWhole();
        ASSERT_EQ(endXfer(static_cast<TW_UINT16>(images - n)), TWRC_SUCCESS);
    }
    expectAfter("the last MSG_ENDXFER", 5, 0);
}

INSTANTIATE_TEST_SUITE_P(Scanners, XferCountReset,
                         ::testing::Values(TransferCase{"Simplex", TWSX_NATIVE, false},
                                           TransferCase{"Duplex", TWSX_NATIVE, true}),
                         caseName);

} // namespace
} // namespace dstest
