// Progress of the multiple rotation: a worker thread turns the files one by one and writes each back
// in place, while the dialog shows which file is in hand. "stop" and closing the dialog let the
// worker finish the file in hand and wait for it; closing shows no result box. The result box says
// success only when every file was turned, and names each file left as it is with the reason.
#pragma once

#include "MultiRotateFiles.h"

#include <VLBase.h>

#include <QDialog>
#include <QList>
#include <QPair>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

namespace Ui {
class Dialog_MultiRotateImageFile;
}

class Dialog_MultiRotateImageFile : public QDialog {
    Q_OBJECT
public:
    // Turns one file; called on the worker thread. rotateImageFile unless a test gives another.
    using RotateFileStep = std::function<RotateFileResult(const QString& path, int rotateType)>;

    Dialog_MultiRotateImageFile(const QStringList& fileNames, int rotateType, QWidget* parent = nullptr);
    Dialog_MultiRotateImageFile(const QStringList& fileNames, int rotateType, RotateFileStep step,
                                QWidget* parent = nullptr);
    ~Dialog_MultiRotateImageFile() override;

    // True once "stop" or closing asked the worker to end.
    bool stopRequested() const { return stopFlag.load(); }

signals:
    void updateProgress(int index);
    void updateImageFile(QString path);
    void finish(int result);
    // A file was left as it is, for the reason given (MultiRotateFiles.h).
    void fileSkipped(QString path, int reason);
    // A file was rewritten; its thumbnail is to be reloaded.
    void refreshImageFile(const QString& path);

private slots:
    void on_updateProgress(int index);
    void on_updateImageFile(QString path);
    void on_finish(int result);
    void on_fileSkipped(QString path, int reason);
    void on_pushButton_clicked();

protected:
    void closeEvent(QCloseEvent* event) override;

public slots:
    void reject() override;

private:
    friend void RotateFilesThread(VLThread thread, void* param);
    void runRotation();
    void stopAndWait();
    // The text of the result box for the worker's result.
    QString resultText(int result) const;

    std::unique_ptr<Ui::Dialog_MultiRotateImageFile> ui;
    const QStringList files;
    const int rotation;
    const RotateFileStep rotateStep;
    std::atomic<bool> stopFlag{false};
    VLThread worker = nullptr;
    // Filled on the GUI thread from the worker's queued signals.
    int rotatedCount = 0;
    QList<QPair<QString, int>> skippedFiles;
    bool finished = false;
    bool closedBeforeFinish = false;
};

// The worker thread's function; param is the dialog.
void RotateFilesThread(VLThread thread, void* param);
