#include "UpgradeMode.h"

#include "MainWindow.h"
#include "UserPrompts.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QTextCodec>

#include <registry.h>

#include <cstdio>
#include <string>

// Registers the embedded catalogue and animation; the resources live in a static library, whose
// unreferenced objects the linker would otherwise drop.
static void initLauncherResources() {
    Q_INIT_RESOURCE(launcher);
}

namespace vlupgrade {
namespace {

void centreOnPrimaryScreen(QWidget& window) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect area = screen->geometry();
    window.move((area.width() - window.width()) / 2, (area.height() - window.height()) / 2);
}

// Runs the event loop until the installer has ended. The end, not the window, ends the wait: the
// user may close the window earlier, and the outcome read afterwards must be the installer's.
void waitForInstaller(MainWindow& window) {
    QEventLoop loop;
    // Queued after the window's own close on the same signal, so the window has gone first.
    QObject::connect(&window, &MainWindow::closeWnd, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    // The installer may have ended before the connection was made; it sets the flag before it
    // signals, so one of the two is seen.
    if (!window.installerEnded()) loop.exec();
}

// Why there is no application to wait for or start again, for standard error.
std::string applicationProblem(ApplicationLookup lookup, const std::string& programFile,
                               const LauncherOptions& options) {
    if (lookup == ApplicationLookup::NotRegistered)
        return "no application is registered for -appName=" + options.appName +
               " -oemName=" + options.oemName + " (the value \"Application\" in " + vl::registry::filePath() +
               ")";
    return "the registered application " + programFile + " does not exist or cannot be run";
}

// The line of the outcome box that says the application was not started again, and why.
QString notRestartedText(ApplicationLookup lookup, const std::string& programFile) {
    if (lookup == ApplicationLookup::NotRegistered)
        return QObject::tr("No installed application is registered, so none was started again.");
    return QObject::tr("The application %1 was not found, so it was not started again.")
        .arg(QString::fromStdString(programFile));
}

} // namespace

void registerLauncherResources() {
    initLauncherResources();
}

void runUpgrade(int& argc, char** argv, const LauncherOptions& options, UpgradeServices services) {
    QApplication application(argc, argv);
    // The waiting window may be closed while the installer still runs; the program goes on.
    application.setQuitOnLastWindowClosed(false);
    // Texts and paths pass as UTF-8 bytes whatever the locale says.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    registerLauncherResources();

    // Without an application to look at the wait would end at once and nothing would start again:
    // a person who started the launcher by hand learns why.
    const std::string programBefore = services.application.programFile();
    const ApplicationLookup before = lookUpApplication(programBefore);
    if (before != ApplicationLookup::Found) {
        std::fprintf(stderr, "VLUpgradeApp: %s, so the installation does not wait for it.\n",
                     applicationProblem(before, programBefore, options).c_str());
        std::fflush(stderr);
    }
    waitForApplicationEnd([&] { return services.application.isRunning(); }, services.pauseWhileRunning);

    LauncherTranslation translation(options.language);

    bool succeeded = false;
    QString installText;
    {
        MainWindow window(options.pkgpath);
        centreOnPrimaryScreen(window);
        window.show();
        waitForInstaller(window);
        succeeded = window.getInstallResult();
        installText = window.getInstallText();
    }

    if (succeeded) {
        // Looked up again: the installation may have registered the application or moved it.
        const std::string programAfter = services.application.programFile();
        const ApplicationLookup after = lookUpApplication(programAfter);
        QString text = QObject::tr("install succeed!");
        if (after != ApplicationLookup::Found) {
            std::fprintf(stderr, "VLUpgradeApp: %s, so it is not started again.\n",
                         applicationProblem(after, programAfter, options).c_str());
            std::fflush(stderr);
            text += QLatin1Char('\n') + notRestartedText(after, programAfter);
        }
        userPrompts().inform(nullptr, QMessageBox::Information, QObject::tr("tip"), text);
        if (after == ApplicationLookup::Found && !services.application.isRunning())
            services.application.start();
        return;
    }
    userPrompts().inform(nullptr, QMessageBox::Critical, QObject::tr("error"),
                         QObject::tr("install failed!") + "\n" + installText);
}

} // namespace vlupgrade
