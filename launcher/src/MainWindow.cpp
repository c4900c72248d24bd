#include "MainWindow.h"

#include "InstallerRun.h"
#include "ui_MainWindow.h"

#include <QCloseEvent>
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
        // No installer: the outcome is a failure without exit code, and the window must not wait.
        installerThread_ = nullptr;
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

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!installerEnded_.load()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void MainWindow::runInstaller() {
    {
        std::lock_guard<std::mutex> guard(installTextLock_);
        installText_.clear();
    }
    vlupgrade::InstallOutcome outcome = vlupgrade::runInstallerPackage(packagePath_);
    QString text = QString::fromStdString(outcome.text);
    if (!outcome.missingElevationCommand.empty())
        //: %1 is the program that asks for administrator rights, such as pkexec
        text = tr("Cannot ask for administrator rights: %1 is not installed.")
                   .arg(QString::fromStdString(outcome.missingElevationCommand));
    {
        std::lock_guard<std::mutex> guard(installTextLock_);
        installText_ = text;
    }
    result_ = outcome.succeeded;
    installerEnded_ = true;
    emit closeWnd();
}

void InstallerThread(VLThread /*thread*/, void* window) {
    static_cast<MainWindow*>(window)->runInstaller();
}
