// The state of a scan beside its kind (which the page writer holds, see ScanSession): whether it is
// running, whether it is a single scan and where its pages go in the page list; and the checks of the
// target folder before a scan, which answer a reason for the window to show.
#pragma once

#include <QString>

#include <cstdint>

// Where the pages of a scan from the insertion dialog go (one of its radio buttons' ids, which may
// be any stored value): the list index of the first page, or -1 to append.
int insertionPosition(int choice, int currentIndex, int itemCount);

// Why a scan may not start into a folder.
enum class ScanRefusal {
    None,
    FolderNotWritable, // no new file can be made inside it (created first when missing)
    LowDiskSpace,      // its volume has less free space than asked for, or none can be read
};

// The free space a scan asks for: 1 GiB.
constexpr int64_t kScanMinFreeKiB = 0x100000;

ScanRefusal checkScanFolderWritable(const QString& folder);
// A folder that does not exist yet is measured on the volume of its nearest existing parent.
ScanRefusal checkScanDiskSpace(const QString& folder, int64_t minFreeKiB = kScanMinFreeKiB);

// Where a scan is, from its command to its end (GUI thread).
enum class ScanPhase {
    Idle,      // no scan: a command may start one
    Starting,  // a command has started one and the device is being enabled, no page yet
    Scanning,  // the device says transfers run
    Finishing, // the device has ended; the end is being told
};

// Why the device stopped a scan; None for a scan that ran out of pages (or was never stopped).
enum class ScanStop { None, PaperJam, DoubleFeed, DeviceLost };

class ScanState {
public:
    // A scan into the cache folder whose pages are listed from insertAt on (-1: appended), or a batch
    // scan into files, whose pages are appended. Neither sets the scan running: the device says so.
    void startCacheScan(bool single, int insertAt = -1);
    void startBatchScan();

    ScanPhase phase() const { return phase_; }
    void setPhase(ScanPhase phase) { phase_ = phase; }
    bool isScanning() const { return phase_ == ScanPhase::Scanning; }
    bool isSingleScan() const { return single_; }

    // The list index for the next page of the scan, or -1 to append; an insertion moves on by one.
    int takePagePosition();

private:
    ScanPhase phase_ = ScanPhase::Idle;
    bool single_ = false;
    int insertAt_ = -1;
};
