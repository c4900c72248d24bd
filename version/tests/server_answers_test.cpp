/*
 * Scripts the replies of a local test server, drives the VLVersion C functions against it, and
 * checks result codes, outputs, stored switches and the requests the server received. The fixture
 * supplies the server and the manager handle that the tests share. A reply has to be scripted
 * before the call that fetches it, and the switch reply before the manager exists, since a worker
 * asks for it in the background. Two further fixtures do without scripted replies, to cover a
 * refused connection and a time limit. The last test reads the log files that such calls leave
 * behind.
 */
#include "TestEnvironment.h"

#include <VLBase.h>

#include <cstring>
#include <dirent.h>

namespace {

// The success rule and the black-list flag, read through the black-list request.
struct BlackListCase {
    const char* answer;
    int expectedResult;
    // Becomes 1 when "data" is the literal false, whatever "code" says; an absent "data", true or
    // the number 0 gives 0.
    int expectedInList;
};

void PrintTo(const BlackListCase& c, std::ostream* os) {
    *os << c.answer;
}

class BlackListAnswer : public VersionServerTest, public ::testing::WithParamInterface<BlackListCase> {};

TEST_P(BlackListAnswer, GivesTheSuccessRuleAndTheFlagOfData) {
    const BlackListCase& c = GetParam();
    server.answerJson("/api/check", c.answer);
    createManagerWithSwitches();
    // 7 is neither valid flag value, so a call that left the output alone would fail here. Rows
    // such as "not json at all" thereby prove that the flag is written as 0 even when the result
    // is 1.
    int inList = 7;
    EXPECT_EQ(VLVersion_BlackListCheck(mgr, "SN-1", &inList), c.expectedResult) << c.answer;
    EXPECT_EQ(inList, c.expectedInList) << c.answer;
}

// The rows pin down the parsing rules. A "code" of 1.9 succeeds, but the text "1", true and a
// missing code do not. Result and flag are independent: code 0 with data false expects 1 and 1. In
// the last row "Code" does not count as "code", and of the two "data" members the first one,
// false, decides the flag.
INSTANTIATE_TEST_SUITE_P(
    Table, BlackListAnswer,
    ::testing::Values(
        BlackListCase{R"({"code":1,"data":true})", 0, 0}, BlackListCase{R"({"code":1.9,"data":true})", 0, 0},
        BlackListCase{R"({"code":"1","data":true})", 1, 0}, BlackListCase{R"({"data":true})", 1, 0},
        BlackListCase{R"({"code":0})", 1, 0}, BlackListCase{R"({"code":true})", 1, 0},
        BlackListCase{"not json at all", 1, 0}, BlackListCase{R"([{"code":1}])", 1, 0},
        BlackListCase{R"({"code":2,"code":1})", 0, 0}, BlackListCase{R"({"code":1,"data":false})", 0, 1},
        BlackListCase{R"({"code":0,"data":false})", 1, 1}, BlackListCase{R"({"code":1,"data":0})", 0, 0},
        BlackListCase{R"({"Code":1,"data":false,"data":true})", 1, 1}));

// Reserved characters must be escaped, otherwise the "&x=1" inside the serial number would arrive
// as a second query parameter. Space becomes %20, "/" %2F, "&" %26 and "=" %3D.
TEST_F(VersionServerTest, BlackListRequestEncodesTheSerialNumberAndSendsTheBrowserHeaders) {
    server.answerJson("/api/check", R"({"code":1,"data":true})");
    createManagerWithSwitches();
    int inList = 0;
    ASSERT_EQ(VLVersion_BlackListCheck(mgr, "SN 7/&x=1", &inList), 0);
    auto requests = server.requestsTo("/api/check");
    // Stops the test here on a mismatch, because the next lines index the first element. It also
    // proves that one call sends one request.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/api/check?sn=SN%207%2F%26x%3D1");
    EXPECT_EQ(requests[0].header("Accept-Encoding"), "gzip, deflate, sdch");
    EXPECT_EQ(requests[0].header("Accept-Language"), "zh-CN,zh;q=0.8");
    EXPECT_EQ(requests[0].header("Connection"), "keep-alive");
}

TEST_F(VersionServerTest, ALongSerialNumberIsSentWhole) {
    server.answerJson("/api/check", R"({"code":1,"data":true})");
    createManagerWithSwitches();
    // 600 characters make a cut visible if the address were ever built in a shorter fixed buffer.
    std::string sn(600, 'S');
    int inList = 0;
    ASSERT_EQ(VLVersion_BlackListCheck(mgr, sn.c_str(), &inList), 0);
    auto requests = server.requestsTo("/api/check");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/api/check?sn=" + sn);
}

TEST_F(VersionServerTest, AGzipCompressedAnswerIsDecodedBeforeItIsRead) {
    ScriptedAnswer compressed;
    // Uses data false because its flag, 1, can come only from a parsed body; unreadable bytes
    // would give result 1 and flag 0, as for text that is not JSON.
    compressed.body = R"({"code":1,"data":false})";
    compressed.gzip = true;
    server.answer("/api/check", compressed);
    createManagerWithSwitches();
    int inList = 0;
    EXPECT_EQ(VLVersion_BlackListCheck(mgr, "SN-1", &inList), 0);
    EXPECT_EQ(inList, 1);
}

// Answers are read up to 1 MB once decompressed; one byte more is a transfer error.
TEST_F(VersionServerTest, AnAnswerIsReadUpTo1MbAfterDecompression) {
    createManagerWithSwitches();
    for (const bool gzip : {false, true}) {
        SCOPED_TRACE(gzip ? "gzip" : "plain");
        const std::string frame = R"({"code":1,"data":false})";
        ScriptedAnswer answer;
        answer.gzip = gzip;
        // Pads with spaces, which JSON allows after the closing brace, so the body stays valid at
        // exactly the limit: 23 bytes of frame plus 1,048,553 spaces make 1,048,576.
        answer.body = frame + std::string((1u << 20) - frame.size(), ' ');
        server.answer("/api/check", answer);
        int inList = 0;
        EXPECT_EQ(VLVersion_BlackListCheck(mgr, "SN-1", &inList), 0);
        EXPECT_EQ(inList, 1);
        // One more space gives 1,048,577 bytes. In the gzip round the long run of spaces shrinks
        // to far less than that in transit, so the failure expected below shows that decoded bytes
        // are counted.
        answer.body += ' ';
        server.answer("/api/check", answer);
        // Clears the 1 left by the accepted answer, which would otherwise look like a flag read
        // from the oversized one.
        inList = 0;
        EXPECT_EQ(VLVersion_BlackListCheck(mgr, "SN-1", &inList), 1);
        EXPECT_EQ(inList, 0);
    }
}

// The switches the worker stores, whatever the answer's "code".
struct SwitchCase {
    const char* answer;
    // The braces in the table fill this by position: collapse_switch, report_switch,
    // device_info_switch.
    VersionServerConfig expected;
};

void PrintTo(const SwitchCase& c, std::ostream* os) {
    *os << c.answer;
}

class ServerSwitches : public VersionServerTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(ServerSwitches, AreTakenFromDataWhateverTheCode) {
    const SwitchCase& c = GetParam();
    server.answerJson("/api/ver/setting", c.answer);
    // The lock record posted below goes to this path, so it needs a reply of its own.
    server.answerJson("/api/info", R"({"code":1})");
    ASSERT_EQ(VLVersion_CreateMgr(&mgr), 0);
    // The worker sends queued records only after storing the switches: the lock record is the sign.
    ASSERT_EQ(VLVersion_PostDeviceLockInfo(mgr, "n", "SN", "t", "f", 0), 0);
    ASSERT_TRUE(server.waitForRequests("/api/info", 1));
    // Nines appear in no row, so a member that the call failed to fill would show up.
    VersionServerConfig config{9, 9, 9};
    ASSERT_EQ(VLVersion_GetServerConfig(mgr, &config), 0);
    EXPECT_EQ(config.crashReport, c.expected.crashReport) << c.answer;
    EXPECT_EQ(config.usageReport, c.expected.usageReport) << c.answer;
    EXPECT_EQ(config.deviceInfo, c.expected.deviceInfo) << c.answer;
}

// Missing switches, a "data" that is no object and a page that is not JSON all read as 0. Numbers
// lose their fraction, 3.7 giving 3, and the text "1" counts as 0. Here true counts as 1, unlike a
// "code" of true in the black-list table.
INSTANTIATE_TEST_SUITE_P(
    Table, ServerSwitches,
    ::testing::Values(
        SwitchCase{R"({"code":1,"data":{"collapse_switch":1,"report_switch":0,"device_info_switch":2}})",
                   {1, 0, 2}},
        SwitchCase{R"({"code":0,"data":{"report_switch":1}})", {0, 1, 0}},
        SwitchCase{
            R"({"code":1,"data":{"report_switch":true,"collapse_switch":"1","device_info_switch":3.7}})",
            {0, 1, 3}},
        SwitchCase{R"({"code":1,"data":[1,1,1]})", {0, 0, 0}}, SwitchCase{"<html>busy</html>", {0, 0, 0}}));

TEST_F(VersionServerTest, SwitchesReadAllOffUntilTheWorkerHasStoredTheServersValues) {
    ScriptedAnswer held;
    held.body = R"({"code":1,"data":{"collapse_switch":1,"report_switch":1,"device_info_switch":1}})";
    // Keeps the worker waiting inside its request, which makes the moment before the values are
    // stored long enough to observe.
    held.holdUntilReleased = true;
    server.answer("/api/ver/setting", held);
    ASSERT_EQ(VLVersion_CreateMgr(&mgr), 0);
    // Without this wait the zeros below might be read before the worker had asked at all; now they
    // are known to hold while the request is pending.
    ASSERT_TRUE(server.waitForRequests("/api/ver/setting", 1));
    VersionServerConfig config{9, 9, 9};
    ASSERT_EQ(VLVersion_GetServerConfig(mgr, &config), 0);
    EXPECT_EQ(config.crashReport, 0);
    EXPECT_EQ(config.usageReport, 0);
    EXPECT_EQ(config.deviceInfo, 0);
    server.release();
    // The worker stores the values on its own time after the release, so the test has to poll; a
    // single read could still see zeros.
    EXPECT_TRUE(waitUntil([&] {
        VLVersion_GetServerConfig(mgr, &config);
        return config.crashReport == 1 && config.usageReport == 1 && config.deviceInfo == 1;
    }));
}

TEST_F(VersionServerTest, AppVersionListKeepsTheServersOrderAndFillsMissingFieldsWithEmptyTexts) {
    server.answerJson("/api/ver", R"({"code":1,"data":[
        {"v":"2.1.0","desc":"New pages","bug":"fixes","full":"http://h/p.exe","size":"12345678901","md5":"abc"},
        {},
        {"v":7,"size":2048,"md5":null,"desc":"Vörla ✓"}]})");
    createManagerWithSwitches();
    VersionEntry* list = nullptr;
    int count = 0;
    ASSERT_EQ(VLVersion_GetVersionList(mgr, "Scanner", "Vörla", &list, &count), 0);
    ASSERT_EQ(count, 3);
    EXPECT_STREQ(list[0].version, "2.1.0");
    EXPECT_STREQ(list[0].desc, "New pages");
    EXPECT_STREQ(list[0].bug, "fixes");
    EXPECT_STREQ(list[0].url, "http://h/p.exe");
    // The size is sent as text and exceeds 32 bits, whose unsigned maximum is 4,294,967,295, so it
    // must be parsed and kept as a 64-bit value.
    EXPECT_EQ(list[0].size, 12345678901LL);
    EXPECT_STREQ(list[0].md5, "abc");
    // The empty object still takes up an entry, and its texts are empty strings instead of null
    // pointers, so callers can read them without a check.
    for (const char* text : {list[1].version, list[1].desc, list[1].bug, list[1].url, list[1].md5})
        EXPECT_STREQ(text, "");
    EXPECT_EQ(list[1].size, 0);
    EXPECT_STREQ(list[2].version, "") << "a number is not a version text";
    EXPECT_EQ(list[2].size, 0) << "a size sent as a number is ignored";
    EXPECT_STREQ(list[2].desc, "Vörla ✓");
    // The library provides the list and takes it back together with its count, so every check on
    // the entries has to come before this call.
    EXPECT_EQ(VLVersion_ReleaseVersionList(list, count), 0);

    auto requests = server.requestsTo("/api/ver");
    ASSERT_EQ(requests.size(), 1u);
    // The library reports the processor by its pointer size, so the expected value follows the
    // build of this test: 4 bytes mean x86. The "ö" is escaped as its two UTF-8 bytes, C3 and B6.
    std::string cpu = sizeof(void*) == 4 ? "x86" : "x64";
    EXPECT_EQ(requests[0].target, "/api/ver?app=Scanner&oem=V%C3%B6rla&cpu=" + cpu + "&sys=Windows");
}

// Driver lists share the path of application lists but send a fixed app name and the device type,
// without oem, cpu or sys.
TEST_F(VersionServerTest, DriverVersionListAsksForTheDeviceType) {
    server.answerJson("/api/ver", R"({"code":1,"data":[{"v":"1.0.3","size":" -5x"}]})");
    createManagerWithSwitches();
    VersionEntry* list = nullptr;
    int count = 0;
    ASSERT_EQ(VLVersion_GetDriverVersionList(mgr, "R700 Pro", &list, &count), 0);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(list[0].version, "1.0.3");
    // Size texts are read leniently: the leading space is skipped, the sign is kept and reading
    // stops at the "x", so " -5x" gives -5.
    EXPECT_EQ(list[0].size, -5);
    EXPECT_EQ(VLVersion_ReleaseVersionList(list, count), 0);
    auto requests = server.requestsTo("/api/ver");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/api/ver?app=Driver&dev_type=R700%20Pro");
}

class VersionListFailure : public VersionServerTest, public ::testing::WithParamInterface<const char*> {};

// Both list functions ask the same path, so one scripted reply serves the two calls. The outputs
// start as the address of a local entry and -4, values no call would produce, which shows that
// failure writes neither. An empty "data" array counts as failure too, not as a list of zero
// entries.
TEST_P(VersionListFailure, AnswersOneAndLeavesTheOutputsUntouched) {
    server.answerJson("/api/ver", GetParam());
    createManagerWithSwitches();
    VersionEntry sentinel{};
    VersionEntry* list = &sentinel;
    int count = -4;
    EXPECT_EQ(VLVersion_GetVersionList(mgr, "Scanner", "Vorla", &list, &count), 1);
    EXPECT_EQ(VLVersion_GetDriverVersionList(mgr, "R700", &list, &count), 1);
    EXPECT_EQ(list, &sentinel);
    EXPECT_EQ(count, -4);
}

INSTANTIATE_TEST_SUITE_P(Table, VersionListFailure,
                         ::testing::Values(R"({"code":1,"data":[]})", R"({"code":0,"data":[{"v":"1.0"}]})",
                                           R"({"code":1,"data":{"v":"1.0"}})", R"({"code":1})", "[]"));

// No answer at all is told apart from an answer that refuses, so that a caller can say to check the
// network.
// The managers read the test's private registry file.
class VersionServerUnreachable : public PrivateFoldersTest {};
class VersionServerSilent : public PrivateFoldersTest {};

TEST_F(VersionServerUnreachable, RequestsAnswerUnreachableWhenNobodyListens) {
    pointLibraryAt("http://127.0.0.1:1"); // nothing listens on port 1 of the loopback
    VersionMgr mgr = nullptr;
    ASSERT_EQ(VLVersion_CreateMgr(&mgr), 0);
    int inList = 5;
    EXPECT_EQ(VLVersion_BlackListCheck(mgr, "SN", &inList), VL_SERVER_UNREACHABLE);
    // The flag is reset to 0 even though no answer came, whereas the list pointer further down
    // keeps its initial value.
    EXPECT_EQ(inList, 0);
    EXPECT_EQ(VLVersion_PostInstallInfo(mgr, "Scanner", "Vorla", "d"), VL_SERVER_UNREACHABLE);
    EXPECT_EQ(VLVersion_PostUserFeedback(mgr, "Scanner", "Vorla", "feedback", "text", "mail"),
              VL_SERVER_UNREACHABLE);
    VersionEntry* list = nullptr;
    int count = 0;
    EXPECT_EQ(VLVersion_GetDriverVersionList(mgr, "R5393/", &list, &count), VL_SERVER_UNREACHABLE);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(VLVersion_DestroyMgr(mgr), 0);
}

TEST_F(VersionServerSilent, ARequestAndTheManagersEndAreBoundedByTheTimeLimit) {
    SilentServer silent;
    pointLibraryAt(silent.address());
    // The address and the limit are set before the manager is created, because its worker sends
    // the switch request on its own and must already be bound by both.
    useShortTimeLimit();
    VersionMgr mgr = nullptr;
    ASSERT_EQ(VLVersion_CreateMgr(&mgr), 0);
    int inList = 5;
    EXPECT_EQ(VLVersion_BlackListCheck(mgr, "SN", &inList), VL_SERVER_UNREACHABLE);
    VersionEntry* list = nullptr;
    int count = 0;
    // Running out of time gives the same result as a refused connection, so callers handle one
    // code for both.
    EXPECT_EQ(VLVersion_GetVersionList(mgr, "Scanner", "Vorla", &list, &count), VL_SERVER_UNREACHABLE);
    // The worker's switch request meets the same limit, so the manager can end.
    EXPECT_EQ(VLVersion_DestroyMgr(mgr), 0);
}

} // namespace

namespace {

// Joins the contents of the files in the log folder whose names contain ".log". The order is
// whatever readdir yields, so the result suits searching but not checking a sequence. It is empty
// if the folder cannot be found or opened.
std::string todaysInfoLog() {
    char folder[4096] = {};
    // The path is later joined to file names without a separator, so it has to end with one.
    if (VLBase_GetLogFilePath(folder, sizeof folder) != 0) return {};
    std::string all;
    if (DIR* dir = opendir(folder)) {
        while (dirent* entry = readdir(dir))
            if (std::strstr(entry->d_name, ".log")) all += readWholeFile(std::string(folder) + entry->d_name);
        closedir(dir);
    }
    return all;
}

TEST_F(VersionServerTest, AnswersAndTransferErrorsAreWrittenToTheInfoLog) {
    server.answerJson("/api/check", R"({"code":1,"data":"logged answer"})");
    createManagerWithSwitches();
    int inList = 0;
    ASSERT_EQ(VLVersion_BlackListCheck(mgr, "SN", &inList), 0);
    // The parent folder "missing" is never created, so the target file cannot be opened. Nobody
    // listens at the download address either, yet 4 is expected, so the file error takes
    // precedence over the connection error.
    std::string missingFolder = newTempFolder() + "/missing/pkg.bin";
    EXPECT_EQ(VLVersion_HttpDownload(mgr, "http://127.0.0.1:1/p", missingFolder.c_str(), nullptr, nullptr),
              4);
    // Redirects a manager that already exists: the next request fails to connect, so the address
    // is looked up again after creation.
    setenv("VLVERSION_SERVER", "http://127.0.0.1:1", 1);
    EXPECT_EQ(VLVersion_BlackListCheck(mgr, "SN", &inList), VL_SERVER_UNREACHABLE);

    std::string log = todaysInfoLog();
    EXPECT_NE(log.find(R"(str_json={"code":1,"data":"logged answer"})"), std::string::npos) << log;
    EXPECT_NE(log.find("HttpDownload: Create File Fail " + missingFolder), std::string::npos) << log;
    // Checks just the fixed prefix, since the error text behind it comes from libcurl and may
    // vary.
    EXPECT_NE(log.find("curl_easy_perform() failed: "), std::string::npos) << log;
}

} // namespace
