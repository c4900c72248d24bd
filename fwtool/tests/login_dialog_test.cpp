/*
 * Drives the sign-in dialog through its child widgets and checks the dialog result and the message
 * boxes that follow. A test types into the password field and clicks a button; the dialog compares
 * the text with the password given to its constructor. Success shows as an accepted result without
 * a prompt, failure as one more entry in the recorded prompts. The last group takes the expected
 * password from a configuration file instead, which joins the reader and the dialog.
 */
#include "LoginDialog.h"

#include "PasswordScramble.h"
#include "ToolConfig.h"
#include "WindowTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <ostream>

namespace {

class LoginDialogTest : public testing::Test {
protected:
    // The lookup gives null for an unknown name or another widget type, so the names used in these
    // tests must match the object names set in the dialog.
    QLineEdit* edit(const char* name) { return dialog.findChild<QLineEdit*>(QString::fromLatin1(name)); }
    QPushButton* button(const char* name) {
        return dialog.findChild<QPushButton*>(QString::fromLatin1(name));
    }

    // Declared before the dialog, so it is built first and destroyed last and is there for the
    // dialog's whole life.
    FakePrompts prompts;
    LoginDialog dialog{QStringLiteral("rovex"), QStringLiteral("abc+def")};
};

TEST_F(LoginDialogTest, ShowsTheFixedAccountReadOnlyAndHidesHelp) {
    ASSERT_NE(edit("editAccount"), nullptr);
    EXPECT_EQ(edit("editAccount")->text(), QStringLiteral("rovex"));
    EXPECT_FALSE(edit("editAccount")->isEnabled());
    EXPECT_EQ(edit("editPassword")->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(button("btnHelp")->isHidden());
    EXPECT_EQ(dialog.size(), QSize(498, 328));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Login"));
}

struct AttemptCase {
    const char* typed;
    bool accepted;
};

void PrintTo(const AttemptCase& c, std::ostream* os) {
    *os << '"' << c.typed << '"';
}

// The parameter comes from WithParamInterface because the fixture is already a test; TestWithParam
// would bring in a second testing::Test base.
class LoginAttempt : public LoginDialogTest, public testing::WithParamInterface<AttemptCase> {};

TEST_P(LoginAttempt, AcceptsOnlyTheExactPassword) {
    edit("editPassword")->setText(QString::fromUtf8(GetParam().typed));
    button("btnLogin")->click();
    if (GetParam().accepted) {
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(prompts.shown.empty());
        return;
    }
    // A new dialog's result is already Rejected, so this alone would also hold if the click did
    // nothing. The prompt checked next proves that the attempt was handled.
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].icon, QMessageBox::Information);
    EXPECT_EQ(prompts.shown[0].title, QStringLiteral("tips"));
    EXPECT_EQ(prompts.shown[0].text, QStringLiteral("wrong account or password"));
    EXPECT_EQ(edit("editPassword")->text(), QString::fromUtf8(GetParam().typed)) << "the typed text stays";
}

// The comparison is exact: a trailing space or a change of case is refused. The default password
// is refused too while another one is expected.
INSTANTIATE_TEST_SUITE_P(Passwords, LoginAttempt,
                         testing::Values(AttemptCase{"abc+def", true}, AttemptCase{"abc+def ", false},
                                         AttemptCase{"ABC+DEF", false}, AttemptCase{"", false},
                                         AttemptCase{"kelpimora", false}));

TEST_F(LoginDialogTest, AnyNumberOfAttemptsAreAllowed) {
    edit("editPassword")->setText(QStringLiteral("wrong"));
    button("btnLogin")->click();
    button("btnLogin")->click();
    edit("editPassword")->setText(QStringLiteral("abc+def"));
    button("btnLogin")->click();
    // Two clicks on the same wrong text give two prompts, and the successful third adds none.
    EXPECT_EQ(prompts.shown.size(), 2u);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(LoginDialogTest, ExitRejects) {
    // Rejected is the result a dialog starts with, so it is set to Accepted first; otherwise the
    // test would pass even if the button did nothing.
    dialog.setResult(QDialog::Accepted);
    button("btnExit")->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// A stored value that reads back as the empty password counts as absent: an empty entry never
// signs in, the default password does.
class StoredEmptyPassword : public testing::TestWithParam<const char*> {};

TEST_P(StoredEmptyPassword, LetsOnlyTheDefaultPasswordIn) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("config.ini"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("[login]\r\npassword=") + GetParam() + "\r\n");
    file.close();

    FakePrompts prompts;
    LoginDialog dialog(kServiceAccountName, readExpectedPassword(path.toStdString()));
    auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("editPassword"));
    auto* login = dialog.findChild<QPushButton*>(QStringLiteral("btnLogin"));
    // Nothing has been typed yet, so this click offers the empty password.
    login->click();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(prompts.shown.size(), 1u);
    password->setText(kDefaultAdminPassword);
    login->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// Plus signs are the padding of the stored form. The lengths are one full row of four, less than a
// row, and two rows.
INSTANTIATE_TEST_SUITE_P(StoredValues, StoredEmptyPassword, testing::Values("++++", "+++", "++++++++"));

} // namespace
