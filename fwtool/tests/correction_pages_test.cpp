/*
 * Drives the flat field, distortion and test sheet controls of the maintenance window and checks
 * the labels, logs, boxes and files that result. A typical test starts the window with device
 * profiles, scripts a driver status or a user answer, clicks, and then looks at the outcome. What
 * a click does directly is checked at once, while what the driver reports later needs waitUntil(),
 * which lets the events arrive. Scripts therefore have to be in place before the click they are
 * meant for. Many tests finish by closing the window, because it refuses to close while it
 * believes an operation is running.
 */
#include "MainWindow.h"
#include "ToolResources.h"
#include "WindowTestSupport.h"

#include "sane_testing.h"
#include <lang.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QTranslator>
#include <QValidator>

#include <sys/stat.h>

#include <ostream>

namespace {

// The journal shows the code as a call argument, whereas vlsane_test_set_status() takes the same
// code after a slash; a change of the code has to be made in both forms.
const char kStartFlatCorrection[] = "sane_vlsane_io_control(code=0xC0DE13D";

class CorrectionPages : public MaintenanceWindowTest {
protected:
    QString flatLog() const { return child<QTextBrowser>("textBrowser_flatcorrect")->toPlainText(); }
    QString distortionLog() const { return child<QTextBrowser>("textBrowser_disCorrect")->toPlainText(); }
    void click(const char* button) { child<QPushButton>(button)->click(); }
};

// Checks the two phases apart: the state the click leaves behind, and the state after the driver's
// end event has been delivered.
TEST_F(CorrectionPages, FlatFieldCorrectionFollowsTheDriverToItsEnd) {
    ASSERT_TRUE(start({DeviceProfile{}}));
    click("pushButton_correct");
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(prompts.questions[0].title, QStringLiteral("Prompt"));
    // No wait here: the label and the disabled controls are set by the click itself, before any
    // progress arrives.
    EXPECT_EQ(labelText("label_correct"), QStringLiteral("correcting..."));
    EXPECT_FALSE(isEnabled("pushButton_correct"));
    EXPECT_FALSE(isEnabled("checkBox_colorCorrect"));

    ASSERT_TRUE(
        waitUntil([this] { return labelText("label_correct") == QStringLiteral("Have already corrected"); }));
    // Compared as a whole, so a lost, repeated or additional progress line fails the test.
    EXPECT_EQ(flatLog(), QStringLiteral("Preparing\nScanning the calibration sheet\n"));
    EXPECT_TRUE(isEnabled("pushButton_correct"));
    EXPECT_TRUE(isEnabled("checkBox_colorCorrect"));
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_TRUE(window->close()) << "nothing runs any more";
}

// The driver tells the correction's progress in the tool's language: Chinese under the tool's
// catalogue, English without it, from a configuration that has both.
TEST_F(CorrectionPages, TheProgressComesInTheToolsLanguage) {
    DeviceProfile profile;
    profile.correctionTexts = R"({"en": ["Preparing", "Scanning the calibration sheet"],
                                  "zh_CN": ["正在准备", "正在扫描校正纸"]})";
    for (const bool chinese : {true, false}) {
        SCOPED_TRACE(chinese ? "Chinese" : "English");
        // Repeated for each round and once more after the loop, so that neither the English round
        // nor a later test carries on with the Chinese setting.
        lang_initialize(0);
        // Declared inside the loop because their destructors take them off the application again,
        // which is what makes the second round English.
        QTranslator toolTranslator;
        QTranslator qtTranslator;
        if (chinese) installToolTranslators(toolTranslator, qtTranslator);
        ASSERT_TRUE(start({profile}));
        click("pushButton_correct");
        // The button is disabled while the correction runs and enabled at its end. That works as
        // the end signal in both languages, unlike the label's text.
        ASSERT_TRUE(waitUntil([this] { return isEnabled("pushButton_correct"); }));
        EXPECT_EQ(flatLog(), chinese ? QStringLiteral("正在准备\n正在扫描校正纸\n")
                                     : QStringLiteral("Preparing\nScanning the calibration sheet\n"));
        // Destroys the window while its translators still exist, and lets the next round build a
        // new one that reads its texts afresh.
        window.reset();
    }
    lang_initialize(0);
}

TEST_F(CorrectionPages, AnsweringNoChangesNothing) {
    ASSERT_TRUE(start({DeviceProfile{}}));
    // The log is compared with its own earlier content, so the test does not depend on what the
    // page shows at the start.
    const QString before = flatLog();
    prompts.answerYes = false;
    click("pushButton_correct");
    EXPECT_EQ(flatLog(), before);
    EXPECT_EQ(labelText("label_correct"), QStringLiteral("Have not corrected"));
    EXPECT_TRUE(isEnabled("pushButton_correct"));
    EXPECT_EQ(journalCount(kStartFlatCorrection), 0);
}

TEST_F(CorrectionPages, ColourCorrectionIsAskedForWhenTicked) {
    ASSERT_TRUE(start({DeviceProfile{}}));
    child<QCheckBox>("checkBox_colorCorrect")->setChecked(true);
    click("pushButton_correct");
    EXPECT_EQ(journalCount(kStartFlatCorrection), 1);
    // Lets the correction end, so that none is still running when the fixture is taken down.
    ASSERT_TRUE(waitUntil([this] { return isEnabled("pushButton_correct"); }));
}

// The box and the label have separate fields because they can differ: status 9 puts "Correct
// failed" in the box but leaves "Have not corrected" on the label.
struct StartFailureCase {
    int status;
    const char* box;
    const char* label;
};

void PrintTo(const StartFailureCase& c, std::ostream* os) {
    *os << c.status;
}

class FlatFieldStartFailure : public CorrectionPages, public testing::WithParamInterface<StartFailureCase> {};

// A refused start is told within the click, so there is no waiting. Closing must then succeed, as
// no end event will come to release the window.
TEST_P(FlatFieldStartFailure, IsReportedAndLeavesTheWindowFreeToClose) {
    ASSERT_TRUE(start({DeviceProfile{}}));
    // Set after start(), so that the scripted status is there for the click and not for the
    // opening of the device.
    ASSERT_EQ(vlsane_test_set_status("sane_vlsane_io_control/0xC0DE13D", GetParam().status, 1), 0);
    click("pushButton_correct");
    EXPECT_EQ(prompts.shownTexts(), QStringList{QString::fromUtf8(GetParam().box)});
    EXPECT_EQ(labelText("label_correct"), QString::fromUtf8(GetParam().label));
    EXPECT_FALSE(isEnabled("pushButton_correct")) << "stays disabled until an operation ends";
    EXPECT_TRUE(window->close());
}

INSTANTIATE_TEST_SUITE_P(Statuses, FlatFieldStartFailure,
                         testing::Values(StartFailureCase{1, "do not support", "do not support"},
                                         StartFailureCase{9, "Correct failed", "Have not corrected"}));

TEST_F(CorrectionPages, TheWindowRefusesToCloseWhileACorrectionRuns) {
    ASSERT_TRUE(start({DeviceProfile{}}));
    click("pushButton_correct");
    // close() returns false when the window ignores the close event; the window stays usable and
    // the correction goes on.
    EXPECT_FALSE(window->close());
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].icon, QMessageBox::Warning);
    EXPECT_EQ(prompts.shown[0].text,
              QStringLiteral("Device is Running! please wait for the process to end."));
    // The refusal must not outlast the correction: the same close() call succeeds once the end has
    // been handled.
    ASSERT_TRUE(waitUntil([this] { return isEnabled("pushButton_correct"); }));
    EXPECT_TRUE(window->close());
}

TEST_F(CorrectionPages, AnotherEndTextIsShownAndNamesTheCorrectionsOutcome) {
    // The scripted success answers the start without a correction behind it, so the event fired
    // below is the only end the window gets.
    ASSERT_TRUE(start({DeviceProfile{}}));
    ASSERT_EQ(vlsane_test_set_status("sane_vlsane_io_control/0xC0DE13D", 0, 1),
              0); // started, no end of its own
    click("pushButton_correct");
    ASSERT_EQ(vlsane_test_fire_event(1, VLSANE_EVENT_SCAN_FINISHED, "Paper jam"), 0);
    // Firing the event does not show the box at once; the window handles it when its event loop
    // runs.
    ASSERT_TRUE(waitUntil([this] { return !prompts.shown.empty(); }));
    EXPECT_EQ(prompts.shown[0].text, QStringLiteral("Paper jam"));
    EXPECT_EQ(labelText("label_correct"), QStringLiteral("Paper jam"));
    EXPECT_TRUE(isEnabled("pushButton_correct"));
}

TEST_F(CorrectionPages, LosingTheDeviceEndsAnOperationWhoseEndCannotCome) {
    DeviceProfile second;
    second.name = "VORLASCAN R600";
    // A second device is present, so after the unplugging the window still has one to turn to and
    // is not simply left empty.
    ASSERT_TRUE(start({DeviceProfile{}, second}));
    // The start is answered as done, but no scan runs and so no end comes.
    ASSERT_EQ(vlsane_test_set_status("sane_vlsane_io_control/0xC0DE138", 0, 1), 0);
    click("pushButton_countDistortion");
    // Shows that the window takes the count for running; without this the successful close at the
    // end would prove nothing.
    EXPECT_FALSE(window->close());
    ASSERT_EQ(vlsane_test_unplug("VORLASCAN R500"), 0);
    // findText() gives -1 once the name is gone from the list, which tells that the window has
    // handled the loss.
    ASSERT_TRUE(
        waitUntil([this] { return child<QComboBox>("comboDevList")->findText("VORLASCAN R500") < 0; }));
    EXPECT_TRUE(window->close());
}

// Unplugged midway, the correction ends with the driver's failure, told in the window's words, and
// never as corrected.
TEST_F(CorrectionPages, ACorrectionWhoseDeviceIsUnpluggedMidwayIsToldAsFailed) {
    ASSERT_TRUE(start({DeviceProfile{}}, 5, 400));
    click("pushButton_correct");
    // Waits for the first progress text, so the unplugging hits a correction that is really under
    // way and not one still starting.
    ASSERT_TRUE(waitUntil([this] { return flatLog().startsWith(QStringLiteral("Preparing")); }));
    ASSERT_EQ(vlsane_test_unplug("VORLASCAN R500"), 0);
    ASSERT_TRUE(waitUntil([this] { return !prompts.shown.empty(); }));
    EXPECT_EQ(prompts.shownTexts(),
              QStringList{QStringLiteral("The device was disconnected; the operation did not finish")});
    EXPECT_EQ(labelText("label_deviceError"), QStringLiteral("no device opened"));
    // First the driver comes to rest, then the events it has queued are delivered. A late success
    // or a second box would thus have turned up before the checks below.
    ASSERT_EQ(vlsane_test_wait_idle(10000), 0);
    QCoreApplication::processEvents();
    EXPECT_NE(labelText("label_correct"), QStringLiteral("Have already corrected"));
    EXPECT_EQ(prompts.shown.size(), 1u);
    EXPECT_TRUE(window->close());
}

struct CountStartCase {
    const char* name;
    const char* unsupported; // of the device profile
    // Zero or more is scripted as the status of the start call; with -1 nothing is scripted and
    // the device profile alone decides.
    int startStatus;         // -1: the driver's own answer
    const char* reason;
};

void PrintTo(const CountStartCase& c, std::ostream* os) {
    *os << c.name;
}

class RefusedCountStart : public CorrectionPages, public testing::WithParamInterface<CountStartCase> {};

// No end event follows a scan that did not start: the count ends at once and says why.
TEST_P(RefusedCountStart, EndsTheCountAndLeavesTheWindowFreeToClose) {
    DeviceProfile device;
    device.unsupported = GetParam().unsupported;
    ASSERT_TRUE(start({device}));
    if (GetParam().startStatus >= 0) {
        ASSERT_EQ(vlsane_test_set_status("sane_vlsane_io_control/0xC0DE138", GetParam().startStatus, 1), 0);
    }
    click("pushButton_countDistortion");
    const QString reason = QString::fromUtf8(GetParam().reason);
    EXPECT_EQ(prompts.shownTexts(), QStringList{reason});
    // The reason must be the last thing in the log and be followed by an empty line, which closes
    // the entry of this count.
    EXPECT_TRUE(distortionLog().endsWith(reason + QStringLiteral("\n\n"))) << distortionLog().toStdString();
    EXPECT_TRUE(window->close());
    EXPECT_EQ(prompts.shown.size(), 1u) << "no warning that the device is running";
}

// The first two cases reach "do not support" by different ways, one through the profile and one
// through status 1, and must look the same to the user. Status 9 gives the general failure text.
INSTANTIATE_TEST_SUITE_P(
    Starts, RefusedCountStart,
    testing::Values(CountStartCase{"DeviceWithoutDistortion", "[\"distortion\"]", -1, "do not support"},
                    CountStartCase{"Unsupported", "[]", 1, "do not support"},
                    CountStartCase{"Failed", "[]", 9, "Count distortion failed"}),
    [](const testing::TestParamInfo<CountStartCase>& info) { return std::string(info.param.name); });

TEST_F(CorrectionPages, CountingDistortionShowsTheMeasuredValue) {
    ASSERT_TRUE(start({DeviceProfile{}}));
    child<QComboBox>("comboBox_colorMode")->setCurrentIndex(1);
    child<QComboBox>("comboBox_dpi")->setCurrentIndex(2);
    // An old value is put in so that its removal can be seen; an edit that was empty from the
    // start would hide a missing clear.
    child<QLineEdit>("lineEdit_countDistortion")->setText(QStringLiteral("old"));
    click("pushButton_countDistortion");
    EXPECT_TRUE(child<QLineEdit>("lineEdit_countDistortion")->text().isEmpty());
    EXPECT_FALSE(window->close());
    // The click has emptied the edit, so text in it can only be the new result.
    ASSERT_TRUE(
        waitUntil([this] { return !child<QLineEdit>("lineEdit_countDistortion")->text().isEmpty(); }));
    EXPECT_EQ(child<QLineEdit>("lineEdit_countDistortion")->text(), QStringLiteral("0.2500"));
    // The log line ties the chosen list positions to their meaning: index 1 is Gray and index 2 is
    // 600.
    EXPECT_TRUE(distortionLog().contains(QStringLiteral("Color mode: Gray, Dpi: 600\n")));
    EXPECT_TRUE(distortionLog().contains(QStringLiteral("Count distortion succeed: 0.2500\n")));
    EXPECT_EQ(journalCount("sane_vlsane_io_control(code=0xC0DE13E"), 1) << "colour mode sent";
    EXPECT_TRUE(window->close());
}

class RefusedDistortionResult : public CorrectionPages, public testing::WithParamInterface<const char*> {};

// Here the scan itself starts and ends, and it is the result read afterwards that is refused, so
// the failure comes later than the click.
TEST_P(RefusedDistortionResult, IsReportedAndEndsTheCount) {
    DeviceProfile device;
    device.distortionResult = GetParam();
    ASSERT_TRUE(start({device}));
    click("pushButton_countDistortion");
    ASSERT_TRUE(waitUntil([this] { return !prompts.shown.empty(); }));
    EXPECT_EQ(prompts.shownTexts(), QStringList{QStringLiteral("Count distortion failed")});
    EXPECT_TRUE(distortionLog().contains(QStringLiteral("Count distortion failed\n\n")));
    // The refused figure must not appear as if it had been measured.
    EXPECT_TRUE(child<QLineEdit>("lineEdit_countDistortion")->text().isEmpty());
    EXPECT_TRUE(window->close());
}

// Each record has one number out of line: 10000 or -1 in the first place, or a negative distortion
// value in the third.
INSTANTIATE_TEST_SUITE_P(Records, RefusedDistortionResult,
                         testing::Values("[10000, 20, 0.25]", "[-1, 20, 0.25]", "[10, 20, -0.5]"));

// The order matters: the failed correction leaves its button disabled, and the count that fails
// afterwards must not enable it as a side effect of ending.
TEST_F(CorrectionPages, ARefusedResultKeepsTheCorrectButtonsState) {
    DeviceProfile device;
    device.distortionResult = "[10000, 20, 0.25]";
    ASSERT_TRUE(start({device}));
    ASSERT_EQ(vlsane_test_set_status("sane_vlsane_io_control/0xC0DE13D", 9, 1), 0);
    click("pushButton_correct"); // fails: the button stays disabled
    click("pushButton_countDistortion");
    // One box comes from the failed correction and the other from the refused result, so two mean
    // that both have ended.
    ASSERT_TRUE(waitUntil([this] { return prompts.shown.size() == 2; }));
    EXPECT_FALSE(isEnabled("pushButton_correct"));
}

struct GetCase {
    int status; // -1: the driver's own answer
    const char* edit;
    const char* logLine;
    // Empty when no box is expected.
    const char* box;
};

void PrintTo(const GetCase& c, std::ostream* os) {
    *os << c.status;
}

class GettingDistortion : public CorrectionPages, public testing::WithParamInterface<GetCase> {};

TEST_P(GettingDistortion, ShowsTheValueOrWhyNot) {
    ASSERT_TRUE(start({DeviceProfile{}}));
    if (GetParam().status >= 0) {
        ASSERT_EQ(vlsane_test_set_status("sane_vlsane_io_control/0xC0DE13B", GetParam().status, 1), 0);
    }
    // Stale text, so that a failed read is seen to clear the edit and a successful one to replace
    // it.
    child<QLineEdit>("lineEdit_getDistortion")->setText(QStringLiteral("old"));
    click("pushButton_getDistortion");
    EXPECT_EQ(child<QLineEdit>("lineEdit_getDistortion")->text(), QString::fromUtf8(GetParam().edit));
    EXPECT_TRUE(distortionLog().contains(QString::fromUtf8(GetParam().logLine)))
        << distortionLog().toStdString();
    // Joining turns "no box" into an empty string, so one comparison serves all cases; a second
    // box would lengthen the text and fail.
    EXPECT_EQ(prompts.shownTexts().join(QString()), QString::fromUtf8(GetParam().box));
}

// With -1 the driver's own value is shown with four decimals. Status 9 has two wordings, a longer
// one for the log and "Get failed" for the box.
INSTANTIATE_TEST_SUITE_P(Statuses, GettingDistortion,
                         testing::Values(GetCase{-1, "1.5000", "Get distortion succeed: 1.5000\n", ""},
                                         GetCase{1, "", "do not support\n\n", "do not support"},
                                         GetCase{9, "", "Get distortion failed\n\n", "Get failed"}));

struct SetCase {
    const char* text;
    const char* logLine;
    const char* box;
};

void PrintTo(const SetCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class SettingDistortion : public CorrectionPages, public testing::WithParamInterface<SetCase> {};

// The edit that shows a read value is also the source for writing, which is why its object name
// says "get" here.
TEST_P(SettingDistortion, WritesTheEditsValue) {
    ASSERT_TRUE(start({DeviceProfile{}}));
    child<QLineEdit>("lineEdit_getDistortion")->setText(QString::fromUtf8(GetParam().text));
    click("pushButton_setDistortion");
    EXPECT_TRUE(distortionLog().endsWith(QString::fromUtf8(GetParam().logLine)))
        << distortionLog().toStdString();
    EXPECT_EQ(prompts.shownTexts().join(QString()), QString::fromUtf8(GetParam().box));
}

// 9.9999 is the largest value with four decimals that is still below the excluded limit of 10.
INSTANTIATE_TEST_SUITE_P(Values, SettingDistortion,
                         testing::Values(SetCase{"2.5", "Set succeed\n", ""},
                                         SetCase{"9.9999", "Set succeed\n", ""}));

// A value outside the driver's range, or a text that is no number, is refused with the range it
// must lie in, and nothing reaches the driver.
class RefusedDistortionValue : public CorrectionPages, public testing::WithParamInterface<const char*> {};

TEST_P(RefusedDistortionValue, NamesTheRangeAndSendsNothing) {
    ASSERT_TRUE(start({DeviceProfile{}}));
    // Cleared after the start, so that the zero counts below speak of this click alone.
    vlsane_test_clear_journal();
    // setText() does not ask the edit's validator, so texts that cannot be typed, such as "abc",
    // still reach the button's own check.
    child<QLineEdit>("lineEdit_getDistortion")->setText(QString::fromUtf8(GetParam()));
    click("pushButton_setDistortion");
    const QString range =
        QStringLiteral("The distortion value must be a number greater than 0 and less than 10.");
    EXPECT_EQ(prompts.shownTexts(), QStringList{range});
    EXPECT_TRUE(distortionLog().endsWith(range + QStringLiteral("\n\n"))) << distortionLog().toStdString();
    EXPECT_EQ(journalCount("sane_vlsane_io_control(code=0xC0DE13A"), 0);
    EXPECT_EQ(journalCount("sane_vlsane_io_control(code=0xC0DE13E"), 0) << "no scan settings either";
    EXPECT_EQ(child<QLineEdit>("lineEdit_getDistortion")->text(), QString::fromUtf8(GetParam()))
        << "the value stays for the user to correct";
}

// "0" and "10" are the limits themselves and are refused because the range excludes both; "12.5"
// and "-1" lie beyond them. "." consists of a permitted character and yet is no number.
INSTANTIATE_TEST_SUITE_P(Texts, RefusedDistortionValue, testing::Values("abc", "0", "10", "12.5", "-1", "."));

TEST_F(CorrectionPages, OnlyDigitsAndOneDecimalPointCanBeTyped) {
    ASSERT_TRUE(start({DeviceProfile{}}));
    const QValidator* validator = child<QLineEdit>("lineEdit_getDistortion")->validator();
    ASSERT_NE(validator, nullptr);
    // Typeable means anything but Invalid. Intermediate texts must pass, or the user could not
    // empty the edit or type a number one character at a time.
    const struct {
        const char* text;
        bool typeable;
    } cases[] = {{"2.25", true},   {"1.5000", true}, {"", true},     {"abc", false},
                 {"1.2.3", false}, {"-1", false},    {"1e3", false}, {"2,5", false}};
    for (const auto& c : cases) {
        // validate() takes the text and the position by non-const reference, so both need
        // variables of their own.
        QString text = QString::fromUtf8(c.text);
        int position = text.size();
        EXPECT_EQ(validator->validate(text, position) != QValidator::Invalid, c.typeable) << c.text;
    }
}

TEST_F(CorrectionPages, ASetValueIsReadBack) {
    ASSERT_TRUE(start({DeviceProfile{}}));
    child<QLineEdit>("lineEdit_getDistortion")->setText(QStringLiteral("2.25"));
    click("pushButton_setDistortion");
    click("pushButton_getDistortion");
    // The edit held "2.25" before the read; the two added zeros show that the value came back from
    // the driver and was not just left standing.
    EXPECT_EQ(child<QLineEdit>("lineEdit_getDistortion")->text(), QStringLiteral("2.2500"));
}

// A newly started window has nothing in this edit, so the button is clicked without setting any
// text.
TEST_F(CorrectionPages, SettingWithAnEmptyEditDoesNothing) {
    ASSERT_TRUE(start({DeviceProfile{}}));
    click("pushButton_setDistortion");
    EXPECT_EQ(journalCount("sane_vlsane_io_control(code=0xC0DE13A"), 0);
}

// A file that cannot be opened gives the same empty result as an empty file, so callers must make
// sure that the expected bytes are not empty.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The sheet is exported as its picture under the chosen name, ".jpg" added to a name without a
// suffix; a file of the final name is asked about first and kept on No; a failed write is reported
// with the file's name.
TEST_F(CorrectionPages, TheTestSheetIsExportedAsItsPictureAndAnExistingFileIsAskedAbout) {
    prompts.pressEnter = true; // an unscripted question is answered as Enter answers it: No
    // Started without a device: the export needs none.
    ASSERT_TRUE(start({}));
    const QByteArray picture = fileBytes(QStringLiteral(":images/image_rsc/distortion/testPaper.jpg"));
    // Without this check a resource that cannot be read would equal an export that was never
    // written, and the comparisons below would pass.
    ASSERT_FALSE(picture.isEmpty());
    prompts.saveAnswer = folder.filePath(QStringLiteral("sheet.jpg"));
    click("pushButton_exportTestPaper");
    EXPECT_EQ(fileBytes(prompts.saveAnswer), picture);
    prompts.saveAnswer = folder.filePath(QStringLiteral("testsheet"));
    click("pushButton_exportTestPaper");
    EXPECT_EQ(fileBytes(folder.filePath(QStringLiteral("testsheet.jpg"))), picture);
    // The name as typed must not exist as well: the suffix changes the target and does not make a
    // second copy.
    EXPECT_FALSE(QFileInfo::exists(prompts.saveAnswer));
    EXPECT_TRUE(prompts.questions.empty());

    // The user's files under the final names, typed whole or reached by the suffix.
    for (const char* typed : {"existing.jpg", "existing"}) {
        // Both typed names end at this one path: "existing.jpg" as it stands and "existing"
        // through the added suffix.
        const QString existing = folder.filePath(QStringLiteral("existing.jpg"));
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Written anew in each round, because the Yes of the round before has replaced it with the
        // picture.
        file.write("the user's picture");
        file.close();
        prompts.saveAnswer = folder.filePath(QString::fromLatin1(typed));
        prompts.questions.clear();
        click("pushButton_exportTestPaper");
        ASSERT_EQ(prompts.questions.size(), 1u) << typed;
        // The question has to give the final path. For the typed "existing" that is the name with
        // ".jpg", the file that would be lost.
        EXPECT_TRUE(prompts.questions[0].text.contains(existing)) << prompts.questions[0].text.toStdString();
        EXPECT_EQ(fileBytes(existing), "the user's picture") << typed;
        // The first click was unscripted and so declined; this answer lets the second click
        // overwrite the same file.
        prompts.buttonAnswers = {QMessageBox::Yes};
        click("pushButton_exportTestPaper");
        EXPECT_EQ(fileBytes(existing), picture) << typed;
    }
    EXPECT_TRUE(prompts.shown.empty());
    // Hidden files are listed too, so a temporary file left by an export, even a declined one,
    // would show up here.
    EXPECT_EQ(QDir(folder.path())
                  .entryList({QStringLiteral("*.jpg"), QStringLiteral(".*")}, QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("existing.jpg"), QStringLiteral("sheet.jpg"),
                           QStringLiteral("testsheet.jpg")}));

    // The folder "missing" does not exist, so the file cannot be created there.
    prompts.saveAnswer = folder.filePath(QStringLiteral("missing/sheet"));
    click("pushButton_exportTestPaper");
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(prompts.shown[0].text.contains(folder.filePath(QStringLiteral("missing/sheet.jpg"))))
        << prompts.shown[0].text.toStdString();
}

struct ExportModeCase {
    mode_t umask;
    mode_t mode;
};

void PrintTo(const ExportModeCase& c, std::ostream* os) {
    *os << "umask " << std::oct << c.umask;
}

class ExportedTestSheetMode : public CorrectionPages, public testing::WithParamInterface<ExportModeCase> {
protected:
    // The umask belongs to the whole process, so it is put back here, where it happens even after
    // a failed ASSERT; later tests would otherwise create their files with this case's mask.
    void TearDown() override {
        ::umask(savedUmask);
        CorrectionPages::TearDown();
    }
    // umask() returns the previous mask while setting the new one. The initialiser runs when the
    // fixture is built, so the window starts under 022 in every case.
    mode_t savedUmask = ::umask(022);
};

// The embedded picture is read-only; the exported file is an ordinary one the user can change.
TEST_P(ExportedTestSheetMode, IsTheNormalModeLessTheUmask) {
    ASSERT_TRUE(start({}));
    const QString exportFolder = folder.filePath(QStringLiteral("export"));
    // Made before the case's mask applies, and used for the export alone, so that its listing can
    // show leftovers.
    ASSERT_TRUE(QDir().mkpath(exportFolder));
    ::umask(GetParam().umask);
    prompts.saveAnswer = exportFolder + QStringLiteral("/sheet.jpg");
    click("pushButton_exportTestPaper");
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(prompts.saveAnswer).constData(), &info), 0);
    // 07777 cuts off the file type bits and keeps the permissions with the set-id and sticky bits,
    // so an unexpected special bit fails too.
    EXPECT_EQ(info.st_mode & 07777, GetParam().mode);
    EXPECT_EQ(QDir(exportFolder).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("sheet.jpg")})
        << "nothing left beside it";
}

// The expected mode is 0666 with the mask's bits taken out: 022 leaves 0644, 077 leaves 0600 and
// 002 leaves 0664. A fixed mode could not meet all three.
INSTANTIATE_TEST_SUITE_P(Umasks, ExportedTestSheetMode,
                         testing::Values(ExportModeCase{022, 0644}, ExportModeCase{077, 0600},
                                         ExportModeCase{002, 0664}));

} // namespace
