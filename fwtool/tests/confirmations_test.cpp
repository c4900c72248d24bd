// The two irreversible actions of the maintenance window, clearing the roller count and writing a
// local firmware file, are asked for first with No as the default: only Yes goes on.
#include "MainWindow.h"
#include "ToolResources.h"
#include "WindowTestSupport.h"

#include "sane_testing.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <functional>
#include <ostream>

namespace {

// Both texts stop right after the code, so a journal entry matches whatever arguments follow it in
// the call.
const char kClearRollerCount[] = "sane_vlsane_io_control(code=0xC0DE11A";
const char kWriteFirmware[] = "sane_vlsane_io_control(code=0xC0DE12B";

enum class Action { ClearRollerCount, WriteLocalFirmware };

// The helpers take the action as an argument instead of calling GetParam(), because the fixtures
// built on this one have different parameter types (a plain Action, a tuple) or none.
class Confirmations : public MaintenanceWindowTest {
protected:
    // Opens the device and, for the firmware write, chooses a newer local file (the fake file
    // chooser answers it).
    void prepare(Action action) {
        // A failed ASSERT leaves prepare() but not the test that called it, so callers check
        // HasFatalFailure() before they go on.
        ASSERT_TRUE(start({DeviceProfile{}}));
        if (action == Action::WriteLocalFirmware) {
            const QString path = folder.filePath(QStringLiteral("R5393B0600.zip"));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("PK\x03\x04 VLSANE-FIRMWARE:R5393B0600 payload");
            // QFile buffers what is written; closing it puts the whole content on disk before the
            // window gets the path.
            file.close();
            prompts.openAnswer = path;
            child<QPushButton>("btnOpenFilePath")->click();
            // A click on a disabled button does nothing in Qt, so without this check a rejected
            // file would look later like a question that was never asked.
            ASSERT_TRUE(isEnabled("btnUpgrade"));
        }
        // Comes last, so that calls made while opening the device or choosing the file are not
        // counted as the action's.
        vlsane_test_clear_journal();
    }

    // click() runs the button's handler directly: when it returns, the question has been answered
    // and its direct consequences can be checked.
    void trigger(Action action) {
        child<QPushButton>(action == Action::ClearRollerCount ? "btnClearRollCount" : "btnUpgrade")->click();
    }

    // How often the action reached the driver, and whether the window shows its result.
    int driverCalls(Action action) const {
        return journalCount(action == Action::ClearRollerCount ? kClearRollerCount : kWriteFirmware);
    }
    // The roller label must match as a whole, as "roll count: 1200" would also begin with the same
    // words; for the write, the word "firmware" in the device line is enough.
    bool resultShown(Action action) const {
        return action == Action::ClearRollerCount
                   ? labelText("label_rollerCout") == QLatin1String("roll count: 0")
                   : labelText("labelDevInfo").contains(QLatin1String("firmware"));
    }
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Action.
void PrintTo(Action action, std::ostream* os) {
    *os << (action == Action::ClearRollerCount ? "ClearRollerCount" : "WriteLocalFirmware");
}

// Takes the whole TestParamInfo so that it can serve directly as a name generator; the on-screen
// suite calls it too, with an info it builds itself.
std::string actionName(const testing::TestParamInfo<Action>& info) {
    return info.param == Action::ClearRollerCount ? "ClearRollerCount" : "WriteLocalFirmware";
}

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second testing::Test
// base beside the one from the window fixture.
class ConfirmedAction : public Confirmations, public testing::WithParamInterface<Action> {};

// Declines and then accepts on the same window, which also shows that a No leaves the action
// available for another try.
TEST_P(ConfirmedAction, AsksNamingTheDeviceAndGoesOnOnlyOnYes) {
    prepare(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    prompts.buttonAnswers = {QMessageBox::No};
    trigger(GetParam());
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(prompts.questions[0].icon, QMessageBox::Question);
    EXPECT_EQ(prompts.questions[0].title, QStringLiteral("tips"));
    EXPECT_EQ(
        prompts.questions[0].text,
        GetParam() == Action::ClearRollerCount
            ? QStringLiteral("Reset the roller scanned count of VORLASCAN R500 to 0? The count cannot be "
                             "restored afterwards.")
            : QStringLiteral("Write the firmware file R5393B0600.zip into VORLASCAN R500? Do not unplug "
                             "the device until the write has ended."));
    // The journal is not cleared between the two rounds, so the count of 1 after Yes covers both
    // clicks.
    EXPECT_EQ(driverCalls(GetParam()), 0);
    EXPECT_FALSE(resultShown(GetParam()));
    EXPECT_TRUE(prompts.shown.empty());

    prompts.buttonAnswers = {QMessageBox::Yes};
    trigger(GetParam());
    EXPECT_EQ(driverCalls(GetParam()), 1);
    EXPECT_TRUE(resultShown(GetParam()));
}

// The fake prompts press Enter, as a user does at the box: the question says it destroys, so No.
TEST_P(ConfirmedAction, EnterAnswersNoAndNothingReachesTheDevice) {
    prepare(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    prompts.pressEnter = true;
    // Set to the opposite answer on purpose: if Enter did not win over it, the action would go on
    // and the checks below would fail.
    prompts.answerYes = true;
    trigger(GetParam());
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(prompts.questions[0].defaultButton, QMessageBox::No);
    EXPECT_EQ(driverCalls(GetParam()), 0);
    EXPECT_FALSE(resultShown(GetParam()));
}

TEST_P(ConfirmedAction, IsAskedInChineseUnderTheToolsCatalogue) {
    QTranslator toolTranslator;
    QTranslator qtTranslator;
    // Installed before prepare() starts the window, so the texts are already Chinese when the
    // question is put together.
    installToolTranslators(toolTranslator, qtTranslator); // removed again by their destructors
    prepare(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    trigger(GetParam());
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(prompts.questions[0].title, QString::fromUtf8("提示"));
    // Both actions run through this check, so it compares just the opening words their questions
    // share, and then the device name.
    EXPECT_TRUE(prompts.questions[0].text.startsWith(QString::fromUtf8("确定将")))
        << prompts.questions[0].text.toStdString();
    EXPECT_TRUE(prompts.questions[0].text.contains(QStringLiteral("VORLASCAN R500")));
}

INSTANTIATE_TEST_SUITE_P(Actions, ConfirmedAction,
                         testing::Values(Action::ClearRollerCount, Action::WriteLocalFirmware), actionName);

// The real question box, answered on screen (offscreen) as a user answers it.
struct OnScreenAnswer {
    const char* how;
    // Has to end the box it is given: trigger() does not return while the box is open.
    std::function<void(QMessageBox*)> answer;
};

void PrintTo(const OnScreenAnswer& c, std::ostream* os) {
    *os << c.how;
}

// Escape and closing the window go through the box's escape button, which Qt takes to be No in a
// box of Yes and No. Enter goes through the default button instead, so the entries test different
// settings of the box.
const OnScreenAnswer kDecliningAnswers[] = {
    {"No clicked", [](QMessageBox* box) { box->button(QMessageBox::No)->click(); }},
    {"Escape", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }},
    {"Enter", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); }},
    {"window closed", [](QMessageBox* box) { box->close(); }},
};

class DeclinedOnScreen : public Confirmations,
                         public testing::WithParamInterface<std::tuple<Action, OnScreenAnswer>> {};

// Runs every action with every way of declining, 2 x 4 = 8 cases.
TEST_P(DeclinedOnScreen, DoesNothing) {
    const Action action = std::get<0>(GetParam());
    const OnScreenAnswer& answer = std::get<1>(GetParam());
    prepare(action);
    ASSERT_FALSE(HasFatalFailure());
    // Must follow prepare(), which still needs the fake file chooser for the firmware case.
    setUserPrompts(nullptr); // Qt's own boxes from here on
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    bool asked = false;
    // Queued before the click because the click blocks in the box's own event loop; the timer
    // fires inside that loop, when the box is already up.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // This ASSERT leaves just the lambda. The flag then stays false and the check after
        // trigger() stops the test.
        ASSERT_NE(box, nullptr);
        asked = true;
        // Read before the answer and kept as a value, since the box may be gone once trigger() has
        // returned.
        defaultButton = box->standardButton(box->defaultButton());
        answer.answer(box);
    });
    trigger(action);
    ASSERT_TRUE(asked);
    EXPECT_EQ(defaultButton, QMessageBox::No);
    EXPECT_EQ(driverCalls(action), 0);
    EXPECT_FALSE(resultShown(action));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "no other box followed";
}

INSTANTIATE_TEST_SUITE_P(Answers, DeclinedOnScreen,
                         testing::Combine(testing::Values(Action::ClearRollerCount,
                                                          Action::WriteLocalFirmware),
                                          testing::ValuesIn(kDecliningAnswers)),
                         [](const auto& info) {
                             // Wraps the tuple's first element in a TestParamInfo to reuse
                             // actionName(): clearing the count with "No clicked" becomes
                             // "ClearRollerCount_No_clicked".
                             std::string name = actionName({std::get<0>(info.param), info.index}) + "_" +
                                                std::get<1>(info.param).how;
                             // GoogleTest accepts only letters, digits and underscores in a test
                             // name.
                             for (char& c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });

// The answer belongs to the device the question named: the roller count of a device that left
// while the question was up, or of the one opened in its place, is not cleared.
TEST_F(Confirmations, ARollerCountQuestionOutlivingItsDeviceClearsNothing) {
    DeviceProfile second;
    second.name = "VORLASCAN R600";
    second.firmware = "R6393B0330";
    ASSERT_TRUE(start({DeviceProfile{}, second}));
    // Both devices must be listed first, or the later wait for a single entry could be met before
    // the unplugging.
    ASSERT_TRUE(waitUntil([this] { return child<QComboBox>("comboDevList")->count() == 2; }));
    setUserPrompts(nullptr);
    bool unplugged = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // waitUntil() runs inside the open question, so the window has dropped the first device
        // before Yes is clicked.
        unplugged = vlsane_test_unplug("VORLASCAN R500") == 0 &&
                    waitUntil([this] { return child<QComboBox>("comboDevList")->count() == 1; });
        // Clicked whether or not the unplugging worked; otherwise the box would stay open and the
        // test would hang.
        box->button(QMessageBox::Yes)->click();
    });
    vlsane_test_clear_journal();
    child<QPushButton>("btnClearRollCount")->click();
    ASSERT_TRUE(unplugged);
    EXPECT_EQ(child<QComboBox>("comboDevList")->currentText(), QStringLiteral("VORLASCAN R600"));
    EXPECT_EQ(journalCount(kClearRollerCount), 0);
    // The second device's own count is on display, neither reset to 0 nor left from the first one.
    EXPECT_EQ(labelText("label_rollerCout"), QStringLiteral("roll count: 1200"));
}

} // namespace
