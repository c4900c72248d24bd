#include "Worker.h"

#include <QPointer>

#include <exception>
#include <system_error>

void Worker::Control::progress(int value) const {
    Worker* worker = worker_;
    worker->post([worker, value] { emit worker->progressed(value); });
}

void Worker::Control::post(std::function<void()> call) const {
    worker_->post(std::move(call));
}

bool Worker::Control::sleep() const {
    std::unique_lock<std::mutex> lock(worker_->mutex_);
    worker_->wakeUp_.wait(lock, [this] { return worker_->woken_ || worker_->stop_.load(); });
    worker_->woken_ = false;
    return !worker_->stop_.load();
}

Worker::Worker(QObject* parent) : QObject(parent) {}

Worker::~Worker() {
    stopAndWait();
}

void Worker::requestStop() {
    {
        // Set under the lock, so that a sleep that has just looked at the flag still sees the wake.
        std::lock_guard<std::mutex> lock(mutex_);
        stop_.store(true);
    }
    wakeUp_.notify_all();
}

void Worker::wake() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        woken_ = true;
    }
    wakeUp_.notify_all();
}

void Worker::wait() {
    if (thread_.joinable()) thread_.join();
}

bool Worker::startWork(std::function<void(const Control&)> work, std::function<void()> succeeded) {
    if (thread_.joinable()) return false;
    stop_.store(false);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        woken_ = false;
    }
    const unsigned run = ++run_;
    auto body = [this, run, work = std::move(work), succeeded = std::move(succeeded)] {
        QString failure;
        bool threw = false;
        try {
            work(Control(*this));
        } catch (const std::exception& error) {
            threw = true;
            failure = QString::fromLocal8Bit(error.what());
        } catch (...) {
            threw = true;
        }
        if (threw && failure.isEmpty()) failure = QStringLiteral("unknown failure");
        post([this, run, failure, succeeded] { delivered(run, failure, succeeded); });
    };
    try {
        thread_ = std::thread(std::move(body));
    } catch (const std::system_error&) {
        return false; // no thread to spare
    }
    return true;
}

void Worker::post(std::function<void()> call) {
    std::lock_guard<std::mutex> lock(mutex_);
    const bool first = pending_.empty();
    pending_.push_back(std::move(call));
    // One delivery takes everything queued before it runs.
    if (first) QMetaObject::invokeMethod(this, "deliverPending", Qt::QueuedConnection);
}

void Worker::deliverPending() {
    std::deque<std::function<void()>> calls;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        calls.swap(pending_);
    }
    QPointer<Worker> alive(this);
    for (auto& call : calls) {
        call();
        // A call may have ended the owner and with it this worker.
        if (!alive) return;
    }
}

void Worker::delivered(unsigned run, const QString& failure, const std::function<void()>& succeeded) {
    if (run == run_) wait(); // its thread has ended or is about to: the end was its last act
    QPointer<Worker> alive(this);
    if (failure.isEmpty()) {
        if (succeeded) succeeded();
    } else {
        emit failed(failure);
    }
    // done or failed may have ended the owner and with it this worker.
    if (alive) emit finished();
}
