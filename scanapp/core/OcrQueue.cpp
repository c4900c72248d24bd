#include "OcrQueue.h"

#include "LeftWork.h"

#include "shared/ConfigAccess.h"
#include "ProgramFolder.h"

#include "VLBase.h"
#include "VLImgFmt.h"
#include "vl_imgfmt_ptr.h"

#include "vl_image_ptr.h"

#include <atomic_file.h>
#include <child_process.h>

#include <QByteArray>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <optional>
#include <vector>

#include <unistd.h>

namespace {

constexpr const char* kWorkerFile = "VLOCR";

// Generous: a page takes seconds to recognise, rarely a minute on a slow machine.
constexpr std::chrono::milliseconds kBaseTimeLimit = std::chrono::minutes(5);
constexpr std::chrono::milliseconds kPageTimeLimit = std::chrono::minutes(1);
// How long a worker ended for its time has to clean up (the real worker removes its work folder)
// before it is killed.
constexpr std::chrono::milliseconds kEndingGrace = std::chrono::seconds(5);
// A worker's own time limit is past the one the program holds it to: the program ends it first.
constexpr std::chrono::milliseconds kOwnLimitBeyond = std::chrono::seconds(60);

// The pages of the file, 1 when it cannot be read as an image file.
int pagesOf(const QString& file) {
    VLImgFmtReader opened = nullptr;
    if (VLImgFmt_OpenImageReader(toLocal8BitString(file).c_str(), 0, &opened) != VL_OK || !opened) return 1;
    const vl::ImgFmtReaderPtr reader(opened);
    uint32_t count = 0;
    return VLImgFmt_GetImagePageCount(opened, &count) == VL_OK && count > 0 ? static_cast<int>(count) : 1;
}

// Waits for the worker and reaps it; true when it ended with exit code 0 within its time limit. A
// worker past its limit is asked to end, then killed, with whatever it started (its own session).
bool reapWorker(vl::ChildProcess& worker, const QString& file, std::chrono::milliseconds limit) {
    const std::string name = toLocal8BitString(file);
    std::optional<vl::ChildEnd> end = worker.wait(limit);
    if (!end) {
        VLBase_WriteInfo(VLBASE_INFOTYPE_ERROR, "text recognition ran past %lld s and is ended: %s",
                         static_cast<long long>(limit.count() / 1000), name.c_str());
        worker.stop(kEndingGrace);
        return false;
    }
    switch (end->how) {
    case vl::ChildEnd::How::Exited:
        if (end->code == 0) return true;
        VLBase_WriteInfo(VLBASE_INFOTYPE_ERROR, "text recognition failed with exit code %d: %s", end->code,
                         name.c_str());
        return false;
    case vl::ChildEnd::How::Signalled:
        VLBase_WriteInfo(VLBASE_INFOTYPE_ERROR, "text recognition ended by signal %d: %s", end->code,
                         name.c_str());
        return false;
    case vl::ChildEnd::How::Unknown:
        break;
    }
    // Not ours to wait for any more: nobody can say the file was recognised.
    VLBase_WriteInfo(VLBASE_INFOTYPE_ERROR, "text recognition worker %d lost: %s",
                     static_cast<int>(worker.pid()), name.c_str());
    return false;
}

} // namespace

// The files of one batch, from the queue's start to the end of its last worker. Shared by the queue
// and the watchers of its workers, which may outlive the queue.
struct OcrBatch : std::enable_shared_from_this<OcrBatch> {
    std::mutex mutex;
    OcrQueue* queue = nullptr; // null once the queue is gone
    int files = 0;             // handed to a worker, or failed to start
    int ended = 0;
    int failed = 0;
    bool handedOver = false; // the pump has ended: no more files come
    bool reported = false;
    std::multiset<QString> pending; // posted, their worker not ended yet
    QStringList failedNotes;        // what became of each file not recognised
    // The note for the next start while the batch's files may still hold their scanned pages; set
    // before the pump starts.
    std::shared_ptr<LeftWorkRecord> record;

    void filePosted(const QString& file) {
        std::lock_guard<std::mutex> lock(mutex);
        pending.insert(file);
    }
    // A post the pump did not take.
    void postDropped(const QString& file) {
        std::lock_guard<std::mutex> lock(mutex);
        const auto at = pending.find(file);
        if (at != pending.end()) pending.erase(at);
    }
    bool isPending(const QString& file) {
        std::lock_guard<std::mutex> lock(mutex);
        return pending.count(file) > 0;
    }
    void fileStarted() {
        std::lock_guard<std::mutex> lock(mutex);
        ++files;
    }
    void fileEnded(const QString& file, bool recognised) {
        // Settled before its end is told: until then the window writes nothing into it.
        QString renamedTo;
        const OcrQueue::Kept kept =
            recognised ? OcrQueue::Kept::AsItWas : OcrQueue::settleUnrecognisedFile(file, &renamedTo);
        std::lock_guard<std::mutex> lock(mutex);
        ++ended;
        if (!recognised) {
            ++failed;
            failedNotes << OcrQueue::unrecognisedFileNote(file, kept, renamedTo);
            if (queue && !renamedTo.isEmpty()) emit queue->fileRenamed(file, renamedTo);
        }
        const auto at = pending.find(file);
        if (at != pending.end()) pending.erase(at);
        if (queue) emit queue->fileRecognitionEnded(file);
        reportIfDoneLocked();
    }
    void handOverEnded() {
        std::lock_guard<std::mutex> lock(mutex);
        handedOver = true;
        reportIfDoneLocked();
    }
    void queueGone() {
        std::lock_guard<std::mutex> lock(mutex);
        queue = nullptr;
    }

private:
    // The queue cannot go while the lock is held, so it is alive for the emission.
    void reportIfDoneLocked() {
        if (reported || !handedOver || ended < files) return;
        reported = true;
        record.reset(); // every file has been recognised or settled
        if (queue) emit queue->recognitionFinished(failed, files, OcrQueue::failedFilesText(failedNotes));
    }
};

namespace {

// Workers this process started and has not reaped yet; shared by every queue so the limit holds for
// the whole program. Each worker has a watcher thread that reaps it the moment it ends, so no ended
// worker stays behind as a zombie, and hands its result to the worker's batch.
class WorkerTable {
public:
    static WorkerTable& instance() {
        static WorkerTable* table = new WorkerTable; // outlives static destruction; watchers may remain
        return *table;
    }

    // Counts the worker as running until its watcher has reaped it, ending it once it runs past limit.
    void watch(std::shared_ptr<vl::ChildProcess> worker, const QString& file, std::chrono::milliseconds limit,
               const std::shared_ptr<OcrBatch>& batch) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++running_;
        }
        auto watcher = [this, worker, file, limit, batch] {
            const bool recognised = reapWorker(*worker, file, limit);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                --running_;
            }
            changed_.notify_all();
            batch->fileEnded(file, recognised);
        };
        try {
            std::thread(watcher).detach();
        } catch (const std::system_error&) {
            watcher(); // no thread to spare: this one waits for the worker
        }
    }

    int running() {
        std::lock_guard<std::mutex> lock(mutex_);
        return running_;
    }

    // Blocks until fewer than limit workers run (true) or the waiting is abandoned (false).
    bool waitForFreeSlot(int limit, const std::atomic<bool>& abandoned) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return running_ < limit || abandoned.load(); });
        return running_ < limit;
    }

    // Wakes the waiters to look at their abandoned flag again.
    void wakeWaiters() {
        { std::lock_guard<std::mutex> lock(mutex_); }
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int running_ = 0;
};

// Starts workers from a thread that lives as long as the program: the system ties a child that ends
// with its host to the thread that started it, and the pump's thread ends with its batch.
class HostThread {
public:
    // The process's own: a process forked from one that had it has no such thread (the old one is
    // left as it is, outliving static destruction as its thread does).
    static HostThread& instance() {
        static std::mutex mutex;
        static HostThread* thread = nullptr;
        std::lock_guard<std::mutex> lock(mutex);
        if (!thread || thread->pid_ != ::getpid()) thread = new HostThread;
        return *thread;
    }

    // The started child; null when it could not be started.
    std::shared_ptr<vl::ChildProcess> start(const vl::ChildOptions& options) {
        if (!running_) {
            // No thread to start it from: started from here, ended by its own time limit.
            vl::ChildOptions detached = options;
            detached.endWithHost = false;
            return started(vl::ChildProcess::start(detached));
        }
        auto request = std::make_shared<Request>();
        request->options = options;
        std::unique_lock<std::mutex> lock(mutex_);
        requests_.push_back(request);
        changed_.notify_all();
        changed_.wait(lock, [&] { return request->done; });
        return request->child;
    }

private:
    struct Request {
        vl::ChildOptions options;
        std::shared_ptr<vl::ChildProcess> child;
        bool done = false;
    };

    HostThread() {
        try {
            std::thread([this] { serve(); }).detach();
            running_ = true;
        } catch (const std::system_error&) {
            running_ = false;
        }
    }

    static std::shared_ptr<vl::ChildProcess> started(vl::ChildProcess child) {
        auto worker = std::make_shared<vl::ChildProcess>(std::move(child));
        return worker->started() ? worker : nullptr;
    }

    [[noreturn]] void serve() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return !requests_.empty(); });
            std::shared_ptr<Request> request = requests_.front();
            requests_.pop_front();
            lock.unlock();
            std::shared_ptr<vl::ChildProcess> child = started(vl::ChildProcess::start(request->options));
            lock.lock();
            request->child = std::move(child);
            request->done = true;
            changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::shared_ptr<Request>> requests_;
    bool running_ = false;
    const pid_t pid_ = ::getpid();
};

// Starts the worker in a session of its own with no standard input and none of the program's files
// or sockets, ending with the program and at its own time limit (in whole seconds, past the limit
// the program holds it to); null when it cannot be started.
std::shared_ptr<vl::ChildProcess> spawnWorker(const std::string& program, const std::string& argument,
                                              std::chrono::milliseconds limit) {
    const auto ownLimit = std::chrono::duration_cast<std::chrono::seconds>(limit + kOwnLimitBeyond);
    vl::ChildOptions options;
    options.arguments = {program, argument, "-timeLimit=" + std::to_string(ownLimit.count())};
    options.nullInput = true;
    options.ownSession = true;
    options.endWithHost = true;
    return HostThread::instance().start(options);
}

} // namespace

OcrQueue::OcrQueue(const QString& workerProgram, int maxWorkers, QObject* parent)
    : QObject(parent), workerProgram_(workerProgram),
      maxWorkers_(maxWorkers > 0 ? maxWorkers
                                 : std::max(1, static_cast<int>(std::thread::hardware_concurrency()))),
      baseLimitMs_(kBaseTimeLimit.count()), perPageLimitMs_(kPageTimeLimit.count()) {
    connect(&pump_, &Worker::failed, this, [](const QString& text) {
        VLBase_WriteInfo(VLBASE_INFOTYPE_ERROR, "text recognition hand-over failed: %s",
                         toLocal8BitString(text).c_str());
    });
}

OcrQueue::~OcrQueue() {
    if (isRunning()) {
        // Not held by workers that will not end soon: the window is closing.
        abandonWaitingFiles();
        finish();
        wait();
    }
    for (const auto& batch : batches_)
        if (auto running = batch.lock()) running->queueGone();
}

QString OcrQueue::defaultWorkerProgram() {
    const std::string folder = programFolder();
    return folder.empty() ? QString() : QString::fromStdString(folder + kWorkerFile);
}

void OcrQueue::setTimeLimit(std::chrono::milliseconds base, std::chrono::milliseconds perPage) {
    baseLimitMs_.store(base.count());
    perPageLimitMs_.store(perPage.count());
}

std::chrono::milliseconds OcrQueue::timeLimitFor(int pages) const {
    return std::chrono::milliseconds(baseLimitMs_.load() + perPageLimitMs_.load() * std::max(1, pages));
}

void OcrQueue::abandonWaitingFiles() {
    abandoned_.store(true);
    WorkerTable::instance().wakeWaiters();
}

int OcrQueue::runningWorkers() {
    return WorkerTable::instance().running();
}

bool OcrQueue::start(const BatchFiles& files) {
    if (isRunning()) return false;
    // The last batch's workers may still run; that batch still reports when they end.
    abandoned_.store(false);
    batch_ = std::make_shared<OcrBatch>();
    batch_->queue = this;
    batch_->record = files.note;
    batches_.erase(std::remove_if(batches_.begin(), batches_.end(),
                                  [](const std::weak_ptr<OcrBatch>& batch) { return batch.expired(); }),
                   batches_.end());
    batches_.push_back(batch_);
    {
        std::lock_guard<std::mutex> lock(filesLock_);
        files_.clear();
        finishing_ = false;
    }
    if (!pump_.start([this, batch = batch_](const Worker::Control& control) { handOver(control, batch); }))
        return false;
    running_.store(true);
    return true;
}

bool OcrQueue::post(const QString& file) {
    if (!isRunning()) return false;
    // Pending before the pump can start its worker, so that its end always finds it.
    batch_->filePosted(file);
    {
        std::lock_guard<std::mutex> lock(filesLock_);
        if (!finishing_) {
            files_.push_back(file);
            pump_.wake();
            return true;
        }
    }
    batch_->postDropped(file);
    return false;
}

bool OcrQueue::isRecognising(const QString& file) const {
    for (const auto& batch : batches_)
        if (auto running = batch.lock(); running && running->isPending(file)) return true;
    return false;
}

void OcrQueue::finish() {
    if (!isRunning()) return;
    {
        std::lock_guard<std::mutex> lock(filesLock_);
        finishing_ = true;
    }
    pump_.wake();
}

void OcrQueue::wait() {
    pump_.wait();
    running_.store(false);
}

void OcrQueue::handOver(const Worker::Control& control, const std::shared_ptr<OcrBatch>& batch) {
    for (;;) {
        QString file;
        bool taken = false;
        bool ending = false;
        {
            std::lock_guard<std::mutex> lock(filesLock_);
            if (!files_.empty()) {
                file = files_.front();
                files_.pop_front();
                taken = true;
            } else {
                ending = finishing_;
            }
        }
        if (taken) {
            startWorker(file, *batch);
            continue;
        }
        if (ending) break;
        // A stop comes only from the pump going with the queue: no more files then.
        if (!control.sleep()) {
            std::lock_guard<std::mutex> lock(filesLock_);
            finishing_ = true;
        }
    }
    emit finished();
    batch->handOverEnded();
}

void OcrQueue::startWorker(const QString& file, OcrBatch& batch) {
    WorkerTable& workers = WorkerTable::instance();
    if (!workers.waitForFreeSlot(maxWorkers_, abandoned_)) {
        VLBase_WriteInfo(VLBASE_INFOTYPE_ERROR, "text recognition abandoned while waiting for a worker: %s",
                         toLocal8BitString(file).c_str());
        batch.fileStarted();
        batch.fileEnded(file, false);
        return;
    }
    const std::chrono::milliseconds limit = timeLimitFor(pagesOf(file));
    std::shared_ptr<vl::ChildProcess> worker =
        workerProgram_.isEmpty()
            ? nullptr
            : spawnWorker(toLocal8BitString(workerProgram_),
                          toLocal8BitString(QStringLiteral("-filePath=%1").arg(file)), limit);
    batch.fileStarted();
    if (worker) {
        workers.watch(std::move(worker), file, limit, batch.shared_from_this());
    } else {
        VLBase_WriteInfo(VLBASE_INFOTYPE_ERROR, "text recognition worker not started for %s",
                         toLocal8BitString(file).c_str());
        batch.fileEnded(file, false);
    }
}

namespace {

// The writer format a recognition file's name asks for: PDF or OFD (0 for another, such as RTF).
uint32_t imageDocumentType(const QString& file) {
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == QLatin1String("pdf")) return VLIMGFMT_TYPE_PDF;
    if (suffix == QLatin1String("ofd")) return VLIMGFMT_TYPE_OFD;
    return 0;
}

// Writes the pages of the reader as a document of the type over `path` (replaced atomically).
int writeImageDocument(VLImgFmtReader reader, uint32_t count, uint32_t type, const std::string& path) {
    VLImgFmtWriter opened = nullptr;
    int result = VLImgFmt_OpenImageWriter(path.c_str(), type, &opened);
    if (result != VL_OK || !opened) return result != VL_OK ? result : VL_FAILURE;
    for (uint32_t page = 0; page < count && result == VL_OK; ++page) {
        VLImage loaded = nullptr;
        result = VLImgFmt_LoadImageFromReader(reader, page, nullptr, 0, VLBASE_IMGORIGIN_TOP, &loaded);
        const vl::ImagePtr image(loaded);
        if (result == VL_OK) result = VLImgFmt_SaveImageToWriter(opened, image.get(), nullptr);
    }
    if (result != VL_OK) {
        VLImgFmt_DiscardImageWriter(opened);
        return result;
    }
    return VLImgFmt_CloseImageWriter(opened);
}

} // namespace

OcrQueue::Kept OcrQueue::settleUnrecognisedFile(const QString& file, QString* renamedTo) {
    const std::string path = toLocal8BitString(file);
    uint32_t format = 0;
    if (VLImgFmt_GetImgFmtTypeFromFileName(path.c_str(), &format) != VL_OK || format != VLIMGFMT_TYPE_TIFF)
        return Kept::AsItWas;
    VLImgFmtReader opened = nullptr;
    if (VLImgFmt_OpenImageReader(path.c_str(), 0, &opened) != VL_OK || !opened) return Kept::AsItWas;
    const vl::ImgFmtReaderPtr reader(opened);
    uint32_t count = 0;
    if (VLImgFmt_GetImagePageCount(reader.get(), &count) != VL_OK || count == 0) return Kept::AsItWas;
    if (QFileInfo(file).suffix().compare(QLatin1String("tif"), Qt::CaseInsensitive) == 0 ||
        QFileInfo(file).suffix().compare(QLatin1String("tiff"), Qt::CaseInsensitive) == 0)
        return Kept::AsItWas; // its name is true already
    const uint32_t type = imageDocumentType(file);
    if (type != 0) {
        const int written = writeImageDocument(reader.get(), count, type, path);
        if (written == VL_OK) return Kept::AsImageDocument;
        VLBase_WriteInfo(VLBASE_INFOTYPE_ERROR, "unrecognised file not written as a document, result %d: %s",
                         written, path.c_str());
    }
    // Renamed to the first free ".tif" name beside it, never over a file.
    const QFileInfo info(file);
    const QString stem = info.path() + QLatin1Char('/') + info.completeBaseName();
    for (int number = 0; number < 1000; ++number) {
        const QString target =
            number == 0 ? stem + QLatin1String(".tif") : QStringLiteral("%1 (%2).tif").arg(stem).arg(number);
        if (vl::AtomicFile::moveWithoutReplacing(path, toLocal8BitString(target))) {
            *renamedTo = target;
            return Kept::RenamedToTiff;
        }
        if (errno != EEXIST) break;
    }
    VLBase_WriteInfo(VLBASE_INFOTYPE_ERROR, "unrecognised file not renamed: %s", path.c_str());
    return Kept::AsItWas;
}

QString OcrQueue::unrecognisedFileNote(const QString& file, Kept kept, const QString& renamedTo) {
    const QString name = QFileInfo(file).fileName();
    switch (kept) {
    case Kept::AsImageDocument:
        //: %1 is a file name
        return tr("%1 holds the scanned pages without text").arg(name);
    case Kept::RenamedToTiff:
        //: %1 and %2 are file names
        return tr("%1 was renamed to %2").arg(name, QFileInfo(renamedTo).fileName());
    case Kept::AsItWas:
        break;
    }
    //: %1 is a file name
    return tr("%1 keeps its scanned pages").arg(name);
}

QString OcrQueue::failedFilesText(const QStringList& notes) {
    if (notes.isEmpty()) return QString();
    //: %1 what became of the file
    if (notes.size() == 1) return tr("Text recognition failed for 1 scanned file: %1").arg(notes.first());
    //: %1 is the number of files, %2 what became of each
    return tr("Text recognition failed for %1 scanned files: %2")
        .arg(notes.size())
        .arg(notes.join(QLatin1String("; ")));
}
