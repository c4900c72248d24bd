#include "MainWindow.h"

#include "LauncherTestFiles.h"
#include "LauncherTranslation.h"
#include "ScreenFit.h"
#include "UpgradeMode.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QMenuBar>
#include <QMovie>
#include <QStatusBar>
#include <QTranslator>

#include <gtest/gtest.h>
#include <private_user_folders.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace {

class WaitingWindow : public PrivateFoldersTest {
protected:
    // The application object comes first because Qt allows no widget without one. The resources
    // have to be registered before a window or a catalogue is loaded from them.
    void SetUp() override {
        application = std::make_unique<QApplication>(argc, argv);
        vlupgrade::registerLauncherResources();
        folder = newLauncherTempFolder();
        elevation = std::make_unique<FakeElevation>(folder);
        package = folder + "/setup.exe";
    }

    // Processes events until the window has closed itself; false when it has not within 20 s.
    static bool waitUntilClosed(QWidget& window) {
        // The limit turns an installer that never ends into a failed test instead of a hanging
        // one.
        QDeadlineTimer deadline(20000);
        while (window.isVisible() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Answers by the window rather than by the clock, so a window that closes just as the time
        // runs out still counts as closed.
        return !window.isVisible();
    }

    // Declared before the application object and so destroyed after it, since Qt goes on using
    // argc and argv while that object lives.
    int argc = 1;
    char programName[16] = "launcher_test";
    char* argv[2] = {programName, nullptr};
    std::unique_ptr<QApplication> application;
    std::string folder;
    std::unique_ptr<FakeElevation> elevation;
    std::string package;
};

// The translation is made before the window, so that the window's texts are already in that
// language when its size is measured. Both end with each pass, and the second language starts
// afresh.
TEST_F(WaitingWindow, FitsTheSmallScreenInBothLanguages) {
    for (const char* language : {"english", "chinese"}) {
        vlupgrade::LauncherTranslation translation(language);
        writeScript(package, "exit 0");
        MainWindow window(package);
        screenfit::expectFitsScreen(&window, QStringLiteral("waiting window ") + QLatin1String(language));
    }
}

TEST_F(WaitingWindow, HasTheFormsObjectsAndNoCloseButton) {
    writeScript(package, "exit 0");
    MainWindow window(package);

    EXPECT_EQ(window.objectName(), "MainWindow");
    EXPECT_EQ(window.size(), QSize(460, 152));
    EXPECT_EQ(window.windowTitle(), "Installation");
    // Qt::CustomizeWindowHint switches off the default title bar hints, so just those named
    // explicitly remain; this is what makes leaving out the close button possible.
    Qt::WindowFlags flags = window.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);

    ASSERT_NE(window.findChild<QWidget*>("centralwidget"), nullptr);
    EXPECT_EQ(window.centralWidget()->objectName(), "centralwidget");
    EXPECT_NE(window.findChild<QVBoxLayout*>("verticalLayout"), nullptr);
    EXPECT_NE(window.findChild<QHBoxLayout*>("horizontalLayout"), nullptr);
    EXPECT_NE(window.findChild<QHBoxLayout*>("horizontalLayout_2"), nullptr);
    EXPECT_NE(window.findChild<QMenuBar*>("menubar"), nullptr);
    EXPECT_NE(window.findChild<QStatusBar*>("statusbar"), nullptr);

    auto* text = window.findChild<QLabel*>("label_text");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "Installation in progress, please wait...");
    auto* gif = window.findChild<QLabel*>("label_gif");
    ASSERT_NE(gif, nullptr);
    // Equal minimum and maximum sizes fix the label at 41 by 41 pixels, the size of the
    // animation's frames, so a layout can neither stretch nor crop it.
    EXPECT_EQ(gif->minimumSize(), QSize(41, 41));
    EXPECT_EQ(gif->maximumSize(), QSize(41, 41));
}

// The window is never shown here: the animation must already be running once the window is built.
// A valid movie also proves that the embedded resource was found and could be decoded.
TEST_F(WaitingWindow, PlaysTheEmbeddedAnimation) {
    writeScript(package, "exit 0");
    MainWindow window(package);
    auto* gif = window.findChild<QLabel*>("label_gif");
    ASSERT_NE(gif, nullptr);
    QMovie* animation = gif->movie();
    ASSERT_NE(animation, nullptr);
    EXPECT_TRUE(animation->isValid());
    EXPECT_EQ(animation->state(), QMovie::Running);
    EXPECT_EQ(animation->frameCount(), 8);
    EXPECT_EQ(animation->currentImage().size(), QSize(41, 41));
}

TEST_F(WaitingWindow, ShowsChineseTextsWithTheChineseCatalogueAndSourcesWithoutOne) {
    QTranslator english;
    // The source texts are English, so there is no English catalogue and loading one has to fail.
    EXPECT_FALSE(english.load(vlupgrade::catalogueFor("english")));
    QTranslator chinese;
    ASSERT_TRUE(chinese.load(vlupgrade::catalogueFor("chinese")));
    // Installed before the window is built, because a text is looked up at the moment it is set.
    application->installTranslator(&chinese);

    writeScript(package, "exit 0");
    MainWindow window(package);
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("安装"));
    EXPECT_EQ(window.findChild<QLabel*>("label_text")->text(), QString::fromUtf8("安装中，请稍候..."));
    // The words of the outcome box are looked up in the context of QObject, not of the window, so
    // the catalogue is checked for them separately.
    EXPECT_EQ(QObject::tr("install failed!"), QString::fromUtf8("安装失败！"));
    EXPECT_EQ(QObject::tr("tip"), QString::fromUtf8("提示"));
}

// A package that waits until the test opens its gate.
class GatedPackage {
public:
    // The pipe is made before the script that reads it. The check is not a fatal one because those
    // return from the function, which a constructor does not allow.
    GatedPackage(const std::string& folder, const std::string& package, int exitCode)
        : gate_(folder + "/gate") {
        EXPECT_EQ(mkfifo(gate_.c_str(), 0600), 0);
        writeScript(package, "read line < '" + gate_ + "'\nexit " + std::to_string(exitCode));
    }
    // Waits for the package to open the gate, then lets it end.
    bool open() const {
        // The leading :: picks the system call instead of this method of the same name. The call
        // blocks until the script has opened the pipe for reading, so it must not be made when no
        // package is going to run.
        int writer = ::open(gate_.c_str(), O_WRONLY);
        if (writer < 0) return false;
        const bool written = write(writer, "go\n", 3) == 3;
        close(writer);
        return written;
    }

private:
    std::string gate_;
};

// The closed gate makes the first checks certain: the script cannot end before open() is called,
// however slow the test is. A success leaves the text of the result empty.
TEST_F(WaitingWindow, StaysOpenUntilTheInstallerHasEndedThenClosesItself) {
    GatedPackage gated(folder, package, 0);
    MainWindow window(package);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.installerEnded());

    ASSERT_TRUE(gated.open());
    ASSERT_TRUE(waitUntilClosed(window));
    EXPECT_TRUE(window.installerEnded());
    EXPECT_TRUE(window.getInstallResult());
    EXPECT_EQ(window.getInstallText(), "");
}

// The close button closes the window; the installer, which cannot be stopped safely, runs on to its
// end and its outcome is kept.
TEST_F(WaitingWindow, ClosingItWhileTheInstallerRunsLetsTheInstallationFinish) {
    GatedPackage gated(folder, package, 0);
    MainWindow window(package);
    window.show();

    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.installerEnded());

    ASSERT_TRUE(gated.open());
    // waitUntilClosed is of no use here, as it would return at once for a window that is hidden
    // already; the loop waits for the installer's end instead.
    QDeadlineTimer deadline(20000);
    while (!window.installerEnded() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(window.installerEnded());
    EXPECT_TRUE(window.getInstallResult());
    // The end of the installer must not bring the closed window back.
    EXPECT_FALSE(window.isVisible());
}

// An exit code other than 0 is a failure, and the number has to reach the text: "exit 7" gives
// "exit code 7". The window closes itself just as it does after a success.
TEST_F(WaitingWindow, KeepsTheExitCodeOfAFailedInstallationInWords) {
    writeScript(package, "exit 7");
    MainWindow window(package);
    window.show();
    ASSERT_TRUE(waitUntilClosed(window));
    EXPECT_FALSE(window.getInstallResult());
    EXPECT_EQ(window.getInstallText(), "The installer failed with exit code 7.");
}

} // namespace
