/*
 * Runs the main window against a simulated scanner and checks what its device page shows, which
 * controls it enables and how often it opens a device. A test passes its scanners to start() as
 * profiles, then causes events through the driver's vlsane_test_ calls or by emitting the window's
 * own sane_dev_arrive signal, and reads the widgets by object name. Plugging, unplugging and
 * arrivals reach the page through the event loop, so tests wait for their effect before checking
 * it. Statuses are forced after start(), otherwise the open made while starting would use them up.
 */
#include "MainWindow.h"
#include "WindowTestSupport.h"

#include "sane_testing.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>

#include <ostream>

namespace {

// These controls are switched together according to whether the device has correction.
// pushButton_exportTestPaper is left out because it stays enabled for products without correction.
const char* const kCorrectionControls[] = {
    "comboBox_colorMode",      "comboBox_dpi",       "pushButton_getDistortion", "pushButton_setDistortion",
    "lineEdit_getDistortion",  "pushButton_correct", "checkBox_colorCorrect",    "pushButton_countDistortion",
    "lineEdit_countDistortion"};

using DevicePage = MaintenanceWindowTest;

TEST_F(DevicePage, OpensTheFirstArrivingDeviceAndShowsItsInformation) {
    ASSERT_TRUE(start({DeviceProfile{}}));
    EXPECT_EQ(child<QComboBox>("comboDevList")->currentText(), QStringLiteral("VORLASCAN R500"));
    EXPECT_EQ(labelText("label_sn"), QStringLiteral("Serial number: R5A0000001"));
    EXPECT_EQ(labelText("label_fwNum"), QStringLiteral("FirmWare number: R5393B0500"));
    EXPECT_EQ(labelText("label_speedMode"), QStringLiteral("speed mode: 80PPM"));
    EXPECT_EQ(labelText("label_rollerCout"), QStringLiteral("roll count: 1200"));
    EXPECT_EQ(labelText("label_scanCount"), QStringLiteral("scan count: 5400"));
    EXPECT_EQ(labelText("label_motorVersion"), QStringLiteral("Motor Version: M1.02"));
    // labelDevInfo has two uses: it tells here whether an upgrade is possible, and after a write
    // it carries the result.
    EXPECT_EQ(labelText("labelDevInfo"), QStringLiteral("upgrade: support"));
    EXPECT_TRUE(labelText("label_deviceError").isEmpty());
    EXPECT_TRUE(isEnabled("btnGetVersionList"));
    EXPECT_TRUE(isEnabled("btnOpenFilePath"));
    // Writing needs a file chosen first, so this button stays off although the device supports
    // upgrades. The path field is filled by the chooser button and is not open for typing.
    EXPECT_FALSE(isEnabled("btnUpgrade"));
    EXPECT_FALSE(isEnabled("editFilePath"));
    for (const char* name : kCorrectionControls)
        EXPECT_TRUE(isEnabled(name)) << name;
}

TEST_F(DevicePage, OffersFourPagesAndGreetsTheLogViews) {
    // An empty list starts the window with no scanner at all, so the device controls below must be
    // off.
    ASSERT_TRUE(start({}));
    auto* tabs = child<QTabWidget>("tabWidget");
    ASSERT_EQ(tabs->count(), 4);
    EXPECT_EQ(tabs->widget(3)->objectName(), QStringLiteral("tab"));
    EXPECT_EQ(tabs->currentIndex(), 0);
    // The beginning alone is compared, so log text after the greeting does not matter.
    EXPECT_TRUE(child<QTextBrowser>("textBrowser_flatcorrect")
                    ->toPlainText()
                    .startsWith(QStringLiteral(
                        "Please confirm that the device has correctly placed the calibration paper!\n\n")));
    EXPECT_FALSE(isEnabled("btnClearRollCount"));
    for (const char* name : kCorrectionControls)
        EXPECT_FALSE(isEnabled(name)) << name;
}

TEST_F(DevicePage, ShowsDoNotSupportForEveryReadingTheDeviceLacks) {
    DeviceProfile device;
    // The names are the text of a JSON array, not a C++ list, because the profile is handed over
    // as JSON.
    device.unsupported =
        R"(["serialNumber", "firmwareNumber", "speedMode", "rollerCount", "scanCount", "motorVersion"])";
    ASSERT_TRUE(start({device}));
    for (const char* label :
         {"label_sn", "label_fwNum", "label_rollerCout", "label_scanCount", "label_motorVersion"})
        EXPECT_EQ(labelText(label), QStringLiteral("do not support")) << label;
    // The speed label keeps its prefix, whereas the five labels in the loop are replaced as a
    // whole.
    EXPECT_EQ(labelText("label_speedMode"), QStringLiteral("speed mode: do not support"));
    // Without a firmware number the page offers no upgrade, neither from the server nor from a
    // local file.
    EXPECT_EQ(labelText("labelDevInfo"), QStringLiteral("upgrade: do not support"));
    EXPECT_FALSE(isEnabled("btnGetVersionList"));
    EXPECT_FALSE(isEnabled("btnOpenFilePath"));
}

TEST_F(DevicePage, AFirmwareNumberOfAnotherLengthStillShowsButCannotBeUpgraded) {
    DeviceProfile device;
    // Eleven characters, against the ten of the default R5393B0500.
    device.firmware = "R5393B05000";
    ASSERT_TRUE(start({device}));
    EXPECT_EQ(labelText("label_fwNum"), QStringLiteral("FirmWare number: R5393B05000"));
    EXPECT_EQ(labelText("labelDevInfo"), QStringLiteral("upgrade: do not support"));
    EXPECT_FALSE(isEnabled("btnGetVersionList"));
}

struct DeviceIdCase {
    const char* deviceId;
    bool enabled;
};

// Found by GoogleTest through the type's namespace. Without it a failing case would be printed as
// the raw bytes of the struct, pointers included.
void PrintTo(const DeviceIdCase& c, std::ostream* os) {
    *os << c.deviceId;
}

class CorrectionControlsByDevice : public MaintenanceWindowTest,
                                   public testing::WithParamInterface<DeviceIdCase> {};

// The identifier travels as text in the device's record, so this also covers reading and
// converting it, not just the decision that device_readings_test.cpp checks on plain numbers.
TEST_P(CorrectionControlsByDevice, AreEnabledUnlessTheProductHasNoCorrection) {
    DeviceProfile device;
    device.deviceIdRecord = GetParam().deviceId;
    ASSERT_TRUE(start({device}));
    for (const char* name : kCorrectionControls)
        EXPECT_EQ(isEnabled(name), GetParam().enabled) << name;
    EXPECT_TRUE(isEnabled("pushButton_exportTestPaper"));
}

// The third identifier has the digits 0702 in its low half, where they must not count as the
// product.
INSTANTIATE_TEST_SUITE_P(Ids, CorrectionControlsByDevice,
                         testing::Values(DeviceIdCase{"0x07020001", false}, DeviceIdCase{"0x08020000", false},
                                         DeviceIdCase{"0x00000702", true}));

TEST_F(DevicePage, UnpluggingTheOnlyDeviceClosesItAndPluggingItInOpensItAgain) {
    ASSERT_TRUE(start({DeviceProfile{}}));
    ASSERT_EQ(vlsane_test_unplug("VORLASCAN R500"), 0);
    // Removing the entry is the visible end of the unplug event; the labels are checked after it.
    ASSERT_TRUE(waitUntil([this] { return child<QComboBox>("comboDevList")->count() == 0; }));
    EXPECT_EQ(labelText("label_deviceError"), QStringLiteral("no device opened"));
    // The count falls back to 0 instead of keeping the 1200 read from the device that has gone.
    EXPECT_EQ(labelText("label_rollerCout"), QStringLiteral("roll count: 0"));
    EXPECT_FALSE(isEnabled("btnClearRollCount"));

    ASSERT_EQ(vlsane_test_plug("VORLASCAN R500"), 0);
    ASSERT_TRUE(waitUntil([this] { return isEnabled("btnClearRollCount"); }));
    EXPECT_EQ(labelText("label_rollerCout"), QStringLiteral("roll count: 1200"));
    // One open from start() and one from plugging in again.
    EXPECT_EQ(openCalls(), 2);
}

TEST_F(DevicePage, ASecondArrivalReopensOnlyWithTheOpenedFlag) {
    ASSERT_TRUE(start({DeviceProfile{}}));
    // Lets the events of the start finish first, or a late open would be counted as the effect of
    // the arrival below.
    ASSERT_EQ(vlsane_test_wait_idle(5000), 0);
    const int opened = openCalls();
    emit window->sane_dev_arrive(QStringLiteral("VORLASCAN R500"), false);
    // Gives a delivery still in the event queue the chance to run, so that an unwanted reopen
    // shows up before the count is compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(child<QComboBox>("comboDevList")->count(), 1);
    EXPECT_EQ(openCalls(), opened);

    // With the flag set the same name is opened once more, yet its entry in the list is not
    // doubled.
    emit window->sane_dev_arrive(QStringLiteral("VORLASCAN R500"), true);
    ASSERT_TRUE(waitUntil([&] { return openCalls() == opened + 1; }));
    EXPECT_EQ(child<QComboBox>("comboDevList")->count(), 1);
    EXPECT_TRUE(isEnabled("btnClearRollCount"));
}

TEST_F(DevicePage, ASecondDeviceJoinsTheListWithoutBeingOpened) {
    DeviceProfile second;
    second.name = "VORLASCAN R600";
    second.firmware = "R6393B0330";
    ASSERT_TRUE(start({DeviceProfile{}, second}));
    ASSERT_TRUE(waitUntil([this] { return child<QComboBox>("comboDevList")->count() == 2; }));
    EXPECT_EQ(child<QComboBox>("comboDevList")->currentIndex(), 0);

    // The labels are read straight afterwards without a wait, so the device must be open and read
    // before setCurrentIndex() returns.
    child<QComboBox>("comboDevList")->setCurrentIndex(1);
    EXPECT_EQ(labelText("label_fwNum"), QStringLiteral("FirmWare number: R6393B0330"));
    // Both profiles keep the same default speed mode, so 110PPM here against 80PPM for the R5393
    // shows that the model takes part in the result.
    EXPECT_EQ(labelText("label_speedMode"), QStringLiteral("speed mode: 110PPM"));
}

// Choosing another entry opens its device once, also when that fails: the choice that follows the
// change of entry, in the same call as the combo box makes them, does not try a second time.
TEST_F(DevicePage, ChoosingAnotherDeviceOpensItOnce) {
    DeviceProfile second;
    second.name = "VORLASCAN R600";
    ASSERT_TRUE(start({DeviceProfile{}, second}));
    QComboBox* list = child<QComboBox>("comboDevList");
    ASSERT_TRUE(waitUntil([list] { return list->count() == 2; }));
    ASSERT_EQ(vlsane_test_wait_idle(5000), 0);
    QCoreApplication::processEvents();
    const int opened = openCalls();
    // The status holds for one open. A second try would succeed and clear the message, so both the
    // count and the label below would reveal it.
    ASSERT_EQ(vlsane_test_set_status("sane_vlsane_open", 275, 1), 0);
    list->setCurrentIndex(1);
    // setCurrentIndex() does not emit activated(), which a choice by the user would send as well,
    // so the test adds it.
    emit list->activated(1);
    EXPECT_EQ(openCalls(), opened + 1);
    EXPECT_EQ(labelText("label_deviceError"), QStringLiteral("Device is opened by other process"));
}

struct OpenFailureCase {
    int status;
    const char* shown;
};

void PrintTo(const OpenFailureCase& c, std::ostream* os) {
    *os << c.status;
}

class OpenFailure : public MaintenanceWindowTest, public testing::WithParamInterface<OpenFailureCase> {};

TEST_P(OpenFailure, IsShownBesideTheList) {
    ASSERT_TRUE(start({DeviceProfile{}}));
    // Set after start() so that the first open succeeds and the failure hits the reopening.
    ASSERT_EQ(vlsane_test_set_status("sane_vlsane_open", GetParam().status, 1), 0);
    emit window->sane_dev_arrive(QStringLiteral("VORLASCAN R500"), true); // reopens it
    ASSERT_TRUE(
        waitUntil([this] { return labelText("label_deviceError") == QString::fromUtf8(GetParam().shown); }));
    // The failed reopening leaves no device open, although the entry is still in the list.
    EXPECT_FALSE(isEnabled("btnClearRollCount"));
}

// Once the other program has let the device go (or the fault has passed), choosing the device again
// in the list opens it; the tool need not be started again.
TEST_P(OpenFailure, ChoosingTheDeviceAgainTriesAgain) {
    ASSERT_TRUE(start({DeviceProfile{}}));
    ASSERT_EQ(vlsane_test_set_status("sane_vlsane_open", GetParam().status, 1), 0);
    emit window->sane_dev_arrive(QStringLiteral("VORLASCAN R500"), true);
    ASSERT_TRUE(
        waitUntil([this] { return labelText("label_deviceError") == QString::fromUtf8(GetParam().shown); }));
    const int failed = openCalls();

    QComboBox* list = child<QComboBox>("comboDevList");
    // The index is the same as before, so no change signal comes; activated() alone carries the
    // repeated choice.
    emit list->activated(list->currentIndex());
    // The forced status was used up by the failure above, so this one further open succeeds.
    EXPECT_EQ(openCalls(), failed + 1);
    EXPECT_TRUE(labelText("label_deviceError").isEmpty());
    EXPECT_EQ(labelText("label_rollerCout"), QStringLiteral("roll count: 1200"));
    EXPECT_TRUE(isEnabled("btnClearRollCount"));

    // An open device chosen again stays open as it is.
    emit list->activated(list->currentIndex());
    EXPECT_EQ(openCalls(), failed + 1);
    EXPECT_TRUE(isEnabled("btnClearRollCount"));
}

// Status 275 has a message of its own, while 9 gets the general one.
INSTANTIATE_TEST_SUITE_P(Statuses, OpenFailure,
                         testing::Values(OpenFailureCase{275, "Device is opened by other process"},
                                         OpenFailureCase{9, "open device error"}));

// rollCount is the label text expected after the click, which shows whether the page took over the
// reset.
struct ClearCase {
    int status;
    const char* message;
    const char* rollCount;
};

void PrintTo(const ClearCase& c, std::ostream* os) {
    *os << c.status;
}

class ClearRollCount : public MaintenanceWindowTest, public testing::WithParamInterface<ClearCase> {};

TEST_P(ClearRollCount, ReportsTheDriversAnswer) {
    ASSERT_TRUE(start({DeviceProfile{}}));
    // With status 0 nothing is forced, so the simulated driver really performs the reset.
    if (GetParam().status != 0) {
        // The code after the slash aims the status at this one control request instead of at
        // io_control as a whole.
        ASSERT_EQ(vlsane_test_set_status("sane_vlsane_io_control/0xC0DE11A", GetParam().status, 1), 0);
    }
    prompts.buttonAnswers = {QMessageBox::Yes};
    child<QPushButton>("btnClearRollCount")->click();
    // The confirmation is answered from buttonAnswers and is not recorded here, so the one message
    // is the result.
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].title, QStringLiteral("tips"));
    EXPECT_EQ(prompts.shown[0].text, QString::fromUtf8(GetParam().message));
    EXPECT_EQ(labelText("label_rollerCout"), QString::fromUtf8(GetParam().rollCount));
}

// After a refusal or a failure the label must keep 1200, since the device still holds that count.
INSTANTIATE_TEST_SUITE_P(
    Statuses, ClearRollCount,
    testing::Values(ClearCase{0, "Roller scanned count has been set to 0.", "roll count: 0"},
                    ClearCase{1, "Do not supported", "roll count: 1200"},
                    ClearCase{9, "Roller scanned count reset failed.", "roll count: 1200"}));

TEST_F(DevicePage, TheResetRollCountPersistsInTheDevice) {
    ASSERT_TRUE(start({DeviceProfile{}}));
    prompts.buttonAnswers = {QMessageBox::Yes};
    child<QPushButton>("btnClearRollCount")->click();
    // Reopening reads the count from the device again, so the 0 below cannot be just what the
    // window remembered.
    emit window->sane_dev_arrive(QStringLiteral("VORLASCAN R500"), true);
    // The button is already enabled before the reopening. Without the count of opens the wait
    // would end at once, with the old label still showing.
    ASSERT_TRUE(waitUntil([this] { return openCalls() == 2 && isEnabled("btnClearRollCount"); }));
    EXPECT_EQ(labelText("label_rollerCout"), QStringLiteral("roll count: 0"));
}

} // namespace
