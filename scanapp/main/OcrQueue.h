// Hands the files of a text-recognition batch scan to the worker program VLOCR: files are posted
// from the GUI thread into a VLBase message pump that a thread of its own serves, starting one
// worker per file ("-filePath=<file>") in posting order. At most maxWorkers workers run at once;
// the pump thread waits for one to end before it starts the next, so a long batch cannot start
// hundreds at once. Workers run detached from the program (their own session) and finish on their
// own; the queue never waits for recognition, only for the hand-over.
#pragma once

#include "VLBase.h"

#include <QObject>
#include <QString>

#include <atomic>

class OcrQueue : public QObject {
    Q_OBJECT
public:
    // workerProgram: the worker to start (VLOCR beside the program by default); maxWorkers below 1
    // means one per processor core.
    explicit OcrQueue(const QString& workerProgram = defaultWorkerProgram(), int maxWorkers = 0,
                      QObject* parent = nullptr);
    // Ends a running pump (files already posted are still handed over) and joins its thread.
    ~OcrQueue() override;

    static QString defaultWorkerProgram();

    // Creates the pump and its thread; false when either cannot be created (nothing runs then, and
    // no waiting dialog should be shown).
    bool start();
    bool isRunning() const { return pump_.load() != nullptr; }
    // Queues one file; false, with nothing kept, when no pump runs or it has been ended.
    bool post(const QString& file);
    // No more files: the pump thread hands over what was posted, then emits finished().
    void finish();
    // Joins the pump thread and frees the pump (after finish()).
    void wait();

    // Workers started by this process that have not been seen to end yet.
    static int runningWorkers();

signals:
    // Emitted on the pump thread once every posted file has been handed to a worker.
    void finished();

private:
    static void pumpThread(VLThread thread, void* param);
    static void pumpCallback(VLMsgPump pump, const VLMsg* message, void* param);
    void startWorker(const QString& file);

    const QString workerProgram_;
    const int maxWorkers_;
    std::atomic<VLMsgPump> pump_{nullptr};
    VLThread thread_ = nullptr;
};
