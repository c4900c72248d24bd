// The application's update: what the version server offers, and the package download with its
// progress (the download call is a parameter, so any version client can drive the dialog).
#pragma once

#include <VLBase.h>
#include <VLVersion.h>

#include <QDialog>
#include <QString>

#include <atomic>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class VersionDll;

// Shows the first entry of the server's list against the installed version; "upgrade" chooses it.
class Dialog_upgrade : public QDialog {
    Q_OBJECT
public:
    Dialog_upgrade(VersionDll* binding, VersionEntry* list, QWidget* parent = nullptr);

    // The version chosen by the upgrade button; empty before.
    QString version() const { return chosenVersion; }
    // The label's text for a comparison of the installed with the offered version (below 0: newer).
    static QString detectText(int comparison, const QString& currentVersion, const QString& offeredVersion,
                              const QString& description);

    QLabel* label_detectResult = nullptr;
    QPushButton* pbtn_upgrade = nullptr;

public slots:
    void on_pbtn_upgrade_clicked();

private:
    VersionDll* binding;
    VersionEntry* list;
    QString chosenVersion;
};

// Downloads one file on a worker thread and shows its progress; "stop", closing or Escape stops it.
// Accepted once the download ended (also when it failed: the caller checks the file).
class Dialog_updateProgress : public QDialog {
    Q_OBJECT
public:
    // download(url, path, progress, param): 0 when the file arrived; must call progress now and then
    // and stop when it answers non-zero.
    using Download =
        std::function<int(const char* url, const char* path, VLHttpDownloadFunc progress, void* param)>;

    Dialog_updateProgress(Download download, const QString& url, const QString& path,
                          QWidget* parent = nullptr);
    ~Dialog_updateProgress() override;

    QProgressBar* progressBar = nullptr;
    QPushButton* pushButton = nullptr;

    // The progress callback handed to the download; answers 1 once stopped.
    static int DownloadProgressFunc(int64_t total, int64_t now, void* dialog);

signals:
    void updateProgress(int percent);
    void finish();

public slots:
    void on_updateProgress(int percent);
    void on_finish();
    void on_pushButton_clicked();
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    static void DownloadThread(VLThread thread, void* dialog);

    Download download;
    QString url;
    QString path;
    std::atomic<bool> stopped{false};
    VLThread thread = nullptr;
};
