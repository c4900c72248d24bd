// The waiting window of the upgrade: shows an animation and a text while the installer thread
// runs the package, and closes itself when the installer has ended. Its close button (which some
// window managers show whatever the window asks) closes it earlier: an installer running with
// elevated rights cannot be stopped safely, so the installation goes on and its outcome is still
// reported (see runUpgrade).
#pragma once

#include "InstallerRun.h"

#include <VLBase.h>

#include <QMainWindow>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace Ui {
class MainWindow;
}

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // Builds the window and starts the installer thread on packagePath.
    explicit MainWindow(const std::string& packagePath, QWidget* parent = nullptr);
    // Waits for the installer thread.
    ~MainWindow() override;

    // Whether the package installed; false until the installer has ended.
    bool getInstallResult() const;
    // Why the installation failed, in words (the package looked for, the installer's exit code, the
    // missing or refused elevation); empty after success and while the installer runs.
    QString getInstallText() const;
    // Whether the installer has ended (the outcome above is final then); closeWnd() follows.
    bool installerEnded() const { return installerEnded_.load(); }

signals:
    // Emitted by the installer thread once it has stored the outcome.
    void closeWnd();

private:
    friend void InstallerThread(VLThread thread, void* window);
    void runInstaller();

    std::unique_ptr<Ui::MainWindow> ui_;
    const std::string packagePath_;
    VLThread installerThread_ = nullptr;
    std::atomic<bool> result_{false};
    std::atomic<bool> installerEnded_{false};
    mutable std::mutex installTextLock_;
    QString installText_;
};

// The text under "install failed!" for the outcome of a run; empty after success.
QString installFailureText(const vlupgrade::InstallOutcome& outcome);

// The installer thread's function: runs the package of window, stores the outcome, emits closeWnd().
void InstallerThread(VLThread thread, void* window);
