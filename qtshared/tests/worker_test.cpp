// The worker piece: the work runs on a thread of its own; its progress, its result and its failure
// arrive on the GUI thread in order; a stop is asked and honoured; a sleeping queue consumer is woken
// and stopped; an owner that goes while the work runs takes the thread with it, runs none of its
// calls afterwards and leaks nothing the work held.
#include "Worker.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// An upper limit only: the waits return as soon as their condition holds, so a generous value
// costs time only in a failing run.
constexpr int kWaitMs = 10000;

// The application object lives on the thread that created it, which is the GUI thread.
bool onGuiThread() {
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

// The work reports 0 to 499 and answers 42. The result callback notes how many reports had arrived
// by then, and 500 proves that the result did not overtake any of them.
TEST(Worker, DeliversProgressInOrderThenTheResultOnTheGuiThread) {
    Worker worker;
    std::vector<int> reports;
    bool reportsOnGui = true;
    QObject::connect(&worker, &Worker::progressed, [&](int value) {
        reportsOnGui = reportsOnGui && onGuiThread();
        reports.push_back(value);
    });
    QSignalSpy finished(&worker, &Worker::finished);
    // Atomic because the worker writes it. It starts as true, so work that never ran fails the
    // check as well.
    std::atomic<bool> workOnGui{true};
    int result = -1;
    int reportsBeforeResult = -1;
    bool resultOnGui = false;
    ASSERT_TRUE(worker.start(
        [&workOnGui](const Worker::Control& control) {
            workOnGui = onGuiThread();
            for (int i = 0; i < 500; ++i)
                control.progress(i);
            return 42;
        },
        [&](int value) {
            result = value;
            reportsBeforeResult = int(reports.size());
            resultOnGui = onGuiThread();
        }));
    EXPECT_TRUE(worker.isRunning());
    // Waiting runs the event loop that delivers the worker's calls to this thread.
    ASSERT_TRUE(finished.wait(kWaitMs));
    EXPECT_FALSE(workOnGui);
    EXPECT_EQ(result, 42);
    EXPECT_TRUE(resultOnGui);
    EXPECT_TRUE(reportsOnGui);
    EXPECT_EQ(reportsBeforeResult, 500);
    // Fatal, so that the loop below never reads past the end of a short list.
    ASSERT_EQ(reports.size(), 500u);
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(reports[size_t(i)], i);
    EXPECT_FALSE(worker.isRunning());
}

// Progress and posted calls must share one order: each "file" entry has to land right after the
// number reported before it. The list needs no lock, since only the GUI thread touches it.
TEST(Worker, PostedCallsRunOnTheGuiThreadInOrderWithTheProgress) {
    Worker worker;
    std::vector<QString> seen;
    QObject::connect(&worker, &Worker::progressed,
                     [&](int value) { seen.push_back(QString::number(value)); });
    QSignalSpy finished(&worker, &Worker::finished);
    ASSERT_TRUE(worker.start([&seen](const Worker::Control& control) {
        for (int i = 0; i < 3; ++i) {
            control.progress(i);
            // i is copied because the call runs later, when the loop has moved on.
            control.post([&seen, i] { seen.push_back(QStringLiteral("file %1").arg(i)); });
        }
    }));
    ASSERT_TRUE(finished.wait(kWaitMs));
    EXPECT_EQ(seen, (std::vector<QString>{"0", "file 0", "1", "file 1", "2", "file 2"}));
}

TEST(Worker, AStopIsAskedAndTheWorkEndsWhereItLooks) {
    Worker worker;
    QSignalSpy finished(&worker, &Worker::finished);
    // Raised by the worker while the test polls it, hence atomic.
    std::atomic<int> rounds{0};
    int stoppedAfter = -1;
    ASSERT_TRUE(worker.start(
        [&rounds](const Worker::Control& control) {
            while (!control.stopFlag().load()) {
                ++rounds;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return rounds.load();
        },
        [&stoppedAfter](int value) { stoppedAfter = value; }));
    // More than three rounds show that the work is well under way before the stop is asked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rounds.load() > 3; }, kWaitMs));
    EXPECT_FALSE(worker.stopRequested());
    // Only asks: the work ends itself the next time it reads the flag, and its answer still
    // arrives as a normal result.
    worker.requestStop();
    EXPECT_TRUE(worker.stopRequested());
    ASSERT_TRUE(finished.wait(kWaitMs));
    EXPECT_GT(stoppedAfter, 3);
}

TEST(Worker, AWaitJoinsTheThreadAndTheEndStillArrives) {
    Worker worker;
    QSignalSpy finished(&worker, &Worker::finished);
    bool done = false;
    ASSERT_TRUE(worker.start(
        [](const Worker::Control& control) {
            while (!control.stopRequested())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        },
        [&done] { done = true; }));
    // The thread is joined here, but the result callback is left waiting for this thread's event
    // loop. No events have run yet, so done is still false, and the wait below delivers it.
    worker.stopAndWait();
    EXPECT_FALSE(worker.isRunning());
    EXPECT_FALSE(done);
    ASSERT_TRUE(finished.wait(kWaitMs));
    EXPECT_TRUE(done);
}

// The consumer empties the queue before each sleep. Values pushed after the swap but before the
// sleep are found only if that wake is remembered; a lost one would leave the round waiting until
// its limit.
TEST(Worker, ASleepingConsumerIsWokenForEachBatchAndEndsOnStop) {
    Worker worker;
    std::mutex lock;
    std::vector<int> queue; // under lock
    std::vector<int> taken;
    QObject::connect(&worker, &Worker::progressed, [&taken](int value) { taken.push_back(value); });
    QSignalSpy finished(&worker, &Worker::finished);
    bool endedBySleep = false;
    ASSERT_TRUE(worker.start(
        [&](const Worker::Control& control) {
            for (;;) {
                std::vector<int> batch;
                {
                    std::lock_guard<std::mutex> hold(lock);
                    // The swap takes the whole queue at once, so the lock is not held while the
                    // values are reported.
                    batch.swap(queue);
                }
                for (int value : batch)
                    control.progress(value);
                // sleep answers true after a wake, which sends the loop round again, and false
                // once a stop is asked, which is the only way out.
                if (!control.sleep()) return true;
            }
        },
        [&endedBySleep](bool value) { endedBySleep = value; }));
    for (int round = 0; round < 3; ++round) {
        {
            std::lock_guard<std::mutex> hold(lock);
            queue.push_back(round * 2);
            queue.push_back(round * 2 + 1);
        }
        worker.wake();
        // The count runs over all rounds: 2 values after round 0, 4 after round 1 and 6 after
        // round 2.
        ASSERT_TRUE(QTest::qWaitFor([&] { return taken.size() == size_t(round * 2 + 2); }, kWaitMs)) << round;
    }
    EXPECT_EQ(taken, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(worker.isRunning()) << "a consumer waits for more";
    worker.requestStop();
    ASSERT_TRUE(finished.wait(kWaitMs));
    EXPECT_TRUE(endedBySleep);
}

// Work that throws, and the text that the failed signal must carry for it.
struct Thrown {
    const char* name;
    std::function<int()> work;
    QString text;
};

TEST(Worker, AnExceptionInTheWorkArrivesAsAFailure) {
    // The text is the exception's what(). A thrown int has none, so a fixed text takes its place.
    const std::vector<Thrown> cases = {
        {"runtime_error", []() -> int { throw std::runtime_error("disk on fire"); }, "disk on fire"},
        {"bad_alloc", []() -> int { throw std::bad_alloc(); }, "std::bad_alloc"},
        {"not an exception class", []() -> int { throw 7; }, "unknown failure"},
    };
    for (const Thrown& thrown : cases) {
        Worker worker;
        QSignalSpy failed(&worker, &Worker::failed);
        QSignalSpy finished(&worker, &Worker::finished);
        bool done = false;
        bool failedOnGui = false;
        QObject::connect(&worker, &Worker::failed, [&failedOnGui] { failedOnGui = onGuiThread(); });
        ASSERT_TRUE(worker.start(
            [&thrown](const Worker::Control& control) {
                control.progress(1);
                return thrown.work();
            },
            [&done](int) { done = true; }));
        ASSERT_TRUE(finished.wait(kWaitMs)) << thrown.name;
        // finished comes after a failure too, and by then failed has been signalled exactly once.
        ASSERT_EQ(failed.size(), 1) << thrown.name;
        EXPECT_EQ(failed[0][0].toString(), thrown.text) << thrown.name;
        EXPECT_TRUE(failedOnGui) << thrown.name;
        // The result callback must not run for work that gave no result.
        EXPECT_FALSE(done) << thrown.name;
        EXPECT_FALSE(worker.isRunning()) << thrown.name;
        // The worker takes the next work after a failure.
        ASSERT_TRUE(worker.start([](const Worker::Control&) { return 3; }, [&done](int) { done = true; }));
        // The spy waits for a further signal, so the finished of the failed run does not satisfy
        // it.
        ASSERT_TRUE(finished.wait(kWaitMs)) << thrown.name;
        EXPECT_TRUE(done) << thrown.name;
    }
}

TEST(Worker, ASecondStartWhileTheWorkRunsIsRefused) {
    Worker worker;
    QSignalSpy finished(&worker, &Worker::finished);
    // Sleeping keeps this work running until the wake below, so the second start is sure to meet a
    // busy worker.
    ASSERT_TRUE(worker.start([](const Worker::Control& control) { control.sleep(); }));
    bool secondRan = false;
    EXPECT_FALSE(worker.start([&secondRan](const Worker::Control&) { secondRan = true; }));
    worker.wake();
    ASSERT_TRUE(finished.wait(kWaitMs));
    // Checked after the first work has ended, so a refused start that was merely put off would
    // have had its chance to show.
    EXPECT_FALSE(secondRan);
}

// An owner of the kind the dialogs are: its worker is its last member, so it goes first.
struct Owner : QObject {
    std::vector<int> reports;
    int ends = 0;
    // Members are destroyed in reverse order, so the thread is joined while reports and ends still
    // exist. Placed earlier, the worker would outlive data that its callbacks write to.
    Worker worker;
};

TEST(Worker, AnOwnerDestroyedWhileTheWorkRunsStopsItAndRunsNoneOfItsCalls) {
    struct Case {
        const char* name;
        std::function<void(const Worker::Control&)> work;
    };
    // Three ways to meet the stop: work that polls the flag, work that must be woken out of its
    // sleep, and work that never looks, whose 2000 reports the owner's destruction has to wait
    // out.
    const std::vector<Case> cases = {
        {"polling",
         [](const Worker::Control& control) {
             for (int i = 0; !control.stopRequested(); ++i) {
                 control.progress(i);
                 std::this_thread::sleep_for(std::chrono::microseconds(200));
             }
         }},
        {"sleeping",
         [](const Worker::Control& control) {
             control.progress(0);
             while (control.sleep()) {
             }
         }},
        {"reporting to the end",
         [](const Worker::Control& control) {
             for (int i = 0; i < 2000; ++i)
                 control.progress(i);
         }},
    };
    for (const Case& run : cases) {
        // Held by the test and by the work, so a use count of 1 at the end proves that the worker
        // has let go of its copy.
        auto held = std::make_shared<int>(0);
        // Shared with the callbacks and not kept in the owner, because it is read after the owner
        // is gone.
        auto calls = std::make_shared<std::atomic<int>>(0);
        auto owner = std::make_unique<Owner>();
        Owner* raw = owner.get();
        QObject::connect(&owner->worker, &Worker::progressed, owner.get(), [raw, calls](int value) {
            ++*calls;
            raw->reports.push_back(value);
        });
        ASSERT_TRUE(
            owner->worker.start([held, work = run.work](const Worker::Control& control) { work(control); },
                                [raw, calls] {
                                    ++*calls;
                                    ++raw->ends;
                                }))
            << run.name;
        // One report has arrived, so the work has begun and further calls may be queued when the
        // owner goes.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !raw->reports.empty(); }, kWaitMs)) << run.name;
        // Read right before the destruction, with no events run in between, so any later rise
        // comes from a call that outlived its owner.
        const int before = calls->load();
        owner.reset(); // joins the thread; what it had not delivered is dropped
        // Gives a queued call that survived the owner its chance to run, which would raise the
        // count.
        QCoreApplication::processEvents();
        QTest::qWait(20);
        EXPECT_EQ(calls->load(), before) << run.name;
        EXPECT_EQ(held.use_count(), 1) << run.name << ": the work and what it held are gone";
    }
}

// The result callback destroys the owner, and with it the worker that is delivering the result, so
// the worker must not touch its own members after the callback returns.
TEST(Worker, AnOwnerEndedByItsOwnResultDoesNotRunOn) {
    auto owner = std::make_unique<Owner>();
    bool destroyed = false;
    QObject::connect(owner.get(), &QObject::destroyed, [&destroyed] { destroyed = true; });
    ASSERT_TRUE(
        owner->worker.start([](const Worker::Control&) { return 1; }, [&owner](int) { owner.reset(); }));
    // Waits on the owner's destroyed signal, through a flag of the test's own, since the worker is
    // gone by then.
    ASSERT_TRUE(QTest::qWaitFor([&] { return destroyed; }, kWaitMs));
    EXPECT_EQ(owner, nullptr);
}

} // namespace
