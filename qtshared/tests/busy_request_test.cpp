// The busy box around a request on a worker thread: the GUI thread goes on while the request waits,
// the busy cursor shows for as long, and Cancel, Escape and the close button end the request.
#include "BusyRequestDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <ostream>
#include <thread>

namespace {

// A request that waits until it is cancelled (answering 1) or released (answering its code).
class WaitingRequest {
public:
    // Runs on the worker. The predicate is checked under the mutex before and after sleeping, so a
    // cancel or release that comes before the wait begins is not lost. If neither comes within 20
    // seconds, it gives up and answers code_, still 0. A cancel wins over a release.
    int operator()() {
        ranOn = std::this_thread::get_id();
        std::unique_lock<std::mutex> hold(mutex_);
        changed_.wait_for(hold, std::chrono::seconds(20), [this] { return cancelled_ || released_; });
        return cancelled_ ? 1 : code_;
    }
    // The flag stays set, so a cancel given before operator() has begun still ends it, and
    // repeated cancels only raise the count.
    void cancel() {
        std::lock_guard<std::mutex> hold(mutex_);
        cancelled_ = true;
        ++cancels;
        changed_.notify_all();
    }
    // The code is stored under the same lock as the flag, so the woken worker cannot see the
    // release without its code.
    void release(int code) {
        std::lock_guard<std::mutex> hold(mutex_);
        released_ = true;
        code_ = code;
        changed_.notify_all();
    }

    std::thread::id ranOn;
    int cancels = 0; // read on the GUI thread only, after the request has ended

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool cancelled_ = false;
    bool released_ = false;
    int code_ = 0;
};

// Null when no modal box is up or the modal widget is of another class, so callers check before
// they use it.
BusyRequestDialog* shownBusyBox() {
    return qobject_cast<BusyRequestDialog*>(QApplication::activeModalWidget());
}

// One way for a request to end. The end function runs on the GUI thread, from a timer, while
// runBusyRequest is still waiting; result is compared only where cancelled is false.
struct EndCase {
    const char* name;
    std::function<void(BusyRequestDialog*, WaitingRequest&)> end;
    bool cancelled;
    int result;
};

// googletest finds this overload by its argument's type and prints the case name in place of the
// struct's raw bytes.
void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

class BusyRequest : public testing::TestWithParam<EndCase> {};

// runBusyRequest returns only when the request is over, so what happens meanwhile is observed from
// a timer: that it fires at all proves the GUI thread's event loop runs.
TEST_P(BusyRequest, KeepsTheGuiThreadRunningWithABusyCursorUntilTheRequestEnds) {
    const EndCase& c = GetParam();
    WaitingRequest request;
    int ticks = 0;
    bool boxShown = false;
    bool busyCursor = false;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ++ticks;
        // Acts once, on the fifth tick, about 100 ms after the start at 20 ms a tick, when the box
        // has had time to appear.
        if (ticks != 5) return;
        BusyRequestDialog* box = shownBusyBox();
        boxShown = box && box->isVisible() && box->pbtn_cancel->isEnabled();
        busyCursor =
            QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::BusyCursor;
        // Without a box nothing ends the request here; its own 20-second limit does, and boxShown
        // stays false.
        if (box) c.end(box, request);
    });
    ticker.start(20);
    const BusyRequestOutcome outcome = runBusyRequest(
        nullptr, QStringLiteral("Asking the server..."), [&] { return request(); },
        [&] { request.cancel(); });
    ticker.stop();

    EXPECT_GE(ticks, 5) << "timers fire while the request waits";
    EXPECT_TRUE(boxShown);
    EXPECT_TRUE(busyCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the cursor is restored";
    EXPECT_NE(request.ranOn, std::this_thread::get_id()) << "the request ran on a worker";
    EXPECT_EQ(outcome.cancelled, c.cancelled);
    // A cancelled request's result carries no promise, so it is left unchecked.
    if (!c.cancelled) {
        EXPECT_EQ(outcome.result, c.result);
    }
}

// Codes 0 and 13 show that an answer comes back unchanged whether it means success or refusal. The
// other three act on the box alone, so the request ends only if the box calls the cancel function.
INSTANTIATE_TEST_SUITE_P(
    Ends, BusyRequest,
    testing::Values(
        EndCase{"answered", [](BusyRequestDialog*, WaitingRequest& r) { r.release(0); }, false, 0},
        EndCase{"refused", [](BusyRequestDialog*, WaitingRequest& r) { r.release(13); }, false, 13},
        EndCase{"cancel button", [](BusyRequestDialog* box, WaitingRequest&) { box->pbtn_cancel->click(); },
                true, 1},
        EndCase{"escape",
                [](BusyRequestDialog* box, WaitingRequest&) { QTest::keyClick(box, Qt::Key_Escape); }, true,
                1},
        EndCase{"close button", [](BusyRequestDialog* box, WaitingRequest&) { box->close(); }, true, 1}),
    [](const testing::TestParamInfo<EndCase>& info) {
        // googletest allows only letters, digits and underscores in these names, so "cancel
        // button" becomes "cancel_button".
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

TEST(BusyRequestCancel, StaysUntilTheRequestHasEndedAndRepeatsTheCancelMeanwhile) {
    // A request that ignores the first two cancels, as one that had not quite begun would.
    std::mutex mutex;
    std::condition_variable changed;
    int cancels = 0;
    bool stillShownAfterCancel = false;
    bool cancelDisabled = false;
    QString textAfterCancel;
    QTimer::singleShot(50, [&] {
        BusyRequestDialog* box = shownBusyBox();
        ASSERT_NE(box, nullptr);
        box->pbtn_cancel->click();
        // The box pointer is copied because the outer lambda's local is gone when this runs. The
        // second look comes 50 ms after the click, while the request still waits for its third
        // cancel.
        QTimer::singleShot(50, [&, box] {
            stillShownAfterCancel = shownBusyBox() == box;
            cancelDisabled = !box->pbtn_cancel->isEnabled();
            textAfterCancel = box->label->text();
        });
    });
    const BusyRequestOutcome outcome = runBusyRequest(
        nullptr, QStringLiteral("Asking the server..."),
        [&] {
            std::unique_lock<std::mutex> hold(mutex);
            // The first two cancels wake the wait and find the predicate false. With no repeats
            // the wait would time out after 20 seconds and the count below would fall short of 3.
            changed.wait_for(hold, std::chrono::seconds(20), [&] { return cancels >= 3; });
            return 1;
        },
        [&] {
            std::lock_guard<std::mutex> hold(mutex);
            ++cancels;
            changed.notify_all();
        });
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_GE(cancels, 3);
    EXPECT_TRUE(stillShownAfterCancel);
    EXPECT_TRUE(cancelDisabled);
    EXPECT_EQ(textAfterCancel, QStringLiteral("Cancelling..."));
}

// The request's own result decides the outcome, not the click: 0 counts as done even though the
// cancel function was called.
TEST(BusyRequestCancel, ARequestThatSucceededAsTheUserCancelledCountsAsDone) {
    std::atomic<bool> cancelled{false};
    QTimer::singleShot(50, [&] {
        if (BusyRequestDialog* box = shownBusyBox()) box->pbtn_cancel->click();
    });
    const BusyRequestOutcome outcome = runBusyRequest(
        nullptr, QStringLiteral("Sending..."),
        [&] {
            // Only the cancel function ends this loop, so the 0 is certain to come after the
            // click.
            while (!cancelled.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return 0; // the server took it just before the cancel arrived
        },
        [&] { cancelled = true; });
    EXPECT_FALSE(outcome.cancelled);
    EXPECT_EQ(outcome.result, 0);
}

} // namespace
