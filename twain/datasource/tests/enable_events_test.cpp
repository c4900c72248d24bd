// Enabling with and without the driver's settings interface, the driver's events and the three
// close-notification modes.
#include "ds_harness.h"

namespace dstest {
namespace {

// Each test sets up the simulated scanner, opens the source, enables it, and then checks four
// things: the return code, the condition code, the messages queued on the application's window and
// the driver journal. Debug settings are written and the scanner's behaviour configured before the
// source is opened, while single driver answers are changed and events fired afterwards. Events
// come from the driver's side, so tests that fire them wait for the driver to be idle before they
// read the journal. The close-notification tests share a helper that returns once the settings
// interface has closed, leaving only the way the request arrives to differ.
constexpr int kIdleLimitMs = 10000;

using EnableTest = DataSourceTest;

TEST_F(EnableTest, EnableWithoutInterfaceAnnouncesTransferReadyInsideTheCall) {
    writeDebugConfig("[twain-app]\nlog-all-triple=1\n");
    openWith(ScannerSetup{});
    ASSERT_EQ(app.enable(false), TWRC_SUCCESS);
    // Posted to the window before MSG_ENABLEDS returned, and the source was already in state 6.
    EXPECT_GE(app.queuedWindowMessages(), 1u);
    EXPECT_TRUE(journalHas("- XferReady]DSEntry(Control, UserInterface, EnableDs) = {Success, Success}"))
        << journal();
    EXPECT_EQ(app.processEvent(), MSG_XFERREADY);
    EXPECT_TRUE(journalHas("prepareScan("));
    EXPECT_TRUE(journalHas("startScan()"));
}

TEST_F(EnableTest, StartRefusedByTheDriverLeavesTheSourceOpen) {
    ScannerSetup setup;
    // The list holds one answer, so only the first startScan gets 275, which the source reports as
    // TWCC_MAXCONNECTIONS. The second enable below finds the list used up and succeeds.
    setup.statuses = "{\"startScan\": [275]}";
    openWith(setup);
    EXPECT_EQ(app.enable(false), TWRC_FAILURE);
    EXPECT_EQ(app.condition(), TWCC_MAXCONNECTIONS);
    EXPECT_EQ(app.queuedWindowMessages(), 0u);
    // Still in state 4: capabilities may be set again and a second enable works.
    EXPECT_EQ(app.setUInt16Cap(ICAP_XFERMECH, TWSX_NATIVE), TWRC_SUCCESS);
    EXPECT_EQ(app.enable(false), TWRC_SUCCESS);
    EXPECT_EQ(app.waitForNotification(), MSG_XFERREADY);
}

TEST_F(EnableTest, SettingsInterfaceOfAnUnpluggedScannerIsRefused) {
    openWith(ScannerSetup{});
    // Unplugged only after opening, so the source itself opens normally and the refusal comes from
    // enabling.
    ASSERT_EQ(vlsane_test_unplug(dstest::deviceName().c_str()), 0);
    clearJournal();
    EXPECT_EQ(app.enableUiOnly(), TWRC_FAILURE);
    EXPECT_EQ(app.condition(), TWCC_CHECKDEVICEONLINE);
    // The refusal comes before the driver is asked for its window, not from the driver's answer.
    EXPECT_FALSE(journalHas("showSettingsUi("));
    EXPECT_EQ(app.enable(true), TWRC_FAILURE);
    EXPECT_EQ(app.condition(), TWCC_CHECKDEVICEONLINE);
}

TEST_F(EnableTest, InterfaceTheDriverRefusesAnswersSeqError) {
    openWith(ScannerSetup{});
    // The second argument is the status the call answers, here 1 for showSettingsUi.
    ASSERT_EQ(vlsane_test_set_status("showSettingsUi", 1, 1), 0);
    EXPECT_EQ(app.enable(true), TWRC_FAILURE);
    EXPECT_EQ(app.condition(), TWCC_SEQERROR);
}

TEST_F(EnableTest, ScanStartedInTheSettingsInterfaceAnnouncesTransferReady) {
    ScannerSetup setup;
    setup.settingsAction = "scan";
    openWith(setup);
    ASSERT_EQ(app.enable(true), TWRC_SUCCESS);
    EXPECT_EQ(app.waitForNotification(), MSG_XFERREADY);
    EXPECT_TRUE(journalHas("showSettingsUi(mayScan=true"));
    ASSERT_EQ(vlsane_test_wait_idle(kIdleLimitMs), 0);
    std::vector<std::uint8_t> dib;
    EXPECT_EQ(app.nativeTransfer(dib), TWRC_XFERDONE);
    EXPECT_EQ(app.endXfer(), TWRC_SUCCESS);
}

TEST_F(EnableTest, UiOnlyInterfaceDoesNotAllowScanning) {
    openWith(ScannerSetup{});
    ASSERT_EQ(app.enableUiOnly(), TWRC_SUCCESS);
    EXPECT_TRUE(journalHas("showSettingsUi(mayScan=false"));
}

TEST_F(EnableTest, FailedStartFromAUiOnlyInterfaceAsksToClose) {
    ScannerSetup setup;
    // With no action from the window itself, the only scan request is the event fired below.
    setup.settingsAction = "none";
    openWith(setup);
    ASSERT_EQ(app.enableUiOnly(), TWRC_SUCCESS);
    // Set after the interface is open, so it meets the start that the fired event causes. That
    // start has no caller to return 9 to, so the source journals it and asks the application to
    // close.
    ASSERT_EQ(vlsane_test_set_status("startScan", 9, 1), 0);
    ASSERT_EQ(vlsane_test_fire_event(0, vlsane::EventSettingsScan, nullptr), 0);
    ASSERT_EQ(vlsane_test_wait_idle(kIdleLimitMs), 0);
    EXPECT_TRUE(journalHas("Fatal: start scanning from setting UI failed with error 9"));
    EXPECT_EQ(app.waitForNotification(), MSG_CLOSEDSREQ);
}

TEST_F(EnableTest, PageEventsAreCountedIntoTheNextLoggedEvent) {
    openWith(ScannerSetup{});
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(vlsane_test_fire_event(0, vlsane::EventPageQueued, nullptr), 0);
    ASSERT_EQ(vlsane_test_fire_event(0, vlsane::EventScanEnded, nullptr), 0);
    ASSERT_EQ(vlsane_test_wait_idle(kIdleLimitMs), 0);
    // Four events are fired but one line is logged: the three page events appear only as +3 on the
    // line of the event that follows them.
    EXPECT_EQ(journalCount("handle_scanner_event("), 1);
    EXPECT_TRUE(journalHas("]handle_scanner_event(0x0 +3)\\r\\nds::eventProcess(0x8)\\r\\n")) << journal();
}

TEST_F(EnableTest, DeviceEventsAreNeverQueued) {
    openWith(ScannerSetup{});
    TW_DEVICEEVENT event{};
    EXPECT_EQ(app.call(DG_CONTROL, DAT_DEVICEEVENT, MSG_GET, &event), TWRC_FAILURE);
    EXPECT_EQ(app.condition(), TWCC_SEQERROR);
}

// ---- Close notification after the settings interface closes (event 0x1003) ----

class CloseNotifyTest : public DataSourceTest {
protected:
    void openInMode(int mode) {
        writeDebugConfig("[twain-app]\nnotify-close=" + std::to_string(mode) + "\n");
        ScannerSetup setup;
        // Accepting closes the interface without a scan, so the close request is the only
        // notification to expect.
        setup.settingsAction = "accept";
        openWith(setup);
        ASSERT_EQ(app.enableUiOnly(), TWRC_SUCCESS);
        ASSERT_EQ(vlsane_test_wait_idle(kIdleLimitMs), 0) << "the interface has closed";
    }
};

TEST_F(CloseNotifyTest, ImmediateModeAsksAtOnceFromTheDriversThread) {
    openInMode(1);
    EXPECT_TRUE(journalHas("close setting ui and notify close immediately."));
    EXPECT_GE(app.queuedWindowMessages(), 1u);
    EXPECT_EQ(app.processEvent(), MSG_CLOSEDSREQ);
}

TEST_F(CloseNotifyTest, PassiveModeAsksOnlyWhenTheNextEventIsProcessed) {
    openInMode(2);
    EXPECT_TRUE(journalHas("notify close passively (wait eventProcess to do)."));
    // Nothing is posted to the window in this mode, so an application that waits for a message
    // before it calls MSG_PROCESSEVENT would not learn of the request.
    EXPECT_EQ(app.queuedWindowMessages(), 0u);
    TW_UINT16 rc = 0;
    EXPECT_EQ(app.processEvent(&rc), MSG_CLOSEDSREQ);
    EXPECT_EQ(rc, TWRC_DSEVENT);
    EXPECT_EQ(app.processEvent(&rc), MSG_NULL) << "one request per closing";
    EXPECT_EQ(rc, TWRC_NOTDSEVENT);
}

TEST_F(CloseNotifyTest, AutomaticModeAsksFromTheDeferredThread) {
    openInMode(0);
    EXPECT_TRUE(journalHas("notify close in auto mode."));
    EXPECT_EQ(app.waitForNotification(std::chrono::seconds(10)), MSG_CLOSEDSREQ);
    // The thread logs after it has sent; closing waits for it.
    EXPECT_EQ(app.disable(), TWRC_SUCCESS);
    EXPECT_EQ(app.closeSource(), TWRC_SUCCESS);
    EXPECT_TRUE(journalHas("Trigger notifyCloseCancel in custom thread!"));
}

TEST_F(CloseNotifyTest, AutomaticModeLeavesTheRequestToAQuickerEventProcessing) {
    openInMode(0);
    // Called directly instead of waiting for an announcement, to get ahead of the deferred thread.
    EXPECT_EQ(app.processEvent(), MSG_CLOSEDSREQ);
    // Closing waits for the deferred thread, which then finds nothing left to send.
    EXPECT_EQ(app.disable(), TWRC_SUCCESS);
    EXPECT_EQ(app.closeSource(), TWRC_SUCCESS);
    // The thread's line without the "Good!" line means the thread won the race, which is
    // legitimate, so the test is skipped. Both lines together would mean two requests for one
    // closing, and that case goes on to fail below.
    if (journalHas("Trigger notifyCloseCancel in custom thread!") && !journalHas("Good!"))
        GTEST_SKIP() << "the deferred thread asked before this loaded machine processed an event";
    EXPECT_TRUE(journalHas("Good! Trigger notifyCloseCancel in eventProcess ^_^"));
    EXPECT_FALSE(journalHas("Trigger notifyCloseCancel in custom thread!")) << "no second request";
}

} // namespace
} // namespace dstest
