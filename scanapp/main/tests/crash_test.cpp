// A crash of the scanning application leaves crash.dmp in the log folder and posts it to the
// version server (a loopback server of the test's own).
#include "FakeVersionServer.h"

#include <VLBase.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>
#include <private_user_folders.h>

#include <string>

namespace {

// The child program and its folders live in the test's private folders.
class Crash : public PrivateFoldersTest {};

TEST_F(Crash, ChildLeavesItsDumpAndPostsIt) {
    FakeVersionServer server;
    server.answerJson("/api/coollapse/upload", R"({"code":1,"data":{"url":"http://h/d/crash.dmp"}})");
    folders.set("VLVERSION_SERVER", server.address().c_str());
    // The program's folder: the crashing program and the version library beside it.
    const QString folder = QDir::tempPath() + "/program";
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VL_CRASH_CHILD), folder + "/crash_child"));
    ASSERT_TRUE(QFile::link(QStringLiteral(VL_PROGRAM_DIR "/libVLVersion.so"), folder + "/libVLVersion.so"));

    QProcess child;
    child.start(folder + "/crash_child", QStringList());
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    // The log folder of a program is named after it: <data>/crash_child/Log/.
    const QString dump = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + "/crash_child/Log/crash.dmp";
    ASSERT_TRUE(QFile::exists(dump)) << dump.toStdString();
    EXPECT_GT(QFile(dump).size(), 0);

    ASSERT_TRUE(server.waitForRequests("/api/coollapse/upload", 1));
    ASSERT_TRUE(server.waitForRequests("/api/recode", 1));
    bool crashRecord = false;
    for (const RecordedRequest& request : server.requestsTo("/api/recode"))
        if (request.body.find("\"crashaddress\":\"0x") != std::string::npos) crashRecord = true;
    EXPECT_TRUE(crashRecord);
}

} // namespace
