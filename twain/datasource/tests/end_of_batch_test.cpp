// The end of a batch on every scanner configuration the suite ships (the test profiles and the
// configuration installed beside the driver, which scans one page a second): after MSG_RESET the
// source is in state 5 and answers for no image until it announces MSG_XFERREADY again; after
// MSG_DISABLEDS no transfer is pending, whatever the driver still held.
#include "ds_harness.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <ostream>
#include <thread>

namespace dstest {
namespace {

constexpr int kIdleLimitMs = 10000;

struct Configuration {
    const char* name;
    const char* file;  // beside the driver when it names no folder
    bool scanCount;    // has a scan-count option, so CAP_XFERCOUNT takes -1
    bool settingsUi;   // the driver shows its settings window
    bool severalPages; // a batch holds more than one page
};

std::ostream& operator<<(std::ostream& out, const Configuration& c) {
    return out << c.name;
}

const Configuration kConfigurations[] = {
    {"full", "data/scanners/full.json", true, true, true},
    {"minimal", "data/scanners/minimal.json", false, true, true},
    {"no_features", "data/scanners/no-features.json", false, false, false},
    {"no_indicators", "data/scanners/no-indicators.json", false, true, true},
    {"installed_default", "vlsane.json", true, true, true},
};

std::string configurationName(const ::testing::TestParamInfo<Configuration>& info) {
    return info.param.name;
}

class EndOfBatch : public DataSourceTest, public ::testing::WithParamInterface<Configuration> {
protected:
    void SetUp() override {
        DataSourceTest::SetUp();
        const std::string file = GetParam().file;
        const bool installed = file.find('/') == std::string::npos;
        const std::filesystem::path original = installed ? std::filesystem::path(VL_PROGRAM_DIR) / file
                                                         : std::filesystem::path(VL_SOURCE_DIR) / file;
        const std::filesystem::path copy = configurationForThisBuild(original.string());
        // The installed configuration names its sample pages relative to itself.
        const std::filesystem::path pages = copy.parent_path() / "vlsane-pages";
        if (installed && !std::filesystem::exists(pages))
            std::filesystem::create_directory_symlink(original.parent_path() / "vlsane-pages", pages);
        ::setenv("VLSANE_CONFIG", copy.c_str(), 1);
        ASSERT_EQ(app.openSource(), TWRC_SUCCESS) << "condition " << app.condition();
        ASSERT_EQ(app.setUInt16Cap(ICAP_XFERMECH, TWSX_NATIVE), TWRC_SUCCESS);
        if (GetParam().scanCount) {
            ASSERT_EQ(setXferCount(-1), TWRC_SUCCESS);
        }
    }

    TW_UINT16 setXferCount(TW_INT16 count) {
        TW_CAPABILITY capability{};
        capability.Cap = CAP_XFERCOUNT;
        capability.ConType = TWON_ONEVALUE;
        TW_ONEVALUE one{};
        one.ItemType = TWTY_INT16;
        one.Item = static_cast<TW_UINT16>(count);
        capability.hContainer = applicationBlock(&one, sizeof one);
        const TW_UINT16 rc = app.call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability);
        MemoryTracker::free(capability.hContainer);
        return rc;
    }

    TW_UINT16 pendingCount() {
        TW_PENDINGXFERS pending{};
        pending.Count = 0xFFFF;
        EXPECT_EQ(app.call(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &pending), TWRC_SUCCESS);
        return pending.Count;
    }

    // One page transferred and ended with more still to come, so that MSG_RESET finds state 6; a
    // configuration of one page is reset before its transfer.
    void transferTheFirstPage() {
        if (!GetParam().severalPages) return;
        std::vector<std::uint8_t> dib;
        ASSERT_EQ(app.nativeTransfer(dib), TWRC_XFERDONE);
        TW_UINT16 count = 0;
        ASSERT_EQ(app.endXfer(&count), TWRC_SUCCESS);
        ASSERT_GE(count, 1) << "a second page pending";
    }

    void reset() {
        TW_PENDINGXFERS pending{};
        pending.Count = 0xFFFF;
        ASSERT_EQ(app.call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending), TWRC_SUCCESS);
        EXPECT_EQ(pending.Count, 0);
    }

    // State 5 with nothing pending: the image information is out of sequence, and no late
    // MSG_XFERREADY brings the source back to state 6.
    void expectStateFiveWithoutImages(const char* when) {
        SCOPED_TRACE(when);
        TW_IMAGEINFO info{};
        EXPECT_EQ(app.call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_FAILURE);
        EXPECT_EQ(app.condition(), TWCC_SEQERROR);
        EXPECT_EQ(pendingCount(), 0);
        EXPECT_EQ(app.processEvent(), MSG_NULL);
    }

    void disableWithNothingPending() {
        ASSERT_EQ(app.disable(), TWRC_SUCCESS);
        EXPECT_EQ(pendingCount(), 0) << "after MSG_DISABLEDS";
    }
};

TEST_P(EndOfBatch, ResetLeavesStateFiveUntilTheNextScan) {
    ASSERT_EQ(app.enable(false), TWRC_SUCCESS);
    ASSERT_EQ(app.waitForNotification(), MSG_XFERREADY);
    transferTheFirstPage();
    reset();
    expectStateFiveWithoutImages("right after MSG_RESET");
    // Long enough for the installed configuration's scan to have fed its next page.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    expectStateFiveWithoutImages("1.5 s after MSG_RESET");
    disableWithNothingPending();
}

TEST_P(EndOfBatch, DisableWithPagesStillQueuedLeavesNoneToTransfer) {
    ASSERT_EQ(app.enable(false), TWRC_SUCCESS);
    ASSERT_EQ(app.waitForNotification(), MSG_XFERREADY);
    transferTheFirstPage();
    ASSERT_GE(pendingCount(), 1);
    disableWithNothingPending();
    ASSERT_EQ(vlsane_test_wait_idle(kIdleLimitMs), 0);
    EXPECT_EQ(pendingCount(), 0) << "once the driver has stopped";
}

// The driver's settings window starts a scan after MSG_RESET: MSG_XFERREADY again, with pages of the
// new scan.
class SettingsWindowEndOfBatch : public EndOfBatch {};

TEST_P(SettingsWindowEndOfBatch, ScanFromTheWindowAfterResetBringsPages) {
    ASSERT_EQ(app.enable(true), TWRC_SUCCESS);
    ASSERT_EQ(app.waitForNotification(), MSG_XFERREADY) << "the window's own scan";
    transferTheFirstPage();
    reset();
    expectStateFiveWithoutImages("after MSG_RESET");

    ASSERT_EQ(vlsane_test_fire_event(0, vlsane::EventSettingsScan, nullptr), 0);
    ASSERT_EQ(app.waitForNotification(), MSG_XFERREADY) << "the second scan";
    EXPECT_GE(pendingCount(), 1);
    std::vector<std::uint8_t> dib;
    EXPECT_EQ(app.nativeTransfer(dib), TWRC_XFERDONE);
    EXPECT_GT(dib.size(), 40u);
    EXPECT_EQ(app.endXfer(), TWRC_SUCCESS);
    disableWithNothingPending();
}

std::vector<Configuration> withSettingsWindow() {
    std::vector<Configuration> found;
    std::copy_if(std::begin(kConfigurations), std::end(kConfigurations), std::back_inserter(found),
                 [](const Configuration& c) { return c.settingsUi; });
    return found;
}

INSTANTIATE_TEST_SUITE_P(Configurations, EndOfBatch, ::testing::ValuesIn(kConfigurations), configurationName);
INSTANTIATE_TEST_SUITE_P(Configurations, SettingsWindowEndOfBatch, ::testing::ValuesIn(withSettingsWindow()),
                         configurationName);

} // namespace
} // namespace dstest
