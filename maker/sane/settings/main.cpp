// vlsane-settings: the simulated scanner's settings window. The driver writes its request to the
// standard input and reads the answer from the descriptor "--answer-fd=N" names (the standard output
// when none is named, for a run by hand), written and closed as the window closes; SettingsProtocol.h.
// VLSANE_SETTINGS_ANSWER holds a scripted answer for tests ("colorMode=1 resolution=300 accept"):
// the window is shown, the picks are made and the button pressed as a user would.
#include "HostWindow.h"
#include "SettingsDialog.h"

#include <QuietTerminal.h>
#include <runtime_folder.h>

#include <QApplication>
#include <QTimer>
#include <QTranslator>
#include <QWindow>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>

namespace {

// The descriptor the answer goes to: the one the driver named, else the standard output.
int answerDescriptor(int argc, char** argv) {
    const std::string prefix = vlsane::AnswerDescriptorArgument;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.compare(0, prefix.size(), prefix) != 0) continue;
        char* end = nullptr;
        const long number = std::strtol(argument.c_str() + prefix.size(), &end, 10);
        if (*end == '\0' && number >= 0 && number < 65536) return static_cast<int>(number);
    }
    return STDOUT_FILENO;
}

} // namespace

int main(int argc, char** argv) {
    vl::ensureRuntimeFolder();
    const int answerTo = answerDescriptor(argc, argv);
    const std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    vlsane::SettingsRequest request;
    if (!vlsane::readRequest(text, request)) {
        std::fprintf(stderr, "vlsane-settings: no settings request on the standard input\n");
        vlsane::writeWhole(answerTo, vlsane::writeAnswer({}));
        return 2;
    }
    QApplication application(argc, argv);
    vl::keepKnownQtNoiseFromTheTerminal();
    QTranslator catalogue;
    if (catalogue.load(request.language == "zh_CN"
                           ? QStringLiteral(":/translation/vlsane_settings_zh_CN.qm")
                           : QStringLiteral(":/translation/vlsane_settings_zh_EN.qm")))
        QApplication::installTranslator(&catalogue);
    // The host is the process that started this one: the window stays above the host's window only.
    std::unique_ptr<QWindow> host;
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        if (const uint32_t window = hostWindow(::getppid()))
            host.reset(QWindow::fromWinId(static_cast<WId>(window)));
    SettingsDialog dialog(request);
    dialog.stayAbove(host.get());
    dialog.answerTo(answerTo);
    const QString script = QString::fromLocal8Bit(qgetenv("VLSANE_SETTINGS_ANSWER"));
    if (!script.isEmpty())
        QTimer::singleShot(0, &dialog, [&dialog, script] {
            if (!dialog.play(script)) {
                std::fprintf(stderr, "vlsane-settings: cannot play the answer \"%s\"\n", qPrintable(script));
                dialog.reject();
            }
        });
    // Not modal: it blocks nothing of this program, and modal towards its host it would keep the
    // window manager from letting the host's own window be used or closed.
    QObject::connect(&dialog, &QDialog::finished, &application, &QApplication::quit, Qt::QueuedConnection);
    dialog.show();
    application.exec();
    return dialog.answerWritten() ? 0 : 1;
}
