// Work of this process that, were it killed, would leave files behind in a user's folder, and how
// the next start takes it up: the private folder of an export's temporaries (removed with what it
// holds), and the files of a recognition batch that hold their scanned pages as TIFF data until
// their worker ends (each made into what its name says). A note in the configuration folder
// ("left-work/", locked while its owner lives) names exactly what the work made: the export's
// folder, each recognition file as it was made (its size, time and identity). The next start
// touches only what a note names, and only while it is still as it was left; never a file found by
// its name or time.
#pragma once

#include "ScanEnd.h"

#include <QString>

#include <atomic>
#include <mutex>

#include <sys/stat.h>

class LeftWorkRecord {
public:
    enum class Kind { Export, Recognition };
    // folder: where the work's files lie; name: an export's private folder in it (none for a
    // recognition batch, whose files are noted as they are made). Any thread; it writes a small file
    // (not for the GUI thread).
    LeftWorkRecord(Kind kind, const QString& folder, const QString& name = QString());
    ~LeftWorkRecord();
    LeftWorkRecord(const LeftWorkRecord&) = delete;
    LeftWorkRecord& operator=(const LeftWorkRecord&) = delete;

    // Whether the note could be written.
    bool ok() const { return lockFd_ >= 0; }
    // Notes a file of a recognition batch under the name `path`, as `made` is now (a file about to
    // take that name keeps its size, time and identity): the next start settles it only while it is
    // so. Any thread.
    void noteFile(const QString& path, const struct stat& made);
    // Notes the token the export's folder holds in its file ".export-owner" (noted before that file is
    // written): the next start empties only a folder holding that token (a folder of the name made by
    // someone else, even one that got the same number on the disk, does not), and one it cannot
    // know only when it is empty.
    void noteFolder(const QString& token);
    // Leaves the note for the next start (its work could not be finished now) and lets it go.
    void leaveForNextStart();

private:
    std::mutex mutex_;
    QString path_;
    int lockFd_ = -1;
};

// Takes up the notes whose owner has gone: removes the private folders of killed exports, settles
// the files of recognition batches still as their batch left them (telling what became of each in
// recovered->recognitionNotes), and removes each note once done with. Stops between notes and files
// once *stop is set.
void takeUpLeftWork(RecoveredBatches* recovered, const std::atomic<bool>* stop);

// Settles the files of a recognition batch the recovery itself made (the file a journal became):
// as takeUpLeftWork does for a note's files; false when one is still being recognised.
bool settleRecognitionFile(const QString& file, RecoveredBatches* recovered);
