// A scanning application whose window is closed while the version server holds its answers: run by
// the exit test from a folder that also holds the version library, so that the window binds it.
// Prints "closed" once the window has closed, then ends as the program does.
#include "MainWindow.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MainWindow window(QStringLiteral("english"));
    window.show();
    // The version manager reads the server's switches first; the usage records queue up after.
    QTimer::singleShot(1500, &window, [&window] {
        window.setClosePrompt(false);
        window.close();
        std::printf("closed\n");
        std::fflush(stdout);
    });
    return app.exec();
}
