/*
 * Runs text recognition in separate worker processes, one for each posted file, while a message
 * pump on its own thread keeps callers from waiting for a free slot. A file path travels from
 * post() through the pump to startWorker(), which waits until fewer than the allowed number of
 * workers run and then spawns one. The table of running workers is shared by the whole process
 * under a mutex. Call start() before post(), then finish() and wait() to end the pump thread;
 * workers already started may outlive it.
 */
#include "OcrQueue.h"

#include "ConfigAccess.h"
#include "ProgramFolder.h"

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr uint32_t kFileMessage = 1;
constexpr const char* kWorkerFile = "VLOCR";

// Workers this process started and has not reaped yet, oldest first; shared by every queue so the
// limit holds for the whole program.
class WorkerTable {
public:
    static WorkerTable& instance() {
        static WorkerTable* table = new WorkerTable; // outlives static destruction; workers may remain
        return *table;
    }

    void add(pid_t pid) {
        std::lock_guard<std::mutex> lock(mutex_);
        workers_.push_back(pid);
    }

    int running() {
        std::lock_guard<std::mutex> lock(mutex_);
        reapEndedLocked();
        return static_cast<int>(workers_.size());
    }

    // Blocks until fewer than limit workers run.
    void waitForFreeSlot(int limit) {
        // The limit must be at least 1, or front() could be reached on an empty table. With limit
        // 2 and two workers running, 2 < 2 fails, the oldest is waited for, and the next round
        // finds one left and returns. The mutex is released during the blocking wait so that
        // running() can still answer.
        for (;;) {
            pid_t oldest = 0;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                reapEndedLocked();
                if (static_cast<int>(workers_.size()) < limit) return;
                oldest = workers_.front();
            }
            int status = 0;
            pid_t waited = 0;
            do {
                waited = ::waitpid(oldest, &status, 0);
            } while (waited < 0 && errno == EINTR);
            std::lock_guard<std::mutex> lock(mutex_);
            // Erased by value, since the table may have changed while unlocked; a process id
            // already gone from it is no error.
            workers_.erase(std::remove(workers_.begin(), workers_.end(), oldest), workers_.end());
        }
    }

private:
    void reapEndedLocked() {
        workers_.erase(std::remove_if(workers_.begin(), workers_.end(),
                                      [](pid_t pid) {
                                          int status = 0;
                                          const pid_t waited = ::waitpid(pid, &status, WNOHANG);
                                          // waitpid gives 0 for a worker still running, which
                                          // stays listed. ECHILD means it was already reaped, for
                                          // instance by the blocking wait in waitForFreeSlot(), so
                                          // its entry goes too. The caller must hold mutex_.
                                          return waited == pid || (waited < 0 && errno == ECHILD);
                                      }),
                       workers_.end());
    }

    std::mutex mutex_;
    std::vector<pid_t> workers_;
};

// Starts the worker in a session of its own with no standard input; answers its process id or 0.
pid_t spawnWorker(const std::string& program, const std::string& argument) {
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // posix_spawn takes arguments as writable, null-terminated text, so both strings are copied
    // into buffers that live until the call returns.
    std::vector<char> programText(program.begin(), program.end());
    programText.push_back('\0');
    std::vector<char> argumentText(argument.begin(), argument.end());
    argumentText.push_back('\0');
    char* argv[] = {programText.data(), argumentText.data(), nullptr};
    pid_t pid = 0;
    const int result = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return result == 0 ? pid : 0;
}

} // namespace

OcrQueue::OcrQueue(const QString& workerProgram, int maxWorkers, QObject* parent)
    : QObject(parent), workerProgram_(workerProgram),
      maxWorkers_(maxWorkers > 0 ? maxWorkers
                                 : std::max(1, static_cast<int>(std::thread::hardware_concurrency()))) {}

OcrQueue::~OcrQueue() {
    if (!isRunning()) return;
    finish();
    wait();
}

QString OcrQueue::defaultWorkerProgram() {
    const std::string folder = programFolder();
    return folder.empty() ? QString() : QString::fromStdString(folder + kWorkerFile);
}

int OcrQueue::runningWorkers() {
    return WorkerTable::instance().running();
}

bool OcrQueue::start() {
    if (isRunning()) return false;
    VLMsgPump pump = nullptr;
    if (VLBase_CreateMsgPump(&pump) != VL_OK || !pump) return false;
    // Stored before the thread opens, because pumpThread() reads pump_ as soon as it runs.
    pump_.store(pump);
    VLThread thread = nullptr;
    if (VLBase_OpenThread(&OcrQueue::pumpThread, this, &thread) != VL_OK || !thread) {
        pump_.store(nullptr);
        VLBase_DestroyMsgPump(pump);
        return false;
    }
    thread_ = thread;
    return true;
}

bool OcrQueue::post(const QString& file) {
    VLMsgPump pump = pump_.load();
    if (!pump) return false;
    auto path = std::make_unique<QString>(file);
    // The message carries a bare pointer; until the post succeeds the unique_ptr still owns the
    // path and frees it on failure.
    const VLMsg message{kFileMessage, path.get()};
    if (VLBase_PostPumpMessage(pump, &message) != VL_OK) return false;
    path.release(); // the pump thread owns it now
    return true;
}

void OcrQueue::finish() {
    VLMsgPump pump = pump_.load();
    if (pump) VLBase_ExitMsgPump(pump);
}

void OcrQueue::wait() {
    // The thread is closed before the pump is destroyed, as its loop runs on that pump. Afterwards
    // pump_ is null and post() answers false.
    if (thread_) VLBase_CloseThread(thread_);
    thread_ = nullptr;
    VLMsgPump pump = pump_.exchange(nullptr);
    if (pump) VLBase_DestroyMsgPump(pump);
}

void OcrQueue::pumpThread(VLThread, void* param) {
    auto* self = static_cast<OcrQueue*>(param);
    VLBase_RunMsgPump(self->pump_.load(), &OcrQueue::pumpCallback, self);
    // Emitted on the pump thread, so a receiver that touches widgets needs a queued connection.
    emit self->finished();
}

void OcrQueue::pumpCallback(VLMsgPump, const VLMsg* message, void* param) {
    if (message->id != kFileMessage) return;
    std::unique_ptr<QString> file(static_cast<QString*>(message->data));
    static_cast<OcrQueue*>(param)->startWorker(*file);
}

void OcrQueue::startWorker(const QString& file) {
    WorkerTable& workers = WorkerTable::instance();
    workers.waitForFreeSlot(maxWorkers_);
    // An empty program path yields 0 and ends in the same error entry as a failed spawn. The file
    // /tmp/a b.png is passed as the single argument -filePath=/tmp/a b.png; no shell is involved,
    // so spaces need no quoting.
    const pid_t pid = workerProgram_.isEmpty()
                          ? 0
                          : spawnWorker(toLocal8BitString(workerProgram_),
                                        toLocal8BitString(QStringLiteral("-filePath=%1").arg(file)));
    if (pid > 0)
        workers.add(pid);
    else
        VLBase_WriteInfo(VLBASE_INFOTYPE_ERROR, "text recognition worker not started for %s",
                         toLocal8BitString(file).c_str());
}
