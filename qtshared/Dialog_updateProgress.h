// The download dialog of the suite's programs: downloads one file on a worker thread and shows
// its progress; "stop", closing or Escape stops it. Accepted once the download ended (also when it
// failed: the caller checks the file). The download call is a parameter, so each program drives
// it through its own version client.
#pragma once

#include "Worker.h"

#include <VLVersion.h>

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>

class QProgressBar;
class QPushButton;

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

    // The progress callback handed to the download (any thread): the percent reaches
    // updateProgress on the GUI thread; answers 1 once stopped.
    static int DownloadProgressFunc(int64_t total, int64_t now, void* dialog);

signals:
    void updateProgress(int percent);

public slots:
    void on_updateProgress(int percent);
    void on_finish();
    void on_pushButton_clicked();
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The worker's body: downloads the file, removing what arrived of it when the download failed.
    void runDownload();

    Download download;
    QString url;
    QString path;
    Worker worker; // last: joined before the fields its work reads go; its stop is the user's
};
