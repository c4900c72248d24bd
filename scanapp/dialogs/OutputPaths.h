// Where the save-as, export and export-worker outputs go: paths from a file dialog's choice, and the
// names of exported files.
#pragma once

#include <QDateTime>
#include <QString>

// The save-as target from the file dialog's path: the folder (with the "yy-MM-dd hh.mm.ss"
// sub-folder of `now` when subFolderByTime), "/" and the name, with the suffix appended unless the
// name already ends with it (case-sensitive). Empty when the path names no folder.
// `folderToCreate` receives the dated sub-folder when there is one, else an empty text.
QString saveAsTargetPath(const QString& chosenPath, const QString& suffix, bool subFolderByTime,
                         const QDateTime& now, QString* folderToCreate);

// The export target chosen in the file dialog: the standardised folder with its trailing
// separator, and the base name without the format's suffix (compared without regard to case).
struct ExportTarget {
    QString folder;
    QString name;
};
// Empty folder and name when the path names no folder.
ExportTarget exportTargetFrom(const QString& chosenPath, const QString& suffix);

// Whether one-file-per-page output numbers its files: as soon as more than one page is written,
// from several files or from one file of several pages.
bool exportNumbersFiles(int fileCount, int pagesOfFirstFile);
// folder + name (+ the counter, at least three digits, when numbered) + suffix.
QString exportFilePath(const QString& folder, const QString& name, const QString& suffix, bool numbered,
                       int counter);
