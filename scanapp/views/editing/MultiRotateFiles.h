// Which files the multiple rotation turns, and turning one file in place.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// Rotations of the multiple rotation: a quarter turn clockwise, a half turn, a quarter turn
// anticlockwise.
enum MultiRotateType { RotateClockwise = 0, Rotate180 = 1, RotateAnticlockwise = 2 };

// Page choices: the current page, the selected pages, odd pages (1st, 3rd, ...), even pages, all.
enum MultiRotatePages { PagesCurrent = 0, PagesSelected = 1, PagesOdd = 2, PagesEven = 3, PagesAll = 4 };

// The files to turn, in list order. listedFiles are the page list's files, selectedRows the rows of
// the selected pages (any order), currentRow -1 when there is no current page. Any other pageType
// gives no file.
QStringList multiRotateFiles(int pageType, const QStringList& listedFiles, const QVector<int>& selectedRows,
                             int currentRow);

// Why a file was left as it is: a document (PDF, OFD), a file of several pages (or none), or one of
// the save rules' refusals (kNoWritePermission, kHardLinked).
constexpr int kRotateSkippedDocument = 0x5101;
constexpr int kRotateSkippedPages = 0x5102;

// Result of turning one file.
struct RotateFileResult {
    int code = 0;           // 0, or the failing call's result
    bool rewritten = false; // the file now holds the turned page
    int skipped = 0;        // 0, or why the file was left as it is
};

// Turns the single page of an image file and writes it back over the file (atomically, in the format
// its name gives, by the same rules as saving a page in place). Documents, files of several pages or
// none, and files that the save rules do not replace (read-only, another user's, with other names)
// are left as they are: skipped, with the reason, not a failure. A quarter turn exchanges the two
// resolutions. A failure leaves the file untouched.
RotateFileResult rotateImageFile(const QString& path, int rotateType);
