#include "UpgradeMode.h"

#include "MainWindow.h"
#include "UserPrompts.h"

#include <QApplication>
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

} // namespace

void registerLauncherResources() {
    initLauncherResources();
}

void runUpgrade(int& argc, char** argv, const LauncherOptions& options, UpgradeServices services) {
    QApplication application(argc, argv);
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
        application.exec();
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
