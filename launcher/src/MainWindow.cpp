#include "MainWindow.h"

#include "InstallerRun.h"
#include "ui_MainWindow.h"

#include <QMovie>

namespace {

constexpr const char* kWaitingAnimation = ":images/image_rsc/logo/waiting.gif";

} // namespace

MainWindow::MainWindow(const std::string& packagePath, QWidget* parent)
    : QMainWindow(parent), ui_(std::make_unique<Ui::MainWindow>()), packagePath_(packagePath) {
    ui_->setupUi(this);
    setWindowTitle(tr("Installation"));
    // A title bar without system menu and close button: the installer's end closes the window.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint);
    ui_->label_text->setText(tr("Installation in progress, please wait..."));

    auto* animation = new QMovie(kWaitingAnimation, QByteArray(), this);
    animation->setCacheMode(QMovie::CacheAll);
    animation->setScaledSize(ui_->label_gif->size());
    ui_->label_gif->setMovie(animation);
    animation->start();
    ui_->label_gif->show();

    connect(this, &MainWindow::closeWnd, this, &QWidget::close, Qt::QueuedConnection);
    if (VLBase_OpenThread(InstallerThread, this, &installerThread_) != 0) {
        // No installer: the outcome is a failure, and the window must not wait.
        installerThread_ = nullptr;
        installText_ = installFailureText(vlupgrade::InstallOutcome{});
        installerEnded_ = true;
        emit closeWnd();
    }
}

MainWindow::~MainWindow() {
    if (installerThread_) VLBase_CloseThread(installerThread_);
}

bool MainWindow::getInstallResult() const {
    return result_.load();
}

QString MainWindow::getInstallText() const {
    std::lock_guard<std::mutex> guard(installTextLock_);
    return installText_;
}

void MainWindow::runInstaller() {
    {
        std::lock_guard<std::mutex> guard(installTextLock_);
        installText_.clear();
    }
    const vlupgrade::InstallOutcome outcome = vlupgrade::runInstallerPackage(packagePath_);
    const QString text = installFailureText(outcome);
    {
        std::lock_guard<std::mutex> guard(installTextLock_);
        installText_ = text;
    }
    result_ = outcome.succeeded;
    installerEnded_ = true;
    emit closeWnd();
}

QString installFailureText(const vlupgrade::InstallOutcome& outcome) {
    using vlupgrade::InstallEnd;
    if (outcome.succeeded) return {};
    const QString package = QString::fromUtf8(outcome.packagePath.c_str());
    switch (outcome.end) {
    case InstallEnd::Exited:
        //: %1 is the installer's exit code, a number
        return MainWindow::tr("The installer failed with exit code %1.").arg(outcome.exitCode);
    case InstallEnd::Signalled:
        //: %1 is the number of the signal that ended the installer
        return MainWindow::tr("The installer was stopped by signal %1.").arg(-outcome.exitCode);
    case InstallEnd::PackageMissing:
        //: %1 is the full path of the installation package
        return MainWindow::tr("The installation package %1 was not found.").arg(package);
    case InstallEnd::PackageNotExecutable:
        //: %1 is the full path of the installation package
        return MainWindow::tr("The installation package %1 cannot be run.").arg(package);
    case InstallEnd::ElevationMissing:
        //: %1 is the program that asks for administrator rights, such as pkexec
        return MainWindow::tr("Cannot ask for administrator rights: %1 is not installed.")
            .arg(QString::fromStdString(outcome.missingElevationCommand));
    case InstallEnd::ElevationRefused:
        return MainWindow::tr("Administrator rights were not granted, so the installation did not start.");
    case InstallEnd::Unknown:
        break;
    }
    return MainWindow::tr("The installer could not be run to its end.");
}

void InstallerThread(VLThread /*thread*/, void* window) {
    static_cast<MainWindow*>(window)->runInstaller();
}
