/*
 * Drives the save dialog, and the name fields of the export and batch scan dialogs, through their
 * real widgets with typed keys and clicks. Message boxes go to FakeUserPrompts, which records each
 * one and supplies the scripted answer, so no test waits for a user. What a choice leaves behind
 * is then read from the dialog, from the settings or from a temporary folder. Settings and the
 * language have to be in place before a dialog is built, so the tests prepare them first.
 */
#include "DialogTestSupport.h"
#include "Dialog_AquireInto.h"
#include "Dialog_Export.h"
#include "Dialog_SaveAs.h"
#include "EmbeddedFileDialog.h"
#include "FakeUserPrompts.h"
#include "shared/DocumentsFolder.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Runs each test once per language. WithParamInterface adds the parameter alone, because
// ConfigTest already brings the test base class and TestWithParam would bring a second one.
class SaveAsDialog : public ConfigTest, public testing::WithParamInterface<const char*> {
protected:
    // A fixture member outlives the dialogs, which are locals of the test bodies, so a box raised
    // at any point of a dialog's life still meets the fake.
    FakeUserPrompts prompts;
    QTemporaryDir folder;
};

TEST_P(SaveAsDialog, TypedNameGetsTheFiltersSuffixAndTheChoiceIsRemembered) {
    // Declared before the dialog so that the language is set while the dialog builds its texts and
    // stays set until it is destroyed.
    Language language(QString::fromLatin1(GetParam()));
    // True opens the dialog as Save As, false as Save.
    Dialog_SaveAs dialog(true);
    dialog.setDirectory(folder.path());
    dialog.show();
    QFileDialog* fileDialog = dialog.fileDialog();
    QLineEdit* nameEdit = fileDialogNameEdit(fileDialog);
    QPushButton* accept = fileDialogAcceptButton(fileDialog);
    // These must stop the test, because the lines below use the pointers.
    ASSERT_NE(nameEdit, nullptr);
    ASSERT_NE(accept, nullptr);
    ASSERT_NE(fileDialogListView(fileDialog), nullptr);
    // The button belongs to the embedded file dialog, whose own texts have to be translated as
    // well as those around it.
    if (QByteArray(GetParam()) == "zh_CN") {
        EXPECT_NE(accept->text(), QStringLiteral("&Save"));
    }

    // Index 2 is the PNG filter, which is why "a" comes back as a.png and 2 is the remembered
    // value.
    chooseFilter(fileDialog, 2);
    QTest::keyClicks(nameEdit, QStringLiteral("a"));
    accept->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.getSavePath(), folder.path() + QStringLiteral("/a.png"));
    EXPECT_FALSE(dialog.isOcr());
    EXPECT_EQ(getCfgInt("saveAs", "suffix", -1), 2);
    // The fallback of -1 tells a stored 0 from a value that was never written.
    EXPECT_EQ(getCfgInt("saveAs", "subFolderByTime", -1), 0);
}

TEST_P(SaveAsDialog, ReturnInTheNameEditAcceptsOnceIntoADatedSubFolder) {
    Language language(QString::fromLatin1(GetParam()));
    Dialog_SaveAs dialog(false);
    // Replaces the clock before the choice is accepted, since the sub folder's name is taken from
    // it.
    dialog.now = [] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); };
    dialog.setDirectory(folder.path());
    dialog.findChild<QCheckBox*>(QStringLiteral("cbox_subFolder"))->setChecked(true);
    dialog.show();
    // One Return can reach both the file dialog and a button of the surrounding dialog, so the
    // number of acceptances is counted, not just the final result.
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    QLineEdit* nameEdit = fileDialogNameEdit(dialog.fileDialog());
    ASSERT_NE(nameEdit, nullptr);
    nameEdit->setFocus();
    QTest::keyClicks(nameEdit, QStringLiteral("page.jpg"));
    QTest::keyClick(nameEdit, Qt::Key_Return);
    // Lets a queued second acceptance arrive before the count is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(dialog.getSavePath(), folder.path() + QStringLiteral("/24-03-05 14.07.09/page.jpg"));
    // The dated folder exists as soon as the dialog is accepted, although no page has been written
    // yet.
    EXPECT_TRUE(QDir(folder.path() + QStringLiteral("/24-03-05 14.07.09")).exists());
    EXPECT_EQ(getCfgInt("saveAs", "subFolderByTime", -1), 1);
}

TEST_P(SaveAsDialog, ANameTypedWithoutSuffixIsAskedAboutUnderItsFinalName) {
    prompts.pressEnter = true; // an unscripted question is answered as Enter answers it: No
    Language language(QString::fromLatin1(GetParam()));
    const QString existing = folder.path() + QStringLiteral("/scan001.jpg");
    {
        // The enclosing block closes the file, and so flushes it, before the dialog looks at the
        // folder.
        QFile planted(existing);
        ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
        planted.write("the user's scan");
    }
    Dialog_SaveAs dialog(false);
    dialog.setDirectory(folder.path());
    dialog.show();
    QFileDialog* fileDialog = dialog.fileDialog();
    chooseFilter(fileDialog, 0);
    QLineEdit* nameEdit = fileDialogNameEdit(fileDialog);
    ASSERT_NE(nameEdit, nullptr);
    QTest::keyClicks(nameEdit, QStringLiteral("scan001"));
    // No, the default: the choice stays open, nothing is accepted.
    fileDialogAcceptButton(fileDialog)->click();
    ASSERT_EQ(prompts.questions.size(), 1u);
    // The question has to name the file that would be replaced. A check of the typed name alone
    // would look for scan001, find nothing and miss scan001.jpg.
    EXPECT_TRUE(prompts.questions[0].text.contains(QStringLiteral("scan001.jpg")))
        << prompts.questions[0].text.toStdString();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.getSavePath().isEmpty());
    EXPECT_TRUE(fileDialog->isVisible());
    // Yes: accepted, and the caller knows the file may be replaced.
    prompts.buttonAnswers = {QMessageBox::Yes};
    // Sets the whole text instead of typing keys, which would be added to whatever the refused
    // attempt left in the field.
    nameEdit->setText(QStringLiteral("scan001"));
    fileDialogAcceptButton(fileDialog)->click();
    // The list keeps the first question, so 2 means that this attempt asked exactly once more.
    EXPECT_EQ(prompts.questions.size(), 2u);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.getSavePath(), existing);
    EXPECT_TRUE(dialog.replacesExisting());
    QFile planted(existing);
    ASSERT_TRUE(planted.open(QIODevice::ReadOnly));
    // A Yes only records the permission to replace. The old contents must survive until the caller
    // really saves, or a failed save would cost the user the file.
    EXPECT_EQ(planted.readAll(), QByteArray("the user's scan"));
}

TEST_P(SaveAsDialog, AFreeNameIsNotAskedAbout) {
    Language language(QString::fromLatin1(GetParam()));
    Dialog_SaveAs dialog(true);
    dialog.setDirectory(folder.path());
    dialog.show();
    chooseFilter(dialog.fileDialog(), 0);
    QTest::keyClicks(fileDialogNameEdit(dialog.fileDialog()), QStringLiteral("scan002"));
    fileDialogAcceptButton(dialog.fileDialog())->click();
    EXPECT_TRUE(prompts.questions.empty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.replacesExisting());
}

// A "/" (or another character no file name may hold) typed or pasted into a name field is refused
// with one message, in the dialog's language, instead of vanishing without a word; the rest of the
// name stays as typed and nothing is saved by the refusal.
TEST_P(SaveAsDialog, ASlashInANameFieldIsRefusedWithAMessage) {
    Language language(QString::fromLatin1(GetParam()));
    const QString expected =
        QByteArray(GetParam()) == "zh_CN"
            ? QStringLiteral("文件名不能包含下列任何字符：\n\\ / : * ? \" < > |")
            : QStringLiteral("A file name cannot contain any of these characters:\n\\ / : * ? \" < > |");
    // Opens one of the dialogs and hands out its name field through the pointer. The dialog owns
    // that field, so the returned unique_ptr has to be kept for as long as the field is used.
    struct Field {
        const char* dialog;
        std::function<std::unique_ptr<QDialog>(QLineEdit**)> open;
    };
    const Field fields[] = {
        {"save as",
         [&](QLineEdit** edit) {
             auto dialog = std::make_unique<Dialog_SaveAs>(false);
             dialog->setDirectory(folder.path());
             *edit = fileDialogNameEdit(dialog->fileDialog());
             return std::unique_ptr<QDialog>(std::move(dialog));
         }},
        {"export",
         [&](QLineEdit** edit) {
             auto dialog = std::make_unique<Dialog_Export>(3, std::vector<int>{0});
             *edit = dialog->fileNameEdit();
             return std::unique_ptr<QDialog>(std::move(dialog));
         }},
        {"batch scan",
         [&](QLineEdit** edit) {
             auto dialog = std::make_unique<Dialog_AquireInto>();
             *edit = dialog->findChild<QLineEdit*>(QStringLiteral("lineEdit_fileName"));
             return std::unique_ptr<QDialog>(std::move(dialog));
         }},
    };
    for (const Field& field : fields) {
        // The prompts are shared by the three dialogs, so the counts below start from zero for
        // each.
        prompts.shown.clear();
        QLineEdit* edit = nullptr;
        std::unique_ptr<QDialog> dialog = field.open(&edit);
        ASSERT_NE(edit, nullptr) << field.dialog;
        dialog->show();
        edit->clear();
        // Ten characters with one slash give one message, and the keys after the slash are still
        // taken.
        QTest::keyClicks(edit, QStringLiteral("docs/page3"));
        QCoreApplication::processEvents();
        ASSERT_EQ(prompts.shown.size(), 1u) << field.dialog << ": one message for the refused key";
        EXPECT_EQ(prompts.shown[0].icon, QMessageBox::Warning);
        EXPECT_EQ(prompts.shown[0].text, expected) << field.dialog;
        EXPECT_FALSE(edit->text().contains(QLatin1Char('/'))) << field.dialog;

        // A pasted name with a separator is refused whole, with the message again.
        edit->clear();
        // Two forbidden characters in one paste must still give one message, which takes the count
        // from 1 to 2.
        QGuiApplication::clipboard()->setText(QStringLiteral("a/b:c"));
        edit->paste();
        QCoreApplication::processEvents();
        EXPECT_EQ(prompts.shown.size(), 2u) << field.dialog;
        EXPECT_EQ(edit->text(), QString()) << field.dialog;
        // Rejected is also the result a QDialog starts with, so this says that it was never
        // accepted.
        EXPECT_EQ(dialog->result(), QDialog::Rejected) << field.dialog;
    }
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Languages, SaveAsDialog, testing::Values("zh_EN", "zh_CN"));

using SaveAsFilters = ConfigTest;

TEST_F(SaveAsFilters, ARecognitionFilterComesBackAsOcrPdfAndSaveModeOffersTwelve) {
    // Save mode has filters 0 to 11, so a remembered 12 lies one past its end. It has to come back
    // as OCR->PDF and not as an empty selection.
    setCfgInt("saveAs", "suffix", 12);
    Dialog_SaveAs dialog(false);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Save"));
    EXPECT_EQ(dialog.fileDialog()->nameFilters().size(), 12);
    EXPECT_EQ(dialog.fileDialog()->selectedNameFilter(),
              QStringLiteral("OCR->PDF - Portable Document Format(*.pdf)"));
    EXPECT_TRUE(dialog.isOcr());
    Dialog_SaveAs saveAs(true);
    EXPECT_EQ(saveAs.windowTitle(), QStringLiteral("Save As"));
    EXPECT_EQ(saveAs.fileDialog()->nameFilters().size(), 13);
}

TEST_F(SaveAsFilters, OptionButtonFollowsTheFilterWhetherOpenedOnItOrChosen) {
    const struct {
        int stored;
        // Whether the option button is enabled right after construction, before any filter is
        // chosen by hand.
        bool atOpening;
    } cases[] = {{0, true}, {6, true}, {7, true}, {8, true}, {2, false}, {-4, true}};
    for (const auto& c : cases) {
        // Written before the dialog is built, because the dialog picks its opening filter from
        // this value.
        setCfgInt("saveAs", "suffix", c.stored);
        Dialog_SaveAs dialog(true);
        auto* option = dialog.findChild<QPushButton*>(QStringLiteral("btn_option"));
        EXPECT_EQ(option->isEnabled(), c.atOpening) << c.stored;
    }
    Dialog_SaveAs dialog(true);
    auto* option = dialog.findChild<QPushButton*>(QStringLiteral("btn_option"));
    // The expected states alternate, so a button stuck either way fails at the first or second
    // step.
    for (const auto& [filter, enabled] : {std::pair{7, true}, {9, false}, {8, true}, {12, false}}) {
        chooseFilter(dialog.fileDialog(), filter);
        EXPECT_EQ(option->isEnabled(), enabled) << filter;
    }
}

TEST_F(SaveAsFilters, AFilterOutsideTheListAppendsNoSuffix) {
    QTemporaryDir folder;
    Dialog_SaveAs dialog(true);
    dialog.setDirectory(folder.path());
    dialog.show();
    // Calls the slot directly with a filter the list does not hold, a state that picking from the
    // list cannot produce. The name must then stay as typed: "plain" ends up as /plain.
    dialog.on_filterSelected(QStringLiteral("Anything(*.xyz)"));
    EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("btn_option"))->isEnabled());
    EXPECT_FALSE(dialog.isOcr());
    QTest::keyClicks(fileDialogNameEdit(dialog.fileDialog()), QStringLiteral("plain"));
    fileDialogAcceptButton(dialog.fileDialog())->click();
    EXPECT_EQ(dialog.getSavePath(), folder.path() + QStringLiteral("/plain"));
}

// A save's chooser opens in Documents before any save of the run (never in the folder the program
// was started from), then in the folder of the last save, whether by Save or Save As.
TEST_F(SaveAsFilters, OpensInDocumentsThenWhereTheLastSaveWent) {
    const QString documents = QString::fromStdString(documentsFolderBytes());
    ASSERT_FALSE(documents.isEmpty());
    // The folder may not exist yet on a test machine, and a missing folder could not be opened by
    // the chooser.
    ASSERT_TRUE(QDir().mkpath(documents));
    QTemporaryDir folder;
    {
        // A remembered folder that has gone counts as none.
        QTemporaryDir gone;
        // The temporary folder is deleted at the end of this block while its path stays
        // remembered.
        rememberChooserFolder(QStringLiteral("save"), gone.path());
    }
    // If both were the same folder, the first check below could not tell Documents from the
    // working directory.
    ASSERT_NE(QDir::currentPath(), QDir(documents).absolutePath());
    const auto openedIn = [](Dialog_SaveAs& dialog) {
        return dialog.fileDialog()->directory().absolutePath();
    };
    {
        Dialog_SaveAs save(false);
        EXPECT_EQ(openedIn(save), QDir(documents).absolutePath());
        save.setDirectory(folder.path());
        save.show();
        QTest::keyClicks(fileDialogNameEdit(save.fileDialog()), QStringLiteral("page"));
        fileDialogAcceptButton(save.fileDialog())->click();
        ASSERT_EQ(save.result(), QDialog::Accepted);
    }
    // The save above was made in Save mode, so the pass with true shows that Save As shares the
    // same remembered folder.
    for (const bool copy : {false, true}) {
        Dialog_SaveAs next(copy);
        EXPECT_EQ(openedIn(next), QDir(folder.path()).absolutePath()) << copy;
    }
}

} // namespace
