// A scanning application that crashes once its main window stands: run by the crash test from a folder
// that also holds the version library, so that the window binds it and posts the crash.
#include "MainWindow.h"

#include <QApplication>
#include <QThread>
#include <QTimer>

#include <csignal>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MainWindow window(QStringLiteral("english"));
    // The window binds the version library once it is drawn; the version manager then reads the
    // server's switches on its own thread first.
    window.show();
    QTimer::singleShot(1500, [] { std::raise(SIGSEGV); });
    return app.exec();
}
