// Where and under which name a batch scan writes its pages.
#pragma once

#include "AquireIntoParam.h"

#include <QDate>
#include <QString>

// Prefix, the index padded with "0" to at least `digits` digits (never cut), "." and the suffix.
QString batchFileName(const QString& prefix, int index, int digits, const QString& suffix);

// The folder of a batch that starts now: with subFolderByTime the date ("yyyy-MM-dd") is a
// sub-folder of the target folder; standardised either way.
QString batchStartFolder(const QString& folder, bool subFolderByTime, const QDate& date);

// The folder of one single-file page: the batch folder, then "batch<N>/" with subFolderByBlank,
// then the pixel type's folder ("binary" for 1, "gray" for 2, "rgb" otherwise, as the main window
// translates them) with subFolderByColor; standardised.
QString batchPageFolder(const AquireIntoParam& param, int batchNumber, int pixelType);

// Whether the page with this number (from 1 in arrival order) is written under the parity choice.
bool isBatchPageWritten(int evenOdd, int pageNumber);

// The first free file name in the folder from param.index on; param.index is advanced past names
// that exist. Empty when the numbers run out, or when the prefix holds a path separator (a
// hand-edited scheme), which would put the files outside the folder.
QString freeBatchFilePath(const QString& folder, AquireIntoParam& param);
