// VorlaScan2: settles the language, installs its catalogues, builds the main window centred on the
// primary screen and runs until it closes.
#include "core/Language.h"
#include "MainWindow.h"

#include "shared/ConfigAccess.h"
#include <lang.h>
#include <QuietTerminal.h>
#include <runtime_folder.h>

#include <QApplication>
#include <QScreen>
#include <QTextCodec>
#include <QTranslator>

int main(int argc, char** argv) {
    vl::ensureRuntimeFolder();
    QApplication app(argc, argv);
    vl::keepKnownQtNoiseFromTheTerminal();
    // Must come before the arguments are read below, because fromLocal8Bit() decodes with this
    // codec.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    lang_initialize(0);

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // The stored language, Chinese when none is stored, and the command line both go into the
    // choice; the result is stored again.
    const QString language =
        chooseLanguage(getCfgString("global", "language", QString::fromLatin1(kLanguageChinese)), arguments);
    setCfgString("global", "language", language);

    // Both translators live in main() because installTranslator() does not take ownership. They
    // are installed before the window is built, so its tr() texts find them. Qt asks the one
    // installed last first, here the application's own.
    QTranslator qtTranslator;
    const QString qtCatalogue = qtCatalogueFor(language);
    if (!qtCatalogue.isEmpty() && qtTranslator.load(qtCatalogue)) app.installTranslator(&qtTranslator);
    QTranslator appTranslator;
    if (appTranslator.load(applicationCatalogueFor(language))) app.installTranslator(&appTranslator);
    lang_set_code_page(codePageFor(language));

    MainWindow window(language);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize size = screen->geometry().size();
        // Half of the space left over: a 1200 wide window on a 1920 wide screen starts at x = 360.
        window.move((size.width() - window.width()) / 2, (size.height() - window.height()) / 2);
    }
    window.show();
    return app.exec();
}
