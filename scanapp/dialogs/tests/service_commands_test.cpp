// The administrator's commands and the launcher's start without the window: a fake window side
// (the dialogs' answers, scanning, unsaved pages) and the prompt seam faked, Escape and Enter at each
// question.
#include "ServiceCommands.h"

#include "config_test_support.h"
#include "shared/ConfigAccess.h"
#include "shared/PasswordScramble.h"

#include <FakeUserPrompts.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

// Stands in for the window. A test sets the public fields to script the answers, and the calls
// made by the commands are collected in the lists and counters for checking afterwards.
class FakeServiceHost : public ServiceHost {
public:
    // The command passes in the password that holds, in plain text, and learns only whether the
    // typed one matched. With typed left unset, a sign-in against a non-empty password fails.
    bool runSignIn(const QString& password) override {
        passwordsAsked << password;
        return typed == password;
    }
    // An empty optional means the dialog was cancelled, which differs from a new password that is
    // an empty string.
    std::optional<QString> runPasswordChange(const QString& password) override {
        passwordsAsked << password;
        return newPassword;
    }
    // Windows opened and device calls share one list, so a single comparison checks their order
    // and that nothing else happened.
    void runClearCache() override { opened << "cache"; }
    void runLogManager() override { opened << "logs"; }
    void deviceSignIn(bool signedIn) override { opened << (signedIn ? "device login" : "device logout"); }
    void signInChanged() override { ++enablingUpdates; }
    bool isScanning() const override { return scanning; }
    bool hasUnsavedPages() const override { return unsaved; }
    void closeForUpgrade() override { ++closed; }
    QWidget* boxParent() const override { return nullptr; }

    QString typed;
    std::optional<QString> newPassword;
    bool scanning = false;
    bool unsaved = false;

    QStringList passwordsAsked;
    QStringList opened;
    int enablingUpdates = 0;
    int closed = 0;
};

class Service : public testing::Test {
protected:
    // Cleared before as well as after each test, because a run that was broken off may have left a
    // stored password behind.
    void SetUp() override { removeConfigFolder(); }
    void TearDown() override { removeConfigFolder(); }
    FakeUserPrompts prompts;
    FakeServiceHost host;
};

TEST_F(Service, SignedOutTheAdministratorsCommandsDoNothing) {
    ServiceCommands commands(host, nullptr, "Scanner", "Vorla", "english");
    commands.changePassword();
    commands.clearCache();
    commands.showLogs();
    commands.signOut();
    EXPECT_TRUE(host.passwordsAsked.isEmpty());
    EXPECT_TRUE(host.opened.isEmpty());
    EXPECT_TRUE(prompts.questions.empty());
    // Empty settings show that none of the four refused commands wrote anything.
    EXPECT_EQ(readConfigBytes(), "");
}

TEST_F(Service, SignInComparesWithTheStoredPasswordAndSignsTheDeviceIn) {
    // Stored scrambled, while the fake compares plain text below. Sign-in therefore succeeds only
    // if the commands unscramble the value first.
    setCfgString("login", "password", scramblePassword("Nova_Pass1"));
    ServiceCommands commands(host, nullptr, "Scanner", "Vorla", "english");
    host.typed = "kelpimora";
    commands.signIn();
    EXPECT_FALSE(commands.isSignedIn());
    EXPECT_TRUE(host.opened.isEmpty());
    host.typed = "Nova_Pass1";
    commands.signIn();
    EXPECT_TRUE(commands.isSignedIn());
    EXPECT_EQ(host.opened, QStringList{"device login"});
    // One refused and one accepted attempt make two notifications in total.
    EXPECT_EQ(host.enablingUpdates, 2);
    // Signed in, the command asks nothing more.
    commands.signIn();
    // Still 2 after the third call, so the password dialog did not come up again.
    EXPECT_EQ(host.passwordsAsked.size(), 2);
    commands.clearCache();
    commands.showLogs();
    EXPECT_EQ(host.opened, QStringList({"device login", "cache", "logs"}));
}

TEST_F(Service, WithoutAStoredPasswordTheBuiltInOneHolds) {
    // SetUp has removed the settings, so there is no stored value to read and the fallback is what
    // comes back.
    EXPECT_EQ(ServiceCommands::storedPassword(), kDefaultAdminPassword);
}

struct SignOutCase {
    const char* name;
    QMessageBox::StandardButton key;
    bool signedOut;
};

void PrintTo(const SignOutCase& c, std::ostream* os) {
    *os << c.name;
}

// Service already derives from testing::Test, so only the parameter interface is added.
class SignOut : public Service, public testing::WithParamInterface<SignOutCase> {};

TEST_P(SignOut, AsksFirstAndEnterSignsOut) {
    ServiceCommands commands(host, nullptr, "Scanner", "Vorla", "english");
    // Sets the state directly, without a password. It must not notify the device either, since the
    // No and Escape rows expect an empty list.
    commands.setSignedIn(true);
    prompts.buttonAnswers.push_back(GetParam().key);
    commands.signOut();
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(prompts.questions[0].text, "Sure to sign out administrator account?");
    // Enter takes the default button, so this is what makes the Enter row sign out while Escape
    // counts as No.
    EXPECT_EQ(prompts.questions[0].defaultButton, QMessageBox::Yes);
    EXPECT_EQ(commands.isSignedIn(), !GetParam().signedOut);
    EXPECT_EQ(host.opened, GetParam().signedOut ? QStringList{"device logout"} : QStringList{});
}

INSTANTIATE_TEST_SUITE_P(Table, SignOut,
                         testing::Values(SignOutCase{"Yes", QMessageBox::Yes, true},
                                         SignOutCase{"Enter", FakeUserPrompts::kEnter, true},
                                         SignOutCase{"No", QMessageBox::No, false},
                                         SignOutCase{"Escape", FakeUserPrompts::kEscape, false}),
                         [](const testing::TestParamInfo<SignOutCase>& info) {
                             // The name becomes part of the test's name, so it has to be unique
                             // within the table and consist of letters and digits.
                             return std::string(info.param.name);
                         });

TEST_F(Service, TheQuestionsReadInTheUsersLanguage) {
    QTranslator chinese;
    // Without the translation the texts would stay English and each comparison below would fail
    // for the wrong reason.
    ASSERT_TRUE(chinese.load(QStringLiteral(":translation/Scanner_zh_CN.qm")));
    QCoreApplication::installTranslator(&chinese);
    ServiceCommands commands(host, nullptr, "Scanner", "Vorla", "english");
    commands.setSignedIn(true);
    prompts.buttonAnswers.push_back(FakeUserPrompts::kEscape);
    commands.signOut();
    // A folder that does not exist makes the start fail, which brings up the error box whose text
    // is checked.
    commands.upgraderProgramFolder = QDir::tempPath() + "/no-such-program-folder/";
    commands.startUpgrader(QDir::tempPath() + "/9.9.9.exe");
    // The recorded texts were already translated when the boxes came up, so removing the
    // translator does not change what is compared.
    QCoreApplication::removeTranslator(&chinese);
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(prompts.questions[0].title, QString::fromUtf8("询问"));
    EXPECT_EQ(prompts.questions[0].text, QString::fromUtf8("确定要退出管理员账户吗？"));
    EXPECT_EQ(prompts.shownTexts(), QStringList{QString::fromUtf8("启动安装程序失败！")});
    EXPECT_EQ(prompts.shown[0].title, QString::fromUtf8("错误"));
}

TEST_F(Service, AnotherDeviceSignsOutWithoutAsking) {
    ServiceCommands commands(host, nullptr, "Scanner", "Vorla", "english");
    commands.setSignedIn(true);
    commands.signOutForOtherDevice();
    EXPECT_FALSE(commands.isSignedIn());
    EXPECT_TRUE(prompts.questions.empty());
}

TEST_F(Service, AChangedPasswordIsStoredScrambledAndACancelledOneChangesNothing) {
    ServiceCommands commands(host, nullptr, "Scanner", "Vorla", "english");
    commands.setSignedIn(true);
    commands.changePassword(); // cancelled
    EXPECT_EQ(commands.password(), kDefaultAdminPassword);
    // The fallback "none" shows that the key is still absent; the cancelled change did not store
    // even the default password.
    EXPECT_EQ(getCfgString("login", "password", "none"), "none");
    host.newPassword = "Nova_Pass1";
    commands.changePassword();
    // The second request still gets the default password, because the first one was cancelled and
    // changed nothing.
    EXPECT_EQ(host.passwordsAsked, QStringList({kDefaultAdminPassword, kDefaultAdminPassword}));
    EXPECT_EQ(commands.password(), "Nova_Pass1");
    // Comparing scrambled values works only because the same password scrambles to the same text
    // each time.
    EXPECT_EQ(getCfgString("login", "password", ""), scramblePassword("Nova_Pass1"));
    EXPECT_EQ(ServiceCommands::storedPassword(), "Nova_Pass1");
}

// The launcher's start: refused while scanning, unsaved pages asked about, a failed start told.
struct UpgraderCase {
    const char* name;
    bool scanning;
    bool unsaved;
    QMessageBox::StandardButton key; // NoButton: no question expected
    // Whether the program folder holds something that can be started; false makes the start fail.
    bool launcherThere;
    const char* box; // the box shown (empty: none)
    bool closes;
};

void PrintTo(const UpgraderCase& c, std::ostream* os) {
    *os << c.name;
}

class UpgraderStart : public Service, public testing::WithParamInterface<UpgraderCase> {};

TEST_P(UpgraderStart, StartsOnlyWhenNothingIsLostAndClosesTheWindowThen) {
    const UpgraderCase& c = GetParam();
    QTemporaryDir program;
    ASSERT_TRUE(program.isValid());
    if (c.launcherThere) {
        // A small shell script plays the launcher and ends at once with success.
        QFile script(program.path() + "/VLUpgradeApp");
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nexit 0\n");
        // Closed before it is started, because Linux refuses to run a file that is still open for
        // writing.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ServiceCommands commands(host, nullptr, "Scanner", "Vorla", "english");
    commands.upgraderProgramFolder = program.path() + "/";
    host.scanning = c.scanning;
    host.unsaved = c.unsaved;
    // An answer is scripted only for rows that expect a question; the others check below that none
    // was asked.
    if (c.key != QMessageBox::NoButton) prompts.buttonAnswers.push_back(c.key);

    commands.startUpgrader(program.path() + "/9.9.9.exe");

    if (c.key == QMessageBox::NoButton) {
        EXPECT_TRUE(prompts.questions.empty());
    } else {
        ASSERT_EQ(prompts.questions.size(), 1u);
        EXPECT_EQ(prompts.questions[0].text,
                  "There are pictures that have not been saved.\nAre you sure to close?");
        // No is the default here, unlike the sign-out question, so that a stray Enter cannot throw
        // away unsaved pages.
        EXPECT_EQ(prompts.questions[0].defaultButton, QMessageBox::No);
    }
    // Joining the texts checks number and wording together: no box gives an empty string, and a
    // second box would add a separator.
    EXPECT_EQ(prompts.shownTexts().join("|").toStdString(), c.box);
    // Exactly one close after a successful start, and none after a refusal or a failed start, so
    // the user keeps the window and its pages.
    EXPECT_EQ(host.closed, c.closes ? 1 : 0);
}

// The scanning row also has unsaved pages and yet expects no question, which fixes the order:
// scanning is checked first and ends the attempt.
INSTANTIATE_TEST_SUITE_P(
    Table, UpgraderStart,
    testing::Values(
        UpgraderCase{"RefusedWhileScanning", true, true, QMessageBox::NoButton, true,
                     "Device is Running!\nPlease finish scanning first.", false},
        UpgraderCase{"UnsavedYes", false, true, QMessageBox::Yes, true, "", true},
        UpgraderCase{"UnsavedEnterStartsNothing", false, true, FakeUserPrompts::kEnter, true, "", false},
        UpgraderCase{"UnsavedEscapeStartsNothing", false, true, FakeUserPrompts::kEscape, true, "", false},
        UpgraderCase{"UnsavedNo", false, true, QMessageBox::No, true, "", false},
        UpgraderCase{"NothingUnsavedAsksNothing", false, false, QMessageBox::NoButton, true, "", true},
        UpgraderCase{"NoLauncherIsTold", false, false, QMessageBox::NoButton, false, "start failed!", false}),
    [](const testing::TestParamInfo<UpgraderCase>& info) { return std::string(info.param.name); });

} // namespace
