// What the main window's screenshot programs set up before they draw anything: a private HOME and
// XDG folders, a registry file of their own, the version client pointed at loopback, UTF-8 texts and
// the catalogues of the language asked for. Arguments: <folder for the pictures> <english|chinese>.
#pragma once

#include "core/Language.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTranslator>

#include <memory>

class ShotsProgram {
public:
    ShotsProgram(int& argc, char** argv) {
        if (!home.isValid()) return;
        for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            qputenv(variable, home.path().toLocal8Bit());
        qputenv("VORLA_REGISTRY", (home.path() + QStringLiteral("/registry.ini")).toLocal8Bit());
        qputenv("VLVERSION_SERVER", "http://127.0.0.1:9");
        app = std::make_unique<QApplication>(argc, argv);
        QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
        if (argc < 3) return;
        folder = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
        language = QString::fromLocal8Bit(argv[2]);
        QDir().mkpath(folder);
        const QString qtCatalogue = qtCatalogueFor(language);
        if (!qtCatalogue.isEmpty() && qtTranslator.load(qtCatalogue)) app->installTranslator(&qtTranslator);
        if (appTranslator.load(applicationCatalogueFor(language))) app->installTranslator(&appTranslator);
        ready = true;
    }

    // The ending of the pictures' names, by language.
    QString pictureSuffix() const {
        return language == QLatin1String("english") ? QStringLiteral("-en.png") : QStringLiteral("-zh.png");
    }

    QTemporaryDir home;
    std::unique_ptr<QApplication> app;
    QTranslator qtTranslator;
    QTranslator appTranslator;
    QString folder;   // ends in '/'
    QString language; // "english" or "chinese"
    bool ready = false;
};

// A plain page of one colour written as an image file where the pictures need a page to show; the
// path back, or an empty text when it could not be written.
inline QString writePlainPage(const QString& path, QColor colour = Qt::white, int width = 420,
                              int height = 594) {
    QImage page(width, height, QImage::Format_RGB888);
    page.fill(colour);
    return page.save(path) ? path : QString();
}
