// Hands the files of a text-recognition batch scan to the worker program VLOCR: files are posted
// from the GUI thread into a queue that a pump on a worker thread (Worker) serves, starting one
// worker per file ("-filePath=<file>") in posting order. At most maxWorkers workers run at once;
// the pump thread waits for one to end before it starts the next, so a long batch cannot start
// hundreds at once. Workers run in a session of their own, and end with the program however it
// ends (a worker the system cannot tie to the program still ends at its own time limit); the queue
// never waits for recognition, only for the hand-over. Each worker is reaped as it ends and its exit status
// read: once every file of a batch has ended, the batch reports how many were not recognised. A file
// counts as being recognised from its post until its worker has ended: whoever writes it in between
// would lose the write to the worker's result, or the result to the write. A worker that runs past a
// generous time limit for its file's page count is ended, so that no hung worker holds a file, a worker
// place or the user for good. A file whose recognition failed (or was ended) still holds the TIFF data
// of its scanned pages; before its end is told, it becomes what its name says without a text layer (a
// PDF or OFD of the pictures), or, where that cannot be written, it is renamed to ".tif".
#pragma once

#include <Worker.h>

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

class LeftWorkRecord;
struct OcrBatch;

class OcrQueue : public QObject {
    Q_OBJECT
public:
    // workerProgram: the worker to start (VLOCR beside the program by default); maxWorkers below 1
    // means one per processor core.
    explicit OcrQueue(const QString& workerProgram = defaultWorkerProgram(), int maxWorkers = 0,
                      QObject* parent = nullptr);
    // Ends a running pump and joins its thread: files already posted are still handed over while a
    // worker place is free, those that would wait for one are not (the program is ending; they keep
    // their scanned pages). Workers still running are reaped as they end; their batch reports nothing
    // any more.
    ~OcrQueue() override;

    // The time a worker may run: base plus perPage for every page of its file. Workers started
    // later are held to it.
    void setTimeLimit(std::chrono::milliseconds base, std::chrono::milliseconds perPage);
    std::chrono::milliseconds timeLimitFor(int pages) const;

    static QString defaultWorkerProgram();

    // The note of the batch's files for the next start (LeftWork.h), which its page writer keeps as
    // it makes each file, so that the next start can settle those still holding their scanned pages
    // should the program be killed before their workers end.
    struct BatchFiles {
        std::shared_ptr<LeftWorkRecord> note;
    };
    // Creates the pump and its thread, and a new batch; false when either cannot be created (nothing
    // runs then, and no waiting dialog should be shown). The batch holds the note of its files until
    // every worker of the batch ended.
    bool start(const BatchFiles& files = {});
    bool isRunning() const { return running_.load(); }
    // Queues one file; false, with nothing kept, when no pump runs or it has been ended.
    bool post(const QString& file);
    // No more files: the pump thread hands over what was posted, then emits finished().
    void finish();
    // The user stops waiting for the hand-over: the files still waiting for a free worker place are
    // not handed over (they count as not recognised and keep their scanned pages), so that the pump
    // ends soon. Workers already running go on. Any thread.
    void abandonWaitingFiles();
    // Joins the pump thread and frees the pump (after finish()).
    void wait();

    // Whether the file was posted and its worker has not ended yet (queued or running), in any batch
    // of this queue. GUI thread.
    bool isRecognising(const QString& file) const;

    // Workers started by this process that have not been seen to end yet.
    static int runningWorkers();

    // What became of a file whose recognition failed.
    enum class Kept { AsImageDocument, RenamedToTiff, AsItWas };
    // Makes a file whose recognition failed what its name says: a PDF or OFD of its pages without
    // text, written over it; else (another format, or that write failed) renamed to a free ".tif"
    // name, *renamedTo then set. A file that holds no readable TIFF (a worker wrote it, or the user
    // did) is left as it is.
    static Kept settleUnrecognisedFile(const QString& file, QString* renamedTo);
    // One file's part of the red status text.
    static QString unrecognisedFileNote(const QString& file, Kept kept, const QString& renamedTo);
    // The red status text for files of a batch that were not recognised, from their notes; empty for
    // none.
    static QString failedFilesText(const QStringList& notes);

signals:
    // Emitted on the pump thread once every posted file has been handed to a worker.
    void finished();
    // Emitted once per batch, on the thread that saw its last worker end, after finished(): of the
    // batch's files, failedFiles were not recognised (the worker failed, was killed or could not be
    // started; such a file keeps its pages, see settleUnrecognisedFile), told in failedText.
    void recognitionFinished(int failedFiles, int files, const QString& failedText);
    // A file whose recognition failed was renamed (before its fileRecognitionEnded).
    void fileRenamed(const QString& file, const QString& renamedTo);
    // Emitted once per posted file when its worker has ended (or could not be started), on the thread
    // that saw it end.
    void fileRecognitionEnded(const QString& file);

private:
    // The pump's body: hands the posted files over in order until finish() and the queue is empty.
    void handOver(const Worker::Control& control, const std::shared_ptr<OcrBatch>& batch);
    void startWorker(const QString& file, OcrBatch& batch);

    const QString workerProgram_;
    const int maxWorkers_;
    std::atomic<int64_t> baseLimitMs_;
    std::atomic<int64_t> perPageLimitMs_;
    std::atomic<bool> abandoned_{false};
    std::atomic<bool> running_{false}; // from start() to wait()
    std::mutex filesLock_;             // guards the two fields below
    std::deque<QString> files_;        // posted, not yet taken by the pump
    bool finishing_ = false;           // no more files come: the pump ends once files_ is empty
    // The running batch: set by start() before its pump starts; the pump holds its own reference.
    std::shared_ptr<OcrBatch> batch_;
    // Every batch whose workers may still run (GUI thread), told when this queue goes.
    std::vector<std::weak_ptr<OcrBatch>> batches_;
    Worker pump_; // last: joined before the fields its work reads go
};
