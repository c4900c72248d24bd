// The settings of one batch scan, handed from the batch-scan dialog to the main window.
#pragma once

#include "SaveParams.h"

#include <QString>

#include <cstdint>

struct AquireIntoParam {
    QString folder; // target folder; a dated sub-folder is appended when the scan starts
    bool subFolderByTime = false;
    bool subFolderByBlank = false;
    bool subFolderByColor = false;
    SaveParams saveParams; // how the pages are written ([saveParam] when the scan starts)
    QString namePrefix;
    int32_t index = 1;   // next file number; advanced as files are written
    int32_t digits = 3;  // minimum digits of the number; 0 means no padding
    int32_t evenOdd = 0; // 0 all pages, 1 odd pages only, 2 even pages only; -1 is taken as 0
    QString suffix = QStringLiteral("jpg");
    bool ocr = false; // a text-recognition format: pages are written as TIFF, then recognised
    bool multiFile = false;
    int32_t multiCustom = 0; // 1: a multi-page file closes after multiPages pages; 0: one file per batch
    int32_t multiPages = 1;
};
