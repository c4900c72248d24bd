// The recovery at the program's start of what a killed or crashed run left: the batches it was
// writing are made into their files from their journals (recoverBatchJournals), and the work it left
// is taken up (LeftWork.h: the files of a recognition batch that still hold their scanned pages as
// TIFF data become what their names say, the private folders of exports' temporaries go). It runs on
// a worker thread, as that may take a while; what it found is told on the GUI thread. Going away
// stops it: between journals, and between the pages of a long journal.
//
// Nothing but the folders the records name is touched there: a journal folder is opened without
// following links and used only through its descriptor, the file goes beside it in its parent
// whatever its description says, and a folder that holds no journal is never emptied. A record goes
// only once what it names is known to be gone, or with a word to the user naming its folder, once.
#pragma once

#include "ScanEnd.h"

#include <Worker.h>

#include <QObject>

#include <atomic>

// Turns every recorded journal whose owner has ended into its batch file (and removes it), takes up
// the work left by processes that ended, and forgets records of journals known to be gone. Journals
// and work of running copies are left as they are. Stops between journals, and between the pages of
// one, once *stop is set (what it stopped in is left for the next start).
RecoveredBatches recoverBatchJournals(const std::atomic<bool>* stop = nullptr);

class BatchRecovery : public QObject {
    Q_OBJECT
public:
    explicit BatchRecovery(QObject* parent = nullptr);
    // Stops the recovery and waits for that.
    ~BatchRecovery() override;

    // Starts the recovery once; found() follows when there is something to tell.
    void start();
    // Asks the recovery to stop (where it stopped is taken up at the next start) and waits for it:
    // the window closing.
    void stopAndWait() { worker_.stopAndWait(); }
    // Blocks until the recovery has ended (what it found is still told).
    void wait() { worker_.wait(); }

signals:
    void found(const RecoveredBatches& recovered);

private:
    Worker worker_;
};
