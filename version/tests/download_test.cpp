/*
 * Downloads from the scripted server and checks the result code, the file left on disk and the
 * progress calls together. The fixture brings up a manager with its switches and a fresh folder,
 * and download() joins the server's address to a path. What remains in the folder depends on how
 * the transfer ended: a broken one keeps the bytes that came, an HTTP error removes the target,
 * and an unreachable address leaves an empty file.
 */
#include "TestEnvironment.h"

#include <vector>

namespace {

std::string packageBytes(size_t size) {
    std::string bytes(size, '\0');
    // Multiplying by 131 alone would repeat after 256 bytes; adding i / 977 shifts the pattern, so
    // a lost or misplaced block shows up in the comparison. Byte 2 is 262 & 0xFF = 6.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + i / 977) & 0xFF);
    return bytes;
}

struct ProgressLog {
    std::vector<std::pair<int64_t, int64_t>> calls; // (total, now)
    // The default of -1 never aborts; otherwise the transfer is aborted at the first call whose
    // byte count reaches this value.
    int64_t abortAtOrAfter = -1;
    int sentinel = 0x5eed;
};

int recordProgress(int64_t total, int64_t now, void* param) {
    auto* log = static_cast<ProgressLog*>(param);
    EXPECT_EQ(log->sentinel, 0x5eed) << "the parameter is passed through unchanged";
    log->calls.emplace_back(total, now);
    // A result other than 0 asks the library to abort. With a threshold of 1, a call reporting 0
    // bytes lets the transfer go on and the first one with data stops it.
    return log->abortAtOrAfter >= 0 && now >= log->abortAtOrAfter ? 1 : 0;
}

class Download : public VersionServerTest {
protected:
    void SetUp() override {
        VersionServerTest::SetUp();
        createManagerWithSwitches();
        folder = newTempFolder();
    }

    int download(const std::string& path, const std::string& target, ProgressLog* log) {
        std::string url = server.address() + path;
        // Without a log the function is null as well, so recordProgress never gets a null
        // parameter to dereference.
        return VLVersion_HttpDownload(mgr, url.c_str(), target.c_str(), log ? recordProgress : nullptr, log);
    }

    std::string folder;
};

TEST_F(Download, WritesTheWholeBodyAndReportsProgressUpToTheAnnouncedSize) {
    std::string package = packageBytes(300 * 1024);
    server.answer("/files/pkg.bin", {200, package, "application/octet-stream"});
    ProgressLog log;
    ASSERT_EQ(download("/files/pkg.bin", folder + "/pkg.bin", &log), 0);
    EXPECT_EQ(readWholeFile(folder + "/pkg.bin"), package);
    ASSERT_FALSE(log.calls.empty());
    EXPECT_EQ(log.calls.back().first, static_cast<int64_t>(package.size()));
    EXPECT_EQ(log.calls.back().second, static_cast<int64_t>(package.size()));
    // Neighbouring calls may repeat a byte count but must not go back.
    for (size_t i = 1; i < log.calls.size(); ++i)
        EXPECT_GE(log.calls[i].second, log.calls[i - 1].second);
    auto requests = server.requestsTo("/files/pkg.bin");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].header("Accept-Language"), "") << "the download sends no header lines of its own";
}

TEST_F(Download, WithoutAProgressFunctionStillCompletes) {
    server.answer("/files/small.bin", {200, "tiny package", "application/octet-stream"});
    ASSERT_EQ(download("/files/small.bin", folder + "/small.bin", nullptr), 0);
    EXPECT_EQ(readWholeFile(folder + "/small.bin"), "tiny package");
}

TEST_F(Download, AbortedByTheProgressFunctionAnswersFailureAndKeepsThePartialFile) {
    std::string package = packageBytes(256 * 1024);
    ScriptedAnswer stalling{200, package, "application/octet-stream"};
    // The server holds back the last 192 KB of 256, so the file cannot be complete before the
    // abort takes effect.
    stalling.stallAfterBytes = 64 * 1024;
    server.answer("/files/pkg.bin", stalling);
    ProgressLog log;
    log.abortAtOrAfter = 1;
    ASSERT_EQ(download("/files/pkg.bin", folder + "/pkg.bin", &log), 1);
    ASSERT_TRUE(fileExists(folder + "/pkg.bin"));
    std::string partial = readWholeFile(folder + "/pkg.bin");
    EXPECT_GT(partial.size(), 0u);
    EXPECT_LT(partial.size(), package.size());
    EXPECT_EQ(partial, package.substr(0, partial.size()));
    // The total is the announced size of the package, not the part that arrived.
    EXPECT_EQ(log.calls.back().first, static_cast<int64_t>(package.size()));
}

TEST_F(Download, AServerThatStopsSendingFailsTheDownloadAfterTheStallLimit) {
    std::string package = packageBytes(128 * 1024);
    ScriptedAnswer stalling{200, package, "application/octet-stream"};
    stalling.stallAfterBytes = 1024;
    server.answer("/files/pkg.bin", stalling);
    useShortTimeLimit();
    EXPECT_EQ(download("/files/pkg.bin", folder + "/pkg.bin", nullptr), 1);
    // Exactly the 1024 bytes sent before the stall stay on disk.
    EXPECT_EQ(readWholeFile(folder + "/pkg.bin"), package.substr(0, 1024));
}

// Download is already a GoogleTest fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class DownloadErrorStatus : public Download, public ::testing::WithParamInterface<int> {};

TEST_P(DownloadErrorStatus, AnswersFailureAndLeavesNoFileBehind) {
    server.answer("/files/pkg.bin", {GetParam(), "<html>error page</html>", "text/html"});
    std::string target = folder + "/pkg.bin";
    // An older file is put there first, so the test shows that the target is removed and not
    // merely never written. The error page must not end up in it either.
    writeWholeFile(target, "an older download");
    EXPECT_EQ(download("/files/pkg.bin", target, nullptr), 1);
    EXPECT_FALSE(fileExists(target));
}

INSTANTIATE_TEST_SUITE_P(Statuses, DownloadErrorStatus, ::testing::Values(400, 403, 404, 500, 503));

// The target is opened before the server is asked: a failed open gives 4 and no request is
// recorded.
TEST_F(Download, AFileThatCannotBeCreatedAnswersFourAndAsksNothing) {
    server.answer("/files/pkg.bin", {200, "package", "application/octet-stream"});
    EXPECT_EQ(download("/files/pkg.bin", folder + "/no/such/folder/pkg.bin", nullptr), 4);
    EXPECT_TRUE(server.requestsTo("/files/pkg.bin").empty());
}

// The other side of that order: the file is already created when the connection fails, and it
// stays behind with nothing in it.
TEST_F(Download, AnUnreachableAddressAnswersFailureAndLeavesTheEmptyFile) {
    std::string target = folder + "/pkg.bin";
    EXPECT_EQ(VLVersion_HttpDownload(mgr, "http://127.0.0.1:1/pkg.bin", target.c_str(), nullptr, nullptr), 1);
    EXPECT_TRUE(fileExists(target));
    EXPECT_EQ(readWholeFile(target), "");
}

TEST_F(Download, NullAddressOrPathIsAnInvalidArgument) {
    EXPECT_EQ(VLVersion_HttpDownload(mgr, nullptr, "x", nullptr, nullptr), 3);
    EXPECT_EQ(VLVersion_HttpDownload(mgr, "http://127.0.0.1:1/", nullptr, nullptr, nullptr), 3);
}

} // namespace
