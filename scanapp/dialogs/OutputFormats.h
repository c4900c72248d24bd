// The output formats of the save-as and export dialogs, in the order of their file-dialog filters.
#pragma once

#include <QString>
#include <QStringList>

struct ExportFormat {
    QString suffix; // with the dot, e.g. ".tif"
    QString name;   // e.g. "TIF - TIFF Revision 6"
    int flags;      // kFormatHasOptions | kFormatMultiPage | kFormatOcr
};

constexpr int kFormatHasOptions = 1; // the compression option dialog applies
constexpr int kFormatMultiPage = 2;  // several pages fit into one file
constexpr int kFormatOcr = 4;        // pages are written as a text-recognised document

constexpr int kOutputFormatCount = 13; // the last one (RTF) only where text recognition may write it

// The table, kOutputFormatCount rows; index = position = filter index.
const ExportFormat* outputFormats();
// The row of a filter index, or null outside the table.
const ExportFormat* outputFormatAt(int index);
// name + "(*" + suffix + ")" for the first `count` rows.
QStringList outputFilters(int count);
// Position of a filter text among the first `count` rows; -1 when absent.
int outputFilterIndex(const QString& filter, int count);
