// The scanning application ends promptly once its window has closed, even when the version server
// accepts its records and never answers them.
#include "FakeVersionServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>
#include <private_user_folders.h>

namespace {

// The child program and its folders live in the test's private folders.
class Exit : public PrivateFoldersTest {};

TEST_F(Exit, IsNotHeldByRecordsTheServerNeverAnswers) {
    FakeVersionServer server;
    ScriptedAnswer held;
    held.body = R"({"code":1})";
    held.holdUntilReleased = true;
    server.answer("/api/behaviors", held);
    folders.set("VLVERSION_SERVER", server.address().c_str());
    folders.set("VLVERSION_TIMEOUT_MS",
                nullptr); // the program's own time limit, far longer than the bound below
    // The program's folder: the program and the version library beside it.
    const QString folder = QDir::tempPath() + "/program";
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VL_EXIT_CHILD), folder + "/exit_child"));
    ASSERT_TRUE(QFile::link(QStringLiteral(VL_PROGRAM_DIR "/libVLVersion.so"), folder + "/libVLVersion.so"));

    QProcess child;
    child.start(folder + "/exit_child", QStringList());
    ASSERT_TRUE(child.waitForStarted());
    QByteArray output;
    while (!output.contains("closed") && child.waitForReadyRead(60000))
        output += child.readAllStandardOutput();
    ASSERT_TRUE(output.contains("closed")) << output.toStdString();
    QElapsedTimer sinceClosed;
    sinceClosed.start();
    EXPECT_TRUE(server.waitForRequests("/api/behaviors", 1)) << "the opening record waits for its answer";
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_LT(sinceClosed.elapsed(), 5000) << "a closed window's program ends promptly";
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
    server.release();
}

} // namespace
