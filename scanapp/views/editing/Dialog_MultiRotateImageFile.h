// Progress of the multiple rotation: a worker thread turns the files one by one and writes each back
// in place, while the dialog shows which file is in hand. "stop" and closing the dialog let the
// worker finish the file in hand and wait for it; closing shows no result box. The result box says
// success only when every file was turned, and names each file left as it is with the reason.
#pragma once

#include "MultiRotateFiles.h"

#include <Worker.h>

#include <QDialog>
#include <QList>
#include <QPair>
#include <QStringList>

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
    bool stopRequested() const { return worker.stopRequested(); }

signals:
    // A file was rewritten; its thumbnail is to be reloaded.
    void refreshImageFile(const QString& path);
    // The run has ended with the worker's result (after the result box, when one is shown).
    void finish(int result);

private slots:
    void on_pushButton_clicked();

protected:
    void closeEvent(QCloseEvent* event) override;

public slots:
    void reject() override;

private:
    // The worker's body: reads only the file list, the rotation and the stop flag; everything else
    // reaches the dialog through the worker's reports.
    int rotateFiles(const Worker::Control& control);
    void showProgress(int index);
    void noteRotated(const QString& path);
    // A file was left as it is, for the reason given (MultiRotateFiles.h).
    void noteSkipped(const QString& path, int reason);
    void showResult(int result);
    void stopAndWait();
    // The text of the result box for the worker's result.
    QString resultText(int result) const;

    std::unique_ptr<Ui::Dialog_MultiRotateImageFile> ui;
    const QStringList files;
    const int rotation;
    const RotateFileStep rotateStep;
    // Filled on the GUI thread from the worker's reports.
    int rotatedCount = 0;
    QList<QPair<QString, int>> skippedFiles;
    bool finished = false;
    bool closedBeforeFinish = false;
    Worker worker; // last: joined before the fields its work reads go
};
