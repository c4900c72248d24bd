// launcher_screenshots <folder> <chinese|english>
// <succeeded|failed|no-elevation|missing-package|no-application>: runs the upgrade mode with a stand-in
// package (a script that takes a few seconds) and saves its waiting window and its outcome box as PNG files.
// "no-elevation" names an elevation command that is not installed; "missing-package" names a package that is
// not there. Run by scripts/screenshots-tools under Xvfb.
#include "InstallerRun.h"
#include "LauncherTestFiles.h"
#include "ScreenGrab.h"
#include "UpgradeMode.h"

#include <QAbstractButton>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

QString shotName(const QString& folder, const QString& what, const std::string& language) {
    return folder + QStringLiteral("/launcher-") + what + QLatin1Char('-') +
           QString::fromStdString(language) + QStringLiteral(".png");
}

// The installed application has ended; its first question is the moment the application object
// exists, so the answering of windows starts there. Its program file is this program's own, or none
// for the outcome "no-application".
class NotRunningApplication : public vlupgrade::InstalledApplication {
public:
    NotRunningApplication(std::function<void()> onFirstQuestion, std::string programFile)
        : first_(std::move(onFirstQuestion)), programFile_(std::move(programFile)) {}
    bool isRunning() override {
        if (first_) std::exchange(first_, nullptr)();
        return false;
    }
    void start() override {}
    std::string programFile() override { return programFile_; }

private:
    std::function<void()> first_;
    std::string programFile_;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: %s <folder> <chinese|english> "
                     "<succeeded|failed|no-elevation|missing-package|no-application>\n",
                     argv[0]);
        return 2;
    }
    const QString shots = QString::fromLocal8Bit(argv[1]);
    const std::string language = argv[2];
    const std::string outcome = argv[3];

    const std::string folder = newLauncherTempFolder();
    const std::string package = folder + "/Vorla Scanner 3.2.1.run";
    if (outcome != "missing-package")
        writeScript(package, outcome == "failed" ? "sleep 3\nexit 3" : "sleep 3\nexit 0");
    // The package runs without asking for rights; "no-elevation" names a command nobody installed.
    const std::string elevation = folder + "/elevate";
    writeScript(elevation, "exec \"$@\"");
    setenv(vlupgrade::kElevationVariable,
           outcome == "no-elevation" ? "pkexec-not-installed" : elevation.c_str(), 1);

    std::unique_ptr<QTimer> waitingShot;
    std::unique_ptr<ModalAnswerer> answerer;
    NotRunningApplication application(
        [&] {
            waitingShot = std::make_unique<QTimer>();
            waitingShot->setSingleShot(true);
            QObject::connect(waitingShot.get(), &QTimer::timeout, [&] {
                for (QWidget* window : QApplication::topLevelWidgets())
                    if (window->isVisible() && window->inherits("QMainWindow"))
                        saveScreenshot(window, shotName(shots, QStringLiteral("waiting"), language));
            });
            waitingShot->start(1500);
            answerer = std::make_unique<ModalAnswerer>([&](QWidget* modal) {
                saveScreenshot(modal, shotName(shots, QString::fromStdString(outcome), language));
                if (auto* box = qobject_cast<QMessageBox*>(modal)) box->button(QMessageBox::Ok)->click();
            });
        },
        outcome == "no-application" ? std::string() : std::string("/proc/self/exe"));

    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    vlupgrade::LauncherOptions options{"upgrade", "Scanner", "Vorla", "", package, language};
    vlupgrade::runUpgrade(qtArgc, qtArgv, options, vlupgrade::UpgradeServices{application, [] {}});
    answerer.reset();
    waitingShot.reset();
    return 0;
}
