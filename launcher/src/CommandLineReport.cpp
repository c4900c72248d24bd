/*
 * Reports a command line that the launcher can't work with. The problem and the usage go to
 * standard error in every case; an upgrade with a display also gets a message box. The exit code
 * is returned and not acted on here.
 */
#include "CommandLineReport.h"

#include "LauncherTranslation.h"
#include "UpgradeMode.h"
#include "UserPrompts.h"

#include <QApplication>
#include <QStringList>
#include <QTextCodec>

#include <cstdio>
#include <string>

namespace vlupgrade {
namespace {

// Without a display a Qt application object cannot be made at all; standard error has said it.
bool screenAvailable() {
    // One variable that is set and not empty is enough; whether the display answers is not tried.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (!qEnvironmentVariableIsEmpty(name)) return true;
    return false;
}

void showMissingOptions(int& argc, char** argv, const LauncherOptions& options) {
    // Comes first because the message box needs it. It keeps a reference to argc, which is why
    // that is passed by reference all the way down.
    QApplication application(argc, argv);
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    registerLauncherResources();
    LauncherTranslation translation(options.language);
    QStringList names;
    for (const std::string& option : missingOptions(options))
        names << QString::fromStdString(option);
    //: %1 lists the missing options, such as "-pkgpath="
    userPrompts().inform(nullptr, QMessageBox::Critical, QObject::tr("error"),
                         QObject::tr("The installation did not start: the command line lacks %1.")
                             .arg(names.join(QStringLiteral(", "))));
}

} // namespace

int reportUnusableCommandLine(int& argc, char** argv, const LauncherOptions& options) {
    std::fprintf(stderr, "VLUpgradeApp: %s\n%s", commandLineProblem(options).c_str(),
                 launcherUsage().c_str());
    // The text is out before the message box waits for the user.
    std::fflush(stderr);
    if (options.type == "upgrade" && screenAvailable()) showMissingOptions(argc, argv, options);
    return kUnusableCommandLineExit;
}

} // namespace vlupgrade
