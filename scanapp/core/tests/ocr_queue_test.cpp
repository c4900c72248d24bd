// The hand-over of recognition files to worker programs: a stand-in worker script that notes its
// argument and how many workers run beside it, stand-ins that fail or are killed, and the real VLOCR on
// one small page.
#include "OcrQueue.h"

#include "CoreTestSupport.h"

#include "VLImgFmt.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <thread>

#include <signal.h>
#include <unistd.h>

namespace {

class OcrHandOver : public testing::Test {
protected:
    void SetUp() override {
        folder = newFolder();
        worker = folder + QStringLiteral("worker.sh");
        writeFileBytes(worker, "#!/bin/sh\n"
                               "dir=$(dirname \"$0\")\n"
                               "mkdir -p \"$dir/running\" && mkdir \"$dir/running/$$\"\n"
                               "ls \"$dir/running\" | wc -l >> \"$dir/concurrency.txt\"\n"
                               "echo \"$1\" >> \"$dir/started.txt\"\n"
                               "sleep 0.2\n"
                               "rmdir \"$dir/running/$$\"\n");
        QFile::setPermissions(worker, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QStringList lines(const char* name) const {
        return QString::fromStdString(readFileBytes(folder + QLatin1String(name)))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QString folder;
    QString worker;
};

TEST_F(OcrHandOver, StartsOneWorkerPerFileAndNeverMoreThanTheLimitAtOnce) {
    OcrQueue queue(worker, 2);
    std::atomic<bool> finished{false};
    QObject::connect(&queue, &OcrQueue::finished, [&] { finished = true; });
    ASSERT_TRUE(queue.start());
    QStringList expected;
    for (int i = 1; i <= 6; ++i) {
        const QString file = folder + QStringLiteral("scan %1.pdf").arg(i);
        EXPECT_TRUE(queue.post(file));
        expected << QStringLiteral("-filePath=") + file;
    }
    queue.finish();
    EXPECT_FALSE(queue.post(folder + QStringLiteral("late.pdf"))) << "posting after the end is refused";
    ASSERT_TRUE(waitUntil([&] { return finished.load(); }));
    queue.wait();
    EXPECT_FALSE(queue.isRunning());
    ASSERT_TRUE(
        waitUntil([&] { return OcrQueue::runningWorkers() == 0 && lines("started.txt").size() == 6; }));
    QStringList started = lines("started.txt");
    started.sort();
    expected.sort();
    EXPECT_EQ(started, expected);
    const QStringList concurrency = lines("concurrency.txt");
    ASSERT_EQ(concurrency.size(), 6);
    for (const QString& running : concurrency)
        EXPECT_LE(running.trimmed().toInt(), 2);
}

// Children of this process that have ended but were not reaped, from /proc's own account of each
// process (state and parent in /proc/<pid>/stat).
int zombieChildren() {
    int zombies = 0;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        entry.toInt(&number);
        if (!number) continue;
        std::ifstream stat("/proc/" + entry.toStdString() + "/stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const size_t name = line.rfind(')'); // the program name may hold spaces and parentheses
        if (name == std::string::npos) continue;
        std::istringstream fields(line.substr(name + 1));
        char state = 0;
        long parent = 0;
        fields >> state >> parent;
        if (state == 'Z' && parent == static_cast<long>(::getpid())) ++zombies;
    }
    return zombies;
}

// A batch whose stand-in workers end in every way a worker can end.
TEST_F(OcrHandOver, EveryWorkerIsReapedAndTheBatchCountsTheFilesNotRecognised) {
    writeFileBytes(worker, "#!/bin/sh\n"
                           "case \"$1\" in\n"
                           "*fails*) exit 3 ;;\n"
                           "*killed*) kill -9 $$ ;;\n"
                           "*ended*) kill -TERM $$ ;;\n"
                           "esac\n"
                           "exit 0\n");
    // The files the workers were given, planted with the scan's pages: a failing worker touches none.
    QStringList files;
    for (const char* kind : {"good", "fails", "killed", "good", "ended", "good", "fails", "good", "good",
                             "good", "good", "good"}) {
        files << folder + QStringLiteral("scan %1 %2.pdf").arg(files.size() + 1).arg(QLatin1String(kind));
        writeFileBytes(files.back(), "II*\0 pages of " + files.back().toStdString());
    }
    OcrQueue queue(worker, 4);
    std::atomic<int> handedOver{0}, reports{0}, failed{-1}, total{-1};
    QObject::connect(&queue, &OcrQueue::finished, [&] { handedOver.fetch_add(1); });
    QObject::connect(&queue, &OcrQueue::recognitionFinished, [&](int failedFiles, int allFiles) {
        EXPECT_EQ(handedOver.load(), 1) << "the hand-over ends first";
        failed = failedFiles;
        total = allFiles;
        reports.fetch_add(1);
    });
    ASSERT_TRUE(queue.start());
    for (const QString& file : files)
        ASSERT_TRUE(queue.post(file));
    queue.finish();
    ASSERT_TRUE(waitUntil([&] { return reports.load() == 1; }));
    queue.wait();
    EXPECT_EQ(failed.load(), 4);
    EXPECT_EQ(total.load(), 12);
    EXPECT_EQ(OcrQueue::runningWorkers(), 0);
    EXPECT_EQ(zombieChildren(), 0) << "every ended worker is reaped";
    for (const QString& file : files)
        EXPECT_EQ(readFileBytes(file), "II*\0 pages of " + file.toStdString());
    QCoreApplication::processEvents();
    EXPECT_EQ(reports.load(), 1) << "one report per batch";
    // The planted files hold no pages a reader can take: they are left as they are, and said so.
    EXPECT_EQ(
        OcrQueue::failedFilesText({OcrQueue::unrecognisedFileNote(files[1], OcrQueue::Kept::AsItWas, {}),
                                   OcrQueue::unrecognisedFileNote(files[2], OcrQueue::Kept::AsItWas, {})}),
        "Text recognition failed for 2 scanned files: scan 2 fails.pdf keeps its scanned pages; "
        "scan 3 killed.pdf keeps its scanned pages");
    EXPECT_TRUE(OcrQueue::failedFilesText({}).isEmpty());
}

TEST_F(OcrHandOver, WorkersThatEndAfterTheQueueIsGoneAreReapedAndReportNothing) {
    writeFileBytes(worker, "#!/bin/sh\nsleep 0.3\nexit 1\n");
    std::atomic<int> reports{0};
    {
        OcrQueue queue(worker, 2);
        QObject::connect(&queue, &OcrQueue::recognitionFinished, [&](int, int) { reports.fetch_add(1); });
        ASSERT_TRUE(queue.start());
        EXPECT_TRUE(queue.post(folder + QStringLiteral("a.pdf")));
        EXPECT_TRUE(queue.post(folder + QStringLiteral("b.pdf")));
    }
    ASSERT_TRUE(waitUntil([&] { return OcrQueue::runningWorkers() == 0; }));
    EXPECT_EQ(zombieChildren(), 0);
    EXPECT_EQ(reports.load(), 0);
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
        QObject::disconnect(connection);
    }
}

// A file whose recognition failed holds the TIFF data of its two scanned pages. Named as a PDF or
// OFD it becomes one, of its pictures (pdfinfo, a reader of its own, reads the PDF); under a name no
// picture writer takes (RTF) it is renamed to the first free ".tif" name, past the user's file of
// that name; a file with no pages a reader can take is left as it is. The user's files stay as
// they were.
struct UnrecognisedFileCase {
    const char* name;
    OcrQueue::Kept kept;
    const char* keptAs;
    const char* note;
    bool readable = true;
};

void PrintTo(const UnrecognisedFileCase& c, std::ostream* os) {
    *os << c.name << " kept as " << c.keptAs;
}

class UnrecognisedFile : public OcrHandOver, public testing::WithParamInterface<UnrecognisedFileCase> {};

TEST_P(UnrecognisedFile, BecomesWhatItsNameSays) {
    const UnrecognisedFileCase& c = GetParam();
    const QString file = folder + QString::fromLatin1(c.name);
    const std::string planted("the user's own file\0\xff", 21);
    writeFileBytes(folder + QStringLiteral("scan.tif"), planted);
    writeFileBytes(folder + QStringLiteral("scan (2).tif"), planted);
    if (c.readable) {
        VLImgFmtWriter writer = nullptr;
        ASSERT_EQ(VLImgFmt_OpenImageWriter(file.toLocal8Bit().constData(), VLIMGFMT_TYPE_TIFF, &writer),
                  VL_OK);
        for (uint32_t width : {120u, 140u}) {
            ImagePtr page = makePage(3, width, 90, true);
            ASSERT_EQ(VLImgFmt_SaveImageToWriter(writer, page.get(), nullptr), VL_OK);
        }
        ASSERT_EQ(VLImgFmt_CloseImageWriter(writer), VL_OK);
    } else {
        writeFileBytes(file, "II*\0 no pages");
    }
    QString renamedTo;
    EXPECT_EQ(OcrQueue::settleUnrecognisedFile(file, &renamedTo), c.kept);
    const QString kept = folder + QString::fromLatin1(c.keptAs);
    EXPECT_EQ(renamedTo, c.kept == OcrQueue::Kept::RenamedToTiff ? kept : QString());
    EXPECT_EQ(OcrQueue::unrecognisedFileNote(file, c.kept, renamedTo).toStdString(), c.note);
    if (c.readable) {
        EXPECT_EQ(pageWidths(kept).size(), 2u);
        if (kept.endsWith(QLatin1String(".pdf"))) {
            const std::string command = "pdfinfo '" + kept.toStdString() + "' 2>&1";
            FILE* pdfinfo = ::popen(command.c_str(), "r");
            ASSERT_NE(pdfinfo, nullptr);
            char buffer[8192] = "";
            const size_t got = std::fread(buffer, 1, sizeof buffer - 1, pdfinfo);
            buffer[got] = '\0';
            EXPECT_EQ(::pclose(pdfinfo), 0) << buffer;
            EXPECT_NE(std::string(buffer).find("Pages:           2"), std::string::npos) << buffer;
        }
    }
    EXPECT_EQ(readFileBytes(folder + QStringLiteral("scan.tif")), planted);
    EXPECT_EQ(readFileBytes(folder + QStringLiteral("scan (2).tif")), planted);
    EXPECT_EQ(QFileInfo::exists(file), c.kept != OcrQueue::Kept::RenamedToTiff);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnrecognisedFile,
    testing::Values(UnrecognisedFileCase{"scan.pdf", OcrQueue::Kept::AsImageDocument, "scan.pdf",
                                         "scan.pdf holds the scanned pages without text"},
                    UnrecognisedFileCase{"scan.ofd", OcrQueue::Kept::AsImageDocument, "scan.ofd",
                                         "scan.ofd holds the scanned pages without text"},
                    UnrecognisedFileCase{"scan.rtf", OcrQueue::Kept::RenamedToTiff, "scan (1).tif",
                                         "scan.rtf was renamed to scan (1).tif"},
                    UnrecognisedFileCase{"scan.pdf", OcrQueue::Kept::AsItWas, "scan.pdf",
                                         "scan.pdf keeps its scanned pages", false}),
    [](const testing::TestParamInfo<UnrecognisedFileCase>& info) {
        return std::to_string(info.index) + "_" +
               std::string(info.param.keptAs).substr(std::string(info.param.keptAs).rfind('.') + 1);
    });

TEST_F(OcrHandOver, AWorkerThatCannotStartLosesNothingButItsFile) {
    OcrQueue queue(folder + QStringLiteral("no-such-worker"), 1);
    std::atomic<bool> finished{false};
    std::atomic<int> failed{-1};
    QObject::connect(&queue, &OcrQueue::finished, [&] { finished = true; });
    QObject::connect(&queue, &OcrQueue::recognitionFinished,
                     [&](int failedFiles, int) { failed = failedFiles; });
    ASSERT_TRUE(queue.start());
    EXPECT_TRUE(queue.post(folder + QStringLiteral("page.pdf")));
    queue.finish();
    EXPECT_TRUE(waitUntil([&] { return finished.load() && failed.load() == 1; }));
}

TEST_F(OcrHandOver, TheDestructorHandsOverWhatWasPosted) {
    {
        OcrQueue queue(worker, 1);
        ASSERT_TRUE(queue.start());
        EXPECT_TRUE(queue.post(folder + QStringLiteral("page.pdf")));
    }
    ASSERT_TRUE(waitUntil([&] { return lines("started.txt").size() == 1; }));
}

// A file counts as being recognised from its post until its worker ends, also while it waits for a
// free worker and after the pump has ended; a worker that cannot start ends its file at once.
TEST_F(OcrHandOver, AFileIsBeingRecognisedFromItsPostUntilItsWorkerEnds) {
    // Each worker runs until the test releases its file.
    writeFileBytes(worker, "#!/bin/sh\n"
                           "f=\"${1#-filePath=}\"\n"
                           ": > \"$f.started\"\n"
                           "while [ ! -e \"$f.go\" ]; do sleep 0.02; done\n");
    const QString a = folder + QStringLiteral("a.pdf");
    const QString b = folder + QStringLiteral("b.pdf");
    OcrQueue queue(worker, 1);
    QStringList ended;
    QObject::connect(
        &queue, &OcrQueue::fileRecognitionEnded, &queue, [&](const QString& file) { ended << file; },
        Qt::QueuedConnection);
    EXPECT_FALSE(queue.isRecognising(a)) << "nothing posted yet";
    ASSERT_TRUE(queue.start());
    ASSERT_TRUE(queue.post(a));
    ASSERT_TRUE(queue.post(b));
    queue.finish();
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(a + ".started"); }));
    EXPECT_TRUE(queue.isRecognising(a));
    EXPECT_TRUE(queue.isRecognising(b)) << "waiting for a free worker";
    EXPECT_FALSE(queue.isRecognising(folder + QStringLiteral("c.pdf")));

    writeFileBytes(a + ".go", "");
    ASSERT_TRUE(waitUntil([&] { return ended == QStringList{a}; }));
    EXPECT_FALSE(queue.isRecognising(a));
    EXPECT_TRUE(queue.isRecognising(b));
    queue.wait(); // the pump has ended; b's worker still runs
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(b + ".started"); }));
    EXPECT_TRUE(queue.isRecognising(b));
    writeFileBytes(b + ".go", "");
    ASSERT_TRUE(waitUntil([&] { return ended == (QStringList{a, b}); }));
    EXPECT_FALSE(queue.isRecognising(b));

    OcrQueue missing(folder + QStringLiteral("no-such-worker"), 1);
    ASSERT_TRUE(missing.start());
    ASSERT_TRUE(missing.post(a));
    missing.finish();
    missing.wait();
    EXPECT_FALSE(missing.isRecognising(a));
}

// Workers end with the program, not with the thread that started them: a worker still running once
// its pump's thread has ended goes on and is recognised. Each is given a time limit of its own, past
// the one the queue holds it to, should nobody be left to end it.
TEST_F(OcrHandOver, AWorkerOutlivesItsPumpsThreadAndCarriesATimeLimitOfItsOwn) {
    writeFileBytes(worker, "#!/bin/sh\n"
                           "f=\"${1#-filePath=}\"\n"
                           "echo \"$2\" > \"$f.limit\"\n"
                           "while [ ! -e \"$f.go\" ]; do sleep 0.02; done\n");
    const QString a = folder + QStringLiteral("a.pdf");
    OcrQueue queue(worker, 1);
    queue.setTimeLimit(std::chrono::seconds(30), std::chrono::seconds(0));
    int failed = -1;
    QObject::connect(
        &queue, &OcrQueue::recognitionFinished, &queue,
        [&](int failedFiles, int, const QString&) { failed = failedFiles; }, Qt::QueuedConnection);
    ASSERT_TRUE(queue.start());
    ASSERT_TRUE(queue.post(a));
    queue.finish();
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(a + ".limit"); }));
    queue.wait(); // the pump's thread has ended
    // A death signal tied to that thread would have come by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    writeFileBytes(a + ".go", "");
    ASSERT_TRUE(waitUntil([&] { return failed >= 0; }));
    EXPECT_EQ(failed, 0) << "the worker ran to its own end";
    EXPECT_EQ(readFileBytes(a + ".limit"), "-timeLimit=90\n");
}

// A worker that runs past its time limit is ended, with its own children, whether it ends when asked
// or has to be killed; its file counts as not recognised and keeps its bytes.
TEST_F(OcrHandOver, AWorkerPastItsTimeLimitIsEndedAndItsFileNotRecognised) {
    const struct {
        const char* name;
        const char* script;
    } cases[] = {
        {"ends when asked", "#!/bin/sh\necho $$ > \"$(dirname \"$0\")/worker.pid\"\nsleep 600\n"},
        {"ignores the request",
         "#!/bin/sh\ntrap '' TERM\necho $$ > \"$(dirname \"$0\")/worker.pid\"\nsleep 600 & wait\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(folder + QStringLiteral("worker.pid"));
        writeFileBytes(worker, c.script);
        const QString file = folder + QStringLiteral("scan 1.pdf");
        writeFileBytes(file, "II* scanned pages");
        OcrQueue queue(worker, 1);
        queue.setTimeLimit(std::chrono::milliseconds(300), std::chrono::milliseconds(100));
        EXPECT_EQ(queue.timeLimitFor(3), std::chrono::milliseconds(600));
        std::atomic<int> failed{-1};
        QObject::connect(&queue, &OcrQueue::recognitionFinished,
                         [&](int failedFiles, int) { failed = failedFiles; });
        QElapsedTimer timer;
        timer.start();
        ASSERT_TRUE(queue.start());
        ASSERT_TRUE(queue.post(file));
        queue.finish();
        ASSERT_TRUE(waitUntil([&] { return failed.load() == 1; }));
        EXPECT_LT(timer.elapsed(), 30000);
        queue.wait();
        const pid_t pid =
            static_cast<pid_t>(std::atoi(readFileBytes(folder + QStringLiteral("worker.pid")).c_str()));
        ASSERT_GT(pid, 0);
        EXPECT_NE(::kill(pid, 0), 0) << "the worker is gone";
        EXPECT_EQ(OcrQueue::runningWorkers(), 0);
        EXPECT_EQ(zombieChildren(), 0);
        EXPECT_EQ(readFileBytes(file), "II* scanned pages");
    }
}

// Stopping the wait for the hand-over: a file waiting for a free worker place is not handed over, so
// the pump ends at once although the running worker does not.
TEST_F(OcrHandOver, AbandonedFilesWaitingForAWorkerAreNotHandedOver) {
    writeFileBytes(worker, "#!/bin/sh\n"
                           "dir=$(dirname \"$0\")\n"
                           "echo \"$1\" >> \"$dir/started.txt\"\n"
                           "while [ ! -e \"$dir/go\" ]; do sleep 0.02; done\n");
    OcrQueue queue(worker, 1);
    std::atomic<int> failed{-1}, total{-1};
    QObject::connect(&queue, &OcrQueue::recognitionFinished, [&](int failedFiles, int files) {
        failed = failedFiles;
        total = files;
    });
    ASSERT_TRUE(queue.start());
    ASSERT_TRUE(queue.post(folder + QStringLiteral("a.pdf")));
    ASSERT_TRUE(queue.post(folder + QStringLiteral("b.pdf")));
    queue.finish();
    ASSERT_TRUE(waitUntil([&] { return lines("started.txt").size() == 1; }));
    QElapsedTimer timer;
    timer.start();
    queue.abandonWaitingFiles();
    queue.wait();
    EXPECT_LT(timer.elapsed(), 5000) << "the pump did not wait for the running worker";
    EXPECT_FALSE(queue.isRecognising(folder + QStringLiteral("b.pdf")));
    EXPECT_TRUE(queue.isRecognising(folder + QStringLiteral("a.pdf")));
    writeFileBytes(folder + QStringLiteral("go"), "");
    ASSERT_TRUE(waitUntil([&] { return total.load() == 2; }));
    EXPECT_EQ(failed.load(), 1) << "b was not recognised";
    EXPECT_EQ(lines("started.txt"),
              QStringList{QStringLiteral("-filePath=") + folder + QStringLiteral("a.pdf")});
}

TEST(OcrHandOverToVLOCR, TheWorkerTurnsTiffDataIntoASearchablePdf) {
    ::setenv("VLIMGPROC_OCR_LANGUAGES", "eng", 1);
    const QString file = newFolder() + QStringLiteral("VLScan001.pdf");
    ImagePtr page = makePage(2, 240, 120, true);
    const VLImgFmtSaveInfo info{100, VLIMGFMT_TIFF_LZW, 80};
    ASSERT_EQ(VLImgFmt_SaveImage(page.get(), VLIMGFMT_TYPE_TIFF, &info, file.toUtf8().constData()), 0);
    OcrQueue queue(QStringLiteral(VLOCR_PROGRAM), 1);
    ASSERT_TRUE(queue.start());
    ASSERT_TRUE(queue.post(file));
    queue.finish();
    queue.wait();
    EXPECT_TRUE(waitUntil([&] { return readFileBytes(file).substr(0, 5) == "%PDF-"; }, 120000));
    EXPECT_TRUE(waitUntil([&] { return OcrQueue::runningWorkers() == 0; }, 120000));
}

} // namespace
