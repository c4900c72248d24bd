/*
 * Drives the threads, locks, events and message pumps of the library through their handle-based
 * calls and checks the result codes. Test and worker threads share small structs passed as the
 * callback parameter; atomics in them are polled with a time limit, while plain data is read under
 * the lock or after the worker has been joined. Where a test must show that nothing happens, a
 * short sleep gives the wrong outcome time to appear. A handle is destroyed only once no thread
 * uses it any more.
 */
#include "VLBase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Polls until cond holds or a generous limit passes; tests assert on the answer.
template <class Cond>
bool eventually(Cond cond) {
    // Up to 5000 pauses of at least 1 ms, so at least five seconds before giving up. The last call
    // after the loop catches a condition that became true during the final pause.
    for (int i = 0; i < 5000; ++i) {
        if (cond()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return cond();
}

// The event is a plain member because it is set before the thread starts. The atomics are written
// by the thread and read by the test, and -1 in selfCloseResult means that no answer has arrived
// yet.
struct ThreadProbe {
    VLEvent go = nullptr;
    std::atomic<VLThread> seenHandle{nullptr};
    std::atomic<void*> seenParam{nullptr};
    std::atomic<int> selfCloseResult{-1};
    std::atomic<bool> finished{false};
};

// The probe passes itself as parameter, so the test can compare the recorded pointer with its
// address. The finished flag is set last and therefore proves that the function got past the wait.
void recordAndWait(VLThread thread, void* param) {
    auto* probe = static_cast<ThreadProbe*>(param);
    probe->seenHandle = thread;
    probe->seenParam = param;
    VLBase_WaitEvent(probe->go);
    probe->finished = true;
}

void closeSelf(VLThread thread, void* param) {
    auto* probe = static_cast<ThreadProbe*>(param);
    probe->selfCloseResult = VLBase_CloseThread(thread);
}

} // namespace

TEST(Thread, RunsWithItsOwnHandleAndCloseWaitsForTheEnd) {
    ThreadProbe probe;
    // Manual reset and not signalled: the thread is held at its wait until the test lets it go.
    ASSERT_EQ(VLBase_CreateEvent(1, 0, &probe.go), VL_OK);
    VLThread thread = nullptr;
    ASSERT_EQ(VLBase_OpenThread(recordAndWait, &probe, &thread), VL_OK);
    ASSERT_NE(thread, nullptr);
    // The thread stores its handle before its parameter: wait for both.
    ASSERT_TRUE(
        eventually([&] { return probe.seenHandle.load() != nullptr && probe.seenParam.load() != nullptr; }));
    EXPECT_EQ(probe.seenHandle.load(), thread);
    EXPECT_EQ(probe.seenParam.load(), &probe);
    // The event has not been set yet, so the thread cannot have come past its wait.
    EXPECT_FALSE(probe.finished);

    VLBase_SetEvent(probe.go);
    EXPECT_EQ(VLBase_CloseThread(thread), VL_OK);
    // Read without polling: the close before it must already have waited for the function's last
    // statement.
    EXPECT_TRUE(probe.finished) << "close returns only after the thread function has returned";
    VLBase_DestroyEvent(probe.go);
}

TEST(Thread, ClosingAThreadThatHasEndedReturnsAtOnce) {
    ThreadProbe probe;
    // Created signalled, so the thread runs straight through and has set its flag before the
    // close.
    ASSERT_EQ(VLBase_CreateEvent(1, 1, &probe.go), VL_OK);
    VLThread thread = nullptr;
    ASSERT_EQ(VLBase_OpenThread(recordAndWait, &probe, &thread), VL_OK);
    ASSERT_TRUE(eventually([&] { return probe.finished.load(); }));
    EXPECT_EQ(VLBase_CloseThread(thread), VL_OK);
    VLBase_DestroyEvent(probe.go);
}

TEST(Thread, ClosingItselfAnswersFailureInsteadOfHanging) {
    ThreadProbe probe;
    VLThread thread = nullptr;
    ASSERT_EQ(VLBase_OpenThread(closeSelf, &probe, &thread), VL_OK);
    ASSERT_TRUE(eventually([&] { return probe.selfCloseResult.load() != -1; }));
    EXPECT_EQ(probe.selfCloseResult.load(), VL_FAILURE);
    // The refused close from inside did not use up the handle, so the owner must still close it.
    EXPECT_EQ(VLBase_CloseThread(thread), VL_OK) << "the handle stays valid for its owner";
}

TEST(Sync, NullArgumentsAnswerInvalidArgument) {
    VLThread thread = nullptr;
    VLLock lock = nullptr;
    VLEvent event = nullptr;
    VLMsgPump pump = nullptr;
    // A valid id, so that the null pump is the only thing wrong with the post below.
    const VLMsg msg{1, nullptr};
    const int answers[] = {
        VLBase_OpenThread(nullptr, nullptr, &thread),
        VLBase_OpenThread(closeSelf, nullptr, nullptr),
        VLBase_CloseThread(nullptr),
        VLBase_CreateLock(nullptr),
        VLBase_DestroyLock(nullptr),
        VLBase_EnterLock(nullptr),
        VLBase_LeaveLock(nullptr),
        VLBase_CreateEvent(1, 0, nullptr),
        VLBase_DestroyEvent(nullptr),
        VLBase_SetEvent(nullptr),
        VLBase_ResetEvent(nullptr),
        VLBase_WaitEvent(nullptr),
        VLBase_WaitEventTimeout(nullptr, 0),
        VLBase_CreateMsgPump(nullptr),
        VLBase_DestroyMsgPump(nullptr),
        VLBase_PostPumpMessage(nullptr, &msg),
        VLBase_ExitMsgPump(nullptr),
        VLBase_RunMsgPump(
            nullptr, [](VLMsgPump, const VLMsg*, void*) {}, nullptr),
    };
    for (size_t i = 0; i < sizeof answers / sizeof answers[0]; ++i)
        EXPECT_EQ(answers[i], VL_INVALID_ARG) << "call " << i;
    // The refused open was given this output and must not have stored anything in it.
    EXPECT_EQ(thread, nullptr);
    EXPECT_EQ(lock, nullptr);
    EXPECT_EQ(event, nullptr);
    EXPECT_EQ(pump, nullptr);
}

TEST(Lock, IsReentrantAndKeepsOtherThreadsOut) {
    VLLock lock = nullptr;
    ASSERT_EQ(VLBase_CreateLock(&lock), VL_OK);
    ASSERT_EQ(VLBase_EnterLock(lock), VL_OK);
    // The second entry has to be matched by a second leave; the workers stay out until both are
    // done.
    ASSERT_EQ(VLBase_EnterLock(lock), VL_OK) << "the owner enters again without blocking";

    long counter = 0;
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                VLBase_EnterLock(lock);
                // A plain, unprotected counter on purpose: if two workers were ever inside
                // together, additions could be lost and the total would fall short of 80000.
                counter = counter + 1;
                VLBase_LeaveLock(lock);
            }
        });
    // Gives the workers time to reach the lock. Reading the counter afterwards is no race, because
    // this thread still holds the lock.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(counter, 0) << "nobody else enters while the owner holds the lock";
    EXPECT_EQ(VLBase_LeaveLock(lock), VL_OK);
    EXPECT_EQ(VLBase_LeaveLock(lock), VL_OK);
    for (auto& w : workers)
        w.join();
    EXPECT_EQ(counter, 4 * 20000);
    EXPECT_EQ(VLBase_DestroyLock(lock), VL_OK);
}

TEST(Lock, LeavingALockHeldByAnotherThreadIsRefused) {
    VLLock lock = nullptr;
    ASSERT_EQ(VLBase_CreateLock(&lock), VL_OK);
    ASSERT_EQ(VLBase_EnterLock(lock), VL_OK);
    int answer = -1;
    // Joined at once, so the plain int is complete before it is read.
    std::thread([&] { answer = VLBase_LeaveLock(lock); }).join();
    EXPECT_EQ(answer, VL_FAILURE);
    // The refused leave must not have changed the owner, who can still leave normally.
    EXPECT_EQ(VLBase_LeaveLock(lock), VL_OK);
    VLBase_DestroyLock(lock);
}

TEST(Event, TimedWaitReportsTheStateOfEachKind) {
    struct Case {
        int manualReset;
        int initialState;
        int firstWait;
        int secondWait;
    };
    const Case cases[] = {
        {0, 0, VL_TIMEOUT, VL_TIMEOUT}, // unsignalled: a zero wait only tests it
        {0, 1, VL_OK, VL_TIMEOUT},      // auto reset: the first wait clears it
        {1, 0, VL_TIMEOUT, VL_TIMEOUT},
        {1, 1, VL_OK, VL_OK}, // manual reset: stays signalled
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "manual " << c.manualReset << " initial " << c.initialState);
        VLEvent event = nullptr;
        ASSERT_EQ(VLBase_CreateEvent(c.manualReset, c.initialState, &event), VL_OK);
        // A wait of zero returns at once with the current state. Two in a row tell the kinds
        // apart: a signalled auto-reset event gives VL_OK and then VL_TIMEOUT, a manual one VL_OK
        // twice.
        EXPECT_EQ(VLBase_WaitEventTimeout(event, 0), c.firstWait);
        EXPECT_EQ(VLBase_WaitEventTimeout(event, 0), c.secondWait);
        EXPECT_EQ(VLBase_SetEvent(event), VL_OK);
        EXPECT_EQ(VLBase_WaitEvent(event), VL_OK);
        // A manual event is still signalled here and this call clears it. An auto-reset event was
        // already cleared by the wait before, and resetting it again is no error.
        EXPECT_EQ(VLBase_ResetEvent(event), VL_OK);
        EXPECT_EQ(VLBase_WaitEventTimeout(event, 10), VL_TIMEOUT);
        EXPECT_EQ(VLBase_DestroyEvent(event), VL_OK);
    }
}

TEST(Event, AutoResetSignalReleasesExactlyOneWaiter) {
    VLEvent event = nullptr;
    ASSERT_EQ(VLBase_CreateEvent(0, 0, &event), VL_OK);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 2; ++i)
        waiters.emplace_back([&] {
            if (VLBase_WaitEvent(event) == VL_OK) ++released;
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    VLBase_SetEvent(event);
    ASSERT_TRUE(eventually([&] { return released.load() == 1; }));
    // A second waiter released by mistake would need a moment to be counted, so the count is
    // checked again after a pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(released.load(), 1);
    EXPECT_EQ(VLBase_WaitEventTimeout(event, 0), VL_TIMEOUT) << "the released waiter cleared the event";

    // The other thread is still blocked; without this second signal its join would never return.
    VLBase_SetEvent(event);
    for (auto& w : waiters)
        w.join();
    EXPECT_EQ(released.load(), 2);
    VLBase_DestroyEvent(event);
}

TEST(Event, ManualResetSignalReleasesEveryWaiter) {
    VLEvent event = nullptr;
    ASSERT_EQ(VLBase_CreateEvent(1, 0, &event), VL_OK);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            if (VLBase_WaitEvent(event) == VL_OK) ++released;
        });
    // No pause is needed first: the event stays signalled, so a thread that arrives late passes as
    // well.
    VLBase_SetEvent(event);
    for (auto& w : waiters)
        w.join();
    EXPECT_EQ(released.load(), 3);
    VLBase_DestroyEvent(event);
}

namespace {

// Has no protection of its own: the pump's thread fills it, and the test reads it only after the
// run has returned or its thread was joined.
struct PumpLog {
    std::vector<VLMsg> seen;
    VLMsgPump pump = nullptr;
};

void logMessage(VLMsgPump pump, const VLMsg* msg, void* param) {
    auto* log = static_cast<PumpLog*>(param);
    log->pump = pump;
    // Stores a copy of the message, so the entry does not depend on the pointer after the
    // callback. The data pointer is copied as it is, not what it points to.
    log->seen.push_back(*msg);
}

} // namespace

TEST(MsgPump, DeliversPostsInOrderThenEndsOnExitAndRefusesLaterPosts) {
    VLMsgPump pump = nullptr;
    ASSERT_EQ(VLBase_CreateMsgPump(&pump), VL_OK);
    int payload = 7;
    // All posts happen before the pump runs, so they must wait in its queue. The largest id is an
    // ordinary one; only 0 is reserved.
    const VLMsg posts[] = {{5, &payload}, {1, nullptr}, {0xFFFFFFFFu, &payload}};
    for (const VLMsg& m : posts)
        ASSERT_EQ(VLBase_PostPumpMessage(pump, &m), VL_OK);
    const VLMsg quit{0, &payload};
    EXPECT_EQ(VLBase_PostPumpMessage(pump, &quit), VL_INVALID_ARG) << "id 0 cannot be posted";
    EXPECT_EQ(VLBase_PostPumpMessage(pump, nullptr), VL_INVALID_ARG);

    // Exit is requested before the run even starts. The run below still delivers the three queued
    // messages and then returns instead of waiting for more.
    EXPECT_EQ(VLBase_ExitMsgPump(pump), VL_OK);
    EXPECT_EQ(VLBase_ExitMsgPump(pump), VL_FAILURE) << "a second exit queues nothing";
    const VLMsg late{9, &payload};
    EXPECT_EQ(VLBase_PostPumpMessage(pump, &late), VL_FAILURE);

    PumpLog log;
    EXPECT_EQ(VLBase_RunMsgPump(pump, logMessage, &log), VL_OK);
    ASSERT_EQ(log.seen.size(), 3u) << "the quit message and the refused posts never reach the callback";
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(log.seen[i].id, posts[i].id);
        EXPECT_EQ(log.seen[i].data, posts[i].data);
    }
    EXPECT_EQ(log.pump, pump);
    // A missing callback is judged a bad argument even on a pump that has already ended.
    EXPECT_EQ(VLBase_RunMsgPump(pump, nullptr, nullptr), VL_INVALID_ARG);
    EXPECT_EQ(VLBase_DestroyMsgPump(pump), VL_OK);
    EXPECT_EQ(payload, 7);
}

namespace {

struct Relay {
    std::atomic<int> delivered{0};
    std::atomic<int> lastId{0};
};

// On message 1 posts message 2 to its own pump from inside the callback.
void relay(VLMsgPump pump, const VLMsg* msg, void* param) {
    auto* r = static_cast<Relay*>(param);
    // Posting from inside the callback must not block, so the pump may not hold its queue while it
    // calls out. Message 2 does not post again, which ends the chain after two deliveries.
    if (msg->id == 1) {
        const VLMsg next{2, nullptr};
        VLBase_PostPumpMessage(pump, &next);
    }
    // Stored before the count goes up: the test waits for the count to reach 2 and then reads the
    // id at once.
    r->lastId = static_cast<int>(msg->id);
    ++r->delivered;
}

} // namespace

TEST(MsgPump, WaitsOnAnotherThreadForPostsAndTheCallbackMayPostToItsOwnPump) {
    VLMsgPump pump = nullptr;
    ASSERT_EQ(VLBase_CreateMsgPump(&pump), VL_OK);
    Relay r;
    std::atomic<int> runResult{-1};
    std::thread runner([&] { runResult = VLBase_RunMsgPump(pump, relay, &r); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The start value is still there, so the run has not returned although its queue is empty.
    EXPECT_EQ(runResult.load(), -1) << "an empty running pump waits";

    const VLMsg first{1, nullptr};
    ASSERT_EQ(VLBase_PostPumpMessage(pump, &first), VL_OK);
    ASSERT_TRUE(eventually([&] { return r.delivered.load() == 2; }));
    EXPECT_EQ(r.lastId.load(), 2);

    EXPECT_EQ(VLBase_ExitMsgPump(pump), VL_OK);
    runner.join();
    EXPECT_EQ(runResult.load(), VL_OK);
    VLBase_DestroyMsgPump(pump);
}

TEST(MsgPump, KeepsEachPostersOrderUnderConcurrentPosts) {
    VLMsgPump pump = nullptr;
    ASSERT_EQ(VLBase_CreateMsgPump(&pump), VL_OK);
    constexpr uint32_t kPosters = 4;
    constexpr uint32_t kPerPoster = 2000;
    PumpLog log;
    std::thread runner([&] { VLBase_RunMsgPump(pump, logMessage, &log); });
    std::vector<std::thread> posters;
    for (uint32_t p = 0; p < kPosters; ++p)
        posters.emplace_back([&, p] {
            for (uint32_t i = 1; i <= kPerPoster; ++i) {
                // The id carries both the poster and its running number: poster 3's last message
                // is 302000, which divides back into 3 and 2000. Counting from 1 keeps poster 0
                // from ever using the reserved id 0.
                const VLMsg m{p * 100000 + i, nullptr};
                ASSERT_EQ(VLBase_PostPumpMessage(pump, &m), VL_OK);
            }
        });
    for (auto& t : posters)
        t.join();
    // Exit comes after every poster has been joined, because a later post would be refused.
    VLBase_ExitMsgPump(pump);
    runner.join();

    ASSERT_EQ(log.seen.size(), size_t{kPosters * kPerPoster});
    // The next number expected from each poster. Messages of different posters may mix freely;
    // within one poster a gap, a repeat or a swap fails at once.
    uint32_t next[kPosters] = {1, 1, 1, 1};
    for (const VLMsg& m : log.seen) {
        const uint32_t poster = m.id / 100000;
        ASSERT_LT(poster, kPosters);
        ASSERT_EQ(m.id % 100000, next[poster]) << "poster " << poster;
        ++next[poster];
    }
    VLBase_DestroyMsgPump(pump);
}
