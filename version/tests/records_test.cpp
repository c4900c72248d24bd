/*
 * Posts records through the library to a fake server and checks their JSON bodies, their order,
 * the switches that gate them and what becomes of them when the manager ends. Installation,
 * removal, feedback and crash records are sent within the call, so their result reflects the
 * server's answer and the request can be read at once. Device, user and lock records are queued
 * for one worker, and 0 means no more than accepted. Tests therefore wait for a request or destroy
 * the manager before they count those. Held answers keep the worker busy where a test needs a
 * filled queue.
 */
#include "TestEnvironment.h"

#include <registry.h>

#include <atomic>
#include <thread>

namespace {

// Follows the pointer size of the test build, so 8-byte pointers expect "x64".
const std::string kCpu = sizeof(void*) == 4 ? "x86" : "x64";
// A run of JSON members without braces or outer commas, to be spliced into the expected bodies,
// which bring their own separators.
const std::string kIdentity =
    std::string(R"("mac":")") + kFixtureMac + R"(","localid":")" + kFixtureLocalid + "\"";

// The assertion returns from this helper alone: on a failed write the test is marked failed, but
// its caller runs on.
void installVersion(const char* key, const char* version) {
    ASSERT_TRUE(vl::registry::writeString(vl::registry::localMachineKey(key), "AppVersion", version));
}

class AppRecords : public VersionServerTest {
protected:
    // The server's answer and the installed version are in place before the manager starts. The
    // key written here is the one whose version the records of "Scanner" carry.
    void SetUp() override {
        VersionServerTest::SetUp();
        server.answerJson("/api/recode", R"({"code":1})");
        installVersion("SOFTWARE\\VorlaScan", "3.2.1");
        createManagerWithSwitches();
    }

    // Returns the body of the single request to the path. ASSERT cannot be used in a function that
    // returns a value, so a wrong count is reported by EXPECT and the early return keeps element 0
    // from being read; the empty text then fails the caller's comparison too.
    std::string onlyBodyTo(const std::string& path) {
        auto requests = server.requestsTo(path);
        EXPECT_EQ(requests.size(), 1u) << path;
        if (requests.size() != 1) return {};
        EXPECT_EQ(requests[0].method, "POST");
        EXPECT_EQ(requests[0].header("Content-Type"), "application/json;charset=UTF-8");
        return requests[0].body;
    }
};

TEST_F(AppRecords, InstallationRecordCarriesIdentityVersionAndNamesButNoExtraFields) {
    ASSERT_EQ(VLVersion_PostInstallInfo(mgr, "Scanner", "Vorla", "setup"), 0);
    EXPECT_EQ(onlyBodyTo("/api/recode"), R"({"type":1,)" + kIdentity +
                                             R"(,"v":"3.2.1","desc":"setup","sys":"Windows","cpu":")" + kCpu +
                                             R"(","oem":"Vorla","app":"Scanner"})");
}

TEST_F(AppRecords, RemovalRecordOfAnotherApplicationSendsTheNoVersionText) {
    ASSERT_EQ(VLVersion_PostUninstallInfo(mgr, "Viewer", "Vorla", "removed"), 0);
    EXPECT_EQ(onlyBodyTo("/api/recode"), R"({"type":2,)" + kIdentity +
                                             R"(,"v":"0.0.0.0","desc":"removed","sys":"Windows","cpu":")" +
                                             kCpu + R"(","oem":"Vorla","app":"Viewer"})");
}

// The call takes the content before the contact, while the body has them the other way round. The
// expected text is a raw string: quote, line feed and backslash must arrive as two-character
// escapes, while the non-ASCII character stays as plain UTF-8.
TEST_F(AppRecords, FeedbackRecordAddsContactThenContentWithJsonEscapes) {
    ASSERT_EQ(
        VLVersion_PostUserFeedback(mgr, "Scanner", "Vorla", "feedback", "Pages \"skew\"\n\\ 页", "me@x"), 0);
    EXPECT_EQ(onlyBodyTo("/api/recode"),
              R"({"type":4,)" + kIdentity + R"(,"v":"3.2.1","desc":"feedback","sys":"Windows","cpu":")" +
                  kCpu +
                  R"(","oem":"Vorla","app":"Scanner","contact":"me@x","content":"Pages \"skew\"\n\\ 页"})");
}

TEST_F(AppRecords, ARecordTheServerRefusesAnswersFailure) {
    server.answerJson("/api/recode", R"({"code":0,"msg":"no"})");
    EXPECT_EQ(VLVersion_PostInstallInfo(mgr, "Scanner", "Vorla", "setup"), 1);
    // One request shows that a refusal is reported without a second try.
    EXPECT_EQ(server.requestsTo("/api/recode").size(), 1u);
}

TEST_F(AppRecords, CrashRecordUploadsTheDumpThenSendsItsAddress) {
    server.answerJson("/api/coollapse/upload", R"({"code":1,"data":{"url":"http://h/d/crash.dmp"}})");
    std::string dump = newTempFolder() + "/crash.dmp";
    // The explicit length of 12 keeps the bytes after the zero; built from the bare literal, the
    // string would end after "MDMP" and the test would not notice a dump cut short there.
    writeWholeFile(dump, std::string("MDMP\0\x01\x02 dump", 12));
    ASSERT_EQ(VLVersion_PostCrashInfo(mgr, "Scanner", "Vorla", "crash", dump.c_str(), "0x7ff6a0b1"), 0);

    auto uploads = server.requestsTo("/api/coollapse/upload");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].method, "POST");
    EXPECT_EQ(uploads[0].parts["file"], std::string("MDMP\0\x01\x02 dump", 12));
    // Just the last part of the path is sent as the file name, not the folder.
    EXPECT_EQ(uploads[0].partFileNames["file"], "crash.dmp");
    EXPECT_EQ(uploads[0].parts["submit"], "Submit");
    EXPECT_EQ(onlyBodyTo("/api/recode"), R"({"type":3,)" + kIdentity +
                                             R"(,"v":"3.2.1","desc":"crash","sys":"Windows","cpu":")" + kCpu +
                                             R"(","oem":"Vorla","app":"Scanner","crashaddress":"0x7ff6a0b1",)"
                                             R"("crash_data":"http://h/d/crash.dmp"})");
}

// The upload succeeds with code 1, but its url is a number and not a text. The crash record is
// still worth sending, so the call answers 0 and crash_data is left empty.
TEST_F(AppRecords, CrashRecordWhoseUploadGaveNoAddressSendsAnEmptyOne) {
    server.answerJson("/api/coollapse/upload", R"({"code":1,"data":{"url":5}})");
    std::string dump = newTempFolder() + "/crash.dmp";
    writeWholeFile(dump, "dump");
    ASSERT_EQ(VLVersion_PostCrashInfo(mgr, "Scanner", "Vorla", "crash", dump.c_str(), "0x1"), 0);
    EXPECT_NE(onlyBodyTo("/api/recode").find(R"("crash_data":"")"), std::string::npos);
}

// Covers two failures: the server answers code 0 for a dump that exists, and the second dump was
// never written. Both calls answer 1 before a record goes out.
TEST_F(AppRecords, ACrashUploadThatFailsSuppressesTheRecord) {
    server.answerJson("/api/coollapse/upload", R"({"code":0})");
    std::string folder = newTempFolder();
    writeWholeFile(folder + "/crash.dmp", "dump");
    EXPECT_EQ(
        VLVersion_PostCrashInfo(mgr, "Scanner", "Vorla", "crash", (folder + "/crash.dmp").c_str(), "0x1"), 1);
    EXPECT_EQ(
        VLVersion_PostCrashInfo(mgr, "Scanner", "Vorla", "crash", (folder + "/missing.dmp").c_str(), "0x1"),
        1);
    EXPECT_TRUE(server.requestsTo("/api/recode").empty());
}

// Every queued record, its request and its exact body; all sent, in order, by the manager's end.
struct QueuedCase {
    // Takes the manager as an argument because the table is built before the manager exists.
    std::function<int(VersionMgr)> post;
    const char* path;
    std::string body;
};

// Device bodies carry no machine identity and no application version. In the counters, count and
// pages are -1 when the record does not report them, whereas the other members are 0.
std::string deviceBody(const char* counters) {
    return std::string(R"({"name":"R700 Pro","sn":"SN-42","type":"R7","fw":"1.0.5",)") + counters + "}";
}

std::string userBody(const char* flags) {
    return "{" + kIdentity + R"(,"v":"3.2.1","sys":"Windows","cpu":")" + kCpu +
           R"(","oem":"Vorla","app_name":"Scanner",)" + flags + "}";
}

// Fills the queue behind a held first answer, then destroys the manager and compares what arrived
// with the table, index by index.
TEST_F(VersionServerTest, QueuedRecordsAreAllSentInOrderBeforeTheManagerIsDestroyed) {
    installVersion("SOFTWARE\\VorlaScan", "3.2.1");
    for (const char* path : {"/api/bhs", "/api/behaviors", "/api/info"})
        server.answerJson(path, R"({"code":1})");
    const char *name = "R700 Pro", *sn = "SN-42", *type = "R7", *fw = "1.0.5";
    // The order of the rows is both the order of posting and the expected order of arrival, across
    // three paths, so the records must share one queue. The last row has an empty serial number,
    // which the lock record allows.
    const std::vector<QueuedCase> cases = {
        {[&](VersionMgr m) { return VLVersion_PostDeviceOpenInfo(m, name, sn, type, fw); }, "/api/bhs",
         deviceBody(R"("start":1,"close":0,"scan":0,"clean":0,"count":-1,"pages":-1,"stuck":0)")},
        {[&](VersionMgr m) { return VLVersion_PostDeviceCloseInfo(m, name, sn, type, fw); }, "/api/bhs",
         deviceBody(R"("start":0,"close":1,"scan":0,"clean":0,"count":-1,"pages":-1,"stuck":0)")},
        {[&](VersionMgr m) { return VLVersion_PostDeviceScanCountInfo(m, name, sn, type, fw, 25); },
         "/api/bhs",
         deviceBody(R"("start":0,"close":0,"scan":25,"clean":0,"count":-1,"pages":-1,"stuck":0)")},
        {[&](VersionMgr m) { return VLVersion_PostDeviceClearRollerInfo(m, name, sn, type, fw); }, "/api/bhs",
         deviceBody(R"("start":0,"close":0,"scan":0,"clean":1,"count":-1,"pages":-1,"stuck":0)")},
        {[&](VersionMgr m) { return VLVersion_PostDeviceHistroyCountInfo(m, name, sn, type, fw, 120000); },
         "/api/bhs",
         deviceBody(R"("start":0,"close":0,"scan":0,"clean":0,"count":-1,"pages":120000,"stuck":0)")},
        {[&](VersionMgr m) { return VLVersion_PostDeviceRollerCountInfo(m, name, sn, type, fw, 300); },
         "/api/bhs",
         deviceBody(R"("start":0,"close":0,"scan":0,"clean":0,"count":300,"pages":-1,"stuck":0)")},
        {[&](VersionMgr m) { return VLVersion_PostDevicePaperJamInfo(m, name, sn, type, fw); }, "/api/bhs",
         deviceBody(R"("start":0,"close":0,"scan":0,"clean":0,"count":-1,"pages":-1,"stuck":1)")},
        {[](VersionMgr m) { return VLVersion_PostUserOpenInfo(m, "Scanner", "Vorla"); }, "/api/behaviors",
         userBody(R"("power_on":1,"power_off":0,"login":0,"logout":0)")},
        {[](VersionMgr m) { return VLVersion_PostUserCloseInfo(m, "Scanner", "Vorla"); }, "/api/behaviors",
         userBody(R"("power_on":0,"power_off":1,"login":0,"logout":0)")},
        {[](VersionMgr m) { return VLVersion_PostUserLoginInfo(m, "Scanner", "Vorla"); }, "/api/behaviors",
         userBody(R"("power_on":0,"power_off":0,"login":1,"logout":0)")},
        {[](VersionMgr m) { return VLVersion_PostUserLogoutInfo(m, "Scanner", "Vorla"); }, "/api/behaviors",
         userBody(R"("power_on":0,"power_off":0,"login":0,"logout":1)")},
        {[&](VersionMgr m) { return VLVersion_PostDeviceLockInfo(m, name, "", type, fw, 1); }, "/api/info",
         "{\"name\":\"R700 Pro\",\"sn\":\"\",\"dev_type\":\"R7\",\"fw\":\"1.0.5\"," + kIdentity +
             ",\"lock\":1}"},
    };
    // Hold the first record's answer so that the rest are still queued when the manager ends.
    ScriptedAnswer held;
    held.body = R"({"code":1})";
    held.holdUntilReleased = true;
    server.answer("/api/bhs", held);
    createManagerWithSwitches();
    for (const QueuedCase& c : cases)
        ASSERT_EQ(c.post(mgr), 0) << c.body;
    // Makes sure the worker has taken the first record and is stuck on its answer before the end
    // begins.
    ASSERT_TRUE(server.waitForRequests("/api/bhs", 1));
    // The answer has to be released from another thread, because destroyManager keeps this one
    // waiting for the worker. The delay lets the end begin while the other records are still
    // queued.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        server.release();
    });
    destroyManager();
    // A thread that is still joinable when destroyed terminates the program, and this one uses the
    // local server by reference.
    releaser.join();

    std::vector<RecordedRequest> sent;
    // The manager's own request for the switches is left out, so that index i in sent matches row
    // i of the table.
    for (const RecordedRequest& request : server.requests())
        if (request.path != "/api/ver/setting") sent.push_back(request);
    ASSERT_EQ(sent.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(sent[i].path, cases[i].path) << i;
        EXPECT_EQ(sent[i].body, cases[i].body) << i;
        EXPECT_EQ(sent[i].header("Content-Type"), "application/json;charset=UTF-8");
    }
}

// Which posts the server's switches let through.
struct GateCase {
    // The JSON answer to the switch request. The three numbers below are the expected results of
    // the posts, not switch values: 0 for accepted, 1 for refused.
    const char* switches;
    int crash;
    int usage;
    int device;
};

void PrintTo(const GateCase& c, std::ostream* os) {
    *os << c.switches;
}

// The base is already a GoogleTest fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class PostGates : public VersionServerTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(PostGates, EachSwitchGatesItsOwnPostsAndTheLockRecordNeedsNone) {
    const GateCase& c = GetParam();
    // Scripted before the manager is created, since its worker asks for the switches at the start.
    server.answerJson("/api/ver/setting", c.switches);
    for (const char* path : {"/api/bhs", "/api/behaviors", "/api/info", "/api/recode"})
        server.answerJson(path, R"({"code":1})");
    server.answerJson("/api/coollapse/upload", R"({"code":1,"data":{"url":"u"}})");
    std::string dump = newTempFolder() + "/crash.dmp";
    writeWholeFile(dump, "dump");
    ASSERT_EQ(VLVersion_CreateMgr(&mgr), 0);
    // This record serves as a marker: it is accepted without switches, and the worker sends it
    // after it has dealt with the switch request.
    ASSERT_EQ(VLVersion_PostDeviceLockInfo(mgr, "n", "SN", "t", "f", 0), 0);
    ASSERT_TRUE(server.waitForRequests("/api/info", 1)); // the switches are stored by now

    EXPECT_EQ(VLVersion_PostCrashInfo(mgr, "Scanner", "Vorla", "crash", dump.c_str(), "0x1"), c.crash);
    EXPECT_EQ(VLVersion_PostUserLoginInfo(mgr, "Scanner", "Vorla"), c.usage);
    EXPECT_EQ(VLVersion_PostDeviceOpenInfo(mgr, "n", "SN", "t", "f"), c.device);
    EXPECT_EQ(VLVersion_PostDeviceScanCountInfo(mgr, "n", "SN", "t", "f", 3), c.device);
    // A device record without a serial number is refused even where the device switch is on; the
    // lock record below is accepted with an empty one.
    EXPECT_EQ(VLVersion_PostDeviceOpenInfo(mgr, "n", "", "t", "f"), 1) << "an empty serial number";
    EXPECT_EQ(VLVersion_PostDeviceOpenInfo(mgr, "n", nullptr, "t", "f"), 1) << "no serial number";
    EXPECT_EQ(VLVersion_PostDeviceLockInfo(mgr, "n", "", "t", "f", 1), 0);
    EXPECT_EQ(VLVersion_PostInstallInfo(mgr, "Scanner", "Vorla", "d"), 0);
    // Ending the manager drains the queue, so the counts below are final.
    destroyManager();

    EXPECT_EQ(server.requestsTo("/api/coollapse/upload").size(), c.crash == 0 ? 1u : 0u);
    // The installation record needs no switch and is there in both cases; an accepted crash adds a
    // second one.
    EXPECT_EQ(server.requestsTo("/api/recode").size(), c.crash == 0 ? 2u : 1u);
    EXPECT_EQ(server.requestsTo("/api/behaviors").size(), c.usage == 0 ? 1u : 0u);
    // Two accepted device posts, the opening and the scan count; the two without a serial number
    // never reach the server.
    EXPECT_EQ(server.requestsTo("/api/bhs").size(), c.device == 0 ? 2u : 0u);
    EXPECT_EQ(server.requestsTo("/api/info").size(), 2u);
}

// A switch is on when it is not zero, so 2 and -1 open their gates as 1 does. In the last row the
// answer's code is 0, yet its switches count: device_info_switch is -1 and the device posts are
// expected to answer 0.
INSTANTIATE_TEST_SUITE_P(
    Table, PostGates,
    ::testing::Values(
        GateCase{R"({"code":1,"data":{"collapse_switch":0,"report_switch":0,"device_info_switch":0}})", 1, 1,
                 1},
        GateCase{R"({"code":1,"data":{"collapse_switch":1,"report_switch":0,"device_info_switch":0}})", 0, 1,
                 1},
        GateCase{R"({"code":1,"data":{"collapse_switch":0,"report_switch":2,"device_info_switch":0}})", 1, 0,
                 1},
        GateCase{R"({"code":0,"data":{"collapse_switch":0,"report_switch":0,"device_info_switch":-1}})", 1, 1,
                 0}));

// Holds the switch answer, so the gates are still closed while the first posts are made, then
// releases it and posts again.
TEST_F(VersionServerTest, PostsBeforeTheSwitchesArriveAreRefusedExceptTheLockRecord) {
    ScriptedAnswer held;
    held.body = R"({"code":1,"data":{"collapse_switch":1,"report_switch":1,"device_info_switch":1}})";
    held.holdUntilReleased = true;
    server.answer("/api/ver/setting", held);
    for (const char* path : {"/api/bhs", "/api/behaviors", "/api/info"})
        server.answerJson(path, R"({"code":1})");
    ASSERT_EQ(VLVersion_CreateMgr(&mgr), 0);
    ASSERT_TRUE(server.waitForRequests("/api/ver/setting", 1));
    EXPECT_EQ(VLVersion_PostUserOpenInfo(mgr, "Scanner", "Vorla"), 1);
    EXPECT_EQ(VLVersion_PostDeviceOpenInfo(mgr, "n", "SN", "t", "f"), 1);
    EXPECT_EQ(VLVersion_PostCrashInfo(mgr, "Scanner", "Vorla", "crash", "/nonexistent", "0x1"), 1);
    EXPECT_EQ(VLVersion_PostDeviceLockInfo(mgr, "n", "SN", "t", "f", 1), 0);
    server.release();
    // The release does not say when the worker has stored the switches, so the configuration is
    // polled until the usage switch shows.
    ASSERT_TRUE(waitUntil([&] {
        VersionServerConfig config{};
        VLVersion_GetServerConfig(mgr, &config);
        return config.usageReport != 0;
    }));
    EXPECT_EQ(VLVersion_PostUserOpenInfo(mgr, "Scanner", "Vorla"), 0);
    destroyManager();
    // Just the post made after the switches came: a refused record is dropped, not kept until its
    // gate opens.
    EXPECT_EQ(server.requestsTo("/api/behaviors").size(), 1u);
    EXPECT_EQ(server.requestsTo("/api/bhs").size(), 0u);
    EXPECT_EQ(server.requestsTo("/api/info").size(), 1u);
    EXPECT_TRUE(server.requestsTo("/api/coollapse/upload").empty());
}

TEST_F(VersionServerTest, ARecordPostedWhileTheManagerEndsIsEitherSentOrRefused) {
    ScriptedAnswer held;
    held.body = R"({"code":1})";
    held.holdUntilReleased = true;
    server.answer("/api/info", held);
    createManagerWithSwitches();
    ASSERT_EQ(VLVersion_PostDeviceLockInfo(mgr, "n", "SN", "t", "f", 0), 0);
    ASSERT_TRUE(server.waitForRequests("/api/info", 1)); // the worker is busy with it

    // The handle is taken out of the fixture because the destroyer thread ends this manager, and
    // it must not be ended twice.
    VersionMgr ending = mgr;
    mgr = nullptr;
    std::thread destroyer([ending] { VLVersion_DestroyMgr(ending); });
    // The manager stays valid while its worker waits for the held answer.
    int accepted = 0;
    bool refused = false;
    // Posts until the first refusal, which shows that the end has begun. The pauses give the
    // destroyer time to get there, and 2000 tries bound the loop if no refusal comes.
    for (int attempt = 0; attempt < 2000 && !refused; ++attempt) {
        int result = VLVersion_PostDeviceLockInfo(ending, "n", "SN", "t", "f", attempt + 1);
        if (result == 0) ++accepted;
        refused = result == 1;
        if (!refused) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(refused);
    // Released after the last post, because the handle must not be used once the worker can finish
    // and the manager is gone.
    server.release();
    destroyer.join();
    // The first record plus those accepted in the loop: with 3 accepted, 4 requests must have
    // arrived. An accepted record that got lost would make the count too small.
    EXPECT_EQ(server.requestsTo("/api/info").size(), 1u + accepted);
}

} // namespace

namespace {

TEST_F(VersionServerTest, CallersKeepWorkingWhileTheWorkerWaitsForASlowServer) {
    ScriptedAnswer slow;
    slow.body = R"({"code":1})";
    slow.holdUntilReleased = true;
    server.answer("/api/bhs", slow);
    // An answer of true means that the serial number is not in the list, so the callers expect
    // inList to be 0.
    server.answerJson("/api/check", R"({"code":1,"data":true})");
    createManagerWithSwitches();
    ASSERT_EQ(VLVersion_PostDeviceOpenInfo(mgr, "n", "SN", "t", "f"), 0);
    ASSERT_TRUE(server.waitForRequests("/api/bhs", 1)); // the worker now waits for its answer

    constexpr int kThreads = 4;
    constexpr int kCallsEach = 5;
    std::atomic<int> succeeded{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop changes t while the threads run;
        // the rest outlives them, since they are joined below.
        callers.emplace_back([&, t] {
            for (int i = 0; i < kCallsEach; ++i) {
                // Starts at 1 so that the check passes only if the call really writes 0.
                int inList = 1;
                std::string sn = "SN-" + std::to_string(t) + "-" + std::to_string(i);
                if (VLVersion_BlackListCheck(mgr, sn.c_str(), &inList) == 0 && inList == 0) ++succeeded;
                if (VLVersion_PostDeviceScanCountInfo(mgr, "n", sn.c_str(), "t", "f", i) == 0) ++succeeded;
            }
        });
    }
    for (std::thread& caller : callers)
        caller.join();
    // Each of the 4 threads makes 5 rounds with two successes, 40 in all. The checks are answered
    // in the calling thread, and the posts return once queued, so neither waits for the worker.
    EXPECT_EQ(succeeded.load(), 2 * kThreads * kCallsEach);
    EXPECT_EQ(server.requestsTo("/api/check").size(), static_cast<size_t>(kThreads * kCallsEach));
    EXPECT_EQ(server.requestsTo("/api/bhs").size(), 1u) << "the queued records still wait";
    // The worker must get its answer before the manager ends, so that it can send the 20 queued
    // records: 21 requests with the first.
    server.release();
    destroyManager();
    EXPECT_EQ(server.requestsTo("/api/bhs").size(), 1u + kThreads * kCallsEach);
}

} // namespace
