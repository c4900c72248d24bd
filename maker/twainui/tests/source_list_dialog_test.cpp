/*
 * Tests the row lookup, the dialog class and the exported function on Qt's offscreen platform.
 * Since exec() blocks, a test that runs the function first queues an action with whenDialogShows;
 * the action runs inside the dialog's event loop, inspects or changes the list and closes the
 * dialog, and the test then checks what the function answered. main makes one call before the
 * application object exists, then creates that object for the tests.
 */
#include "SourceListDialog.h"

#include <ostream>
#include "VLTwainUI.h"

#include <lang.h>

#include <QApplication>
#include <QListWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// The record starts zeroed and at most one byte less than the field is copied, so the name always
// ends in a terminator; a longer one is cut.
TW_IDENTITY identity(TW_UINT32 id, const char* name) {
    TW_IDENTITY record{};
    record.Id = id;
    record.Version.MajorNum = 4;
    std::strncpy(record.ProductName, name, sizeof(record.ProductName) - 1);
    return record;
}

// Acts on the modal dialog and its list once the event loop of its exec() runs.
void whenDialogShows(std::function<void(QDialog&, QListWidget&)> action) {
    // The timer fires only once an event loop runs, so this must be called before the dialog is
    // started. The action has to accept or reject the dialog, or exec() does not return.
    QTimer::singleShot(0, [action] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* list = dialog->findChild<QListWidget*>();
        ASSERT_NE(list, nullptr);
        action(*dialog, *list);
    });
}

// Reads the names from the widget itself, because an action receives the plain QDialog and its
// list, not a SourceListDialog.
QStringList shownNames(const QListWidget& list) {
    QStringList names;
    for (int row = 0; row < list.count(); ++row)
        names << list.item(row)->text();
    return names;
}

// One lookup: the names on offer, the remembered name and the row expected for it.
struct PreselectCase {
    QStringList names;
    QString selected;
    int row;
};

// GoogleTest finds this by argument type and names a case by its remembered name.
void PrintTo(const PreselectCase& c, std::ostream* os) {
    *os << "\"" << c.selected.toStdString() << "\"";
}

class PreselectedRow : public testing::TestWithParam<PreselectCase> {};

TEST_P(PreselectedRow, IsTheRowOfTheWholeNameElseTheFirst) {
    EXPECT_EQ(preselectedRow(GetParam().names, GetParam().selected), GetParam().row);
}

// The match sits in row 1, so that 0 can only mean the fallback: an empty name, a mere beginning
// of a name and a name in other case all end there.
INSTANTIATE_TEST_SUITE_P(
    Names, PreselectedRow,
    testing::Values(
        PreselectCase{{"VORLASCAN R700 TWAIN", "VORLASCAN R600 TWAIN"}, "VORLASCAN R600 TWAIN", 1},
        PreselectCase{{"VORLASCAN R700 TWAIN", "VORLASCAN R600 TWAIN"}, "", 0},
        PreselectCase{{"VORLASCAN R700 TWAIN", "VORLASCAN R600 TWAIN"}, "VORLASCAN R600", 0},
        PreselectCase{{"VORLASCAN R700 TWAIN", "VORLASCAN R600 TWAIN"}, "vorlascan r600 twain", 0}));

TEST(SourceListDialog, ShowsTheNamesWithTheRememberedOneCurrent) {
    SourceListDialog dialog({"A", "B", "C"}, "C");
    EXPECT_EQ(dialog.shownNames(), QStringList({"A", "B", "C"}));
    // The dialog is never run here: the constructor alone makes "C", the third name, current at
    // row 2.
    EXPECT_EQ(dialog.chosenRow(), 2);
}

TEST(ShowTwainSourceList, WritesTheChosenIdentity) {
    const TW_IDENTITY sources[] = {identity(11, "VORLASCAN R700 TWAIN"), identity(12, "VORLASCAN R600 TWAIN"),
                                   identity(13, "VORLASCAN R500 TWAIN")};
    TW_IDENTITY choice{};
    int preselected = -1;
    // The captured locals outlive the action, since it runs before the function below returns.
    whenDialogShows([&](QDialog& dialog, QListWidget& list) {
        preselected = list.currentRow();
        list.setCurrentRow(2);
        dialog.accept();
    });
    EXPECT_EQ(show_twain_srclist_ui(sources, 3, "VORLASCAN R600 TWAIN", nullptr, &choice), 0);
    // Row 1 was preselected by name and the action moved to row 2, so Id 13 proves that the final
    // row counts, not the preselection.
    EXPECT_EQ(preselected, 1);
    EXPECT_EQ(choice.Id, 13u);
    EXPECT_STREQ(choice.ProductName, "VORLASCAN R500 TWAIN");
}

TEST(ShowTwainSourceList, LeavesTheChoiceZeroWhenCancelled) {
    const TW_IDENTITY sources[] = {identity(11, "VORLASCAN R700 TWAIN")};
    TW_IDENTITY choice{};
    whenDialogShows([](QDialog& dialog, QListWidget&) { dialog.reject(); });
    // Cancelling answers 0 just as choosing does; only the untouched identity tells the two apart.
    EXPECT_EQ(show_twain_srclist_ui(sources, 1, "", nullptr, &choice), 0);
    EXPECT_EQ(choice.Id, 0u);
}

TEST(ShowTwainSourceList, NamesThatFillTheirWholeFieldAreShownWithoutReadingBeyondIt) {
    TW_IDENTITY full = identity(21, "");
    // Overwrites every byte of the field, the last one included, so no terminator is left in it.
    std::memset(full.ProductName, 'V', sizeof(full.ProductName));
    TW_IDENTITY choice{};
    QStringList shown;
    whenDialogShows([&](QDialog& dialog, QListWidget& list) {
        shown = shownNames(list);
        dialog.reject();
    });
    // A null selected name is valid and counts as an empty one.
    EXPECT_EQ(show_twain_srclist_ui(&full, 1, nullptr, nullptr, &choice), 0);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], QString(int(sizeof(full.ProductName)), 'V'));
}

// The dialog speaks the language the program recorded with the language library.
struct LanguageCase {
    // The code page recorded before the dialog opens, and the window title expected for it in
    // UTF-8.
    int codePage;
    const char* title;
};

void PrintTo(const LanguageCase& c, std::ostream* os) {
    *os << "code page " << c.codePage;
}

class SourceListLanguage : public testing::TestWithParam<LanguageCase> {
protected:
    void TearDown() override { lang_initialize(0); }
};

TEST_P(SourceListLanguage, TitleFollowsTheProgramsCodePage) {
    // The function reads the code page at each call, so it has to be set before the dialog is
    // built.
    lang_set_code_page(GetParam().codePage);
    const TW_IDENTITY sources[] = {identity(11, "VORLASCAN R700 TWAIN")};
    TW_IDENTITY choice{};
    QString title;
    whenDialogShows([&](QDialog& dialog, QListWidget&) {
        title = dialog.windowTitle();
        dialog.reject();
    });
    EXPECT_EQ(show_twain_srclist_ui(sources, 1, "", nullptr, &choice), 0);
    EXPECT_EQ(title, QString::fromUtf8(GetParam().title));
}

// The Chinese title can only come from the catalogue. Code pages 0 and 1252 have none, so the
// title falls back to the source text.
INSTANTIATE_TEST_SUITE_P(CodePages, SourceListLanguage,
                         testing::Values(LanguageCase{LANG_CODE_PAGE_CHINESE, "选择源"},
                                         LanguageCase{LANG_CODE_PAGE_ENGLISH, "Select Source"},
                                         LanguageCase{0, "Select Source"},
                                         LanguageCase{1252, "Select Source"}));

// Both calls return before any dialog is built, so no action is queued. The second passes a count
// of 0, which allows the null array, so its refusal comes from the null choice.
TEST(ShowTwainSourceList, RefusesMissingArguments) {
    TW_IDENTITY choice{};
    EXPECT_EQ(show_twain_srclist_ui(nullptr, 1, "", nullptr, &choice), -1);
    EXPECT_EQ(show_twain_srclist_ui(nullptr, 0, "", nullptr, nullptr), -1);
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Without the application object the dialog cannot run at all.
    TW_IDENTITY choice{};
    // This check must come before the QApplication below: it expects the answer for a missing
    // application object and an untouched choice.
    const TW_IDENTITY source = identity(1, "VORLASCAN R700 TWAIN");
    if (show_twain_srclist_ui(&source, 1, "", nullptr, &choice) != kTwainUiCannotRun || choice.Id != 0) {
        fprintf(stderr, "show_twain_srclist_ui ran without an application object\n");
        return 1;
    }
    // Offscreen, whatever display the program finds.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform while this object is constructed, so the variable above must already
    // be set.
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
