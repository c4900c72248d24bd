// The service dialogs offscreen with the prompt seam faked: sign-in, password change, the cache
// folder, the log manager, feedback and the update command against a loopback version server and
// the real version library.
#include "DialogTestSupport.h"

#include "Dialog_Admin.h"
#include "Dialog_ClrCache.h"
#include "Dialog_Feedback.h"
#include "Dialog_LogManager.h"
#include "Dialog_upgrade.h"
#include "ServiceFiles.h"
#include "UpdateCommand.h"

#include "shared/CachePath.h"
#include "shared/ConfigAccess.h"
#include <FakeUserPrompts.h>
#include <FakeVersionServer.h>
#include "core/SaveRules.h"
#include <BusyRequestDialog.h>
#include <TextBuffer.h>
#include <VLBase.h>
#include "core/VersionDll.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Makes any missing parent folders first, so a test can name a nested path at once. An existing
// file is overwritten. A failed ASSERT leaves only this helper and not the calling test, and the
// content is on disk at return because the QFile closes as it goes out of scope.
void writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

// Gives an empty array both for a file that can't be opened and for an empty one, so tests that
// must prove a file is gone ask QFileInfo::exists instead.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Base fixture that puts recording prompts in place of real message boxes and folder choosers, so
// a click in a test never waits for a person. Tests set the answers beforehand and read back what
// was shown.
struct PromptedTest : ConfigTest {
    FakeUserPrompts prompts;
    void SetUp() override {
        ConfigTest::SetUp();
        setUserPrompts(&prompts);
    }
    void TearDown() override {
        // The prompts object is a member and dies with the fixture, so the global pointer to it is
        // taken back before the base fixture tears down.
        setUserPrompts(nullptr);
        ConfigTest::TearDown();
    }
    // The text of the newest box, or an empty string if there was none. It can't tell a new box
    // from an earlier one with the same words, so tests that care how many boxes came up look at
    // prompts.shown itself.
    QString lastText() const { return prompts.shown.empty() ? QString() : prompts.shown.back().text; }
};

using AdminDialogs = PromptedTest;

TEST_F(AdminDialogs, SignInAcceptsOnlyTheExactPassword) {
    Dialog_Admin dialog("Secret_12");
    EXPECT_FALSE(dialog.btn_signIn->isEnabled());
    // One differs in case, one is a character short and one has a trailing space, so the
    // comparison has to be case-sensitive, over the full length and without trimming.
    for (const char* wrong : {"secret_12", "Secret_1", "Secret_12 "}) {
        dialog.lineEdit->setText(wrong);
        EXPECT_TRUE(dialog.btn_signIn->isEnabled());
        dialog.btn_signIn->click();
        // A result of 0 is QDialog::Rejected, which is also the value before anything happened:
        // the dialog was not accepted. The typed text stays in the field so the user can correct
        // it.
        EXPECT_EQ(dialog.result(), 0) << wrong;
        EXPECT_EQ(lastText(), "Password incorrect. Please try again.");
        EXPECT_EQ(dialog.lineEdit->text(), wrong);
    }
    dialog.lineEdit->clear();
    EXPECT_FALSE(dialog.btn_signIn->isEnabled());
    dialog.cbtn_showPassword->setChecked(true);
    EXPECT_EQ(dialog.lineEdit->echoMode(), QLineEdit::Normal);
    dialog.lineEdit->setText("Secret_12");
    dialog.btn_signIn->click();
    EXPECT_EQ(dialog.result(), 1);
}

TEST_F(AdminDialogs, PasswordChangeEnablesOkByLengthAndChecksOldAndConfirmation) {
    Dialog_PasswordChange dialog("kelpimora");
    EXPECT_FALSE(dialog.btn_ok->isEnabled());
    dialog.lineEdit_oldPassword->setText("kelpimora");
    dialog.lineEdit_newPassword->setText("newPass_1");
    // The confirmation is still empty here, which alone keeps OK disabled.
    EXPECT_FALSE(dialog.btn_ok->isEnabled());
    dialog.lineEdit_confirmPassword->setText("newPass_2");
    // The two new passwords differ in their last character and OK is enabled all the same: the
    // button follows the lengths of the fields, and equality is checked only on the click.
    EXPECT_TRUE(dialog.btn_ok->isEnabled());
    dialog.btn_ok->click();
    EXPECT_EQ(lastText(),
              "New password and confirm password are not matched.\nPlease make sure the two passwords "
              "are the same.");
    // An emptied old password still lets a later edit of the new password enable OK.
    dialog.lineEdit_oldPassword->clear();
    EXPECT_FALSE(dialog.btn_ok->isEnabled());
    dialog.lineEdit_confirmPassword->setText("newPass_1");
    EXPECT_TRUE(dialog.btn_ok->isEnabled());
    // New password and confirmation now agree, so the click gets past that check and fails on the
    // emptied old password.
    dialog.btn_ok->click();
    EXPECT_EQ(lastText(), "Old password incorrect.\nPlease try again.");
    EXPECT_EQ(dialog.result(), 0);
    dialog.lineEdit_oldPassword->setText("kelpimora");
    dialog.btn_ok->click();
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_EQ(dialog.getNewPassword(), "newPass_1");
}

TEST_F(AdminDialogs, PasswordEditsRefuseCharactersOutsideTheAllowedSetAndPast20) {
    Dialog_PasswordChange dialog("kelpimora");
    // The validator is asked directly because QLineEdit::setText doesn't run it; filling the field
    // from code would accept refused characters too.
    const QValidator* validator = dialog.lineEdit_newPassword->validator();
    ASSERT_NE(validator, nullptr);
    EXPECT_EQ(validator, dialog.lineEdit_oldPassword->validator());
    for (const char* allowed : {"abcXYZ09", "!@#%^&*()_"}) {
        QString text = allowed;
        int pos = 0;
        EXPECT_EQ(validator->validate(text, pos), QValidator::Acceptable) << allowed;
    }
    // Each text holds one character outside the set: plus, dollar, space and a letter with an
    // umlaut. Invalid, rather than Intermediate, is what makes a line edit reject the keystroke
    // instead of letting it stand for now.
    for (const char* refused : {"a+b", "a$b", "a b", "ä"}) {
        QString text = QString::fromUtf8(refused);
        int pos = 0;
        EXPECT_EQ(validator->validate(text, pos), QValidator::Invalid) << refused;
    }
    EXPECT_EQ(dialog.lineEdit_confirmPassword->maxLength(), 20);
    // Switched on and off again, so the echo mode checked next is the one the check box sets and
    // not just the one the field was built with. PasswordEchoOnEdit shows characters while they
    // are typed and hides them afterwards.
    dialog.cbtn_showPassword->setChecked(true);
    dialog.cbtn_showPassword->setChecked(false);
    EXPECT_EQ(dialog.lineEdit_newPassword->echoMode(), QLineEdit::PasswordEchoOnEdit);
}

// The service dialogs are built in code, their widgets named as forms would name them: each is found
// by its name, of its class, inside its own dialog.
TEST_F(PromptedTest, CodeBuiltDialogsNameTheirWidgetsAsTheirFormsWould) {
    // One row for each dialog. It holds a factory instead of a finished dialog, so each is built
    // inside the loop with the fake prompts installed and is destroyed before the next one is
    // made.
    struct Case {
        const char* dialog;
        std::function<std::unique_ptr<QDialog>()> make;
        std::vector<std::pair<const char*, const char*>> widgets; // object name, class
    };
    const Case cases[] = {
        {"Dialog_Admin",
         [] { return std::make_unique<Dialog_Admin>(QStringLiteral("secret")); },
         {{"lab_account", "QLabel"},
          {"lineEdit", "QLineEdit"},
          {"cbtn_showPassword", "QCheckBox"},
          {"btn_signIn", "QPushButton"},
          {"btn_cancel", "QPushButton"}}},
        {"Dialog_PasswordChange",
         [] { return std::make_unique<Dialog_PasswordChange>(QStringLiteral("secret")); },
         {{"lab_oldPassword", "QLabel"},
          {"lineEdit_newPassword", "QLineEdit"},
          {"lineEdit_confirmPassword", "QLineEdit"},
          {"btn_ok", "QPushButton"}}},
        {"Dialog_LogManager",
         [] { return std::make_unique<Dialog_LogManager>(); },
         {{"lineEdit_directory", "QLineEdit"},
          {"cbox_fileType", "QComboBox"},
          {"listWidget", "QListWidget"},
          {"btn_export", "QPushButton"}}},
        {"Dialog_ClrCache",
         [] { return std::make_unique<Dialog_ClrCache>(); },
         {{"lineEdit", "QLineEdit"},
          {"lab_size", "QLabel"},
          {"btn_clr", "QPushButton"},
          {"pbtn_cancel", "QPushButton"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        const std::unique_ptr<QDialog> dialog = c.make();
        EXPECT_EQ(dialog->objectName(), QLatin1String(c.dialog));
        for (const auto& [name, className] : c.widgets) {
            auto* widget = dialog->findChild<QWidget*>(QLatin1String(name));
            // ASSERT rather than EXPECT, since the following checks dereference the widget.
            ASSERT_NE(widget, nullptr) << name;
            // inherits also accepts a subclass, so a dialog may use a specialised line edit under
            // the same name.
            EXPECT_TRUE(widget->inherits(className)) << name;
            // window() climbs to the top-level ancestor, so this fails for a child that has become
            // a window of its own.
            EXPECT_EQ(widget->window(), dialog.get()) << name;
        }
    }
}

// Gives each test its own temporary root, so folders that Clear removes are never outside it.
struct CacheDialog : PromptedTest {
    QTemporaryDir root;
    // Stores the path exactly as given, with or without a final separator, and creates nothing on
    // disk. Call it before building the dialog that should show it, because an existing dialog
    // keeps the path it already has.
    QString useCache(const QString& relative) {
        const QString path = root.path() + "/" + relative;
        setCfgString("save", "cachePath", path);
        return path;
    }
};

TEST_F(CacheDialog, ShowsTheFiguresAndClearsAFolderEndingInCache) {
    const QString cache = useCache("Scans/Cache/");
    // The sizes are picked for the figures below: 1000 + 234 = 1234 bytes in two files, one of
    // them in a subfolder. The hidden file's 10 bytes must stay out, otherwise the dialog would
    // show 1,244 bytes and 3 files.
    writeFile(cache + "a.jpg", QByteArray(1000, 'a'));
    writeFile(cache + "sub/b.jpg", QByteArray(234, 'b'));
    writeFile(cache + ".hidden", QByteArray(10, 'h'));
    Dialog_ClrCache dialog;
    EXPECT_EQ(dialog.lineEdit->text(), cache);
    EXPECT_FALSE(dialog.lineEdit->isEnabled());
    // 1234 / 1024 = 1.205, shown with two decimals as 1.21.
    EXPECT_EQ(dialog.lab_size->text(), "1.21");
    EXPECT_EQ(dialog.lab_unit->text(), "KB");
    EXPECT_EQ(dialog.lab_sizeByB->text(), "(1,234 Byte)");
    EXPECT_EQ(dialog.lab_num->text(), "2");
    QSignalSpy cleared(&dialog, &Dialog_ClrCache::clearCache);
    dialog.btn_clr->click();
    EXPECT_EQ(cleared.count(), 1);
    // The folder itself goes, including the hidden file that was left out of the count.
    EXPECT_FALSE(QFileInfo::exists(cache));
    EXPECT_EQ(lastText(), "Cache clear successfully.");
    EXPECT_EQ(dialog.lab_sizeByB->text(), "(0 Byte)");
    EXPECT_EQ(dialog.lab_num->text(), "0");
    // A second click finds no folder any more, which gets a message of its own instead of another
    // success.
    dialog.btn_clr->click();
    EXPECT_EQ(lastText(), "No cached file is available");
}

TEST_F(CacheDialog, ALongPathShowsWholeInAWiderFieldAndInItsToolTip) {
    const QString cache = useCache("Scans/2026/Cache/");
    Dialog_ClrCache dialog;
    dialog.show();
    // Widths are settled only once the shown dialog has been laid out, so events are processed
    // before measuring.
    QCoreApplication::processEvents();
    // Both limits are preconditions and not results: the path's width depends on the font and on
    // the temporary folder's name, and the test only means something for a path between 400 and
    // 850 pixels wide.
    ASSERT_LT(dialog.lineEdit->fontMetrics().horizontalAdvance(cache), 850) << "a path a screen can show";
    ASSERT_GT(dialog.lineEdit->fontMetrics().horizontalAdvance(cache), 400)
        << "a path longer than the form's field";
    EXPECT_EQ(dialog.lineEdit->toolTip(), cache);
    EXPECT_GE(dialog.lineEdit->width(), dialog.lineEdit->fontMetrics().horizontalAdvance(cache));
    // QLineEdit::setText leaves the cursor at the end, which would scroll a long path to its tail.
    EXPECT_EQ(dialog.lineEdit->cursorPosition(), 0) << "the start of the path in view";
    // Longer than a screen: the field stops growing, the tool tip holds the path.
    prompts.folderAnswer = root.path() + "/" + QString(400, 'y');
    dialog.btn_directory->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog.lineEdit->text().contains(QString(400, 'y')));
    EXPECT_EQ(dialog.lineEdit->toolTip(), dialog.lineEdit->text());
    EXPECT_LE(dialog.width(), 1270);
    // The minimum size is checked as well as the current width, because a layout's minimum could
    // force the window wider than the screen later on.
    EXPECT_LE(dialog.minimumSizeHint().width(), 1270);
}

TEST_F(CacheDialog, AFolderNotEndingInCacheIsNeverRemoved) {
    // Only the case of the first letter differs from an accepted folder name, so the check on the
    // name must be case-sensitive.
    const QString cache = useCache("Scans/cache/");
    writeFile(cache + "mine.jpg", "x");
    Dialog_ClrCache dialog;
    QSignalSpy cleared(&dialog, &Dialog_ClrCache::clearCache);
    dialog.btn_clr->click();
    // The question is still asked and answered with yes; the refusal comes after it, and the
    // signal that the cache was cleared must not be sent.
    EXPECT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(lastText(), "Cache clear failed or incompletely clear.");
    EXPECT_EQ(cleared.count(), 0);
    EXPECT_EQ(readFile(cache + "mine.jpg"), "x");
    // No to the question leaves even a proper cache folder alone.
    const QString proper = useCache("Other/Cache/");
    writeFile(proper + "p.jpg", "p");
    // A new dialog is needed, since the first one still holds the path that was stored when it was
    // built.
    Dialog_ClrCache second;
    prompts.answerYes = false;
    second.btn_clr->click();
    EXPECT_TRUE(QFileInfo::exists(proper + "p.jpg"));
}

TEST_F(CacheDialog, AUsersFolderWhoseNameEndsInCacheGetsACacheFolderInsideAndIsNeverCleared) {
    // The folder's name ends in the letters of Cache but is not Cache as a whole, so a plain check
    // on the end of the path would take it for a cache folder and delete the photos.
    const QString photos = root.path() + "/PhotoCache/";
    const QByteArray holiday("\xff\xd8 the user's holiday photo");
    writeFile(photos + "holiday.jpg", holiday);
    useCache("Scans/Cache/");
    {
        // Chosen in the dialog: the cache becomes a folder of its own inside, and clearing that
        // later leaves the user's files beside it.
        Dialog_ClrCache dialog;
        prompts.folderAnswer = root.path() + "/PhotoCache";
        dialog.btn_directory->click();
        // The chosen folder gets a further level, PhotoCache becoming PhotoCache/Cache/, because
        // its last path component is not exactly Cache.
        EXPECT_EQ(dialog.lineEdit->text(), photos + "Cache/");
        dialog.pbtn_ok->click();
        EXPECT_EQ(getCachePath(), photos + "Cache/");
    }
    writeFile(photos + "Cache/page.jpg", "p");
    {
        // Built anew so that it reads the path the previous dialog stored with OK.
        Dialog_ClrCache dialog;
        dialog.btn_clr->click();
        EXPECT_EQ(lastText(), "Cache clear successfully.");
    }
    EXPECT_FALSE(QFileInfo::exists(photos + "Cache"));
    EXPECT_EQ(readFile(photos + "holiday.jpg"), holiday);
    // Stored by hand as the cache folder itself: Clear refuses it.
    useCache("PhotoCache/");
    Dialog_ClrCache dialog;
    QSignalSpy cleared(&dialog, &Dialog_ClrCache::clearCache);
    dialog.btn_clr->click();
    EXPECT_EQ(lastText(), "Cache clear failed or incompletely clear.");
    EXPECT_EQ(cleared.count(), 0);
    EXPECT_EQ(readFile(photos + "holiday.jpg"), holiday);
}

// A cache folder that is a link to the user's photos: counted as nothing and refused by Clear with
// a message naming it, whether stored with or without its final separator; the photos stay.
TEST_F(CacheDialog, ACacheFolderThatIsALinkIsCountedAsNothingAndNeverCleared) {
    const QString photos = root.path() + "/Photos/";
    const QByteArray holiday("\xff\xd8 the user's holiday photo");
    const QByteArray album("\x89PNG the album cover");
    writeFile(photos + "holiday.jpg", holiday);
    // A file one level down shows whether counting or deleting went through the link and on into
    // the subfolders.
    writeFile(photos + "2024/album.png", album);
    // The link's parent folder must exist before the link can be created in it.
    ASSERT_TRUE(QDir().mkpath(root.path() + "/Scans"));
    ASSERT_TRUE(QFile::link(root.path() + "/Photos", root.path() + "/Scans/Cache"));
    // The two spellings behave differently on POSIX systems: with a final slash the path resolves
    // to the link's target and no longer looks like a link, while without it the link itself is
    // seen. Both must be refused.
    for (const char* stored : {"Scans/Cache/", "Scans/Cache"}) {
        const QString cache = useCache(stored);
        // The recorded boxes and questions pile up within a test, so they are emptied for each
        // pass; the count of one below depends on it.
        prompts.shown.clear();
        prompts.questions.clear();
        Dialog_ClrCache dialog;
        EXPECT_EQ(dialog.lab_sizeByB->text(), "(0 Byte)") << stored;
        EXPECT_EQ(dialog.lab_num->text(), "0") << stored;
        QSignalSpy cleared(&dialog, &Dialog_ClrCache::clearCache);
        dialog.btn_clr->click();
        EXPECT_TRUE(prompts.questions.empty()) << "refused before asking";
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_EQ(prompts.shown[0].icon, QMessageBox::Warning);
        EXPECT_TRUE(prompts.shown[0].text.contains(cache)) << prompts.shown[0].text.toStdString();
        EXPECT_EQ(cleared.count(), 0);
        EXPECT_EQ(readFile(photos + "holiday.jpg"), holiday);
        EXPECT_EQ(readFile(photos + "2024/album.png"), album);
        // The link survives too: a refusal leaves the stored path as it was on disk.
        EXPECT_TRUE(QFileInfo(root.path() + "/Scans/Cache").isSymLink());
    }
}

TEST_F(CacheDialog, BrowseShowsTheNormalisedChoiceAndOkStoresIt) {
    const QString cache = useCache("Scans/Cache/");
    Dialog_ClrCache dialog;
    prompts.folderAnswer = root.path() + "/Chosen";
    dialog.btn_directory->click();
    EXPECT_EQ(dialog.lineEdit->text(), root.path() + "/Chosen/Cache/");
    // Browsing changes only the field. The setting keeps the old path until OK, so leaving the
    // dialog in another way changes nothing.
    EXPECT_EQ(getCachePath(), cache);
    // An empty answer stands for a cancelled folder chooser, which must leave the earlier choice
    // in the field.
    prompts.folderAnswer.clear();
    dialog.btn_directory->click();
    EXPECT_EQ(dialog.lineEdit->text(), root.path() + "/Chosen/Cache/");
    // OK creates the folder first and then stores it, so the setting names a folder that exists.
    dialog.pbtn_ok->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(QFileInfo(root.path() + "/Chosen/Cache").isDir());
    EXPECT_EQ(getCfgString("save", "cachePath", ""), root.path() + "/Chosen/Cache/");
}

TEST_F(CacheDialog, AFolderThatCannotBeCreatedIsReportedAndNotStored) {
    const QString cache = useCache("Scans/Cache/");
    // A plain file in the place of a parent folder makes creating anything below it fail, whatever
    // rights the test runs with.
    writeFile(root.path() + "/plainFile", "x");
    Dialog_ClrCache dialog;
    prompts.folderAnswer = root.path() + "/plainFile/sub";
    dialog.btn_directory->click();
    dialog.pbtn_ok->click();
    EXPECT_EQ(lastText(), "create cachePath failed: " + errorText(4));
    // The dialog is not accepted after the failure and the old path stays stored, so the user can
    // choose another folder without losing the working one.
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(getCfgString("save", "cachePath", ""), cache);
}

// Asks the base library for the log folder with a growing buffer: VL_OK means the path fitted, and
// any other result asks for a larger buffer. The path ends in a separator, which is why callers
// append file names to it directly.
QString logFolder() {
    return QString::fromStdString(readGrowingBuffer([](char* buffer, unsigned int size) {
        return VLBase_GetLogFilePath(buffer, size) == VL_OK ? FitResult::Fits : FitResult::TooSmall;
    }));
}

// The logger's file for the current day: year, month and day as eight digits in the log folder.
// The date is read at each call.
QString todaysLog() {
    return logFolder() + QDate::currentDate().toString("yyyyMMdd") + ".log";
}

using LogManager = PromptedTest;

TEST_F(LogManager, ExportsChosenFilesWithoutOverwriting) {
    const QString logs = logFolder();
    writeFile(logs + "20200101.log", "first");
    writeFile(logs + "20200102.log", "second");
    writeFile(logs + "crash.dmp", "dump");
    QTemporaryDir target;
    // The target already holds a different file under the same name as one of the logs, which the
    // export must leave as it is.
    writeFile(target.path() + "/20200101.log", "mine");
    Dialog_LogManager dialog;
    EXPECT_EQ(dialog.lineEdit_directory->text(), logs);
    EXPECT_EQ(dialog.cbox_fileType->currentText(), "log(*.log)");
    EXPECT_TRUE(dialog.listWidget->findItems("crash.dmp", Qt::MatchExactly).isEmpty());
    // Nothing is selected yet, so the export stops at a message before it asks for a folder.
    dialog.btn_export->click();
    EXPECT_EQ(lastText(), "Please select file in the list.");
    dialog.listWidget->selectAll();
    prompts.folderAnswer = target.path();
    dialog.btn_export->click();
    EXPECT_EQ(lastText(), "Log files export finished.");
    // The name clash is skipped without stopping the run: the next file is still copied and the
    // closing message is the usual one.
    EXPECT_EQ(readFile(target.path() + "/20200101.log"), "mine");
    EXPECT_EQ(readFile(target.path() + "/20200102.log"), "second");
    EXPECT_FALSE(QFileInfo::exists(target.path() + "/crash.dmp"));
    dialog.listWidget->item(0)->setSelected(true);
    // Emits the list's signal directly, which saves finding the item's place on the screen for a
    // simulated double click.
    emit dialog.listWidget->itemDoubleClicked(dialog.listWidget->item(0));
    ASSERT_EQ(prompts.openedUrls.size(), 1u);
    // Only the ending is checked, because the logger may have added files of its own and the first
    // item need not be one written here.
    EXPECT_TRUE(prompts.openedUrls[0].toLocalFile().endsWith(".log"));
}

TEST_F(LogManager, ClearDeletesOnlyLogFilesAndTheLoggerGoesOnInTodaysFile) {
    const QString logs = logFolder();
    writeFile(logs + "20200101.log", "old");
    writeFile(logs + "crash.dmp", "dump");
    // A real write through the logger, so today's file exists and the logger has already used it
    // when Clear deletes it.
    ASSERT_EQ(VLBase_WriteInfo(VLBASE_INFOTYPE_ERROR, "before clearing"), VL_OK);
    ASSERT_TRUE(QFileInfo::exists(todaysLog()));
    Dialog_LogManager dialog;
    // At least two, the old file and today's; other tests may have left more in the folder.
    EXPECT_GE(dialog.listWidget->count(), 2);
    // The queued answers are used up by the questions in turn: No for the first click, which must
    // delete nothing, then Yes for the second.
    prompts.buttonAnswers.push_back(QMessageBox::No);
    dialog.btn_clear->click();
    EXPECT_TRUE(QFileInfo::exists(logs + "20200101.log"));
    prompts.buttonAnswers.push_back(QMessageBox::Yes);
    dialog.btn_clear->click();
    EXPECT_EQ(lastText(), "All log files cleared.");
    EXPECT_FALSE(QFileInfo::exists(logs + "20200101.log"));
    EXPECT_EQ(readFile(logs + "crash.dmp"), "dump");
    EXPECT_EQ(dialog.listWidget->count(), 0);
    EXPECT_FALSE(dialog.btn_export->isEnabled());
    // Writing must still work after the file was deleted under the logger. If it went on with the
    // deleted file, the new line would be lost and reading today's file would give nothing.
    ASSERT_EQ(VLBase_WriteInfo(VLBASE_INFOTYPE_ERROR, "after clearing"), VL_OK);
    const QByteArray today = readFile(todaysLog());
    EXPECT_TRUE(today.contains("after clearing"));
    // The earlier line is gone, so today's file was really cleared and begun again rather than
    // spared and appended to.
    EXPECT_FALSE(today.contains("before clearing"));
}

// Enter at the service dialogs' questions whose Yes deletes (Clear Cache with unsaved scans, clearing
// the logs) answers No: every file stays byte for byte.
TEST_F(CacheDialog, EnterAtTheClearingQuestionsDeletesNothing) {
    const QString cache = useCache("Scans/Cache/");
    writeFile(cache + "0123456789abcdef0123456789abcdef.jpg", "scanned page");
    const QString logs = logFolder();
    writeFile(logs + "20200101.log", "old");
    // Enter picks the question's default button. With answerYes true as well, the No can only come
    // from that default.
    prompts.pressEnter = true;
    prompts.answerYes = true;
    // Each action builds its own dialog, so it is created only when the loop reaches it, with the
    // files and the prompts already in place.
    const struct {
        const char* name;
        std::function<void()> act;
        const char* question;
    } cases[] = {
        {"clear cache",
         [] {
             Dialog_ClrCache dialog;
             dialog.btn_clr->click();
         },
         "Main window contains temporary files, clear cache would remove all of them.\n Continue to clear?"},
        {"clear the logs",
         [] {
             Dialog_LogManager dialog;
             dialog.btn_clear->click();
         },
         "All log files will be cleared.\nContinue to clear?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.questions.clear();
        c.act();
        ASSERT_EQ(prompts.questions.size(), 1u);
        EXPECT_EQ(prompts.questions[0].text, c.question);
        // The default button is checked in its own right, so a failure here points to the
        // question's setup and not to the deleting code.
        EXPECT_EQ(prompts.questions[0].defaultButton, QMessageBox::No);
        EXPECT_EQ(readFile(cache + "0123456789abcdef0123456789abcdef.jpg"), "scanned page");
        EXPECT_EQ(readFile(logs + "20200101.log"), "old");
    }
}

// The real version library against a loopback server, ready once the server's switches are in.
struct VersionServerTest : PromptedTest {
    FakeVersionServer server;
    std::unique_ptr<VersionDll> binding;
    void SetUp() override {
        PromptedTest::SetUp();
        // These answers must be in place before the library is loaded, since it may contact the
        // server from then on.
        server.answerJson("/api/behaviors", R"({"code":1})");
        server.answerJson("/api/recode", R"({"code":1})");
        ::setenv("VLVERSION_SERVER", server.address().c_str(), 1);
        binding = std::make_unique<VersionDll>(VLVERSION_LIBRARY);
        ASSERT_TRUE(binding->isLoaded());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Repeats the call every 20 ms until the library answers 0, for at most 20 seconds. The
        // steady clock keeps the limit right even if the system time changes. Running out of time
        // only ends the loop and doesn't fail the test here.
        while (binding->PostUserOpenInfo("Scanner", "Vorla") != 0 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    void TearDown() override {
        // The binding goes first, while the server member still exists, so the library is never
        // left talking to a server that has been destroyed. Only then is the address pointed
        // elsewhere for the tests that follow.
        binding.reset();
        ::setenv("VLVERSION_SERVER", "http://127.0.0.1:9", 1);
        PromptedTest::TearDown();
    }
};

using Feedback = VersionServerTest;

TEST_F(Feedback, MissingFieldsAreReportedAndAGivenCommentReachesTheServer) {
    Dialog_Feedback dialog(binding.get());
    dialog.pbtn_submit->click();
    EXPECT_EQ(lastText(), "Comments and suggestions cannot be empty.");
    // A lone line break counts as a comment: only an entirely empty text is refused, and so the
    // check moves on to the contact field.
    dialog.textEdit->setPlainText("\n");
    dialog.pbtn_submit->click();
    EXPECT_EQ(lastText(), "The contact information column cannot be empty.");
    dialog.textEdit->setPlainText(QString::fromUtf8("Seiten drehen sich ✓"));
    dialog.lineEdit->setText("mail@example.org");
    dialog.pbtn_submit->click();
    EXPECT_EQ(lastText(), "submit succeed.");
    const std::vector<RecordedRequest> records = server.requestsTo("/api/recode");
    // Exactly one request, so the two refused submits sent nothing.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_NE(records[0].body.find("mail@example.org"), std::string::npos) << records[0].body;
    // Looks only for the ASCII part of the comment, because JSON may carry the check mark either
    // as it is or escaped.
    EXPECT_NE(records[0].body.find("Seiten drehen sich"), std::string::npos) << records[0].body;
}

TEST_F(Feedback, ARefusedSendIsReportedAndTheTextStaysForAnotherTry) {
    // Replaces the accepting answer from SetUp for the same path.
    server.answerJson("/api/recode", R"({"code":0})");
    Dialog_Feedback dialog(binding.get());
    dialog.show();
    dialog.textEdit->setPlainText("x");
    // A single space passes the test for an empty contact, so the request is sent and the refusal
    // comes from the server.
    dialog.lineEdit->setText(" ");
    dialog.pbtn_submit->click();
    EXPECT_EQ(lastText(), "submit failed.");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.textEdit->toPlainText(), "x");
    EXPECT_EQ(dialog.lineEdit->text(), " ");
}

TEST_F(PromptedTest, FeedbackTabMovesFromTheCommentToTheContactAndBack) {
    // No binding is needed, as nothing is submitted.
    Dialog_Feedback dialog(nullptr);
    dialog.show();
    // QApplication::focusWidget reports a widget only within the active window, so the dialog is
    // activated before focus is set.
    QApplication::setActiveWindow(&dialog);
    dialog.textEdit->setFocus();
    dialog.textEdit->setPlainText("first line");
    // A QTextEdit takes Tab as a character by default. Both the focus and the unchanged text are
    // checked, because either could be right without the other.
    QTest::keyClick(dialog.textEdit, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), dialog.lineEdit);
    EXPECT_EQ(dialog.textEdit->toPlainText(), "first line") << "no tab typed into the comment";
    QTest::keyClick(dialog.lineEdit, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), dialog.textEdit);
}

// The room a line edit gives its text as it paints it: its contents rectangle without the text
// margins and the two pixels it keeps on each side.
int textRoom(QLineEdit* edit) {
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    // An edit without a frame gets a line width of 0; otherwise the style would take room for a
    // frame that isn't painted.
    option.lineWidth =
        edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    return contents.marginsRemoved(edit->textMargins()).width() - 2 * 2;
}

class FeedbackLanguages : public PromptedTest, public testing::WithParamInterface<const char*> {};

TEST_P(FeedbackLanguages, TheContactPlaceholderReadsWholeWithinTheScreen) {
    // Declared before the dialog, so the dialog is built with this language's texts and is
    // destroyed before the language is put back.
    Language language(QString::fromLatin1(GetParam()));
    Dialog_Feedback dialog(nullptr);
    dialog.show();
    const QString placeholder = dialog.lineEdit->placeholderText();
    ASSERT_FALSE(placeholder.isEmpty());
    // elidedText returns its input unchanged only when it fits the given width, so equality means
    // the whole placeholder can be read.
    EXPECT_EQ(
        dialog.lineEdit->fontMetrics().elidedText(placeholder, Qt::ElideRight, textRoom(dialog.lineEdit)),
        placeholder);
    // The frame counts too, since the window's border needs screen space as well.
    EXPECT_LE(dialog.frameGeometry().width(), 1280);
}

INSTANTIATE_TEST_SUITE_P(Both, FeedbackLanguages, testing::Values("zh_CN", "zh_EN"));

// A version server that accepts connections and never answers: the GUI thread goes on while a request
// waits (a timer ticks, the busy box is up), and the user reads what happened.
struct SilentServerTest : PromptedTest {
    SilentServer silent;
    std::unique_ptr<VersionDll> binding;
    QTimer ticker;
    int ticks = 0;
    // Stays true once the box has been seen, as the box is gone by the time a test checks it.
    bool busyBoxShown = false;
    int cancelAtTick = -1; // the tick at which the busy box's Cancel is clicked (-1: never)

    void SetUp() override {
        PromptedTest::SetUp();
        ::setenv("VLVERSION_SERVER", silent.address().c_str(), 1);
        QObject::connect(&ticker, &QTimer::timeout, [this] {
            // Counts only while an event loop runs on the GUI thread. A request that blocked the
            // thread would leave the count near 0.
            ++ticks;
            auto* box = qobject_cast<BusyRequestDialog*>(QApplication::activeModalWidget());
            // No modal window, or a modal window of another class: there is nothing to note or
            // cancel at this tick.
            if (!box) return;
            busyBoxShown = busyBoxShown || box->isVisible();
            // Tests for equality, so Cancel is clicked at most once. The box has to be up at
            // exactly that tick; tick 10 comes about 200 ms after the start at 20 ms a tick.
            if (ticks == cancelAtTick) box->pbtn_cancel->click();
        });
        ticker.start(20);
    }
    void TearDown() override {
        // Stopped before the rest is taken down, so no tick looks at windows or members during the
        // clean-up.
        ticker.stop();
        binding.reset();
        ::unsetenv("VLVERSION_TIMEOUT_MS");
        ::setenv("VLVERSION_SERVER", "http://127.0.0.1:9", 1);
        PromptedTest::TearDown();
    }
    // Requests fail by their time limit soon; without it they wait far longer than any test. The limit
    // is set before the binding is made: its worker reads it from its first request on.
    void limitRequests() { startBinding("1500"); }
    void waitLong() { startBinding("60000"); }
    void startBinding(const char* timeoutMs) {
        ::setenv("VLVERSION_TIMEOUT_MS", timeoutMs, 1);
        binding = std::make_unique<VersionDll>(VLVERSION_LIBRARY);
        ASSERT_TRUE(binding->isLoaded());
    }

    // Sends a comment through a shown dialog and answers whether it is still open with the text.
    bool submitKeepsTheText(Dialog_Feedback& dialog) {
        dialog.show();
        dialog.textEdit->setPlainText("Pages come out crooked");
        dialog.lineEdit->setText("mail@example.org");
        dialog.pbtn_submit->click();
        return dialog.isVisible() && dialog.textEdit->toPlainText() == "Pages come out crooked" &&
               dialog.lineEdit->text() == "mail@example.org";
    }
    void runUpdate(QStringList& dialogsRun) {
        UpdateCommandHooks hooks;
        // Notes each dialog by its object name and answers Rejected without opening it, so a test
        // can tell that the command got as far as a dialog.
        hooks.runDialog = [&dialogsRun](QDialog* dialog) {
            dialogsRun << dialog->objectName();
            return int(QDialog::Rejected);
        };
        // Does nothing, so no installer can be launched from these tests.
        hooks.startUpgrader = [](const QString&) {};
        runUpdateCommand(binding.get(), nullptr, configFolder(), hooks);
    }
};

const char kUnreachable[] =
    "The server could not be reached. Please check your network connection and try again.";

TEST_F(SilentServerTest, FeedbackThatCannotReachTheServerSaysToCheckTheNetworkAndKeepsTheText) {
    limitRequests();
    Dialog_Feedback dialog(binding.get());
    EXPECT_TRUE(submitKeepsTheText(dialog));
    // With a limit of 1500 ms and a tick every 20 ms about 75 ticks are due; asking for more than
    // 10 leaves room for a slow machine and still fails for a blocked thread.
    EXPECT_GT(ticks, 10) << "the GUI thread ran while the request waited";
    EXPECT_TRUE(busyBoxShown);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].title, "error");
    EXPECT_EQ(prompts.shown[0].text, kUnreachable);
}

TEST_F(SilentServerTest, ACancelledFeedbackSaysNothingAndKeepsTheText) {
    // The limit of a minute makes sure that the Cancel click ends the request and not a timeout,
    // which would show the network message.
    waitLong();
    cancelAtTick = 10;
    Dialog_Feedback dialog(binding.get());
    EXPECT_TRUE(submitKeepsTheText(dialog));
    EXPECT_TRUE(busyBoxShown);
    // The user ended the request on purpose, so no box may follow, neither an error nor a success.
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(SilentServerTest, AnUpdateCheckThatCannotReachTheServerSaysToCheckTheNetwork) {
    limitRequests();
    QStringList dialogsRun;
    runUpdate(dialogsRun);
    EXPECT_GT(ticks, 10) << "the GUI thread ran while the request waited";
    EXPECT_TRUE(busyBoxShown);
    // The version chooser must not open when no list arrived.
    EXPECT_TRUE(dialogsRun.isEmpty());
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].title, "error");
    EXPECT_EQ(prompts.shown[0].text, kUnreachable) << "not the same as an empty list";
    // The failure goes into the log as well, under the name of the call that failed.
    EXPECT_TRUE(readFile(todaysLog()).contains("GetVersionList:14"));
}

TEST_F(SilentServerTest, ACancelledUpdateCheckSaysNothing) {
    waitLong();
    cancelAtTick = 10;
    QStringList dialogsRun;
    runUpdate(dialogsRun);
    EXPECT_TRUE(busyBoxShown);
    EXPECT_TRUE(dialogsRun.isEmpty());
    EXPECT_TRUE(prompts.shown.empty());
}

// The feedback and the update check tell an unreachable server with one box: the same icon, title
// and text, the title in the user's language.
struct UnreachableCase {
    const char* language;
    const char* title;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as the
// type. Without it a failing case would print the struct's raw bytes.
void PrintTo(const UnreachableCase& c, std::ostream* os) {
    *os << c.language;
}

class UnreachableServerBox : public SilentServerTest, public testing::WithParamInterface<UnreachableCase> {};

TEST_P(UnreachableServerBox, IsTheSameForTheFeedbackAndTheUpdateCheck) {
    // A short limit for both requests, which run one after the other over the same binding.
    limitRequests();
    Language language(QString::fromLatin1(GetParam().language));
    {
        // The dialog stays open after the failure, so the block ends it before the update check
        // begins.
        Dialog_Feedback dialog(binding.get());
        EXPECT_TRUE(submitKeepsTheText(dialog));
    }
    QStringList dialogsRun;
    runUpdate(dialogsRun);
    // One box from each: the feedback's first, then the update check's. The final comparison
    // relies on this order.
    ASSERT_EQ(prompts.shown.size(), 2u);
    for (const FakeUserPrompts::Shown& box : prompts.shown) {
        EXPECT_EQ(box.icon, QMessageBox::Critical);
        EXPECT_EQ(box.title.toStdString(), GetParam().title);
    }
    EXPECT_EQ(prompts.shown[0].text, prompts.shown[1].text);
}

INSTANTIATE_TEST_SUITE_P(Languages, UnreachableServerBox,
                         testing::Values(UnreachableCase{"zh_EN", "Error"}, UnreachableCase{"zh_CN", "错误"}),
                         [](const testing::TestParamInfo<UnreachableCase>& info) {
                             // Names each case after its language instead of a running index.
                             // GoogleTest allows only letters, digits and underscores here, which
                             // these names keep to.
                             return std::string(info.param.language);
                         });

// Plays the whole update: the server offers one version, the hooks stand in for the user and the
// installer, and the tests read which dialogs ran and what would have been started.
struct UpdateCommand : VersionServerTest {
    // 200 * 1024 = 204800 bytes, the same number that offer writes into the version list as the
    // size; change both together.
    QByteArray package = QByteArray(200 * 1024, 'p');
    QStringList dialogsRun;
    QStringList started;
    // Called just before the progress dialog runs, so a test can schedule something to happen
    // during the download.
    std::function<void(Dialog_updateProgress*)> onDownload;

    // Sets the package and a version list with one entry that links to it. The MD5 comes from the
    // caller, so a test can offer a sum that doesn't fit the package. Calling it again replaces
    // the earlier offer.
    void offer(const QByteArray& md5, const char* version = "9.9.9") {
        server.answer("/files/pkg.exe", {200, package.toStdString(), "application/octet-stream"});
        server.answerJson("/api/ver", std::string(R"({"code":1,"data":[{"v":")") + version +
                                          R"(","desc":"Faster","full":")" + server.address() +
                                          R"(/files/pkg.exe","size":204800,"md5":")" + md5.toStdString() +
                                          R"("}]})");
    }
    QByteArray rightMd5() const { return QCryptographicHash::hash(package, QCryptographicHash::Md5).toHex(); }
    void run() {
        UpdateCommandHooks hooks;
        hooks.runDialog = [this](QDialog* dialog) {
            dialogsRun << dialog->objectName();
            if (auto* chooser = qobject_cast<Dialog_upgrade*>(dialog)) {
                // The chooser is never shown: its upgrade slot is called as if the button had been
                // clicked, and the result it leaves is handed back to the command.
                chooser->on_pbtn_upgrade_clicked();
                return chooser->result();
            }
            auto* progress = qobject_cast<Dialog_updateProgress*>(dialog);
            if (progress && onDownload) onDownload(progress);
            // The progress dialog really runs, since the download needs its event loop to report
            // and to finish.
            return dialog->exec();
        };
        // Only records the path, so nothing is launched.
        hooks.startUpgrader = [this](const QString& path) { started << path; };
        runUpdateCommand(binding.get(), nullptr, configFolder(), hooks);
    }
};

TEST_F(UpdateCommand, APackageAlreadyPresentWithTheRightMd5IsStartedWithoutDownloading) {
    offer(rightMd5());
    // The package is looked for in the configuration folder as the version with .exe added, so
    // this is the file the offer of 9.9.9 will find.
    writeFile(configFolder() + "9.9.9.exe", package);
    run();
    EXPECT_EQ(dialogsRun, QStringList({"Dialog_upgrade"}));
    EXPECT_EQ(started, QStringList({configFolder() + "9.9.9.exe"}));
    EXPECT_TRUE(server.requestsTo("/files/pkg.exe").empty());
    // The file was written without the right to execute, so the command must have added it before
    // starting the package.
    EXPECT_TRUE(QFileInfo(started.value(0)).permissions() & QFile::ExeOwner);
}

TEST_F(UpdateCommand, ADownloadedPackageIsStartedOnlyWhenItsMd5Matches) {
    offer(rightMd5());
    // A file of the right name with the wrong content: the name alone must not count as already
    // downloaded, and the download has to replace it.
    writeFile(configFolder() + "9.9.9.exe", "stale");
    run();
    EXPECT_EQ(dialogsRun, QStringList({"Dialog_upgrade", "Dialog_updateProgress"}));
    EXPECT_EQ(readFile(configFolder() + "9.9.9.exe"), package);
    EXPECT_EQ(started.size(), 1);

    started.clear();
    dialogsRun.clear();
    // Removes the good package from the first half, so whatever the second half finds comes from
    // its own download.
    QFile::remove(configFolder() + "9.9.9.exe");
    // A well-formed sum that isn't the package's: the download itself succeeds and only the
    // comparison can stop the start.
    offer("0123456789abcdef0123456789abcdef");
    prompts.shown.clear();
    run();
    EXPECT_EQ(dialogsRun, QStringList({"Dialog_upgrade", "Dialog_updateProgress"}));
    EXPECT_TRUE(started.isEmpty());
    // The user asked to update: a damaged package is said so, and logged.
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].title, "error");
    EXPECT_EQ(prompts.shown[0].text, "The downloaded file is damaged; try again");
    EXPECT_TRUE(
        readFile(todaysLog()).contains("UpgradePackageMd5:" + (configFolder() + "9.9.9.exe").toUtf8()));
}

TEST_F(UpdateCommand, AFailedDownloadSaysTheFileIsDamaged) {
    offer(rightMd5());
    // Must come after offer, which sets an answer for the same path. The version list is still
    // good, so the failure happens only at the download.
    server.answer("/files/pkg.exe", {404, "gone", "text/plain"});
    run();
    EXPECT_EQ(dialogsRun, QStringList({"Dialog_upgrade", "Dialog_updateProgress"}));
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(lastText(), "The downloaded file is damaged; try again");
    // The body of the error answer must not be left behind as the package, where the next check
    // would find it under the version's name.
    EXPECT_FALSE(QFileInfo::exists(configFolder() + "9.9.9.exe"));
}

TEST_F(UpdateCommand, AStoppedDownloadLeavesNoPackage) {
    offer(rightMd5());
    // Replaces the answer from offer. The transfer has to be still going when the click comes 300
    // ms later, otherwise there would be nothing to stop.
    server.answer("/files/pkg.exe",
                  {200, package.toStdString(), "application/octet-stream", false, false, 1024});
    onDownload = [](Dialog_updateProgress* progress) {
        // Scheduled before the dialog runs, so it fires inside the dialog's event loop. With the
        // dialog as context the timer is dropped if the dialog is destroyed first.
        QTimer::singleShot(300, progress, [progress] { progress->pushButton->click(); });
    };
    run();
    EXPECT_EQ(dialogsRun, QStringList({"Dialog_upgrade", "Dialog_updateProgress"}));
    EXPECT_TRUE(started.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(configFolder() + "9.9.9.exe"));
}

TEST_F(UpdateCommand, AVersionTextLeavingTheFolderOffersNothing) {
    // The version text becomes part of a file name, so this one would put the package two levels
    // above the configuration folder.
    offer(rightMd5(), "../../evil");
    run();
    // The chooser still runs and the upgrade is taken, but the command stops there: no progress
    // dialog, no request for the package and no start.
    EXPECT_EQ(dialogsRun, QStringList({"Dialog_upgrade"}));
    EXPECT_TRUE(started.isEmpty());
    EXPECT_TRUE(server.requestsTo("/files/pkg.exe").empty());
}

TEST_F(UpdateCommand, AnEmptyListSaysNoOtherVersions) {
    // A successful answer with no entries, which must read differently from a server that can't be
    // reached.
    server.answerJson("/api/ver", R"({"code":1,"data":[]})");
    run();
    EXPECT_TRUE(dialogsRun.isEmpty());
    EXPECT_EQ(lastText(), "Other versions not available");
}

TEST(UpgradeDialogText, NamesTheNewVersionOrSaysTheInstalledOneIsTheLatest) {
    // The comparison is that of the installed version, given first, with the offered one: -1 means
    // the installed one is older. Empty contents leave out the whole section about them.
    EXPECT_EQ(Dialog_upgrade::detectText(-1, "1.0.0", "2.0.0", ""),
              "Discover the new version : 2.0.0 ,the current version is : 1.0.0");
    EXPECT_EQ(
        Dialog_upgrade::detectText(-1, "1.0.0", "2.0.0", "Faster"),
        "Discover the new version : 2.0.0 ,the current version is : 1.0.0\n\nupgrade contents: \nFaster\n");
    // Equal and newer both count as the latest, and then neither the offered version nor its
    // description appears.
    for (int comparison : {0, 1})
        EXPECT_EQ(Dialog_upgrade::detectText(comparison, "2.0.0", "1.0.0", "Older"),
                  "The current version is the latest!  The current version number is : 2.0.0");
}

TEST(DownloadProgress, ReportsWholePercentsAndIgnoresAnUnknownTotal) {
    // A stub takes the place of the library's download function, so no transfer happens and the
    // callback can be driven by hand.
    Dialog_updateProgress dialog([](const char*, const char*, VLHttpDownloadFunc, void*) { return 1; }, "",
                                 "");
    QSignalSpy progress(&dialog, &Dialog_updateProgress::updateProgress);
    // The arguments are the total and then the amount done. A total of 0 gives no percentage and
    // must not be divided by; the answer 0 lets the download go on.
    EXPECT_EQ(Dialog_updateProgress::DownloadProgressFunc(0, 50, &dialog), 0);
    EXPECT_EQ(Dialog_updateProgress::DownloadProgressFunc(200, 99, &dialog), 0);
    // The percent reaches the dialog through the GUI thread's event loop, as from the download's thread.
    QCoreApplication::processEvents();
    ASSERT_EQ(progress.count(), 1);
    // 99 * 100 / 200 = 49.5, cut down to 49. The single signal also shows that the call with the
    // unknown total sent none.
    EXPECT_EQ(progress[0][0].toInt(), 49);
    dialog.close();
    // After closing, the callback answers 1 instead of 0, which is how the download learns that it
    // should stop.
    EXPECT_EQ(Dialog_updateProgress::DownloadProgressFunc(200, 100, &dialog), 1);
}

TEST(DownloadProgress, EscapeStopsTheDownloadToo) {
    Dialog_updateProgress dialog([](const char*, const char*, VLHttpDownloadFunc, void*) { return 1; }, "",
                                 "");
    dialog.show();
    // QDialog turns Escape into reject and not into a click on the stop button, so this way out
    // needs its own proof. sendEvent delivers the key at once and doesn't depend on focus.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&dialog, &escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // Rejected is also a dialog's result before any key, so the callback's 1 is what proves the
    // stop.
    EXPECT_EQ(Dialog_updateProgress::DownloadProgressFunc(200, 100, &dialog), 1);
}

} // namespace
