// The dialogs as the main window runs them: modally, answered through their own widgets.
#include "DialogTestSupport.h"
#include "Dialog_AquireInto.h"
#include "shared/AquireIntoScheme.h"
#include "shared/SchemeList.h"
#include "Dialog_Export.h"
#include "Dialog_SaveAs.h"
#include "Dialog_WriteSettings.h"
#include "EmbeddedFileDialog.h"
#include "FakeUserPrompts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The prompts and the folder are fixture members, so they exist before a test body builds its
// dialog and outlive dialogs held in that body. GoogleTest makes a new fixture object, and with it
// a new folder, for each test.
class ModalUse : public ConfigTest {
protected:
    FakeUserPrompts prompts;
    QTemporaryDir folder;
};

TEST_F(ModalUse, ExportRunsUntilReturnInTheNameEditAndCancelRejects) {
    {
        Dialog_Export dialog(4, {1});
        dialog.embeddedFileDialog()->setDirectory(folder.path());
        // exec() blocks in its own event loop until the dialog closes, so the answer has to be
        // arranged before that call.
        ModalAnswerer answer = answerModal<Dialog_Export>([](Dialog_Export* shown) {
            QTest::keyClicks(shown->fileNameEdit(), QStringLiteral("batch"));
            QTest::keyClick(shown->fileNameEdit(), Qt::Key_Return);
        });
        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
        EXPECT_TRUE(answer.done());
        EXPECT_EQ(dialog.getSaveName(), QStringLiteral("batch"));
        EXPECT_EQ(dialog.getPageList(), std::vector<int>{1});
    }
    Dialog_Export dialog(4, {1});
    ModalAnswerer answer = answerModal<Dialog_Export>([](Dialog_Export* shown) {
        // The click goes to the Cancel button inside the embedded file dialog, so the test also
        // covers the path by which an inner cancel ends the outer exec().
        auto* box = shown->embeddedFileDialog()->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        box->button(QDialogButtonBox::Cancel)->click();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(getCfgInt("export", "suffix", -1), 0) << "a cancel writes nothing";
}

TEST_F(ModalUse, SaveAsCancelledInTheFileDialogRejectsAndWritesNothing) {
    // A stored 6 differs from the fallback of -1 passed at the end, so reading 6 back shows the
    // entry is still there and unchanged.
    setCfgInt("saveAs", "suffix", 6);
    Dialog_SaveAs dialog(false);
    ModalAnswerer answer = answerModal<Dialog_SaveAs>([](Dialog_SaveAs* shown) {
        // A name is typed before cancelling, so the empty save path expected below cannot come
        // merely from a blank edit.
        QTest::keyClicks(fileDialogNameEdit(shown->fileDialog()), QStringLiteral("x"));
        auto* box = shown->fileDialog()->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        box->button(QDialogButtonBox::Cancel)->click();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_TRUE(dialog.getSavePath().isEmpty());
    EXPECT_EQ(getCfgInt("saveAs", "suffix", -1), 6);
}

// Which format the save-parameter dialog was opened for, seen from the controls it shows.
struct OptionCase {
    const char* dialog;
    // Index handed to the combo box of the batch dialog or to chooseFilter for the other two.
    int format;
    bool tiffShown;
    bool jpegShown;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// OptionCase; failure messages then read like "batch format 6" instead of raw bytes.
void PrintTo(const OptionCase& c, std::ostream* os) {
    *os << c.dialog << " format " << c.format;
}

class CompressionOption : public ModalUse, public testing::WithParamInterface<OptionCase> {};

TEST_P(CompressionOption, OpensTheSaveParametersForTheChosenFormat) {
    const OptionCase& c = GetParam();
    // Both flags live outside the lambda and are filled through its reference capture, because
    // visibility can only be read while the settings dialog is open.
    bool tiffShown = false;
    bool jpegShown = false;
    ModalAnswerer answer = answerModal<Dialog_WriteSettings>([&](Dialog_WriteSettings* settings) {
        tiffShown = settings->findChild<QWidget*>(QStringLiteral("cbox_tif_bw"))->isVisible();
        jpegShown = settings->findChild<QWidget*>(QStringLiteral("slider_jpg_quality"))->isVisible();
        // Closing the settings dialog ends its modal loop and lets the click() on the option
        // button return.
        settings->reject();
    });
    std::unique_ptr<QDialog> dialog;
    // Wrapping the pointer in QByteArray compares the text; a bare == would compare addresses. Any
    // name other than "batch" or "saveAs" ends up in the export branch.
    if (QByteArray(c.dialog) == "batch") {
        auto batch = std::make_unique<Dialog_AquireInto>();
        batch->findChild<QComboBox*>(QStringLiteral("cbox_format"))->setCurrentIndex(c.format);
        dialog = std::move(batch);
    } else if (QByteArray(c.dialog) == "saveAs") {
        auto saveAs = std::make_unique<Dialog_SaveAs>(true);
        saveAs->show();
        chooseFilter(saveAs->fileDialog(), c.format);
        dialog = std::move(saveAs);
    } else {
        auto exportDialog = std::make_unique<Dialog_Export>(1, std::vector<int>{0});
        exportDialog->show();
        chooseFilter(exportDialog->embeddedFileDialog(), c.format);
        dialog = std::move(exportDialog);
    }
    // This is the first show() for the batch dialog; the other two are already visible.
    dialog->show();
    // click() does nothing on a disabled button. Both flags would then stay false, and the test
    // would fail, since each row of the table expects one of them to be true.
    dialog->findChild<QPushButton*>(QStringLiteral("btn_option"))->click();
    EXPECT_TRUE(answer.done());
    EXPECT_EQ(tiffShown, c.tiffShown);
    EXPECT_EQ(jpegShown, c.jpegShown);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CompressionOption,
    testing::Values(OptionCase{"batch", 6, true, false}, OptionCase{"batch", 7, false, true},
                    OptionCase{"saveAs", 0, false, true}, OptionCase{"saveAs", 6, true, false},
                    OptionCase{"export", 8, false, true}, OptionCase{"export", 6, true, false}));

// "Compression Option" is offered for a format or not, the same whether the dialog opened on that
// format (stored from the last use) or the user chose it from the list.
struct OptionStateRow {
    int format;
    bool offered;
};

// The formats of the save-as and export lists; the batch list is the same without the last (RTF).
const OptionStateRow kOptionStates[] = {
    {0, true}, {1, false}, {2, false}, {3, false},  {4, false},  {5, false},  {6, true},
    {7, true}, {8, true},  {9, false}, {10, false}, {11, false}, {12, false},
};

class CompressionOptionState : public ModalUse, public testing::WithParamInterface<const char*> {
protected:
    // The dialog of this test's kind, opened on the stored format.
    std::unique_ptr<QDialog> openOn(int stored) {
        const QByteArray kind(GetParam());
        std::unique_ptr<QDialog> dialog;
        if (kind == "batch") {
            AquireIntoScheme scheme;
            scheme.aquireIntoPath = folder.path() + QLatin1Char('/');
            scheme.format = stored;
            writeAquireIntoScheme(QStringLiteral("default scheme"), scheme);
            setCurrentSchemeName(QStringLiteral("default scheme"));
            dialog = std::make_unique<Dialog_AquireInto>();
        } else if (kind == "saveAs") {
            setCfgInt("saveAs", "suffix", stored);
            dialog = std::make_unique<Dialog_SaveAs>(true);
        } else {
            setCfgInt("export", "suffix", stored);
            dialog = std::make_unique<Dialog_Export>(1, std::vector<int>{0});
        }
        dialog->show();
        return dialog;
    }
    // The dialog's real type picks the branch. The final static_cast relies on openOn building
    // just three types, so a fourth kind needs its own branch here.
    void choose(QDialog* dialog, int format) {
        if (auto* batch = qobject_cast<Dialog_AquireInto*>(dialog))
            batch->findChild<QComboBox*>(QStringLiteral("cbox_format"))->setCurrentIndex(format);
        else if (auto* saveAs = qobject_cast<Dialog_SaveAs*>(dialog))
            chooseFilter(saveAs->fileDialog(), format);
        else
            chooseFilter(static_cast<Dialog_Export*>(dialog)->embeddedFileDialog(), format);
    }
    static bool offered(QDialog* dialog) {
        return dialog->findChild<QPushButton*>(QStringLiteral("btn_option"))->isEnabled();
    }
    // Valid indexes run from 0 to one below this count, so for the batch dialog 12 drops the last
    // row of the table.
    int formats() const { return QByteArray(GetParam()) == "batch" ? 12 : 13; }
    // Save as keeps no recognition format but the first: it opens on OCR->PDF for the others.
    bool opensOn(int format) const { return !(QByteArray(GetParam()) == "saveAs" && format > 10); }
};

TEST_P(CompressionOptionState, IsOneStatePerFormatWhetherPreselectedOrChosen) {
    for (const OptionStateRow& row : kOptionStates) {
        if (row.format >= formats()) continue;
        // For save as, rows 11 and 12 skip this half but are still checked by choosing them below.
        if (opensOn(row.format)) {
            std::unique_ptr<QDialog> preselected = openOn(row.format);
            EXPECT_EQ(offered(preselected.get()), row.offered) << "opened on format " << row.format;
        }
        // Chosen after opening on a format of the other state, so the choice has to change it.
        std::unique_ptr<QDialog> chosen = openOn(row.offered ? 1 : 0);
        // Row 6 is offered, so the dialog opened on 1, where the button is disabled, and choosing
        // 6 must enable it. Row 3 starts from 0 and must disable it.
        choose(chosen.get(), row.format);
        EXPECT_EQ(offered(chosen.get()), row.offered) << "format " << row.format << " chosen";
    }
}

// The generator names each test after its dialog instead of a number; GoogleTest needs such names
// to be unique and free of spaces, which a new kind must respect too.
INSTANTIATE_TEST_SUITE_P(Dialogs, CompressionOptionState, testing::Values("saveAs", "export", "batch"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

} // namespace
