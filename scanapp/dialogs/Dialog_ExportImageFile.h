// Progress of an export: starts the export worker on its own thread at once, shows which file it
// reads (and, for a recognised document, how many pages are recognised), stops it on request and
// reports "export succeed", that the export was stopped, or "export failed: " with the reason.
// Closing it (its title bar's button, Escape) asks the same stop as its Stop button.
#pragma once

#include "ExportWorker.h"

#include <Worker.h>

#include <QDialog>

#include <memory>

namespace Ui {
class Dialog_ExportImageFile;
}

class Dialog_ExportImageFile : public QDialog {
    Q_OBJECT
public:
    // Runs the export at once; the job's `replaceable` holds the existing targets the user agreed to
    // replace (askReplacing).
    explicit Dialog_ExportImageFile(ExportJob exportJob, QWidget* parent = nullptr);

    // Before an export starts: when files the job will write exist already, one question says how
    // many. False when the user answers No (nothing is to be written); else true, with the existing
    // targets in job->replaceable.
    static bool askReplacing(QWidget* parent, ExportJob* job);
    ~Dialog_ExportImageFile() override;

private slots:
    void on_pushButton_clicked();

public slots:
    // Escape: stops the export as the Stop button does.
    void reject() override;

protected:
    // The title bar's close button: stops the export as the Stop button does.
    void closeEvent(QCloseEvent* event) override;

private:
    void requestStop();
    void showFileProgress(int fileIndex);
    void showRecognitionProgress(int done, int pages);
    void showResult(int result);

    std::unique_ptr<Ui::Dialog_ExportImageFile> ui;
    const ExportJob job;
    bool finished = false;
    Worker worker; // last: joined before the job its work reads goes
};
