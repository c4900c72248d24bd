// The pages of a normal scan: each page goes into the cache folder under a new GUID name (.bmp for
// black and white, .jpg of quality 100 otherwise) and never over a file that has the name. Every page
// written is recorded: the cache folder may be shared with other copies of the program, so these are
// the only pages this copy may remove as its own.
//
// Threads: start() on the GUI thread while no page is written; write() on several writer threads at
// once (the pages share nothing but the folder); pagesWritten() on any thread. mutex_ guards the
// folder and the record, and is not held while a page is written.
#pragma once

#include "VLBase.h"

#include <QString>
#include <QStringList>

#include <mutex>

class LostPages;

class CachePageSink {
public:
    // Lost pages are counted in `lost`, which outlives the sink.
    explicit CachePageSink(LostPages& lost) : lost_(lost) {}

    // The cache folder of the scan, resolved by the caller.
    void start(const QString& cacheFolder);

    // Writes one page: VL_OK with the file in *written, or the code of the failure (the page is
    // counted as lost).
    int write(VLImage image, QString* written);

    // Every page written, oldest first.
    QStringList pagesWritten() const;

private:
    LostPages& lost_;
    mutable std::mutex mutex_;
    QString folder_;
    QStringList written_;
};
