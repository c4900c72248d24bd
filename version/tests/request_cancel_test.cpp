// Requests that a caller cancels, and the manager's end, against servers that do not answer.
#include "TestEnvironment.h"

#include <VLBase.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Far below the 20 s time limit the tests set, far above what an abort takes on a loaded machine.
constexpr auto kPromptly = std::chrono::seconds(5);

struct CallerRequest {
    const char* name;
    std::function<int(VersionMgr)> call;
};

const std::vector<CallerRequest>& callerRequests() {
    static const std::vector<CallerRequest> requests = {
        {"version list",
         [](VersionMgr mgr) {
             VersionEntry* list = nullptr;
             int count = 0;
             return VLVersion_GetVersionList(mgr, "Scanner", "Vorla", &list, &count);
         }},
        {"driver list",
         [](VersionMgr mgr) {
             VersionEntry* list = nullptr;
             int count = 0;
             return VLVersion_GetDriverVersionList(mgr, "R5393/", &list, &count);
         }},
        {"feedback",
         [](VersionMgr mgr) {
             return VLVersion_PostUserFeedback(mgr, "Scanner", "Vorla", "feedback", "c", "m");
         }},
        {"black list",
         [](VersionMgr mgr) {
             int inList = 0;
             return VLVersion_BlackListCheck(mgr, "SN", &inList);
         }},
    };
    return requests;
}

// The managers read the test's private registry file.
class RequestCancel : public PrivateFoldersTest {};
class ManagerEnd : public PrivateFoldersTest {};

TEST_F(RequestCancel, EndsEveryRequestUnderWayAndLeavesLaterOnesAlone) {
    SilentServer silent;
    pointLibraryAt(silent.address());
    VersionMgr mgr = nullptr;
    ASSERT_EQ(VLVersion_CreateMgr(&mgr), 0);

    const auto& requests = callerRequests();
    std::vector<int> results(requests.size(), -1);
    std::atomic<size_t> done{0};
    std::vector<std::thread> callers;
    const auto started = Clock::now();
    for (size_t i = 0; i < requests.size(); ++i)
        callers.emplace_back([&, i] {
            results[i] = requests[i].call(mgr);
            ++done;
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // A cancel reaches the requests under way; one that had not begun yet meets the next.
    while (done.load() < requests.size() && Clock::now() - started < std::chrono::seconds(30)) {
        EXPECT_EQ(VLVersion_CancelRequests(mgr), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    for (std::thread& caller : callers)
        caller.join();
    EXPECT_LT(Clock::now() - started, kPromptly);
    for (size_t i = 0; i < requests.size(); ++i)
        EXPECT_EQ(results[i], 1) << requests[i].name;

    FakeVersionServer server;
    pointLibraryAt(server.address());
    server.answerJson("/api/ver", R"({"code":1,"data":[{"v":"2.0"}]})");
    VersionEntry* list = nullptr;
    int count = 0;
    EXPECT_EQ(VLVersion_GetVersionList(mgr, "Scanner", "Vorla", &list, &count), 0) << "a later request runs";
    if (list) VLVersion_ReleaseVersionList(list, count);
    EXPECT_EQ(VLVersion_CancelRequests(nullptr), 3);
    EXPECT_EQ(VLVersion_DestroyMgr(mgr), 0);
}

TEST_F(ManagerEnd, IsNotHeldByASwitchRequestThatIsNeverAnswered) {
    SilentServer silent;
    pointLibraryAt(silent.address());
    VersionMgr mgr = nullptr;
    ASSERT_EQ(VLVersion_CreateMgr(&mgr), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the worker now waits for its answer
    const auto started = Clock::now();
    EXPECT_EQ(VLVersion_DestroyMgr(mgr), 0);
    EXPECT_LT(Clock::now() - started, kPromptly);
}

// A server that takes 0.8 s for every answer, the switch request's too: the records queued at the
// manager's end, while the switches are still on their way and after they came, all reach it.
TEST_F(VersionServerTest, TheManagersEndWaitsForAServerThatAnswersSlowly) {
    constexpr std::chrono::milliseconds kSlow{800};
    const auto slowAnswer = [&](const char* path, const char* body) {
        ScriptedAnswer slow;
        slow.body = body;
        slow.delay = kSlow;
        server.answer(path, slow);
    };
    slowAnswer("/api/ver/setting",
               R"({"code":1,"data":{"collapse_switch":1,"report_switch":1,"device_info_switch":1}})");
    for (const char* path : {"/api/behaviors", "/api/info"})
        slowAnswer(path, R"({"code":1})");

    // Queued while the switch request still waits; the program ends at once.
    VersionMgr early = nullptr;
    ASSERT_EQ(VLVersion_CreateMgr(&early), 0);
    ASSERT_EQ(VLVersion_PostDeviceLockInfo(early, "n", "SN", "t", "f", 1), 0);
    auto started = Clock::now();
    EXPECT_EQ(VLVersion_DestroyMgr(early), 0);
    EXPECT_GE(Clock::now() - started, 2 * kSlow - std::chrono::milliseconds(100))
        << "the end waited for both answers";
    EXPECT_EQ(server.requestsTo("/api/info").size(), 1u);

    // Queued when the window closes, the switches long there.
    createManagerWithSwitches();
    ASSERT_EQ(VLVersion_PostDeviceLockInfo(mgr, "n", "SN", "t", "f", 0), 0);
    ASSERT_EQ(VLVersion_PostUserCloseInfo(mgr, "Scanner", "Vorla"), 0);
    started = Clock::now();
    destroyManager();
    EXPECT_LT(Clock::now() - started, kPromptly);
    EXPECT_EQ(server.requestsTo("/api/info").size(), 2u);
    EXPECT_EQ(server.requestsTo("/api/behaviors").size(), 1u);
}

TEST_F(VersionServerTest, TheManagersEndDropsQueuedRecordsOnceOneGoesUnanswered) {
    ScriptedAnswer held;
    held.body = R"({"code":1})";
    held.holdUntilReleased = true;
    server.answer("/api/behaviors", held);
    createManagerWithSwitches();
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(VLVersion_PostUserCloseInfo(mgr, "Scanner", "Vorla"), 0);
    ASSERT_TRUE(server.waitForRequests("/api/behaviors", 1)); // the worker waits for the first answer
    const auto started = Clock::now();
    destroyManager();
    EXPECT_LT(Clock::now() - started, kPromptly);
    server.release();
    EXPECT_EQ(server.requestsTo("/api/behaviors").size(), 1u);
}

} // namespace
