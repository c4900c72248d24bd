// Progress of an export: starts the export worker on its own thread at once, shows which file it
// reads, stops it on request and reports "export succeed" or "export failed: " with the reason.
#pragma once

#include "ExportWorker.h"

#include <VLBase.h>

#include <QDialog>

#include <atomic>
#include <memory>

namespace Ui {
class Dialog_ExportImageFile;
}

class Dialog_ExportImageFile : public QDialog {
    Q_OBJECT
public:
    Dialog_ExportImageFile(QString savePath, QString saveName, QString suffix, bool saveAsMulti,
                           int jpegQuality, int tiffCompBW, int tiffCompClr, int tiffQuality, bool ocr,
                           QStringList files, QWidget* parent = nullptr);
    ~Dialog_ExportImageFile() override;

    // The worker thread's body.
    friend void ExportImageFileThread(VLThread thread, void* param);

signals:
    void updateProgress(int fileIndex);
    void finish(int result);

private slots:
    void on_updateProgress(int fileIndex);
    void on_finish(int result);
    void on_pushButton_clicked();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Sets the stop flag and waits for the worker to end.
    void stopWorker();

    std::unique_ptr<Ui::Dialog_ExportImageFile> ui;
    const ExportJob job;
    std::atomic<bool> stop{false};
    VLThread worker = nullptr;
    bool finished = false;
};

void ExportImageFileThread(VLThread thread, void* param);
