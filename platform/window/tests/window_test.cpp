/*
 * Exercises the swapping of a window's procedure, its owner, its handling of nulls, and posts that
 * cross threads through a queue. Window procedures are plain function pointers and can capture
 * nothing, so those here record what they receive in variables of the file, which a test resets
 * before it dispatches and compares afterwards.
 */
#include "VLQueueWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// What the procedures below saw, in order; the tests run them on one thread.
std::vector<std::string> calls;
// Where outerProcedure passes messages on; set from setProcedure's answer before anything is
// dispatched to it.
VLWindowProc formerOfOuter = nullptr;

std::intptr_t baseProcedure(VLWindow*, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    calls.push_back("base " + std::to_string(message) + " " + std::to_string(wParam) + " " +
                    std::to_string(lParam));
    return 7;
}

std::intptr_t outerProcedure(VLWindow* window, std::uint32_t message, std::uintptr_t wParam,
                             std::intptr_t lParam) {
    calls.push_back("outer " + std::to_string(message));
    // The added 100 marks the result as having come back through this procedure.
    return VLWindow::callProcedure(formerOfOuter, window, message, wParam, lParam) + 100;
}

} // namespace

TEST(VLWindow, SubclassingProcedureSeesMessagesFirstAndPassesThemOn) {
    calls.clear();
    VLQueueWindow window(baseProcedure);
    formerOfOuter = window.setProcedure(outerProcedure);
    EXPECT_EQ(formerOfOuter, &baseProcedure);
    // 107 is 7 from the base plus 100 from the outer procedure, so both ran and the result
    // travelled back.
    EXPECT_EQ(window.dispatch(5, 6, -7), 107);
    EXPECT_EQ(calls, (std::vector<std::string>{"outer 5", "base 5 6 -7"}));

    EXPECT_EQ(window.setProcedure(formerOfOuter), &outerProcedure) << "letting go answers the hook";
    calls.clear();
    // Without the 100 the outer procedure is out of the path; the omitted parameters arrive as
    // zeros.
    EXPECT_EQ(window.dispatch(9), 7);
    EXPECT_EQ(calls, (std::vector<std::string>{"base 9 0 0"}));
}

TEST(VLWindow, NullProceduresAndMissingPostAreHarmless) {
    // The first null is the post function, the second the procedure, which the constructor
    // replaces with VLDefWindowProc.
    VLWindow window(nullptr, nullptr);
    EXPECT_EQ(window.procedure(), &VLDefWindowProc);
    EXPECT_EQ(window.setProcedure(nullptr), &VLDefWindowProc);
    EXPECT_EQ(window.dispatch(1), 0);
    EXPECT_EQ(VLWindow::callProcedure(nullptr, &window, 1, 2, 3), 0);
    EXPECT_FALSE(window.post(1)) << "a window without a post function cannot take posts";
}

TEST(VLWindow, OwnerIsKeptForDialogs) {
    VLQueueWindow main;
    VLQueueWindow dialog(VLDefWindowProc, &main);
    EXPECT_EQ(main.owner(), nullptr);
    EXPECT_EQ(dialog.owner(), &main);
    dialog.setOwner(nullptr);
    EXPECT_EQ(dialog.owner(), nullptr);
}

namespace {
std::vector<std::pair<std::uintptr_t, std::intptr_t>> pumped;
// Set before any poster starts. Recording happens only inside pump(), on this one thread, so
// pumped needs no lock.
std::thread::id pumpThread;

std::intptr_t recordingProcedure(VLWindow*, std::uint32_t, std::uintptr_t wParam, std::intptr_t lParam) {
    EXPECT_EQ(std::this_thread::get_id(), pumpThread);
    pumped.emplace_back(wParam, lParam);
    return 0;
}
} // namespace

TEST(VLQueueWindow, PostsFromOtherThreadsAreDispatchedOnThePumpingThreadInOrderAndOnce) {
    pumped.clear();
    pumpThread = std::this_thread::get_id();
    VLQueueWindow window(recordingProcedure);
    constexpr int kThreads = 3;
    constexpr int kPostsEach = 200;
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back([&window, t] {
            for (int i = 0; i < kPostsEach; ++i)
                EXPECT_TRUE(window.post(VLWM_NULL, static_cast<std::uintptr_t>(t), i));
        });
    std::size_t dispatched = 0;
    // One pump may take any number of messages, so the counts are summed until all 600 have come.
    while (dispatched < kThreads * kPostsEach) {
        ASSERT_TRUE(window.waitForQueued(1, std::chrono::seconds(30)));
        dispatched += window.pump();
    }
    for (auto& poster : posters)
        poster.join();
    EXPECT_EQ(window.pump(), 0u);
    ASSERT_EQ(pumped.size(), static_cast<std::size_t>(kThreads * kPostsEach));
    // The index expected next from each thread. Threads may interleave freely: (0,0), (1,0), (0,1)
    // passes, while (0,1) before (0,0) fails.
    std::vector<std::intptr_t> next(kThreads, 0);
    for (const auto& [thread, index] : pumped)
        EXPECT_EQ(index, next[thread]++) << "posts of thread " << thread << " keep their order";
}
