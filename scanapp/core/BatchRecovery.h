// The recovery at the program's start: the batches a killed or crashed run left are made into their
// files (recoverBatchJournals) on a worker thread, as that may take a while; what it found is told on
// the GUI thread. Going away waits for the recovery to end.
#pragma once

#include "BatchJournal.h"

#include <Worker.h>

#include <QObject>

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
