// The checks and questions before a scan command enables the device: the target folder must take
// files, the disk should have room for the scan, and a page list that already holds pages is cleared,
// kept or the scan cancelled. Each asks or tells through the prompt seam and answers a named result;
// the window shows the rest (its status text) and carries out the clearing.
#pragma once

#include "ScanState.h"

#include <QCoreApplication>
#include <QString>

#include <cstdint>

class QWidget;

// The folder a scan writes into, as its refusal names it.
enum class ScanFolder {
    Cache, // the cache folder of a normal scan
    Batch, // the folder of a batch scan
};

// The answer to the question before scanning over listed pages.
enum class ListedPagesChoice {
    Cancel, // scan nothing (also Escape, Enter and closing the box)
    Clear,  // empty the list, then scan
    Keep,   // scan, the new pages beside the listed ones
};

class ScanChecks {
    Q_DECLARE_TR_FUNCTIONS(ScanChecks)
public:
    // parent: the window the boxes belong to.
    explicit ScanChecks(QWidget* parent) : parent_(parent) {}

    // Empty when the folder takes files (made when missing). Otherwise a critical box names the
    // folder, and the same text is answered for the window's status bar.
    QString folderRefusal(ScanFolder kind, const QString& folder) const;
    // True when the folder's volume has room for the scan, or the user answers Yes to scanning with
    // less (Enter answers Yes: nothing is lost by trying).
    bool diskSpaceAccepted(const QString& folder, int64_t minFreeKiB = kScanMinFreeKiB) const;
    // Asks whether to clear the listed pages, keep them or scan nothing.
    ListedPagesChoice askAboutListedPages() const;

private:
    QWidget* parent_;
};
