// The callback slot both faces deliver events through: a callback may clear its own slot, and
// clearing it from another thread waits for a delivery that is running.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "CallbackSlot.h"

namespace vlsane::test {
namespace {

using Callback = int (*)(int event, void* context);

struct Seen {
    CallbackSlot<Callback>* slot = nullptr;
    std::atomic<int> calls{0};
    int lastEvent = 0;
};

int clearsItsOwnSlot(int event, void* context) {
    auto* seen = static_cast<Seen*>(context);
    ++seen->calls;
    seen->lastEvent = event;
    seen->slot->set(nullptr, nullptr); // from inside the delivery: must not wait for itself
    return 0;
}

TEST(CallbackSlot, ACallbackMayClearItsOwnSlotAndIsNotCalledAgain) {
    CallbackSlot<Callback> slot;
    Seen seen;
    seen.slot = &slot;
    slot.set(clearsItsOwnSlot, &seen);
    slot.fire(7);
    slot.fire(8);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.lastEvent, 7);
}

struct Blocking {
    std::promise<void> entered;
    std::shared_future<void> release;
    std::atomic<bool> finished{false};
    std::atomic<int> calls{0};
};

int blocksUntilReleased(int, void* context) {
    auto* blocking = static_cast<Blocking*>(context);
    if (++blocking->calls == 1) {
        blocking->entered.set_value();
        blocking->release.wait();
    }
    blocking->finished = true;
    return 0;
}

TEST(CallbackSlot, ClearingFromAnotherThreadWaitsForTheRunningCallback) {
    CallbackSlot<Callback> slot;
    Blocking blocking;
    std::promise<void> release;
    blocking.release = release.get_future().share();
    slot.set(blocksUntilReleased, &blocking);

    std::thread deliverer([&] { slot.fire(1); });
    blocking.entered.get_future().wait();
    std::future<bool> cleared = std::async(std::launch::async, [&] {
        slot.set(nullptr, nullptr);
        return blocking.finished.load(); // the running callback has returned by now
    });
    EXPECT_EQ(cleared.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    release.set_value();
    EXPECT_TRUE(cleared.get());
    deliverer.join();

    slot.fire(2);
    EXPECT_EQ(blocking.calls, 1);
}

} // namespace
} // namespace vlsane::test
