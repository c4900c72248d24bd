// Draws every window of the page views offscreen, in English and in Chinese, into the folder given
// on the command line, for looking at: view_screenshots <folder> [page file shown in the viewer].
#include "Dialog_FullScreen.h"
#include "Dialog_ImageInfo.h"
#include "Dialog_MoveTo.h"
#include "Dialog_OpenImageIndex.h"
#include "VLImgView.h"
#include "ScreenGrab.h"
#include "ViewTestSupport.h"
#include "Widget_Imgproc_SideBar.h"

#include <VLImgFmt.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <cstdio>

namespace {

class NoHost : public FullScreenHost {
public:
    void exitFullScreen() override {}
};

// Under a window manager (scripts/screenshots-scanapp) with its frame and title bar, offscreen as the
// window draws itself.
void save(QWidget& widget, const QString& folder, const QString& name) {
    widget.show();
    if (!QTest::qWaitForWindowExposed(&widget)) std::fprintf(stderr, "view_screenshots: window not shown\n");
    QCoreApplication::processEvents();
    if (QGuiApplication::platformName() == QLatin1String("xcb")) settle(600);
    saveScreenshot(&widget, folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

QRgb pattern(int x, int y) {
    return qRgb((x * 255) / 1200, (y * 255) / 900, ((x / 60 + y / 60) % 2) ? 230 : 40);
}

// A page file given on the command line, else a drawn pattern.
QString pageFile;

ImagePtr loadPage() {
    VLImage image = nullptr;
    if (!pageFile.isEmpty() && VLImgFmt_LoadImage(pageFile.toLocal8Bit().constData(), 0, nullptr, 0,
                                                  VLBASE_IMGORIGIN_TOP, &image) == 0)
        return ImagePtr(image);
    return makeImage(VLBASE_IMGTYPE_RGB, 1200, 900, pattern);
}

void drawAll(const QString& folder, const QString& suffix) {
    VLImgView view;
    view.resize(640, 480);
    view.setScrollBarEnabled(true);
    ImagePtr page = loadPage();
    view.setImage(page.get());
    save(view, folder, "viewer_fit" + suffix);
    view.realSize();
    save(view, folder, "viewer_real_size" + suffix);

    Widget_Imgproc_SideBar bar;
    save(bar, folder, "sidebar" + suffix);

    Dialog_ImageInfo info({QObject::tr("Name"), QObject::tr("Size")}, {"page1.png", "1.2 MB"},
                          {QObject::tr("Width"), QObject::tr("Height"), QObject::tr("Resolution")},
                          {"1200", "900"});
    save(info, folder, "image_info" + suffix);
    Dialog_MoveTo move(7, 2);
    save(move, folder, "move_to" + suffix);
    Dialog_OpenImageIndex jump(7, 2);
    save(jump, folder, "open_page" + suffix);

    QTemporaryDir dir;
    const QString file = dir.filePath("page.png");
    VLImgFmt_SaveImage(page.get(), 0, nullptr, file.toLocal8Bit().constData());
    NoHost host;
    Dialog_FullScreen full(&host, {file, file, file}, 1, 0);
    full.resize(1024, 700);
    save(full, folder, "full_screen" + suffix);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: view_screenshots <folder> [page file]\n");
        return 2;
    }
    if (argc == 3) pageFile = QString::fromLocal8Bit(argv[2]);
    QApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    for (const char* language : {"EN", "CN"}) {
        QTranslator translator;
        if (!translator.load(QStringLiteral(":/translation/Scanner_zh_%1.qm").arg(language))) {
            std::fprintf(stderr, "view_screenshots: no catalogue for %s\n", language);
            return 1;
        }
        // Qt's own Chinese texts (standard buttons) as the application loads them.
        QTranslator qtTranslator;
        if (QLatin1String(language) == QLatin1String("CN"))
            qtTranslator.load(QStringLiteral(":/translation/qt_zh_CN.qm"));
        app.installTranslator(&translator);
        app.installTranslator(&qtTranslator);
        drawAll(folder, QStringLiteral("_") + language);
        app.removeTranslator(&qtTranslator);
        app.removeTranslator(&translator);
    }
    return 0;
}
