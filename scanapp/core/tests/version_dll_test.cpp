// The run-time binding against stand-in libraries and against the real library talking to a
// loopback version server.
#include "VersionDll.h"

#include "CoreTestSupport.h"
#include "FakeVersionServer.h"

#include <gtest/gtest.h>
#include <private_user_folders.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

class VersionBinding : public PrivateFoldersTest {
protected:
    void SetUp() override {
        // A new folder for each test keeps one test's calls out of another's journal. The fixture
        // only names the file and does not create it.
        journal = newFolder() + QStringLiteral("journal.txt");
        ::setenv("FAKE_VERSION_JOURNAL", journal.toUtf8().constData(), 1);
    }
    void TearDown() override { ::unsetenv("FAKE_VERSION_JOURNAL"); }
    std::string calls() const { return readFileBytes(journal); }

    QString journal;
};

// Every forwarder of an unloaded binding answers 1.
void expectEveryForwarderFails(VersionDll& binding) {
    // These start at null and zero and are handed over by address. The binding must be unloaded
    // when it gets here, as a loaded one answers 0 to the same calls.
    VersionEntry* list = nullptr;
    int count = 0;
    char buffer[32] = {};
    int compared = 0;
    EXPECT_EQ(binding.GetVersionList("Scanner", "Vorla", &list, &count), 1);
    EXPECT_EQ(binding.ReleaseVersionList(nullptr, 0), 1);
    EXPECT_EQ(binding.GetCurrVersion("Scanner", "Vorla", buffer, sizeof(buffer)), 1);
    EXPECT_EQ(binding.CompareVersion("1.0", "2.0", &compared), 1);
    EXPECT_EQ(binding.HttpDownload("http://127.0.0.1:9/x", "/tmp/x", nullptr, nullptr), 1);
    EXPECT_EQ(binding.PostCrashInfo("Scanner", "Vorla", "crash", "/tmp/crash.dmp", "0x1"), 1);
    EXPECT_EQ(binding.PostUserFeedback("Scanner", "Vorla", "d", "f", "c"), 1);
    EXPECT_EQ(binding.PostUserOpenInfo("Scanner", "Vorla"), 1);
    EXPECT_EQ(binding.PostUserCloseInfo("Scanner", "Vorla"), 1);
    EXPECT_EQ(binding.PostUserLoginInfo("Scanner", "Vorla"), 1);
    EXPECT_EQ(binding.PostUserLogoutInfo("Scanner", "Vorla"), 1);
}

TEST_F(VersionBinding, WithoutTheLibraryStaysUnloadedAndEveryCallAnswers1) {
    VersionDll binding(folders.tmp() + "libVLVersion.so");
    EXPECT_FALSE(binding.isLoaded());
    expectEveryForwarderFails(binding);
    // A retry after the failed load in the constructor fails as well, since the file is still
    // absent.
    EXPECT_EQ(binding.load(), 1);
}

TEST_F(VersionBinding, ALibraryMissingOneExportIsUnloadedAsIfMissing) {
    {
        VersionDll binding(FAKE_VERSION_WITHOUT_LOCK_INFO);
        EXPECT_FALSE(binding.isLoaded());
        expectEveryForwarderFails(binding);
    }
    // The scope above has closed, so the binding's destructor has run too and has left no line
    // either.
    EXPECT_EQ(calls(), "") << "no manager is created before every export is bound";
}

TEST_F(VersionBinding, ALibraryWhoseManagerFailsIsUnloaded) {
    {
        VersionDll binding(FAKE_VERSION_NO_MANAGER);
        EXPECT_FALSE(binding.isLoaded());
        expectEveryForwarderFails(binding);
    }
    // CreateMgr stands alone: the manager that failed is not destroyed, neither when the load is
    // given up nor when the binding goes.
    EXPECT_EQ(calls(), "CreateMgr\n");
}

TEST_F(VersionBinding, ForwardsWithItsManagerAndDestroysItOnce) {
    {
        VersionDll binding(FAKE_VERSION_COMPLETE);
        ASSERT_TRUE(binding.isLoaded());
        // 1 does not mean that the binding is unloaded: load() answers it for a failed load and
        // for a repeated one. The forwarders below still work, and the journal holds a single
        // CreateMgr.
        EXPECT_EQ(binding.load(), 1) << "loading twice changes nothing";
        VersionEntry* list = nullptr;
        int count = 0;
        EXPECT_EQ(binding.GetVersionList("Scanner", "Vorla", &list, &count), 0);
        EXPECT_EQ(binding.ReleaseVersionList(list, count), 0);
        EXPECT_EQ(binding.PostUserOpenInfo("Scanner", "Vorla"), 0);
        EXPECT_EQ(binding.PostUserCloseInfo("Scanner", "Vorla"), 0);
        EXPECT_EQ(binding.PostUserLoginInfo("Scanner", "Vorla"), 0);
        EXPECT_EQ(binding.PostUserLogoutInfo("Scanner", "Vorla"), 0);
        EXPECT_EQ(binding.PostCrashInfo("Scanner", "Vorla", "crash", "/tmp/crash.dmp", "0x1"), 0);
        EXPECT_EQ(binding.PostUserFeedback("Scanner", "Vorla", "d", "f", "c"), 0);
        EXPECT_EQ(binding.HttpDownload("http://127.0.0.1:9/x", "/tmp/x", nullptr, nullptr), 0);
        char version[16] = {};
        EXPECT_EQ(binding.GetCurrVersion("Scanner", "Vorla", version, sizeof(version)), 0);
        EXPECT_STREQ(version, "1.2.3.4");
        int compared = 0;
        EXPECT_EQ(binding.CompareVersion("1.0", "2.0", &compared), 0);
        // The return value is only the status; the order comes back through the pointer. Since
        // compared started at 0, the -1 for "1.0" against "2.0" must have been written by the
        // call.
        EXPECT_EQ(compared, -1);
    }
    // Read after the scope, because DestroyMgr is written only when the binding goes.
    // ReleaseVersionList and CompareVersion were called above but leave no line in this journal,
    // so their absence here is expected.
    EXPECT_EQ(calls(), "CreateMgr\nGetVersionList\nPostUserOpenInfo\nPostUserCloseInfo\nPostUserLoginInfo\n"
                       "PostUserLogoutInfo\nPostCrashInfo\nPostUserFeedback\nHttpDownload\nGetCurrVersion\n"
                       "DestroyMgr\n");
}

TEST_F(VersionBinding, LoadedLaterMakesNoManagerUntilItsLoadAndThenForwards) {
    {
        // The tag constructor takes the path but loads nothing, so until load() this binding
        // behaves just like one whose library is missing.
        VersionDll binding(VersionDll::LoadLater{}, FAKE_VERSION_COMPLETE);
        EXPECT_FALSE(binding.isLoaded());
        expectEveryForwarderFails(binding);
        EXPECT_EQ(calls(), "") << "no manager before the load";
        EXPECT_EQ(binding.load(), 0);
        EXPECT_TRUE(binding.isLoaded());
        EXPECT_EQ(binding.load(), 1) << "loading twice changes nothing";
        EXPECT_EQ(binding.PostUserOpenInfo("Scanner", "Vorla"), 0);
    }
    EXPECT_EQ(calls(), "CreateMgr\nPostUserOpenInfo\nDestroyMgr\n");
}

TEST(VersionBindingOfTheRealLibrary, UserOpenAndCloseRecordsReachTheServer) {
    FakeVersionServer server;
    // The answer is set up before the library is loaded, so it is there for the first record to
    // arrive.
    server.answerJson("/api/behaviors", R"({"code":1})");
    ::setenv("VLVERSION_SERVER", server.address().c_str(), 1);
    {
        VersionDll binding(VLVERSION_LIBRARY);
        ASSERT_TRUE(binding.isLoaded());
        // The manager asks for the server's switches first; until they are in, user records are refused.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The loop stops at the first 0, so one open record is accepted however many tries were
        // refused. The post comes before the clock check, so it is tried at least once, and
        // running out of time leaves opened nonzero for the assertion below.
        int opened = 1;
        while ((opened = binding.PostUserOpenInfo("Scanner", "Vorla")) != 0 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_EQ(opened, 0);
        EXPECT_EQ(binding.PostUserCloseInfo("Scanner", "Vorla"), 0);
    } // destroying the manager sends what is queued
    // The requests are read only after the binding is gone; inside the scope the records could
    // still be queued. Exactly two are expected, so a refused try must not reach the server.
    const std::vector<RecordedRequest> records = server.requestsTo("/api/behaviors");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_NE(records[0].body.find(R"("power_on":1,"power_off":0)"), std::string::npos) << records[0].body;
    EXPECT_NE(records[1].body.find(R"("power_on":0,"power_off":1)"), std::string::npos) << records[1].body;
    ::setenv("VLVERSION_SERVER", "http://127.0.0.1:9", 1);
}

TEST(VersionBindingOfTheRealLibrary, TheDefaultPathIsBesideTheProgram) {
    const std::string path = VersionDll::defaultLibraryPath();
    // The size check comes first because path.size() - 15 is unsigned: a shorter path would wrap
    // round to a huge position and substr would throw. 15 is the length of "libVLVersion.so".
    ASSERT_GE(path.size(), 15u);
    EXPECT_EQ(path.substr(path.size() - 15), "libVLVersion.so");
    // Folder and file name must be joined by a single slash.
    EXPECT_EQ(path.find("//"), std::string::npos);
}

} // namespace
