/*
 * Checks that the launcher's translation renames the OK button of Qt's message boxes and leaves
 * other texts alone. The fixture makes the QApplication and registers the resources; a
 * LauncherTranslation made after that changes the texts for as long as it lives.
 */
#include "LauncherTranslation.h"

#include "UpgradeMode.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>
#include <private_user_folders.h>

#include <memory>
#include <ostream>

namespace {

struct ButtonCase {
    const char* language;
    const char* okText;
};

void PrintTo(const ButtonCase& c, std::ostream* os) {
    *os << c.language;
}

class OutcomeBoxButton : public PrivateFoldersTestWithParam<ButtonCase> {
protected:
    void SetUp() override {
        application = std::make_unique<QApplication>(argc, argv);
        vlupgrade::registerLauncherResources();
    }

    // QApplication keeps references to argc and argv, so they are members declared before it and
    // are destroyed after it.
    int argc = 1;
    char programName[16] = "launcher_test";
    char* argv[2] = {programName, nullptr};
    std::unique_ptr<QApplication> application;
};

// The outcome boxes are Qt's message boxes with their OK button: under Chinese texts the button
// shows the catalogue's "yes" (确定), not Qt's English "OK".
TEST_P(OutcomeBoxButton, ShowsTheCataloguesYesInTheLanguage) {
    // Must come before the box, whose button takes its text when it is created.
    vlupgrade::LauncherTranslation translation(GetParam().language);
    QMessageBox box(QMessageBox::Information, QObject::tr("tip"), QObject::tr("install succeed!"),
                    QMessageBox::Ok);
    ASSERT_NE(box.button(QMessageBox::Ok), nullptr);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QString::fromUtf8(GetParam().okText));
}

INSTANTIATE_TEST_SUITE_P(Languages, OutcomeBoxButton,
                         ::testing::Values(ButtonCase{"chinese", "确定"}, ButtonCase{"english", "OK"}),
                         [](const auto& info) { return std::string(info.param.language); });

// A TEST_F on this fixture has no parameter, so GetParam must not be called in it.
TEST_F(OutcomeBoxButton, OnlyTheOkButtonIsRenamed) {
    vlupgrade::LauncherTranslation translation("chinese");
    // The theme contexts are affected, also for the form with the shortcut mark, but not the same
    // word in another context.
    EXPECT_EQ(QCoreApplication::translate("QGnomeTheme", "&OK"), QString::fromUtf8("确定"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    EXPECT_EQ(QCoreApplication::translate("MainWindow", "OK"), QStringLiteral("OK"));
}

// The inner block installs the translation and drops it again before the lookup.
TEST_F(OutcomeBoxButton, IsQtsOwnAgainOnceTheTranslationHasGone) {
    { vlupgrade::LauncherTranslation translation("chinese"); }
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "OK"), QStringLiteral("OK"));
}

} // namespace
