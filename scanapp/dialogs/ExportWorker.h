// The work of an export: reads every page of the listed files through the image file library and
// writes them into one multi-page file (an image writer, a GIF writer, or one text-recognised
// document) or into one file per page. A failed multi-page export leaves the target as it was, and
// no file is replaced unless the user agreed to it. Runs on the export dialog's worker thread; no
// widgets.
#pragma once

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
constexpr int kExportStopped = 0x4E03;

// Told how far the recognition of a one-document export is: `done` of its `pages` are recognised.
using RecognitionProgress = std::function<void(int done, int pages)>;

// The text recognition of a one-document export: the pages are handed over one by one, then
// recognised into one document. The image processing library's unless a test puts its own in place.
class DocumentRecognition {
public:
    virtual ~DocumentRecognition() = default;
    // Keeps a copy of the page as the next one; 0 or the code of the failure.
    virtual int addPage(VLImage page) = 0;
    // Recognises the pages into one document at `path` (format by its suffix), which it replaces only
    // when the document is complete. `report(done, pages)` is told how far it is, also within a page
    // every few words, and answers true to stop: kExportStopped then, with nothing written.
    virtual int write(const std::string& path, const std::function<bool(int done, int pages)>& report) = 0;
};

// Makes the recognition of one document; 0, or the code of why it cannot start.
using DocumentRecognitionFactory = std::function<int(std::unique_ptr<DocumentRecognition>* made)>;

// Puts a recognition of the tests' own in place (an empty factory restores the library's); answers
// the factory that was in place. Not while an export runs.
DocumentRecognitionFactory setDocumentRecognitionFactory(DocumentRecognitionFactory factory);

// The files the export will write, in order: the one multi-page file, or one per page (the pages of
// every file counted; the list ends before a file that cannot be read, where the export would stop).
QStringList exportTargets(const ExportJob& job);

// 0 or the result code of the first failing call. `stop` is polled between pages and files, and
// within the recognition of a document: a stopped multi-page image file is closed with what it has,
// a stopped recognised document is not written (kExportStopped). `progress` receives the index of
// each file as it is started, `recognised` the pages recognised of a one-document export.
int runExport(const ExportJob& job, const std::atomic<bool>& stop, const std::function<void(int)>& progress,
              const RecognitionProgress& recognised = {});
