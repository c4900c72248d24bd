// VorlaScan2: settles the language, installs its catalogues, builds the main window centred on the
// primary screen and runs until it closes.
#include "MainWindow.h"

#include <ConfigAccess.h>
#include <lang.h>

#include <QApplication>
#include <QScreen>
#include <QTextCodec>
#include <QTranslator>

namespace {

QString chosenLanguage(int argc, char** argv) {
    QString language = getCfgString("global", "language", QStringLiteral("chinese"));
    const QByteArray option("-language=");
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument.startsWith(option)) language = QString::fromLocal8Bit(argument.mid(option.size()));
    }
    return language == QLatin1String("english") ? language : QStringLiteral("chinese");
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    lang_initialize(0);

    const QString language = chosenLanguage(argc, argv);
    setCfgString("global", "language", language);
    const bool english = language == QLatin1String("english");

    QTranslator qtTranslator;
    if (!english && qtTranslator.load(QStringLiteral(":translation/qt_zh_CN.qm")))
        app.installTranslator(&qtTranslator);
    QTranslator appTranslator;
    if (appTranslator.load(english ? QStringLiteral(":translation/Scanner_zh_EN.qm")
                                   : QStringLiteral(":translation/Scanner_zh_CN.qm")))
        app.installTranslator(&appTranslator);
    lang_set_code_page(english ? LANG_CODE_PAGE_ENGLISH : LANG_CODE_PAGE_CHINESE);

    MainWindow window(language);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize size = screen->geometry().size();
        window.move((size.width() - window.width()) / 2, (size.height() - window.height()) / 2);
    }
    window.show();
    return app.exec();
}
