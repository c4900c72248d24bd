// The maintenance tool's windows fit a 1280 x 800 screen, with its Chinese catalogue and without.
#include "Dialog_updateProgress.h"
#include "LoginDialog.h"
#include "MainWindow.h"
#include "ScreenFit.h"
#include "ToolResources.h"
#include "WindowTestSupport.h"

#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// The translators are members because the application keeps only pointers to them, so they have to
// live as long as the windows are measured.
class ToolWindowsFit : public MaintenanceWindowTest, public testing::WithParamInterface<bool> {
protected:
    // Removing a translator that was never installed does nothing, so the run without catalogues
    // needs no check here.
    void TearDown() override {
        QCoreApplication::removeTranslator(&toolTranslator);
        QCoreApplication::removeTranslator(&qtTranslator);
        MaintenanceWindowTest::TearDown();
    }
    QTranslator toolTranslator;
    QTranslator qtTranslator;
};

TEST_P(ToolWindowsFit, EveryWindowFitsTheSmallScreen) {
    const bool chinese = GetParam();
    // Installed before any window is built, so that the windows take their texts, and with them
    // their sizes, from the catalogue.
    if (chinese) installToolTranslators(toolTranslator, qtTranslator);
    const QString language = chinese ? QStringLiteral(" chinese") : QStringLiteral(" english");
    ASSERT_TRUE(start({DeviceProfile{}}));
    screenfit::expectFitsScreen(window.get(), QStringLiteral("maintenance window") + language);
    LoginDialog login(QStringLiteral("rovex"), QStringLiteral("abc"));
    screenfit::expectFitsScreen(&login, QStringLiteral("sign-in") + language);
    Dialog_updateProgress download([](const char*, const char*, VLHttpDownloadFunc, void*) { return 1; },
                                   QString(), QString());
    screenfit::expectFitsScreen(&download, QStringLiteral("download") + language);
}

INSTANTIATE_TEST_SUITE_P(Languages, ToolWindowsFit, testing::Values(false, true));

} // namespace
