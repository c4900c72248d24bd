// The output formats: one table read by the save-as, export and batch-scan dialogs. A row's position
// is its filter index in the save-as and export file dialogs and its item in the batch format box,
// whose number a batch scheme stores; the two orders are the same, and the batch box ends before the
// last row. The names are shown in the interface's language (catalogue context "OutputFormats").
#pragma once

#include <QString>
#include <QStringList>

struct OutputFormat {
    QString suffix;   // with the dot, e.g. ".tif"
    const char* name; // source text, e.g. "TIF - TIFF Revision 6"; shown through outputFormatName
    int flags;        // kFormatHasOptions | kFormatMultiPage | kFormatOcr
};

constexpr int kFormatHasOptions = 1; // the compression option dialog applies
constexpr int kFormatMultiPage = 2;  // several pages fit into one file
constexpr int kFormatOcr = 4;        // pages are written as a text-recognised document

constexpr int kOutputFormatCount = 13; // the last one (RTF) only where text recognition may write it
constexpr int kBatchFormatCount = 12;  // the batch format box: every row but the last

// The table, kOutputFormatCount rows; index = position = filter index.
const OutputFormat* outputFormats();
// The row of a filter index, or null outside the table.
const OutputFormat* outputFormatAt(int index);
// The flags of a filter index; 0 outside the table.
int outputFormatFlags(int index);
// The row of a batch format box item, or null outside the box.
const OutputFormat* batchFormatAt(int index);
// The flags of a batch format box item; 0 outside the box.
int batchFormatFlags(int index);
// The translated name of a filter index; empty outside the table.
QString outputFormatName(int index);
// translated name + "(*" + suffix + ")" for the first `count` rows.
QStringList outputFilters(int count);
// Position of a filter text among the first `count` rows; -1 when absent.
int outputFilterIndex(const QString& filter, int count);
