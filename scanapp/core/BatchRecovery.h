// The recovery at the program's start: the batches a killed or crashed run left are made into their
// files (recoverBatchJournals) on a worker thread, as that may take a while; what it found is told on
// the GUI thread. Going away waits for the recovery to end.
#pragma once

#include "BatchJournal.h"

#include <Worker.h>

#include <QList>
#include <QObject>
#include <QStringList>

// What the start of the program found of batches a killed or crashed run left.
struct RecoveredBatches {
    QStringList files; // batch files made from journals, by their paths
    int lostPages = 0; // pages of journals that could not be made into a file
    int lastError = 0; // the code of the last such failure
    // Pages of a journal that could not be read (missing, cut short or damaged), left out of its
    // file: the file made (or the name the batch was opened under, when no page could be read) and
    // the pages' numbers in the batch, from 1.
    struct UnreadablePages {
        QString file;
        QList<int> pages;
    };
    QList<UnreadablePages> unreadable;
};

// Turns every recorded journal whose owner has ended into its batch file (and removes it), and
// forgets records of journals that are gone. Journals of running copies are left as they are.
RecoveredBatches recoverBatchJournals();

class BatchRecovery : public QObject {
    Q_OBJECT
public:
    explicit BatchRecovery(QObject* parent = nullptr);
    ~BatchRecovery() override;

    // Starts the recovery once; found() follows when it made a file or could not make one.
    void start();
    // Blocks until the recovery has ended (what it found is still told).
    void wait() { worker_.wait(); }

signals:
    void found(const RecoveredBatches& recovered);

private:
    Worker worker_;
};
