// vlsane-settings: the simulated scanner's settings window. The driver writes its request to the
// standard input and reads the answer from the descriptor "--answer-fd=N" names (the standard output
// when none is named, for a run by hand); SettingsProtocol.h.
// VLSANE_SETTINGS_ANSWER holds a scripted answer for tests ("colorMode=1 resolution=300 accept"):
// the window is shown, the picks are made and the button pressed as a user would.
#include "SettingsDialog.h"

#include <QApplication>
#include <QTimer>
#include <QTranslator>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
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

bool writeAnswer(int descriptor, const vlsane::SettingsAnswer& answer) {
    return vlsane::writeWhole(descriptor, vlsane::writeAnswer(answer));
}

} // namespace

int main(int argc, char** argv) {
    const int answerTo = answerDescriptor(argc, argv);
    const std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    vlsane::SettingsRequest request;
    if (!vlsane::readRequest(text, request)) {
        std::fprintf(stderr, "vlsane-settings: no settings request on the standard input\n");
        writeAnswer(answerTo, {});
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
    return writeAnswer(answerTo, dialog.answer()) ? 0 : 1;
}
