#include "UpgradeMode.h"

#include "MainWindow.h"
#include "UserPrompts.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QTextCodec>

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
        userPrompts().inform(nullptr, QMessageBox::Information, QObject::tr("tip"),
                             QObject::tr("install succeed!"));
        if (!services.application.isRunning()) services.application.start();
        return;
    }
    userPrompts().inform(nullptr, QMessageBox::Critical, QObject::tr("error"),
                         QObject::tr("install failed!") + "\n" + installText);
}

} // namespace vlupgrade
