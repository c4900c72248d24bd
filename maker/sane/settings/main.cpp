// vlsane-settings: the simulated scanner's settings window. The driver writes its request to the
// standard input and reads the answer from the standard output (SettingsProtocol.h).
// VLSANE_SETTINGS_ANSWER holds a scripted answer for tests ("colorMode=1 resolution=300 accept"):
// the window is shown, the picks are made and the button pressed as a user would.
#include "SettingsDialog.h"

#include <QApplication>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
    const std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    vlsane::SettingsRequest request;
    if (!vlsane::readRequest(text, request)) {
        std::fprintf(stderr, "vlsane-settings: no settings request on the standard input\n");
        std::cout << vlsane::writeAnswer({}) << std::flush;
        return 2;
    }
    QApplication application(argc, argv);
    QTranslator catalogue;
    if (catalogue.load(request.language == "zh_CN"
                           ? QStringLiteral(":/translation/vlsane_settings_zh_CN.qm")
                           : QStringLiteral(":/translation/vlsane_settings_zh_EN.qm")))
        QApplication::installTranslator(&catalogue);
    SettingsDialog dialog(request);
    const QString script = QString::fromLocal8Bit(qgetenv("VLSANE_SETTINGS_ANSWER"));
    if (!script.isEmpty())
        QTimer::singleShot(0, &dialog, [&dialog, script] {
            if (!dialog.play(script)) {
                std::fprintf(stderr, "vlsane-settings: cannot play the answer \"%s\"\n", qPrintable(script));
                dialog.reject();
            }
        });
    dialog.exec();
    std::cout << vlsane::writeAnswer(dialog.answer()) << std::flush;
    return 0;
}
