/*
 * Checks that messages posted to a bridge's window reach its procedure on the GUI thread, in the
 * order posted, even while a modal dialog runs, and that none arrive after shutdown. The tests
 * install a procedure that records what it gets in a shared list guarded by a mutex, then run the
 * event loop until the expected number is there. The fixture empties that list before each test,
 * and the GUI thread has to process events for a delivery to happen.
 */
#include "VLWindowBridge.h"

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Delivery {
    std::uint32_t message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
    bool onGuiThread;
};

std::mutex deliveriesMutex;
// Global because the procedure is a plain function pointer and cannot capture a test's own list.
std::vector<Delivery> deliveries;

std::intptr_t recordingProcedure(VLWindow*, std::uint32_t message, std::uintptr_t wParam,
                                 std::intptr_t lParam) {
    std::lock_guard<std::mutex> lock(deliveriesMutex);
    deliveries.push_back({message, wParam, lParam, QThread::currentThread() == qApp->thread()});
    return 0;
}

// Answers a copy, so callers can walk it without holding the lock while more messages arrive.
std::vector<Delivery> delivered() {
    std::lock_guard<std::mutex> lock(deliveriesMutex);
    return deliveries;
}

// Runs the GUI thread's events until count messages were delivered or a bounded time passed.
bool waitForDeliveries(size_t count) {
    QElapsedTimer timer;
    timer.start();
    while (delivered().size() < count && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Counts afresh, so it also answers true when more than count have arrived; a test that needs
    // an exact number checks the size itself.
    return delivered().size() >= count;
}

class WindowBridge : public testing::Test {
protected:
    void SetUp() override {
        std::lock_guard<std::mutex> lock(deliveriesMutex);
        deliveries.clear();
    }
};

TEST_F(WindowBridge, PostsFromOtherThreadsAreDispatchedInOrderOnTheGuiThread) {
    VLWindowBridge bridge;
    bridge.window()->setProcedure(&recordingProcedure);
    std::thread poster([&] {
        for (std::uintptr_t i = 1; i <= 50; ++i)
            EXPECT_TRUE(bridge.window()->post(0x101, i, -static_cast<std::intptr_t>(i)));
    });
    // Joined before any event is processed, so post() must not wait for the GUI thread, or this
    // would hang.
    poster.join();
    EXPECT_TRUE(delivered().empty()) << "nothing is dispatched on the posting thread";
    ASSERT_TRUE(waitForDeliveries(50));
    const std::vector<Delivery> got = delivered();
    // The position gives the expected values: entry 0 must carry 1 and -1, entry 49 must carry 50
    // and -50. A swapped pair would show here.
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].message, 0x101u);
        EXPECT_EQ(got[i].wParam, i + 1);
        EXPECT_EQ(got[i].lParam, -static_cast<std::intptr_t>(i + 1));
        EXPECT_TRUE(got[i].onGuiThread);
    }
}

TEST_F(WindowBridge, PostsAreDeliveredInsideAModalLoop) {
    VLWindowBridge bridge;
    bridge.window()->setProcedure(&recordingProcedure);
    QDialog dialog;
    std::atomic<bool> posted{false};
    std::thread poster;
    // The zero timer fires only once exec() is running its loop, so the post falls inside the
    // modal loop and not before it.
    QTimer::singleShot(0, &dialog,
                       [&] { poster = std::thread([&] { posted = bridge.window()->post(0x102, 7, 0); }); });
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, &dialog, [&] {
        if (!delivered().empty()) dialog.accept();
    });
    watcher.start(5);
    QTimer::singleShot(10000, &dialog, &QDialog::reject); // never hang
    const int result = dialog.exec();
    // The delivery can close the dialog before post() has returned on the other thread, so posted
    // is read only after the join.
    poster.join();
    EXPECT_TRUE(posted);
    EXPECT_EQ(result, QDialog::Accepted);
    ASSERT_EQ(delivered().size(), 1u);
    EXPECT_EQ(delivered()[0].message, 0x102u);
}

TEST_F(WindowBridge, TheProcedureInPlaceWhenTheMessageArrivesHandlesIt) {
    VLWindowBridge bridge;
    EXPECT_TRUE(bridge.window()->post(0x200));
    bridge.window()->setProcedure(&recordingProcedure); // hooked after the post, before delivery
    ASSERT_TRUE(waitForDeliveries(1));
    EXPECT_EQ(delivered()[0].message, 0x200u);
}

TEST_F(WindowBridge, AfterShutdownPostsAnswerFalseAndQueuedOnesAreDropped) {
    VLWindowBridge bridge;
    bridge.window()->setProcedure(&recordingProcedure);
    EXPECT_TRUE(bridge.window()->post(0x300));
    bridge.shutdown();
    EXPECT_FALSE(bridge.window()->post(0x301));
    // Both calls would hand over a message still queued, so the empty list shows that shutdown
    // dropped 0x300.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(delivered().empty());
}

TEST_F(WindowBridge, PostsRacingTheBridgesDestructionNeverReachADeletedObject) {
    for (int round = 0; round < 20; ++round) {
        auto bridge = std::make_unique<VLWindowBridge>();
        VLWindow* window = bridge->window();
        window->setProcedure(&recordingProcedure);
        std::atomic<bool> stop{false};
        std::thread poster([&] {
            while (!stop)
                if (!window->post(0x400)) break; // false once shut down
        });
        QCoreApplication::processEvents();
        bridge->shutdown(); // posting answers false from here on; the window itself lives on
        stop = true;
        // The thread uses the raw window pointer, so it must end before reset() destroys the
        // bridge.
        poster.join();
        bridge.reset();
        QCoreApplication::processEvents();
    }
    // How many messages get through depends on timing, so none are counted; the test passes by
    // getting here.
    SUCCEED();
}

} // namespace
