// The work of an export: reads every page of the listed files through the image file library and
// writes them into one multi-page file (an image writer, a GIF writer, or one text-recognised
// document) or into one file per page. A failed multi-page export leaves the target as it was, and
// no file is replaced unless the user agreed to it. Runs on the export dialog's worker thread; no
// widgets.
#pragma once

#include "core/DocumentRecognition.h"
#include "shared/SaveParams.h"

#include <QString>
#include <QStringList>

#include <VLBase.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

struct ExportJob {
    QString savePath; // target folder with its trailing separator
    QString saveName; // base name of the output
    QString suffix;   // with the dot, e.g. ".tif"
    bool saveAsMulti = false;
    SaveParams params;
    bool ocr = false;
    QStringList files;
    // Targets that existed and that the user agreed to replace; every other target is written only
    // as a new file, never over one that has appeared meanwhile.
    QStringList replaceable;
};

// Result of an export whose output would replace a file it still has to read.
constexpr int kExportTargetIsInput = 0x4E01;
// Result of a multi-page export stopped before its first page: there is nothing to write.
constexpr int kExportStoppedEmpty = 0x4E02;
// Result of a text-recognised document stopped by the user: nothing is written, an existing target
// stays as it was.
constexpr int kExportStopped = kRecognitionStopped;

// Told how far the recognition of a one-document export is: `done` of its `pages` are recognised.
using RecognitionProgress = std::function<void(int done, int pages)>;

// The files the export will write, in order: the one multi-page file, or one per page (the pages of
// every file counted; the list ends before a file that cannot be read, where the export would stop).
QStringList exportTargets(const ExportJob& job);

// 0 or the result code of the first failing call. `stop` is polled between pages and files, and
// within the recognition of a document: a stopped multi-page image file is closed with what it has,
// a stopped recognised document is not written (kExportStopped). `progress` receives the index of
// each file as it is started, `recognised` the pages recognised of a one-document export.
int runExport(const ExportJob& job, const std::atomic<bool>& stop, const std::function<void(int)>& progress,
              const RecognitionProgress& recognised = {});
