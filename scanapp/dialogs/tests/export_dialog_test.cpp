/*
 * Drives a real Dialog_Export through its widgets and checks the choices it reports afterwards and
 * the settings it stores. The tests set the starting configuration where they need one, show the
 * dialog on a temporary folder, then type into its own name edit, pick filters by index and
 * accept. What is typed goes from the dialog's edit to the hidden edit of the embedded
 * QFileDialog, where the filter's suffix is added, and comes back split into folder, name and
 * suffix. Settings have to be written before the dialog is constructed, since that is when the
 * tests expect them to take effect.
 */
#include "DialogTestSupport.h"
#include "Dialog_Export.h"
#include "EmbeddedFileDialog.h"
#include "FakeUserPrompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

class ExportDialog : public ConfigTest {
protected:
    // A function that returns a value cannot use ASSERT, so a wrong name or type is recorded here
    // with the widget's name and null still goes back to the caller.
    template <class W>
    W* child(Dialog_Export& dialog, const char* name) {
        W* found = dialog.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // As fixture members, these two outlive the dialogs, which are locals of the test bodies.
    FakeUserPrompts prompts;
    QTemporaryDir folder;
};

// Each test of this suite runs once per language, because finding Qt's own parts and matching
// filters must not depend on translated texts.
class ExportDialogLanguages : public ExportDialog, public testing::WithParamInterface<const char*> {};

TEST_P(ExportDialogLanguages, OurNameEditFeedsTheFileDialogAndReturnAcceptsOnce) {
    Language language(QString::fromLatin1(GetParam()));
    // Ten pages with the zero-based pages 2 and 4 selected; choosing all pages must therefore
    // override the selection.
    Dialog_Export dialog(10, {2, 4});
    QFileDialog* fileDialog = dialog.embeddedFileDialog();
    fileDialog->setDirectory(folder.path());
    dialog.show();
    // Qt's own parts are found by name and role, whatever the language.
    QLineEdit* ownEdit = fileDialogNameEdit(fileDialog);
    ASSERT_NE(ownEdit, nullptr);
    ASSERT_NE(fileDialogAcceptButton(fileDialog), nullptr);
    ASSERT_NE(fileDialogListView(fileDialog), nullptr);
    QLineEdit* nameEdit = dialog.fileNameEdit();
    ASSERT_NE(nameEdit, nullptr);
    EXPECT_TRUE(nameEdit->isVisible());
    EXPECT_FALSE(ownEdit->isVisible());

    // Filter 6 is the TIFF entry, which allows several pages in one file, so the box below can be
    // ticked.
    chooseFilter(fileDialog, 6);
    child<QCheckBox>(dialog, "check_saveAsMulti")->setChecked(true);
    child<QRadioButton>(dialog, "radio_allPages")->setChecked(true);
    nameEdit->setFocus();
    QTest::keyClicks(nameEdit, QStringLiteral("scan"));
    // The hidden edit carries the suffix while the visible one keeps the bare name the user typed.
    EXPECT_EQ(ownEdit->text(), QStringLiteral("scan.tif"));
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    QTest::keyClick(nameEdit, Qt::Key_Return);
    // Lets queued work run before counting, so that a second acceptance caused by the same Return
    // key would show up.
    QCoreApplication::processEvents();
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(dialog.getSavePath(), folder.path() + QLatin1Char('/'));
    EXPECT_EQ(dialog.getSaveName(), QStringLiteral("scan"));
    EXPECT_EQ(dialog.getSaveSuffix(), QStringLiteral(".tif"));
    EXPECT_TRUE(dialog.isSaveAsMulti());
    EXPECT_FALSE(dialog.isOcr());
    EXPECT_EQ(dialog.getPageList(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(getCfgInt("export", "suffix", -1), 6);
    // The stored export type is 1 for all pages; the other tests show 0 for the chosen pages and 2
    // for nominated ones.
    EXPECT_EQ(getCfgInt("export", "exportType", -1), 1);
    EXPECT_EQ(getCfgInt("export", "saveAsMulti", -1), 1);
}

TEST_P(ExportDialogLanguages, ANameWithTheFormatsSuffixInAnotherCaseLosesIt) {
    Language language(QString::fromLatin1(GetParam()));
    Dialog_Export dialog(10, {2, 4});
    dialog.embeddedFileDialog()->setDirectory(folder.path());
    dialog.show();
    chooseFilter(dialog.embeddedFileDialog(), 0);
    QTest::keyClicks(dialog.fileNameEdit(), QStringLiteral("scan.JPG"));
    // The suffix is recognised whatever its case, so the text does not become "scan.JPG.jpg". On
    // acceptance the typed ".JPG" is cut off and the filter's own ".jpg" is reported instead.
    EXPECT_EQ(fileDialogNameEdit(dialog.embeddedFileDialog())->text(), QStringLiteral("scan.JPG"));
    fileDialogAcceptButton(dialog.embeddedFileDialog())->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.getSaveName(), QStringLiteral("scan"));
    EXPECT_EQ(dialog.getSaveSuffix(), QStringLiteral(".jpg"));
    EXPECT_EQ(dialog.getPageList(), (std::vector<int>{2, 4}));
    EXPECT_EQ(getCfgInt("export", "exportType", -1), 0);
}

// The name is completed again when the filter changes: "scan" typed under filter 0 has to end as
// "scan.tif" under filter 6, without a trace of the first suffix.
TEST_P(ExportDialogLanguages, AFilterChosenAfterTypingGivesTheNameItsSuffix) {
    Language language(QString::fromLatin1(GetParam()));
    Dialog_Export dialog(1, {0});
    dialog.embeddedFileDialog()->setDirectory(folder.path());
    dialog.show();
    chooseFilter(dialog.embeddedFileDialog(), 0);
    QTest::keyClicks(dialog.fileNameEdit(), QStringLiteral("scan"));
    chooseFilter(dialog.embeddedFileDialog(), 6);
    EXPECT_EQ(fileDialogNameEdit(dialog.embeddedFileDialog())->text(), QStringLiteral("scan.tif"));
    fileDialogAcceptButton(dialog.embeddedFileDialog())->click();
    EXPECT_EQ(dialog.getSaveName(), QStringLiteral("scan"));
    EXPECT_EQ(dialog.getSaveSuffix(), QStringLiteral(".tif"));
}

INSTANTIATE_TEST_SUITE_P(Languages, ExportDialogLanguages, testing::Values("zh_EN", "zh_CN"));

// The order of the filters matters here. The stored tick is honoured at the start, filter 1 clears
// and disables the box, and filter 6 enables it again without bringing the tick back.
TEST_F(ExportDialog, FiltersSetTheMultiPageBoxAndTheOptionButton) {
    setCfgInt("export", "saveAsMulti", 1);
    setCfgInt("export", "suffix", 7);
    Dialog_Export dialog(3, {0});
    auto* multi = child<QCheckBox>(dialog, "check_saveAsMulti");
    auto* option = child<QPushButton>(dialog, "btn_option");
    EXPECT_TRUE(multi->isEnabled());
    EXPECT_TRUE(multi->isChecked());
    EXPECT_TRUE(option->isEnabled());
    chooseFilter(dialog.embeddedFileDialog(), 1);
    EXPECT_FALSE(multi->isEnabled());
    EXPECT_FALSE(multi->isChecked());
    EXPECT_FALSE(option->isEnabled());
    chooseFilter(dialog.embeddedFileDialog(), 6);
    EXPECT_TRUE(multi->isEnabled());
    EXPECT_FALSE(multi->isChecked());
    EXPECT_TRUE(option->isEnabled());
    // Filter 12 stands for a recognised format, so the dialog reports text recognition along with
    // the suffix.
    chooseFilter(dialog.embeddedFileDialog(), 12);
    EXPECT_TRUE(dialog.isOcr());
    EXPECT_EQ(dialog.getSaveSuffix(), QStringLiteral(".rtf"));
}

TEST_F(ExportDialog, NominatedPagesWarnUntilTheTextIsValidAndFallBackToTheSelection) {
    setCfgInt("export", "exportType", 2);
    Dialog_Export dialog(10, {2, 4});
    dialog.embeddedFileDialog()->setDirectory(folder.path());
    dialog.show();
    auto* warning = child<QLabel>(dialog, "lab_warning");
    auto* range = child<QLineEdit>(dialog, "lineEdit_nominatePages");
    EXPECT_TRUE(child<QRadioButton>(dialog, "radio_nominatedPages")->isChecked());
    EXPECT_TRUE(warning->isVisible());
    EXPECT_EQ(warning->text(), QStringLiteral("Input is not valid.\nPage range will be 'Chosen Pages'."));
    range->setText(QStringLiteral("1,3,6"));
    EXPECT_FALSE(warning->isVisible());
    // A descending range counts as invalid, so the warning returns after the valid "1,3,6" had
    // hidden it.
    range->setText(QStringLiteral("6-3"));
    EXPECT_TRUE(warning->isVisible());
    // Typed rather than set, because a QLineEdit can refuse keystrokes while setText bypasses its
    // validator. Neither character may enter the field.
    QTest::keyClicks(range, QStringLiteral("x;"));
    EXPECT_EQ(range->text(), QStringLiteral("6-3"));
    // The warning belongs to the nominated choice: another choice hides it although the bad text
    // stays, and coming back shows it again.
    child<QRadioButton>(dialog, "radio_chosenPages")->setChecked(true);
    EXPECT_FALSE(warning->isVisible());
    EXPECT_FALSE(range->isEnabled());
    child<QRadioButton>(dialog, "radio_nominatedPages")->setChecked(true);
    EXPECT_TRUE(warning->isVisible());

    QTest::keyClicks(dialog.fileNameEdit(), QStringLiteral("out"));
    fileDialogAcceptButton(dialog.embeddedFileDialog())->click();
    // Accepting with "6-3" still in the field falls back to the selected pages, yet the stored
    // export type stays 2, the user's choice.
    EXPECT_EQ(dialog.getPageList(), (std::vector<int>{2, 4}));
    EXPECT_EQ(getCfgInt("export", "exportType", -1), 2);
}

TEST_F(ExportDialog, AFilterOutsideTheTableMeansNoFlagsAndNoSuffix) {
    setCfgInt("export", "suffix", 6);
    setCfgInt("export", "saveAsMulti", 1);
    Dialog_Export dialog(2, {0});
    dialog.embeddedFileDialog()->setDirectory(folder.path());
    dialog.show();
    // The slot is called directly with a filter that is not among the dialog's entries, so no
    // index can be found for it.
    dialog.on_filterSelected(QStringLiteral("Anything(*.xyz)"));
    EXPECT_FALSE(child<QCheckBox>(dialog, "check_saveAsMulti")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(dialog, "check_saveAsMulti")->isChecked());
    EXPECT_FALSE(child<QPushButton>(dialog, "btn_option")->isEnabled());
    EXPECT_FALSE(dialog.isOcr());
    QTest::keyClicks(dialog.fileNameEdit(), QStringLiteral("name.tif"));
    fileDialogAcceptButton(dialog.embeddedFileDialog())->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // With no suffix known for the filter, nothing is cut from the name, and ".tif" stays part of
    // it.
    EXPECT_EQ(dialog.getSaveName(), QStringLiteral("name.tif"));
    EXPECT_EQ(dialog.getSaveSuffix(), QString());
    // The unknown filter is stored as -1. The default of -100 tells that stored value from a
    // missing key.
    EXPECT_EQ(getCfgInt("export", "suffix", -100), -1);
}

} // namespace
