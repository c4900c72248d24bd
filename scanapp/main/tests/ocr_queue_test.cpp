// The hand-over of recognition files to worker programs: a stand-in worker script that notes its
// argument and how many workers run beside it, and the real VLOCR on one small page.
#include "OcrQueue.h"

#include "CoreTestSupport.h"

#include "VLImgFmt.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace {

// Processes events until the condition holds or a bounded time has passed.
template <class Condition>
bool waitUntil(Condition condition, int milliseconds = 60000) {
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before any events are processed, so one that already holds returns
    // at once. It runs again on every pass and once more after the loop, so it must be cheap and
    // repeatable.
    while (!condition() && timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

class OcrHandOver : public testing::Test {
protected:
    void SetUp() override {
        folder = newFolder();
        worker = folder + QStringLiteral("worker.sh");
        // Each worker makes a directory named after its process id, then counts the entries, so
        // its own is included and a lone worker notes 1. The sleep holds that directory long
        // enough for overlapping workers to see each other.
        writeFileBytes(worker, "#!/bin/sh\n"
                               "dir=$(dirname \"$0\")\n"
                               "mkdir -p \"$dir/running\" && mkdir \"$dir/running/$$\"\n"
                               "ls \"$dir/running\" | wc -l >> \"$dir/concurrency.txt\"\n"
                               "echo \"$1\" >> \"$dir/started.txt\"\n"
                               "sleep 0.2\n"
                               "rmdir \"$dir/running/$$\"\n");
        // The script is started as a program by its path, which needs the execute bit.
        QFile::setPermissions(worker, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Skipping empty parts drops the piece after the last newline, so six echoed lines give a size
    // of 6, not 7.
    QStringList lines(const char* name) const {
        return QString::fromStdString(readFileBytes(folder + QLatin1String(name)))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QString folder;
    QString worker;
};

TEST_F(OcrHandOver, StartsOneWorkerPerFileAndNeverMoreThanTheLimitAtOnce) {
    OcrQueue queue(worker, 2);
    // The lambda is connected without a context object, so it runs in whichever thread emits the
    // signal; hence the atomic.
    std::atomic<bool> finished{false};
    QObject::connect(&queue, &OcrQueue::finished, [&] { finished = true; });
    ASSERT_TRUE(queue.start());
    QStringList expected;
    for (int i = 1; i <= 6; ++i) {
        // The space in the name matters: the script notes only its first argument, so a path split
        // at the space would show up as a shortened line.
        const QString file = folder + QStringLiteral("scan %1.pdf").arg(i);
        EXPECT_TRUE(queue.post(file));
        expected << QStringLiteral("-filePath=") + file;
    }
    queue.finish();
    EXPECT_FALSE(queue.post(folder + QStringLiteral("late.pdf"))) << "posting after the end is refused";
    ASSERT_TRUE(waitUntil([&] { return finished.load(); }));
    queue.wait();
    EXPECT_FALSE(queue.isRunning());
    // Workers are processes of their own, so the end of the queue is not taken as theirs. The
    // script writes the count before the argument, so six started lines mean the six counts are
    // there too.
    ASSERT_TRUE(
        waitUntil([&] { return OcrQueue::runningWorkers() == 0 && lines("started.txt").size() == 6; }));
    QStringList started = lines("started.txt");
    // Workers running side by side may append in any order.
    started.sort();
    expected.sort();
    EXPECT_EQ(started, expected);
    const QStringList concurrency = lines("concurrency.txt");
    ASSERT_EQ(concurrency.size(), 6);
    for (const QString& running : concurrency)
        EXPECT_LE(running.trimmed().toInt(), 2);
}

TEST_F(OcrHandOver, WithoutARunningPumpNothingIsQueued) {
    OcrQueue queue(worker, 1);
    EXPECT_FALSE(queue.isRunning());
    EXPECT_FALSE(queue.post(folder + QStringLiteral("page.pdf")));
    queue.finish();
    queue.wait();
    EXPECT_TRUE(lines("started.txt").isEmpty());
}

TEST_F(OcrHandOver, AnEmptyScanEndsAtOnceAndAQueueCanRunAgain) {
    OcrQueue queue(worker, 1);
    for (int round = 0; round < 2; ++round) {
        std::atomic<int> finished{0};
        QMetaObject::Connection connection =
            QObject::connect(&queue, &OcrQueue::finished, [&] { finished.fetch_add(1); });
        ASSERT_TRUE(queue.start());
        EXPECT_FALSE(queue.start()) << "one pump at a time";
        queue.finish();
        ASSERT_TRUE(waitUntil([&] { return finished.load() == 1; }));
        queue.wait();
        // The lambda refers to this round's counter, which goes out of scope here while the queue
        // lives on into the next round.
        QObject::disconnect(connection);
    }
}

TEST_F(OcrHandOver, AWorkerThatCannotStartLosesNothingButItsFile) {
    // The missing program must not make start or post fail, and finished must still arrive.
    OcrQueue queue(folder + QStringLiteral("no-such-worker"), 1);
    std::atomic<bool> finished{false};
    QObject::connect(&queue, &OcrQueue::finished, [&] { finished = true; });
    ASSERT_TRUE(queue.start());
    EXPECT_TRUE(queue.post(folder + QStringLiteral("page.pdf")));
    queue.finish();
    EXPECT_TRUE(waitUntil([&] { return finished.load(); }));
}

TEST_F(OcrHandOver, TheDestructorHandsOverWhatWasPosted) {
    {
        OcrQueue queue(worker, 1);
        ASSERT_TRUE(queue.start());
        EXPECT_TRUE(queue.post(folder + QStringLiteral("page.pdf")));
    }
    // No finish call came before the queue's scope closed, so the noted line shows that
    // destruction alone passed the file on.
    ASSERT_TRUE(waitUntil([&] { return lines("started.txt").size() == 1; }));
}

TEST(OcrHandOverToVLOCR, TheWorkerTurnsTiffDataIntoASearchablePdf) {
    ::setenv("VLIMGPROC_OCR_LANGUAGES", "eng", 1);
    const QString file = newFolder() + QStringLiteral("VLScan001.pdf");
    ImagePtr page = makePage(2, 240, 120, true);
    const VLImgFmtSaveInfo info{100, VLIMGFMT_TIFF_LZW, 80};
    // TIFF data goes under a .pdf name, and the worker replaces it in place; the first five bytes
    // tell when that has happened.
    ASSERT_EQ(VLImgFmt_SaveImage(page.get(), VLIMGFMT_TYPE_TIFF, &info, file.toUtf8().constData()), 0);
    OcrQueue queue(QStringLiteral(VLOCR_PROGRAM), 1);
    ASSERT_TRUE(queue.start());
    ASSERT_TRUE(queue.post(file));
    queue.finish();
    queue.wait();
    EXPECT_TRUE(waitUntil([&] { return readFileBytes(file).substr(0, 5) == "%PDF-"; }, 120000));
    // The count is static, so it can be asked apart from a queue; waiting for 0 keeps the worker
    // from outliving the test.
    EXPECT_TRUE(waitUntil([&] { return OcrQueue::runningWorkers() == 0; }, 120000));
}

} // namespace
