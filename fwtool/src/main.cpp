// VLFWUpgradeApp: the scanner maintenance tool. Signs the service user in, then shows the
// maintenance window centred on the primary screen.
#include "LoginDialog.h"
#include "MainWindow.h"
#include "ToolResources.h"
#include "ToolConfig.h"

#include <QApplication>
#include <QScreen>
#include <QTextCodec>
#include <QTranslator>

#include <lang.h>
#include <QuietTerminal.h>
#include <runtime_folder.h>

int main(int argc, char** argv) {
    vl::ensureRuntimeFolder();
    QApplication app(argc, argv);
    vl::keepKnownQtNoiseFromTheTerminal();
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    // Must come before the translators are loaded, since their catalogues are read from these
    // resources.
    initToolResources();
    lang_initialize(0);

    // Qt keeps only pointers to installed translators, so they live in main and outlast the
    // windows.
    QTranslator toolTranslator;
    QTranslator qtTranslator;
    installToolTranslators(toolTranslator, qtTranslator);

    const QString password = readExpectedPassword(toolConfigFilePath());
    {
        // The block destroys the sign-in dialog before the main window is built.
        LoginDialog login(kServiceAccountName, password);
        if (login.exec() != QDialog::Accepted) return 0;
    }

    MainWindow window;
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    // Half of the space left over goes on each side: a window 800 wide on a screen 1920 wide
    // starts at 560.
    window.move((screen.width() - window.width()) / 2, (screen.height() - window.height()) / 2);
    window.show();
    app.exec();
    return 0;
}
