// The waiting window of the upgrade: shows an animation and a text while the installer thread
// runs the package, and closes itself when the installer has ended.
#pragma once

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
    // Empty, "ExitCode=<code>" of the package, or why the package could not start when the
    // elevation command is missing.
    QString getInstallText() const;

signals:
    // Emitted by the installer thread once it has stored the outcome.
    void closeWnd();

protected:
    // The window stays until the installer has ended, so the outcome read afterwards is final.
    void closeEvent(QCloseEvent* event) override;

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

// The installer thread's function: runs the package of window, stores the outcome, emits closeWnd().
void InstallerThread(VLThread thread, void* window);
