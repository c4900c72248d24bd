// The start benchmark's yardstick: a bare Qt main window of the given size (default 800 x 600),
// centred on the primary screen and shown, the way the scanning application shows its own; no content.
//   bare_window [width height]
#include <QApplication>
#include <QMainWindow>
#include <QScreen>

#include <cstdlib>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    if (argc >= 3)
        window.resize(std::atoi(argv[1]), std::atoi(argv[2]));
    else
        window.resize(800, 600);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize size = screen->geometry().size();
        window.move((size.width() - window.width()) / 2, (size.height() - window.height()) / 2);
    }
    window.show();
    return app.exec();
}
