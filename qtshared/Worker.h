// One piece of work run on a thread of its own for an owner on the GUI thread: the work polls whether
// a stop was asked, may sleep until it is woken (a queue consumer), and reports progress; its result,
// or the exception it threw as a failure, arrives on the owner's thread after every report it made.
// The worker joins its thread when it goes, so no thread outlives its owner, and reports still on
// their way when it goes are dropped. QtCore only.
#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

class Worker : public QObject {
    Q_OBJECT
public:
    // What the work sees of its worker. Any thread.
    class Control {
    public:
        explicit Control(Worker& worker) : worker_(&worker) {}
        bool stopRequested() const { return worker_->stopRequested(); }
        // The stop flag itself, for code that polls a flag.
        const std::atomic<bool>& stopFlag() const { return worker_->stop_; }
        // progressed(value) on the owner's thread.
        void progress(int value) const;
        // call runs on the owner's thread, in order with the progress reports and before the end.
        void post(std::function<void()> call) const;
        // Sleeps until wake() or a stop; false once a stop was asked. A wake() that came while the
        // work was busy is not lost: the next sleep returns at once.
        bool sleep() const;

    private:
        Worker* worker_;
    };

    explicit Worker(QObject* parent = nullptr);
    // Asks a stop, wakes the work and joins its thread; what it has not delivered yet is dropped.
    ~Worker() override;

    // Runs work(control) on a thread of its own; done(result) follows on this object's thread when
    // it returned (done() for work that returns nothing), failed(text) when it threw. finished()
    // follows either. False, with nothing run, when a thread runs already or none could be started.
    template <typename Work, typename Done>
    bool start(Work work, Done done);
    template <typename Work>
    bool start(Work work) {
        return start(std::move(work), [](auto&&...) {});
    }

    // From start() until the thread was joined (by wait() or when its end is delivered).
    bool isRunning() const { return thread_.joinable(); }
    bool stopRequested() const { return stop_.load(); }
    // Asks the work to stop and wakes it; the work decides where it stops.
    void requestStop();
    // Ends one sleep of the work (or the next one).
    void wake();
    // Blocks until the work has ended and joins its thread; its reports and end are still delivered.
    void wait();
    void stopAndWait() {
        requestStop();
        wait();
    }
    Control control() { return Control(*this); }

signals:
    void progressed(int value);
    // The work threw; text says what (the exception's own text).
    void failed(const QString& text);
    // The work has ended, after done or failed.
    void finished();

private:
    Q_INVOKABLE void deliverPending();
    bool startWork(std::function<void(const Control&)> work, std::function<void()> succeeded);
    void post(std::function<void()> call);
    void delivered(unsigned run, const QString& failure, const std::function<void()>& succeeded);

    // A plain thread rather than a QThread: its join is one the thread sanitizer sees, so nothing
    // the work wrote can look raced with the owner that reads or frees it after the join.
    std::thread thread_;
    unsigned run_ = 0; // counts the starts, so that an end delivered late joins only its own thread
    std::atomic<bool> stop_{false};
    std::mutex mutex_; // guards what follows
    std::condition_variable wakeUp_;
    bool woken_ = false;
    std::deque<std::function<void()>> pending_; // reports and ends for the owner's thread
};

template <typename Work, typename Done>
bool Worker::start(Work work, Done done) {
    using Result = std::invoke_result_t<Work&, const Control&>;
    if constexpr (std::is_void_v<Result>) {
        return startWork([work = std::move(work)](const Control& control) mutable { work(control); },
                         std::function<void()>(std::move(done)));
    } else {
        // Written by the work's thread before its end is posted, read on the owner's thread after.
        auto result = std::make_shared<std::optional<Result>>();
        return startWork([work = std::move(work),
                          result](const Control& control) mutable { result->emplace(work(control)); },
                         [done = std::move(done), result]() mutable { done(std::move(**result)); });
    }
}
