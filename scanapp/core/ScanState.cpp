/*
 * Turns the insertion choice into a list index, judges a target folder before a scan, and deals
 * out list positions during it. A start stores the index of the first page, and takePagePosition()
 * then reads and advances it. -1 means "append" throughout.
 */
#include "ScanState.h"

#include "shared/InsertPosition.h"
#include "SaveRules.h"

#include <VLBase.h>

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

int insertionPosition(int choice, int currentIndex, int itemCount) {
    switch (choice) {
    case kInsertBeforeFirst:
        return 0;
    case kInsertBeforeCurrent:
        return currentIndex;
    case kInsertAfterCurrent:
        // Without a current item the answer stays -1; adding 1 would give 0 and insert at the
        // front.
        return currentIndex == -1 ? -1 : currentIndex + 1;
    case kInsertAfterLast:
        return itemCount;
    default:
        return -1;
    }
}

ScanRefusal checkScanFolderWritable(const QString& folder) {
    // The probe is made inside the folder, with or without its final separator.
    return probeFolderWritable(folder) == 0 ? ScanRefusal::None : ScanRefusal::FolderNotWritable;
}

ScanRefusal checkScanDiskSpace(const QString& folder, int64_t minFreeKiB) {
    QString existing = QDir::cleanPath(folder);
    // With only /scans existing, /scans/a/b is shortened to /scans/a, then /scans, which is
    // measured.
    while (!existing.isEmpty() && !QFileInfo::exists(existing) && existing != QLatin1String("/"))
        existing = QDir::cleanPath(existing + QStringLiteral("/.."));
    const QStorageInfo storage(existing.isEmpty() ? folder : existing);
    if (storage.isValid() && storage.bytesAvailable() / 1024 >= minFreeKiB) return ScanRefusal::None;
    VLBase_WriteInfo(2, "disk space is unsufficient!");
    return ScanRefusal::LowDiskSpace;
}

void ScanState::startCacheScan(bool single, int insertAt) {
    single_ = single;
    insertAt_ = insertAt;
}

void ScanState::startBatchScan() {
    single_ = false;
    insertAt_ = -1;
}

int ScanState::takePagePosition() {
    // -1 must not be advanced, or the second page would land at 0. An insertion at 3 gives 3, 4,
    // 5.
    if (insertAt_ == -1) return -1; // a batch scan starts with -1
    return insertAt_++;
}
