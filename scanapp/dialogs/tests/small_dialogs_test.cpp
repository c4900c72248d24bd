/*
 * Drives the small dialogs through their own child widgets, found by object name, and checks the
 * dialog result, the public answer fields and the settings left behind. No dialog is run with
 * exec(): a test clicks a button or sends a key, and then reads result() directly. Settings pass
 * between dialogs through the configuration, so several tests store a value, build a dialog from
 * it, press Ok or Cancel and read the value back. The tables of cases cover stored positions and
 * file formats, including values outside the expected range.
 */
#include "DialogTestSupport.h"
#include "Dialog_Input.h"
#include "Dialog_InsertIndex.h"
#include "Dialog_SaveMessageBox.h"
#include "Dialog_WriteSettings.h"
#include "FakeUserPrompts.h"
#include "shared/SaveParams.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <functional>
#include <ostream>

namespace {

// The name must exist in the form. A missing one is reported, but the null pointer is still
// returned, and callers use it at once.
template <class W>
W* child(QWidget& parent, const char* name) {
    W* found = parent.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

using InputDialog = ConfigTest;

TEST_F(InputDialog, RefusesAnEmptyTextAndAcceptsBlanks) {
    FakeUserPrompts prompts;
    Dialog_Input input;
    input.setText(QString());
    child<QPushButton>(input, "pushButton")->click();
    // Rejected is also the result a new dialog starts with, so the recorded prompt on the next
    // line is what shows that the click was handled and refused.
    EXPECT_EQ(input.result(), QDialog::Rejected);
    EXPECT_EQ(prompts.shownTexts(), QStringList{"The content can not be empty"});

    input.setText(QStringLiteral("   "));
    // Setting the text also selects it, so that typing replaces it.
    EXPECT_EQ(child<QLineEdit>(input, "lineEdit")->selectedText(), QStringLiteral("   "));
    child<QPushButton>(input, "pushButton")->click();
    EXPECT_EQ(input.result(), QDialog::Accepted);
    EXPECT_EQ(input.getText(), QStringLiteral("   "));
}

// The stored setting, the radio button it must check, and the id the dialog must then hold and
// write back.
struct InsertCase {
    int stored; // -1: no setting yet
    const char* checked;
    int id;
};

// GoogleTest finds this by argument type and prints it for a failing case instead of the raw bytes
// of the struct.
void PrintTo(const InsertCase& c, std::ostream* os) {
    *os << "stored " << c.stored;
}

class InsertIndexDialog : public ConfigTest, public testing::WithParamInterface<InsertCase> {};

TEST_P(InsertIndexDialog, ChecksTheStoredPositionAndOkWritesItBack) {
    const InsertCase& c = GetParam();
    if (c.stored >= 0) setCfgInt("insertScan", "insertType", c.stored);
    Dialog_InsertIndex dialog;
    EXPECT_TRUE(child<QRadioButton>(dialog, c.checked)->isChecked());
    EXPECT_EQ(dialog.id, c.id);
    child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // -100 is the fallback for a missing setting and matches no case, so a value that was not
    // written cannot pass. The row that starts without a setting must end with 3.
    EXPECT_EQ(getCfgInt("insertScan", "insertType", -100), c.id);
}

// The last row shows an unknown position: 7 checks "last" like the default does, but the id stays
// 7 and is written back unchanged instead of becoming 3.
INSTANTIATE_TEST_SUITE_P(Table, InsertIndexDialog,
                         testing::Values(InsertCase{-1, "rbtn_last", 3}, InsertCase{0, "rbtn_first", 0},
                                         InsertCase{1, "rbtn_beforeCurr", 1},
                                         InsertCase{2, "rbtn_afterCurr", 2}, InsertCase{7, "rbtn_last", 7}));

// This shares the fixture with the table tests but has no parameter, so GetParam() must not be
// called here.
TEST_F(InsertIndexDialog, AClickedPositionIsRememberedAndCancelWritesNothing) {
    {
        // The first dialog is gone before the next is built, so the position can only reach it
        // through the stored setting.
        Dialog_InsertIndex dialog;
        child<QRadioButton>(dialog, "rbtn_beforeCurr")->click();
        child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
        EXPECT_EQ(dialog.id, 1);
    }
    Dialog_InsertIndex next;
    EXPECT_TRUE(child<QRadioButton>(next, "rbtn_beforeCurr")->isChecked());
    child<QRadioButton>(next, "rbtn_first")->click();
    child<QDialogButtonBox>(next, "buttonBox")->button(QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(next.result(), QDialog::Rejected);
    // The click on "first" before Cancel must not replace the 1 stored by the earlier Ok.
    EXPECT_EQ(getCfgInt("insertScan", "insertType", -100), 1);
}

// Yes, Yes to All and No answer; Cancel, Escape and the close button reject, so that the page and its
// edits stay.
TEST(SaveMessageBox, EachButtonGivesItsAnswerAndCancelEscapeAndClosingReject) {
    const struct {
        const char* how;
        std::function<void(Dialog_SaveMessageBox&)> act;
        int answer;
        int result;
    } cases[] = {
        {"yes", [](Dialog_SaveMessageBox& b) { child<QPushButton>(b, "pbtn_yes")->click(); },
         Dialog_SaveMessageBox::Yes, QDialog::Accepted},
        {"yes to all", [](Dialog_SaveMessageBox& b) { child<QPushButton>(b, "pbtn_yesToAll")->click(); },
         Dialog_SaveMessageBox::YesToAll, QDialog::Accepted},
        {"no", [](Dialog_SaveMessageBox& b) { child<QPushButton>(b, "pbtn_No")->click(); },
         Dialog_SaveMessageBox::No, QDialog::Accepted},
        {"cancel", [](Dialog_SaveMessageBox& b) { child<QPushButton>(b, "pbtn_cancel")->click(); },
         Dialog_SaveMessageBox::Cancel, QDialog::Rejected},
        {"escape", [](Dialog_SaveMessageBox& b) { QTest::keyClick(&b, Qt::Key_Escape); },
         Dialog_SaveMessageBox::Cancel, QDialog::Rejected},
        {"closed", [](Dialog_SaveMessageBox& b) { b.close(); }, Dialog_SaveMessageBox::Cancel,
         QDialog::Rejected},
    };
    for (const auto& c : cases) {
        Dialog_SaveMessageBox box;
        // The box must be visible first: QDialog turns a close into a rejection only while it is
        // shown, and the later check that it is hidden would otherwise prove nothing.
        box.show();
        // -1 is neither Accepted nor Rejected. Without it the rejecting cases would pass on the
        // initial result of 0 even if nothing had happened.
        box.setResult(-1);
        c.act(box);
        EXPECT_EQ(box.answer, c.answer) << c.how;
        EXPECT_EQ(box.result(), c.result) << c.how;
        EXPECT_FALSE(box.isVisible()) << c.how;
    }
    Dialog_SaveMessageBox box;
    EXPECT_EQ(child<QLabel>(box, "label")->text(), QStringLiteral("modified, save it?"));
    EXPECT_EQ(child<QPushButton>(box, "pbtn_cancel")->text(), QStringLiteral("Cancel"));
}

// Which group of controls a format number shows; both flags are false for a format that has
// neither.
struct SettingsCase {
    int format;
    bool tiffShown;
    bool jpegShown;
};

void PrintTo(const SettingsCase& c, std::ostream* os) {
    *os << "format " << c.format;
}

class WriteSettingsDialog : public ConfigTest, public testing::WithParamInterface<SettingsCase> {};

TEST_P(WriteSettingsDialog, ShowsTheControlsOfItsFormatAndOkWritesAllFour) {
    const SettingsCase& c = GetParam();
    Dialog_WriteSettings dialog(c.format);
    // The dialog is not shown in this test, so isVisible() would be false for every control.
    // isVisibleTo() tells whether the control would appear if the dialog were shown.
    for (const char* name :
         {"lab_tif_bw", "cbox_tif_bw", "lab_tif_color", "cbox_tif_color", "spin_tif_quality"})
        EXPECT_EQ(child<QWidget>(dialog, name)->isVisibleTo(&dialog), c.tiffShown) << name;
    for (const char* name :
         {"lab_slider_jpg_low", "lab_slider_jpg_high", "slider_jpg_quality", "spin_jpg_quality"})
        EXPECT_EQ(child<QWidget>(dialog, name)->isVisibleTo(&dialog), c.jpegShown) << name;
    EXPECT_TRUE(child<QWidget>(dialog, "lab_jpg_quality")->isVisibleTo(&dialog));

    // First use: the defaults, the TIFF quality disabled until JPEG is chosen for colour pages.
    EXPECT_EQ(child<QSlider>(dialog, "slider_jpg_quality")->value(), 80);
    EXPECT_EQ(child<QComboBox>(dialog, "cbox_tif_bw")->currentIndex(), 1);
    auto* color = child<QComboBox>(dialog, "cbox_tif_color");
    auto* tiffQuality = child<QSpinBox>(dialog, "spin_tif_quality");
    EXPECT_EQ(color->currentIndex(), 1);
    EXPECT_FALSE(tiffQuality->isEnabled());
    // Index 2 is the one choice that enables the TIFF quality; 1 and 0 both leave it disabled. The
    // steps go 1, 2, 0, 2 to check the change in both directions.
    color->setCurrentIndex(2);
    EXPECT_TRUE(tiffQuality->isEnabled());
    color->setCurrentIndex(0);
    EXPECT_FALSE(tiffQuality->isEnabled());
    color->setCurrentIndex(2);
    tiffQuality->setValue(55);

    // The slider and the spin box are linked, so moving one must set the other.
    child<QSlider>(dialog, "slider_jpg_quality")->setValue(33);
    EXPECT_EQ(child<QSpinBox>(dialog, "spin_jpg_quality")->value(), 33);
    child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    // The four values are written whatever the format shows. With format 0 the TIFF controls are
    // hidden, yet 2 and 55 still reach the settings. The black-and-white choice was not touched
    // and keeps its default of 1.
    const SaveParams written = readSaveParams();
    EXPECT_EQ(written.jpegQuality, 33);
    EXPECT_EQ(written.tiffCompBW, 1);
    EXPECT_EQ(written.tiffCompClr, 2);
    EXPECT_EQ(written.tiffQuality, 55);
}

INSTANTIATE_TEST_SUITE_P(Table, WriteSettingsDialog,
                         testing::Values(SettingsCase{0, false, true}, SettingsCase{2, false, false},
                                         SettingsCase{6, true, false}, SettingsCase{7, false, true},
                                         SettingsCase{8, false, true}, SettingsCase{9, false, false},
                                         SettingsCase{12, false, false}));

TEST_F(WriteSettingsDialog, StoredValuesOutOfRangeShowAsNoChoiceAndTheNearestQuality) {
    // The qualities 150 and 101 are limited to 100, while the choices 5 and -2 match no entry and
    // become -1, meaning nothing selected.
    writeSaveParams({150, 5, -2, 101});
    Dialog_WriteSettings dialog(6);
    EXPECT_EQ(child<QComboBox>(dialog, "cbox_tif_bw")->currentIndex(), -1);
    EXPECT_EQ(child<QComboBox>(dialog, "cbox_tif_color")->currentIndex(), -1);
    EXPECT_EQ(child<QSpinBox>(dialog, "spin_tif_quality")->value(), 100);
    // Ok writes what the controls show, so the out-of-range values are replaced in the settings
    // even though the user changed nothing.
    child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    const SaveParams written = readSaveParams();
    EXPECT_EQ(written.jpegQuality, 100);
    EXPECT_EQ(written.tiffCompBW, -1);
    EXPECT_EQ(written.tiffCompClr, -1);
    EXPECT_EQ(written.tiffQuality, 100);
}

TEST_F(WriteSettingsDialog, CancelWritesNothing) {
    Dialog_WriteSettings dialog(0);
    child<QSlider>(dialog, "slider_jpg_quality")->setValue(10);
    child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Cancel)->click();
    // The fallback comes back, which shows that the setting was not created at all, not even with
    // its default.
    EXPECT_EQ(getCfgInt("saveParam", "jpegQuality", -100), -100);
}

} // namespace

namespace {

// Titles that the forms leave as "Dialog" for the catalogues to name.
TEST(DialogTitles, TheCataloguesNameTheExportProgressAndTheSavePrompt) {
    const struct {
        const char* language;
        const char* exportProgress;
        const char* savePrompt;
    } cases[] = {{"zh_EN", "Export progress", "Ask"}, {"zh_CN", "导出进度", "询问"}};
    for (const auto& c : cases) {
        // The language has to be in place before the prompt is built, since the prompt takes its
        // title then. Being declared first, it also outlives the prompt in each pass.
        Language language(QString::fromLatin1(c.language));
        // The export title is looked up directly by context and source text, so that dialog need
        // not be built.
        EXPECT_EQ(QCoreApplication::translate("Dialog_ExportImageFile", "Dialog"),
                  QString::fromUtf8(c.exportProgress))
            << c.language;
        Dialog_SaveMessageBox prompt;
        EXPECT_EQ(prompt.windowTitle(), QString::fromUtf8(c.savePrompt)) << c.language;
    }
}

} // namespace
