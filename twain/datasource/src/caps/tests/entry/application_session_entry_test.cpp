// A whole session as a TWAIN application runs it on whatever manager the test run names: the transfer
// mechanism, pixel type, resolution and transfer count negotiated, then pages by native, memory and
// file transfer, each answer read as an application reads it and every block freed by its receiver.
#include "caps_entry.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace capsentry {
namespace {

bool holds(const std::vector<std::uint32_t>& items, std::uint32_t value) {
    return std::find(items.begin(), items.end(), value) != items.end();
}

class ApplicationSession : public ProfileTest {
protected:
    // Enables without the interface and takes the page announced within the call.
    void startScan() {
        ASSERT_EQ(app.enable(false), TWRC_SUCCESS) << app.condition();
        ASSERT_EQ(app.waitForNotification(), MSG_XFERREADY);
        TW_IMAGEINFO info{};
        ASSERT_EQ(app.call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS) << app.condition();
        lastInfo = info;
    }
    // Ends the page and drops the rest of the batch, back to state 4.
    void stopScan() {
        TW_UINT16 count = 0;
        EXPECT_EQ(app.endXfer(&count), TWRC_SUCCESS);
        TW_PENDINGXFERS pending{};
        if (count != 0) {
            EXPECT_EQ(app.call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending), TWRC_SUCCESS);
        }
        EXPECT_EQ(app.disable(), TWRC_SUCCESS);
    }
    TW_IMAGEINFO lastInfo{};
};

TEST_F(ApplicationSession, NegotiatesAndReceivesAPageByEachTransferMechanism) {
    openProfile("full");

    const CapAnswer mechanisms = ask(ICAP_XFERMECH, MSG_GET);
    ASSERT_TRUE(mechanisms.success()) << mechanisms.condition;
    EXPECT_EQ(mechanisms.decoded.conType, Twpp::ConType::Enumeration);
    for (std::uint32_t mechanism : {TWSX_NATIVE, TWSX_FILE, TWSX_MEMORY})
        EXPECT_TRUE(holds(mechanisms.decoded.items, mechanism)) << mechanism;

    const CapAnswer pixelTypes = ask(ICAP_PIXELTYPE, MSG_GET);
    ASSERT_TRUE(pixelTypes.success()) << pixelTypes.condition;
    EXPECT_EQ(pixelTypes.decoded.conType, Twpp::ConType::Enumeration);
    EXPECT_TRUE(holds(pixelTypes.decoded.items, TWPT_GRAY));
    EXPECT_EQ(send(ICAP_PIXELTYPE, MSG_SET, AppContainer::oneValue(TWTY_UINT16, TWPT_GRAY)).rc, TWRC_SUCCESS);
    EXPECT_EQ(ask(ICAP_PIXELTYPE, MSG_GETCURRENT).decoded.one(), TWPT_GRAY);

    ASSERT_TRUE(ask(ICAP_XRESOLUTION, MSG_GET).success());
    EXPECT_EQ(send(ICAP_XRESOLUTION, MSG_SET, AppContainer::oneValue(TWTY_FIX32, fix32Item(150, 0))).rc,
              TWRC_SUCCESS);
    EXPECT_EQ(ask(ICAP_XRESOLUTION, MSG_GETCURRENT).decoded.one(), caps_test::fix(150, 0));

    EXPECT_EQ(send(CAP_XFERCOUNT, MSG_SET, AppContainer::oneValue(TWTY_INT16, 3)).rc, TWRC_SUCCESS);
    EXPECT_EQ(ask(CAP_XFERCOUNT, MSG_GETCURRENT).decoded.one(), 3u);

    // Native: a packed DIB of the negotiated page.
    EXPECT_EQ(send(ICAP_XFERMECH, MSG_SET, AppContainer::oneValue(TWTY_UINT16, TWSX_NATIVE)).rc,
              TWRC_SUCCESS);
    startScan();
    EXPECT_EQ(lastInfo.PixelType, TWPT_GRAY);
    EXPECT_EQ(lastInfo.XResolution.Whole, 150);
    std::vector<std::uint8_t> dib;
    ASSERT_EQ(app.nativeTransfer(dib), TWRC_XFERDONE) << app.condition();
    ASSERT_GE(dib.size(), 40u);
    std::int32_t width = 0;
    std::memcpy(&width, dib.data() + 4, 4);
    EXPECT_EQ(width, lastInfo.ImageWidth);
    stopScan();

    // Memory: strips into a buffer the application owns, handed as a handle.
    EXPECT_EQ(send(ICAP_XFERMECH, MSG_SET, AppContainer::oneValue(TWTY_UINT16, TWSX_MEMORY)).rc,
              TWRC_SUCCESS);
    startScan();
    TW_SETUPMEMXFER setup{};
    ASSERT_EQ(app.call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
    const std::vector<std::uint8_t> zeros(setup.Preferred);
    TW_HANDLE buffer = dstest::applicationBlock(zeros.data(), zeros.size());
    std::uint64_t received = 0;
    TW_UINT16 rc = TWRC_SUCCESS;
    for (int strips = 0; rc == TWRC_SUCCESS && strips < 1000; ++strips) {
        TW_IMAGEMEMXFER mem{};
        mem.Memory.Flags = TWMF_APPOWNS | TWMF_HANDLE;
        mem.Memory.Length = setup.Preferred;
        mem.Memory.TheMem = buffer;
        rc = app.call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &mem);
        received += mem.BytesWritten;
    }
    dstest::MemoryTracker::free(buffer);
    EXPECT_EQ(rc, TWRC_XFERDONE) << app.condition();
    EXPECT_GE(received, std::uint64_t(lastInfo.ImageWidth) * std::uint64_t(lastInfo.ImageLength));
    stopScan();

    // File: the page lands under the name the application set.
    EXPECT_EQ(send(ICAP_XFERMECH, MSG_SET, AppContainer::oneValue(TWTY_UINT16, TWSX_FILE)).rc, TWRC_SUCCESS);
    TW_SETUPFILEXFER file{};
    const std::string path = std::string(std::getenv("TMPDIR")) + "/session-page.bmp";
    std::strncpy(file.FileName, path.c_str(), sizeof file.FileName - 1);
    file.Format = TWFF_BMP;
    ASSERT_EQ(app.call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &file), TWRC_SUCCESS);
    startScan();
    ASSERT_EQ(app.call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_XFERDONE) << app.condition();
    std::ifstream page(path, std::ios::binary);
    const std::string head((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
    EXPECT_EQ(head.substr(0, 2), "BM");
    stopScan();
}

} // namespace
} // namespace capsentry
