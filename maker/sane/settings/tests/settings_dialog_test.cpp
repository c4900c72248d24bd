// The simulated scanner's settings window on screen (offscreen): what it offers, in both
// languages, and what its buttons answer.
#include "SettingsDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace {

// The window starts with colour, 200 dpi, one side and A4. The List spells out its items, the
// Range gives minimum, maximum and step, and the Bool needs no items.
vlsane::SettingsRequest deviceRequest(bool mayScan) {
    vlsane::SettingsRequest request;
    request.device = "VORLASCAN R700";
    request.mayScan = mayScan;
    request.choices = {{vlsane::SettingColorMode, vlsane::SettingsChoice::List, 2, {0, 1, 2}},
                       {vlsane::SettingResolution, vlsane::SettingsChoice::Range, 200, {100, 600, 50}},
                       {vlsane::SettingDuplex, vlsane::SettingsChoice::Bool, 0, {}},
                       {vlsane::SettingPaperSize, vlsane::SettingsChoice::List, 1, {1, 3, 5}}};
    return request;
}

QStringList itemTexts(const QComboBox* box) {
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

class SettingsWindow : public ::testing::Test {
protected:
    // The application outlives the fixture, so the catalogue is taken out here to keep its texts
    // from reaching the next test. It is null in tests that never asked for one.
    void TearDown() override {
        if (catalogue_) QApplication::removeTranslator(catalogue_.get());
    }
    // Call it before the dialog is made: the constructor fetches its texts once, and a catalogue
    // installed later would not change them.
    void useCatalogue(const char* file) {
        catalogue_ = std::make_unique<QTranslator>();
        ASSERT_TRUE(catalogue_->load(QString::fromLatin1(file)));
        QApplication::installTranslator(catalogue_.get());
    }
    // The names come from addChoice, which joins the setting's key and "Box"; a setting that was
    // not offered gives null.
    static QComboBox* box(const QDialog& dialog, const char* name) {
        return dialog.findChild<QComboBox*>(QString::fromLatin1(name));
    }

    std::unique_ptr<QTranslator> catalogue_;
};

TEST_F(SettingsWindow, OffersTheDevicesOptionsWithTheCurrentOnesShown) {
    useCatalogue(":/translation/vlsane_settings_zh_EN.qm");
    SettingsDialog dialog(deviceRequest(true));
    // Needed for the buttons' isVisible below, which is false as long as their window is not
    // shown.
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Scan settings - VORLASCAN R700"));
    ASSERT_NE(box(dialog, "colorModeBox"), nullptr);
    EXPECT_EQ(
        itemTexts(box(dialog, "colorModeBox")),
        (QStringList{QStringLiteral("Black and white"), QStringLiteral("Grey"), QStringLiteral("Colour")}));
    EXPECT_EQ(box(dialog, "colorModeBox")->currentText(), QStringLiteral("Colour"));
    // (600 - 100) / 50 + 1 = 11 lies under the limit of 64, so the step is not widened, and 200 is
    // on the steps, so no extra entry joins.
    EXPECT_EQ(box(dialog, "resolutionBox")->count(), 11) << "100 to 600 dpi in steps of 50";
    EXPECT_EQ(box(dialog, "resolutionBox")->currentText(), QStringLiteral("200 dpi"));
    EXPECT_EQ(itemTexts(box(dialog, "duplexBox")),
              (QStringList{QStringLiteral("One side"), QStringLiteral("Both sides")}));
    EXPECT_EQ(itemTexts(box(dialog, "paperSizeBox")),
              (QStringList{QStringLiteral("A4 (210 x 297 mm)"), QStringLiteral("Letter (8.5 x 11 in)"),
                           QStringLiteral("A5 (148 x 210 mm)")}));
    for (const char* button : {"scanButton", "okButton", "cancelButton"}) {
        const auto* shown = dialog.findChild<QPushButton*>(QString::fromLatin1(button));
        ASSERT_NE(shown, nullptr) << button;
        EXPECT_TRUE(shown->isVisible()) << button;
    }
}

TEST_F(SettingsWindow, SpeaksChinese) {
    useCatalogue(":/translation/vlsane_settings_zh_CN.qm");
    // Not shown, as the texts are set by the constructor already.
    SettingsDialog dialog(deviceRequest(true));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("扫描设置 - VORLASCAN R700"));
    EXPECT_EQ(itemTexts(box(dialog, "colorModeBox")),
              (QStringList{QStringLiteral("黑白"), QStringLiteral("灰度"), QStringLiteral("彩色")}));
    EXPECT_EQ(itemTexts(box(dialog, "duplexBox")),
              (QStringList{QStringLiteral("单面"), QStringLiteral("双面")}));
    EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("okButton"))->text(), QStringLiteral("确定"));
    EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("cancelButton"))->text(), QStringLiteral("取消"));
    EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("scanButton"))->text(), QStringLiteral("扫描"));
}

// Runs without a catalogue: play finds settings by key and buttons by script word, so the texts
// shown do not matter. The expected values stand in key order, the order in which answer returns
// them.
TEST_F(SettingsWindow, TheButtonsAnswerWithTheChoices) {
    struct Case {
        const char* script;
        bool mayScan;
        vlsane::SettingsAnswer::Action action;
        std::vector<std::pair<std::string, int32_t>> values;
    };
    // Settings a script leaves alone come back with their current value, as paperSize 1 and
    // resolution 200 do in the scan case. The last three scripts cannot be played and end as
    // Cancel through the reject below.
    const Case cases[] = {
        {"colorMode=1 resolution=300 paperSize=5 accept",
         false,
         vlsane::SettingsAnswer::Accept,
         {{"colorMode", 1}, {"duplex", 0}, {"paperSize", 5}, {"resolution", 300}}},
        {"colorMode=0 duplex=1 scan",
         true,
         vlsane::SettingsAnswer::Scan,
         {{"colorMode", 0}, {"duplex", 1}, {"paperSize", 1}, {"resolution", 200}}},
        {"colorMode=0 cancel", true, vlsane::SettingsAnswer::Cancel, {}},
        {"scan", false, vlsane::SettingsAnswer::Cancel, {}},                 // no Scan button
        {"paperSize=4 accept", true, vlsane::SettingsAnswer::Cancel, {}},    // legal is not offered
        {"resolution=275 accept", true, vlsane::SettingsAnswer::Cancel, {}}, // off the steps
    };
    for (const Case& c : cases) {
        SettingsDialog dialog(deviceRequest(c.mayScan));
        dialog.show();
        // Does what the program itself does with a script it cannot play.
        if (!dialog.play(QString::fromLatin1(c.script))) dialog.reject();
        const vlsane::SettingsAnswer answer = dialog.answer();
        EXPECT_EQ(answer.action, c.action) << c.script;
        EXPECT_EQ(answer.values, c.values) << c.script;
        // The click closes the window within play, so no event loop has to run before this check.
        EXPECT_FALSE(dialog.isVisible()) << c.script;
    }
}

TEST_F(SettingsWindow, ClosingTheWindowCancels) {
    SettingsDialog dialog(deviceRequest(true));
    dialog.show();
    // A pick is made first to show that a changed value is dropped too when the window is
    // cancelled.
    ASSERT_TRUE(dialog.choose("colorMode", 0));
    // QDialog turns the close of a visible window into reject, hence the show above.
    dialog.close();
    EXPECT_EQ(dialog.answer().action, vlsane::SettingsAnswer::Cancel);
    EXPECT_TRUE(dialog.answer().values.empty());
}

// The driver takes the answer at its last word; the program closes its descriptor once it is written,
// so neither a slow end nor anything the program started keeps it from the driver.
TEST_F(SettingsWindow, TheAnswerIsWrittenAndItsDescriptorClosedAsTheWindowCloses) {
    struct Case {
        const char* how;
        std::function<void(SettingsDialog&)> close;
        std::string answer;
    };
    // Expected is one "set" line for each setting in key order and then the action's word; a
    // cancel carries its word alone.
    const Case cases[] = {
        {"OK", [](SettingsDialog& d) { ASSERT_TRUE(d.play(QStringLiteral("colorMode=1 accept"))); },
         "set colorMode 1\nset duplex 0\nset paperSize 1\nset resolution 200\naccept\n"},
        {"the title bar's close", [](SettingsDialog& d) { d.close(); }, "cancel\n"},
    };
    for (const Case& c : cases) {
        int ends[2];
        // Non-blocking, so that a write end left open makes the read below fail at once instead of
        // hanging the test. Close-on-exec is not asked for here, so the flag checked next can only
        // come from answerTo.
        ASSERT_EQ(::pipe2(ends, O_NONBLOCK), 0);
        SettingsDialog dialog(deviceRequest(true));
        dialog.answerTo(ends[1]);
        EXPECT_TRUE(::fcntl(ends[1], F_GETFD) & FD_CLOEXEC) << c.how << ": not handed to programs it starts";
        dialog.show();
        c.close(dialog);
        // Read while the dialog still lives: the write end is closed already, so the pipe ends.
        std::string text;
        char buffer[256];
        ssize_t got = 0;
        // Ends with 0 at the end of the pipe, which needs the write end closed, and with -1 when
        // the pipe is empty but still open.
        while ((got = ::read(ends[0], buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<size_t>(got));
        EXPECT_EQ(got, 0) << c.how << ": the descriptor is still open";
        EXPECT_EQ(text, c.answer) << c.how;
        EXPECT_TRUE(dialog.answerWritten()) << c.how;
        ::close(ends[0]);
        // Only when the dialog did not close it: the number could otherwise belong to another
        // descriptor by now.
        if (got != 0) ::close(ends[1]);
    }
}

} // namespace

int main(int argc, char** argv) {
    // Set before the application is made, because Qt picks its platform plugin then; the tests
    // need no display this way.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    // Has to exist before any widget is made, and outlives them all as the tests run inside its
    // scope.
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
