// The recovery at the program's start of what a killed or crashed run left: the batches it was
// writing are made into their files from their journals (recoverBatchJournals), the files of a
// recognition batch that still hold their scanned pages as TIFF data become what their names say,
// and the hidden temporaries of exports are removed. It runs on a worker thread, as that may take a
// while; what it found is told on the GUI thread. Going away stops it after the batch it is at.
//
// Nothing but the folders the records name is touched there: a journal folder is opened without
// following links and emptied through its descriptor, the file goes beside it in its parent whatever
// its description says, and only files that are certainly ours (by their exact name pattern, owner
// and time) are changed or removed. A record goes only once what it names is known to be gone; a
// journal that cannot be used is told once, with its folder and the reason.
#pragma once

#include "BatchJournal.h"

#include <Worker.h>

#include <QList>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <ctime>

// What the start of the program found of batches a killed or crashed run left.
struct RecoveredBatches {
    // A journal that could not be used: the batch folder it lies in and why.
    struct Unusable {
        QString folder;
        QString reason;
        bool operator==(const Unusable& other) const {
            return folder == other.folder && reason == other.reason;
        }
    };
    QStringList files;            // batch files made from journals (or found made), by their paths
    int lostPages = 0;            // pages of journals that could not be made into a file yet
    int lastError = 0;            // the code of the last such failure
    QVector<Unusable> unusable;   // journals that could not be used, each told once
    QStringList recognitionNotes; // what became of each file of a recognition batch that did not end
    // Pages of a journal that could not be read (missing, cut short or damaged), left out of its
    // file: the file made (or the name the batch was opened under, when no page could be read) and
    // the pages' numbers in the batch, from 1.
    struct UnreadablePages {
        QString file;
        QList<int> pages;
    };
    QList<UnreadablePages> unreadable;
};

// Turns every recorded journal whose owner has ended into its batch file (and removes it), settles
// the files of recognition batches whose owner has ended, removes the temporaries of exports whose
// owner has ended, and forgets records of journals known to be gone. Journals and work of running
// copies are left as they are. Stops between journals once *stop is set.
RecoveredBatches recoverBatchJournals(const std::atomic<bool>* stop = nullptr);

// The text of the box telling what the start found (files made, pages that could not be saved,
// journals that could not be used, what became of recognition batches); empty when there is nothing
// to tell. *warning: whether it is told as a warning (something could not be done).
QString recoveredBatchesText(const RecoveredBatches& recovered, bool* warning = nullptr);

// A note in the configuration folder that this process does work which, were it killed, would
// leave files behind in a folder: the hidden temporaries of an export, or the files of a
// recognition batch that hold their scanned pages as TIFF data until their worker ends. Written whole
// when made, locked while it lives and removed when it goes; the next start takes up the notes whose
// owner has gone. Any thread; it writes a small file (not for the GUI thread).
class LeftWorkRecord {
public:
    enum class Kind { Export, Recognition };
    // folder: where the files lie; name: an export's file name without its suffix, or a recognition
    // batch's name prefix; suffix without the dot; since: files older than this are not the work's.
    LeftWorkRecord(Kind kind, const QString& folder, const QString& name, const QString& suffix,
                   std::time_t since = std::time(nullptr));
    ~LeftWorkRecord();
    LeftWorkRecord(const LeftWorkRecord&) = delete;
    LeftWorkRecord& operator=(const LeftWorkRecord&) = delete;

    // Whether the note could be written.
    bool ok() const { return !path_.isEmpty(); }
    // Leaves the note for the next start (its work could not be finished now) and lets it go.
    void leaveForNextStart();

private:
    QString path_;
    int lockFd_ = -1;
};

class BatchRecovery : public QObject {
    Q_OBJECT
public:
    explicit BatchRecovery(QObject* parent = nullptr);
    // Stops the recovery after the batch it is at and waits for that.
    ~BatchRecovery() override;

    // Starts the recovery once; found() follows when there is something to tell.
    void start();
    // Blocks until the recovery has ended (what it found is still told).
    void wait() { worker_.wait(); }

signals:
    void found(const RecoveredBatches& recovered);

private:
    Worker worker_;
};
