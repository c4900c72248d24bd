// A scanning application that opens its window and says what it found: run by the driver test from a
// folder of its own, so that the registry file it reads is the one beside it. Prints "device" when the
// default source opened, else "status: " and the status bar's text.
#include "MainWindow.h"
#include "Widget_StatusBar.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MainWindow window(QStringLiteral("english"));
    window.setClosePrompt(false);
    if (window.currentDevice())
        std::printf("device\n");
    else
        std::printf("status: %s\n", window.statusWidget()->statusText().toUtf8().constData());
    std::fflush(stdout);
    return 0;
}
