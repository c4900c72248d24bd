// The main window's administrator and upgrade commands offscreen: sign-in and sign-out, the
// stored password, and the start of the installer launcher from a fake program folder.
#include "MainWindow.h"
#include "dialogs/ServiceCommands.h"
#include "ui_MainWindow.h"

#include "shared/ConfigAccess.h"
#include "dialogs/Dialog_Admin.h"
#include <FakeUserPrompts.h>
#include "shared/PasswordScramble.h"
#include <ToolConfig.h>
#include "views/VLImgThumb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>

namespace {

// Drives a real MainWindow through its actions, with fake prompts and a dialog runner standing in
// for the user. A test queues texts in typed, triggers a command, and runDialog feeds those texts
// in order to the dialogs the command opens. The derived fixture adds a temporary program folder
// whose launcher is a shell script, and the record file it writes shows the test that a start took
// place. The prompts are installed before the window is built and unset only after it is
// destroyed.
struct ServiceWindow : ::testing::Test {
    FakeUserPrompts prompts;
    std::unique_ptr<MainWindow> window;
    // A sign-in takes one text; a password change takes three: old, new, confirmation. takeFirst
    // needs a non-empty list, so the texts must be queued before the command is triggered.
    QStringList typed;

    void SetUp() override {
        setUserPrompts(&prompts);
        window = std::make_unique<MainWindow>("english");
        // Sign-in and password dialogs get the next typed texts and their OK button.
        window->runDialog = [this](QDialog* dialog) {
            // The dialog's own event loop is never entered. The click calls the connected slots
            // directly, so result() already holds the outcome on the next line.
            if (auto* admin = qobject_cast<Dialog_Admin*>(dialog)) {
                admin->lineEdit->setText(typed.takeFirst());
                admin->btn_signIn->click();
                return admin->result();
            }
            if (auto* change = qobject_cast<Dialog_PasswordChange*>(dialog)) {
                change->lineEdit_oldPassword->setText(typed.takeFirst());
                change->lineEdit_newPassword->setText(typed.takeFirst());
                change->lineEdit_confirmPassword->setText(typed.takeFirst());
                change->btn_ok->click();
                return change->result();
            }
            // 0 is QDialog::Rejected, so a dialog of another type counts as cancelled and cannot
            // block the test.
            return 0;
        };
    }
    void TearDown() override {
        window->setClosePrompt(false);
        // The window goes while the fake prompts are still installed, so a question asked during
        // its destruction would not open a real box.
        window.reset();
        setUserPrompts(nullptr);
    }
    void signIn(const QString& password) {
        typed << password;
        window->form()->act_signIn->trigger();
    }
};

TEST_F(ServiceWindow, SignInNeedsTheRightPasswordAndSignOutNoKeepsIt) {
    signIn("wrong-one");
    EXPECT_FALSE(window->isSignedIn());
    EXPECT_EQ(prompts.shown.back().text, "Password incorrect. Please try again.");
    EXPECT_FALSE(window->form()->act_signOut->isEnabled());
    signIn("kelpimora");
    EXPECT_TRUE(window->isSignedIn());
    EXPECT_TRUE(window->form()->act_signOut->isEnabled());
    EXPECT_FALSE(window->form()->act_signIn->isEnabled());

    // The same session is asked twice: No must leave it untouched, so that the Yes afterwards
    // still has a session to end.
    prompts.answerYes = false;
    window->form()->act_signOut->trigger();
    EXPECT_EQ(prompts.questions.back().text, "Sure to sign out administrator account?");
    EXPECT_TRUE(window->isSignedIn());
    prompts.answerYes = true;
    window->form()->act_signOut->trigger();
    EXPECT_FALSE(window->isSignedIn());
    EXPECT_TRUE(window->form()->act_signIn->isEnabled());
}

TEST_F(ServiceWindow, AChangedPasswordIsStoredScrambledAndReadByTheMaintenanceTool) {
    // Signed out, the command does nothing.
    ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), "on_act_passwordChange_triggered"));
    EXPECT_TRUE(typed.isEmpty());
    signIn("kelpimora");
    typed << "kelpimora"
          << "Nova_Pass1"
          << "Nova_Pass1";
    // A true result only says that the slot was found by name and called; whether the password
    // changed is checked by the lines below.
    ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), "on_act_passwordChange_triggered"));
    EXPECT_EQ(window->adminPassword(), "Nova_Pass1");
    const QString stored = getCfgString("login", "password", "");
    EXPECT_EQ(stored, scramblePassword("Nova_Pass1"));
    EXPECT_NE(stored, "Nova_Pass1");
    // This reads the password back through the path of the config file and not through the window,
    // so the change must have reached the file in a form the tool can turn back.
    EXPECT_EQ(readExpectedPassword(configFilePath()), "Nova_Pass1");
    // The next sign-in compares against the new password.
    prompts.answerYes = true;
    window->form()->act_signOut->trigger();
    // The old password is tried first and must now fail; only then does the new one have to open
    // the session.
    signIn("kelpimora");
    EXPECT_FALSE(window->isSignedIn());
    signIn("Nova_Pass1");
    EXPECT_TRUE(window->isSignedIn());
}

// A program folder whose launcher is a script recording its arguments and working folder.
struct UpgraderStart : ServiceWindow {
    // The folder is deleted with its contents when the fixture is destroyed, which takes the
    // script, the record and the cache pages with it.
    QTemporaryDir root;
    QString record;

    void SetUp() override {
        // The base step must come first, because it creates the window whose service is set up
        // below.
        ServiceWindow::SetUp();
        // The closing slash is needed: the launcher's name is appended directly, here and in the
        // failed-start test.
        const QString program = root.path() + "/program/";
        record = root.path() + "/record.txt";
        QDir().mkpath(program);
        QFile script(program + "VLUpgradeApp");
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The script writes its working folder, then each argument in brackets, to a .part file
        // and renames it at the end. The record therefore appears complete or not at all, and a
        // waiting test cannot read half of it. The brackets show where an argument begins and
        // ends.
        script.write(
            QStringLiteral("#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"[$a]\"; done; } > '%1.part'\n"
                           "mv '%1.part' '%1'\n")
                .arg(record)
                .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        window->service().upgraderProgramFolder = program;
        // The tests check visibility afterwards; a window that was never shown would pass a check
        // for being closed.
        window->show();
    }
    // Polls up to 500 times with 10 ms between, so about 5 seconds. If the record never comes the
    // list is empty, and the callers' size checks fail. Element 0 is the working folder, the
    // arguments follow.
    QStringList waitForRecord() {
        for (int i = 0; i < 500 && !QFileInfo::exists(record); ++i)
            QThread::msleep(10);
        QFile file(record);
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }
};

TEST_F(UpgraderStart, StartsThePrivateCopyWithFiveArgumentsAndClosesWithoutAsking) {
    window->startUpgrader(root.path() + "/my packages/9.9.9.exe");
    const QStringList lines = waitForRecord();
    // One line for the working folder and five for the arguments. ASSERT stops here on a short
    // list, because lines[0] is used below.
    ASSERT_EQ(lines.size(), 6);
    // The package path contains a space and must come back inside one pair of brackets, which
    // proves it was passed as a single argument.
    EXPECT_EQ(lines.mid(1), QStringList({"[-appName=Scanner]", "[-oemName=Vorla]",
                                         "[-pkgpath=" + root.path() + "/my packages/9.9.9.exe]",
                                         "[-type=upgrade]", "[-language=english]"}));
    struct stat info {};
    ASSERT_EQ(::stat(lines[0].toLocal8Bit().constData(), &info), 0);
    // The mask drops the file type bits and keeps the permissions; 0700 gives access to the owner
    // alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // Both sides are made canonical, so a temporary folder reached through a symbolic link still
    // matches.
    EXPECT_TRUE(QDir(lines[0]).canonicalPath().startsWith(QDir(QDir::tempPath()).canonicalPath()));
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(prompts.questions.empty());
}

TEST_F(UpgraderStart, UnsavedPagesAreAskedAboutAndNoStartsNothing) {
    const QString page = root.path() + "/page.png";
    QImage image(40, 40, QImage::Format_RGB888);
    image.fill(Qt::gray);
    ASSERT_TRUE(image.save(page));
    // A page in the cache folder counts as unsaved.
    const QString cache = root.path() + "/Cache/";
    setCfgString("save", "cachePath", cache);
    QDir().mkpath(cache);
    ASSERT_TRUE(QFile::copy(page, cache + "0123456789abcdef0123456789abcdef.jpg"));
    window->pageList()->addItem(cache + "0123456789abcdef0123456789abcdef.jpg", true);
    prompts.answerYes = false;
    window->startUpgrader(root.path() + "/9.9.9.exe");
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(prompts.questions[0].text,
              "There are pictures that have not been saved.\nAre you sure to close?");
    // That nothing starts cannot be waited for, so the pause gives a wrongly started script time
    // to leave its record.
    QThread::msleep(300);
    EXPECT_FALSE(QFileInfo::exists(record));
    EXPECT_TRUE(window->isVisible());
    // The identical call is repeated with Yes, which also shows that the refused attempt left the
    // window able to start the upgrade later.
    prompts.answerYes = true;
    window->startUpgrader(root.path() + "/9.9.9.exe");
    EXPECT_EQ(waitForRecord().size(), 6);
    EXPECT_FALSE(window->isVisible());
    // The upgrade's close keeps the unsaved cache page.
    EXPECT_TRUE(QFileInfo::exists(cache + "0123456789abcdef0123456789abcdef.jpg"));
}

// Enter at the question does not discard the unsaved pages: nothing starts, the window stays.
TEST_F(UpgraderStart, EnterAtTheUnsavedPagesQuestionStartsNothing) {
    const QString cache = root.path() + "/Cache/";
    setCfgString("save", "cachePath", cache);
    QDir().mkpath(cache);
    const QString scan = cache + "0123456789abcdef0123456789abcdef.png";
    QImage image(40, 40, QImage::Format_RGB888);
    image.fill(Qt::gray);
    ASSERT_TRUE(image.save(scan));
    window->pageList()->addItem(scan, true);
    // answerYes is true as well, so the refusal below has to come from Enter and the default
    // button, which is checked to be No.
    prompts.pressEnter = true;
    prompts.answerYes = true;
    window->startUpgrader(root.path() + "/9.9.9.exe");
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(prompts.questions[0].defaultButton, QMessageBox::No);
    QThread::msleep(300);
    EXPECT_FALSE(QFileInfo::exists(record));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(QFileInfo::exists(scan));
}

TEST_F(UpgraderStart, AFailedStartSaysSoAndLeavesTheWindowOpen) {
    // The program folder itself stays, so the start fails only because the launcher is absent from
    // it.
    QFile::remove(window->service().upgraderProgramFolder + "VLUpgradeApp");
    window->startUpgrader(root.path() + "/9.9.9.exe");
    // ASSERT is needed because back() on an empty container is undefined.
    ASSERT_FALSE(prompts.shown.empty());
    EXPECT_EQ(prompts.shown.back().title, "error");
    EXPECT_EQ(prompts.shown.back().text, "start failed!");
    EXPECT_TRUE(window->isVisible());
}

} // namespace
