// The recovery at start of what a killed run left, through the scan road where it can be: writers
// killed (SIGKILL) at the close of a batch file, a batch folder away at one start, a link swapped in
// for a journal folder, descriptions garbled by hand, a recognition batch killed with its workers, an
// export killed with its temporaries. The user's files are planted first and checked byte for byte:
// every case ends with the delivered pages in a file whose content matches its name, nothing written
// outside the batch folder and no file replaced.
#include "BatchJournal.h"
#include "BatchJournalFiles.h"
#include "BatchRecovery.h"
#include "LeftWork.h"
#include "OcrQueue.h"
#include "SaveRules.h"
#include "ScanPageWriter.h"

#include "CoreTestSupport.h"

#include "VLImgFmt.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <ostream>
#include <thread>
#include <utime.h>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Everything under the folder, hidden entries included, relative: a file by its bytes, a link by
// where it leads, a folder as "<folder>".
std::map<std::string, std::string> snapshot(const QString& folder) {
    std::map<std::string, std::string> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir root(folder);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const std::string name = root.relativeFilePath(path).toStdString();
        if (info.isSymLink())
            entries[name] = "-> " + info.symLinkTarget().toStdString();
        else if (info.isDir())
            entries[name] = "<folder>";
        else
            entries[name] = readFileBytes(path);
    }
    return entries;
}

std::vector<std::string> namesOf(const std::map<std::string, std::string>& entries) {
    std::vector<std::string> names;
    for (const auto& entry : entries)
        names.push_back(entry.first);
    return names;
}

// The user's files in a batch folder: a numbered neighbour of the batch's names, a hidden file of
// the name a journal takes, notes; keyed by name, with their bytes.
std::map<std::string, std::string> plantUsersFiles(const QString& folder, const std::string& suffix) {
    const std::map<std::string, std::string> planted = {
        {"VLScan002." + suffix, std::string("the user's own numbered file\0\xff", 31)},
        {".VLScan001." + suffix, "a hidden file of the user's"},
        {"notes.txt", "the user's notes"}};
    for (const auto& [name, bytes] : planted)
        writeFileBytes(folder + QString::fromStdString(name), bytes);
    return planted;
}

// The planted files that are not there with their bytes any more.
std::vector<std::string> changedOf(const QString& folder, const std::map<std::string, std::string>& planted) {
    std::vector<std::string> changed;
    for (const auto& [name, bytes] : planted)
        if (readFileBytes(folder + QString::fromStdString(name)) != bytes) changed.push_back(name);
    return changed;
}

AquireIntoParam batchInto(const QString& folder, const QString& suffix, bool multiFile, bool ocr = false) {
    AquireIntoParam param;
    param.folder = folder;
    param.namePrefix = QStringLiteral("VLScan");
    param.suffix = suffix;
    param.multiFile = multiFile;
    param.ocr = ocr;
    return param;
}

// Runs `work` in a child process that is killed (SIGKILL) where the work kills it, or at its end.
void runKilled(const std::function<void()>& work) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        work();
        ::kill(::getpid(), SIGKILL);
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
}

// The journal folder a batch left in the folder (".<name>.pages-XXXXXX"); empty when none.
QString journalIn(const QString& folder) {
    const QStringList found = QDir(folder).entryList({QStringLiteral(".*.pages-*")},
                                                     QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    return found.size() == 1 ? folder + found[0] + QLatin1Char('/') : QString();
}

// A journal whose owner ended without making its file: one page of the width, for <prefix>001.tif.
QString leftJournal(const QString& folder, uint32_t width, const QString& suffix = QStringLiteral("tif")) {
    BatchJournal::Target target;
    target.naming = batchInto(folder, suffix, true);
    int result = -1;
    std::unique_ptr<BatchJournal> journal =
        BatchJournal::open(target, QStringLiteral("VLScan001.") + suffix, &result);
    if (!journal) return QString();
    ImagePtr page = makePage(2, width, 50, true);
    if (journal->addPage(page.get()) != VL_OK) return QString();
    journal.reset();
    return journalIn(folder);
}

uint32_t formatOf(const QString& file) {
    uint32_t format = 0;
    VLImgFmt_GetImgFmtTypeFromFileName(file.toLocal8Bit().constData(), &format);
    return format;
}

// Nothing left to tell, nor to do: a second start finds nothing.
bool nothingLeft() {
    return recoveredBatchesText(recoverBatchJournals()).isEmpty();
}

class BatchRecoveryTest : public testing::Test {
protected:
    void TearDown() override { journal_files::stepForTests().set(nullptr); }
};

// Killed just after the batch file took its name, or just after the journal's lock went while it was
// removed: the next start makes no second file and leaves no journal behind, and tells the file.
TEST_F(BatchRecoveryTest, AKillAtTheFilesCloseNeitherDoublesNorStrandsTheBatch) {
    for (const char* suffix : {"tif", "pdf"}) {
        for (const char* step : {"claimed", "unlocked"}) {
            SCOPED_TRACE(std::string(suffix) + " killed when " + step);
            const QString folder = newFolder();
            const auto planted = plantUsersFiles(folder, suffix);
            runKilled([&] {
                static std::function<void(const char*)> killAtStep;
                killAtStep = [step](const char* now) {
                    if (std::string(now) == step) ::kill(::getpid(), SIGKILL);
                };
                journal_files::stepForTests().set(&killAtStep);
                auto* writer = new ScanPageWriter; // never destroyed: the process is killed
                writer->startBatchScan(batchInto(folder, QString::fromLatin1(suffix), true));
                writePagesThrough(*writer, 3);
                writer->finishScan();
            });
            const QString file = folder + QStringLiteral("VLScan001.") + suffix;
            ASSERT_EQ(pageWidths(file).size(), 3u) << "the file took its name before the kill";

            const RecoveredBatches recovered = recoverBatchJournals();
            EXPECT_EQ(recovered.files, QStringList{file});
            EXPECT_TRUE(recovered.unusable.isEmpty());
            EXPECT_EQ(pageWidths(file).size(), 3u);
            if (std::string(suffix) == "tif") {
                EXPECT_EQ(pageWidths(file), (std::vector<uint32_t>{101, 102, 103}));
            }
            EXPECT_TRUE(changedOf(folder, planted).empty());
            std::vector<std::string> wanted = {"VLScan001." + std::string(suffix)};
            for (const auto& entry : planted)
                wanted.push_back(entry.first);
            std::sort(wanted.begin(), wanted.end());
            EXPECT_EQ(namesOf(snapshot(folder)), wanted) << "no second file, no journal";
            EXPECT_TRUE(nothingLeft());
        }
    }
}

// The forms a record of a journal may have: as written now, and the path alone as earlier versions
// wrote it, with and without a line end.
TEST_F(BatchRecoveryTest, ARecordWithALineEndStillLeadsToItsJournal) {
    for (const char* end : {"", "\n", "\r\n"}) {
        SCOPED_TRACE(std::string("line end \"") + (end[0] ? (end[0] == '\r' ? "CR LF" : "LF") : "none") +
                     "\"");
        const QString folder = newFolder();
        const QString journal = leftJournal(folder, 71);
        ASSERT_FALSE(journal.isEmpty());
        // The record as the path alone (the configuration folder's record replaced by that form).
        char config[4096] = {};
        ASSERT_EQ(VLBase_GetConfigPath(config, sizeof config), VL_OK);
        const QString records =
            QDir(QString::fromLocal8Bit(config)).filePath(QStringLiteral("batch-journals/"));
        QStringList written;
        for (const QString& entry : QDir(records).entryList({QStringLiteral("journal-*")}, QDir::Files))
            if (QByteArray::fromPercentEncoding(QByteArray::fromStdString(readFileBytes(records + entry)))
                    .contains(journal.chopped(1).toLocal8Bit()))
                written << records + entry;
        ASSERT_EQ(written.size(), 1);
        writeFileBytes(written[0], journal.toStdString() + end);

        const RecoveredBatches recovered = recoverBatchJournals();
        EXPECT_EQ(recovered.files, QStringList{folder + QStringLiteral("VLScan001.tif")});
        EXPECT_EQ(pageWidths(folder + QStringLiteral("VLScan001.tif")), std::vector<uint32_t>{71});
        EXPECT_TRUE(nothingLeft());
    }
}

// A batch folder away at one start (renamed here, as an unplugged disk or unmounted share would be)
// keeps its record: it is told once, with the folder and why; once the folder is back, the file is
// made there.
TEST_F(BatchRecoveryTest, AFolderAwayAtOneStartIsToldOnceAndRecoveredOnceBack) {
    const QString base = newFolder();
    const QString folder = base + QStringLiteral("batch/");
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto planted = plantUsersFiles(folder, "tif");
    ASSERT_FALSE(leftJournal(folder, 83).isEmpty());
    ASSERT_TRUE(QDir().rename(base + QStringLiteral("batch"), base + QStringLiteral("away")));

    RecoveredBatches recovered = recoverBatchJournals();
    EXPECT_TRUE(recovered.files.isEmpty());
    ASSERT_EQ(recovered.unusable.size(), 1);
    EXPECT_EQ(recovered.unusable[0].folder, folder);
    EXPECT_FALSE(recovered.unusable[0].reason.isEmpty());
    EXPECT_TRUE(recoverBatchJournals().unusable.isEmpty()) << "told once";
    EXPECT_EQ(namesOf(snapshot(base)).front(), "away");

    ASSERT_TRUE(QDir().rename(base + QStringLiteral("away"), base + QStringLiteral("batch")));
    recovered = recoverBatchJournals();
    EXPECT_EQ(recovered.files, QStringList{folder + QStringLiteral("VLScan001.tif")});
    EXPECT_EQ(pageWidths(folder + QStringLiteral("VLScan001.tif")), std::vector<uint32_t>{83});
    EXPECT_TRUE(changedOf(folder, planted).empty());
    EXPECT_TRUE(nothingLeft());
}

// A link swapped in for the journal folder, leading to a folder of the user's holding files of the
// journal's names: nothing there is touched, the link stays, no file is made, and it is told.
TEST_F(BatchRecoveryTest, ALinkSwappedInForTheJournalFolderIsNotFollowed) {
    const QString folder = newFolder();
    const QString journal = leftJournal(folder, 55);
    ASSERT_FALSE(journal.isEmpty());
    const QString elsewhere = newFolder();
    for (const char* name : {"manifest", "lock", "made", "page-000001.tif", "notes.txt"})
        writeFileBytes(elsewhere + QLatin1String(name), std::string("the user's ") + name);
    const auto before = snapshot(elsewhere);
    const QString away = newFolder() + QStringLiteral("journal");
    ASSERT_TRUE(QDir().rename(journal.chopped(1), away));
    ASSERT_EQ(::symlink(elsewhere.chopped(1).toLocal8Bit().constData(),
                        journal.chopped(1).toLocal8Bit().constData()),
              0);
    const auto batchBefore = snapshot(folder);

    const RecoveredBatches recovered = recoverBatchJournals();
    EXPECT_TRUE(recovered.files.isEmpty());
    ASSERT_EQ(recovered.unusable.size(), 1);
    EXPECT_EQ(recovered.unusable[0].folder, folder);
    EXPECT_EQ(snapshot(elsewhere), before);
    EXPECT_EQ(snapshot(folder), batchBefore);
    EXPECT_TRUE(nothingLeft()) << "its record went: the journal is not there";
}

// Descriptions garbled by hand: the file still goes beside the journal, named as the journal folder
// says, with the numbers brought into the batch scheme's ranges (a prefix that names no file leaves
// it that name alone); a description that cannot say what the pages are keeps them and is told.
// Nothing is written outside the batch folder, nothing replaced.
TEST_F(BatchRecoveryTest, AGarbledDescriptionDecidesNeitherTheFolderNorTheName) {
    struct Case {
        const char* name;
        std::map<QByteArray, QByteArray> values; // replacing the manifest's own
        const char* made;                        // the file made in the batch folder; null: kept
    };
    const std::vector<Case> cases = {
        {"a name leading out", {{"name", "..%2F..%2Fescaped.tif"}}, "VLScan001.tif"},
        {"another folder", {{"folder", "%40b"}}, "VLScan001.tif"},
        {"an absolute folder", {{"folder", "%2Ftmp%2Felsewhere%2F"}}, "VLScan001.tif"},
        // The name the journal was opened under is taken: the next number, with no padding.
        {"digits past the digit box", {{"digits", "400000000"}}, "VLScan2.tif"},
        {"a negative index", {{"index", "-7"}, {"digits", "-1"}}, "VLScan001.tif"},
        {"a prefix with a separator", {{"prefix", "..%2Fx"}}, "VLScan001.tif"},
        {"a suffix of no batch format", {{"suffix", "tif%2F..%2Fx"}}, "VLScan001.tif"},
        {"a suffix other than the name's", {{"suffix", "pdf"}}, "VLScan001.tif"},
        // What the journal holds decides: its pages are made.
        {"an unknown file type", {{"type", "99"}}, "VLScan001.tif"},
        {"no description at all", {{"", ""}}, "VLScan001.tif"},
    };
    // A working folder of the test's own: nothing may come into it.
    const QString cwd = newFolder();
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(cwd));
    struct Back {
        QString folder;
        ~Back() { QDir::setCurrent(folder); }
    } back{previous};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString base = newFolder();
        const QString folder = base + QStringLiteral("batch/");
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString journal = leftJournal(folder, 64);
        ASSERT_FALSE(journal.isEmpty());
        const bool taken = std::string(c.name) == "digits past the digit box";
        if (taken) writeFileBytes(folder + QStringLiteral("VLScan001.tif"), "the user's file of the name");
        const auto planted = plantUsersFiles(folder, "tif");
        std::string manifest = readFileBytes(journal + QStringLiteral("manifest"));
        std::map<QByteArray, QByteArray> values;
        for (const QByteArray& line : QByteArray::fromStdString(manifest).split('\n'))
            if (line.contains('=')) values[line.left(line.indexOf('='))] = line.mid(line.indexOf('=') + 1);
        if (c.values.count("")) {
            ASSERT_TRUE(QFile::remove(journal + QStringLiteral("manifest")));
        } else {
            for (const auto& [key, value] : c.values)
                values[key] = value;
            manifest.clear();
            for (const auto& [key, value] : values)
                manifest += (key + '=' + value + '\n').toStdString();
            writeFileBytes(journal + QStringLiteral("manifest"), manifest);
        }
        const auto outside = snapshot(base);
        const auto workingBefore = namesOf(snapshot(cwd));

        const RecoveredBatches recovered = recoverBatchJournals();
        if (c.made) {
            const QString file = folder + QLatin1String(c.made);
            EXPECT_EQ(recovered.files, QStringList{file});
            EXPECT_EQ(pageWidths(file), std::vector<uint32_t>{64});
            EXPECT_EQ(formatOf(file), static_cast<uint32_t>(VLIMGFMT_TYPE_TIFF));
            EXPECT_TRUE(journalIn(folder).isEmpty());
            EXPECT_TRUE(recovered.unusable.isEmpty());
        } else {
            EXPECT_TRUE(recovered.files.isEmpty());
            ASSERT_EQ(recovered.unusable.size(), 1);
            EXPECT_EQ(recovered.unusable[0].folder, folder);
            EXPECT_FALSE(journalIn(folder).isEmpty()) << "the pages are kept";
            EXPECT_TRUE(recoverBatchJournals().unusable.isEmpty()) << "told once";
        }
        if (taken) {
            EXPECT_EQ(readFileBytes(folder + QStringLiteral("VLScan001.tif")), "the user's file of the name");
        }
        EXPECT_TRUE(changedOf(folder, planted).empty());
        // Outside the batch folder nothing came or went.
        auto after = snapshot(base);
        for (auto it = after.begin(); it != after.end();)
            it = it->first.rfind("batch", 0) == 0 ? after.erase(it) : std::next(it);
        auto was = outside;
        for (auto it = was.begin(); it != was.end();)
            it = it->first.rfind("batch", 0) == 0 ? was.erase(it) : std::next(it);
        EXPECT_EQ(after, was);
        EXPECT_EQ(namesOf(snapshot(cwd)), workingBefore) << "nothing in the working folder";
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/elsewhere")));
    }
}

// A recognition batch whose host is killed (SIGKILL) while its workers hang: the workers end with
// their host, nobody killing them, and leave files named for documents that hold TIFF data, or a
// journal of such pages. The next start makes each a document of its pages without text (as a
// failed recognition does), and tells what became of each; a user's file of the ".tif" name stays as
// it is.
TEST_F(BatchRecoveryTest, ARecognitionBatchKilledWithItsWorkersComesBackAsWhatItsNamesSay) {
    struct Case {
        const char* name;
        const char* suffix;
        bool multiFile;
        std::vector<const char*> files; // after the recovery
        uint32_t format;
        size_t pages; // of each file
    };
    const std::vector<Case> cases = {
        {"single-page PDF files",
         "pdf",
         false,
         {"VLScan001.pdf", "VLScan003.pdf", "VLScan004.pdf"},
         VLIMGFMT_TYPE_PDF,
         1},
        {"one multi-page PDF file", "pdf", true, {"VLScan001.pdf"}, VLIMGFMT_TYPE_PDF, 3},
        {"single-page OFD files",
         "ofd",
         false,
         {"VLScan001.ofd", "VLScan003.ofd", "VLScan004.ofd"},
         VLIMGFMT_TYPE_OFD,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = newFolder();
        auto planted = plantUsersFiles(folder, c.suffix);
        writeFileBytes(folder + QStringLiteral("VLScan001.tif"), "the user's TIFF name");
        planted["VLScan001.tif"] = "the user's TIFF name";
        const QString pids = folder + QStringLiteral(".pids");
        const QString worker = newFolder() + QStringLiteral("worker.sh");
        writeFileBytes(worker, "#!/bin/sh\necho $$ >> \"$TEST_PIDS\"\nexec sleep 600\n");
        QFile::setPermissions(worker, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const AquireIntoParam param = batchInto(folder, QString::fromLatin1(c.suffix), c.multiFile, true);

        runKilled([&] {
            ::setenv("TEST_PIDS", pids.toLocal8Bit().constData(), 1);
            auto* writer = new ScanPageWriter; // never destroyed: the process is killed
            std::mutex mutex;
            QStringList written;
            QObject::connect(writer, &ScanPageWriter::pageWritten, [&](const QString& file) {
                std::lock_guard<std::mutex> lock(mutex);
                written << file;
            });
            writer->startBatchScan(param);
            auto* queue = new OcrQueue(worker, 8);
            if (!queue->start({writer->recognitionNote()})) ::_exit(4);
            writePagesThrough(*writer, 3);
            std::lock_guard<std::mutex> lock(mutex);
            for (const QString& file : written)
                queue->post(file);
            // Killed once every worker runs and has noted itself (a multi-page file is still open:
            // none runs).
            for (int wait = 0; wait < 600; ++wait) {
                const auto noted = QByteArray::fromStdString(readFileBytes(pids)).count('\n');
                if (OcrQueue::runningWorkers() >= written.size() && noted >= written.size()) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
        // The hung workers end with their host, nobody killing them.
        bool ended = false;
        for (int wait = 0; wait < 200 && !ended; ++wait) {
            bool running = false;
            for (const QByteArray& pid : QByteArray::fromStdString(readFileBytes(pids)).split('\n'))
                if (pid.toInt() > 0 &&
                    !readFileBytes(QStringLiteral("/proc/%1/cmdline").arg(pid.toInt())).empty())
                    running = true;
            ended = !running;
            if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_TRUE(ended) << "a worker outlived its killed host";
        for (const QByteArray& pid : QByteArray::fromStdString(readFileBytes(pids)).split('\n'))
            if (pid.toInt() > 0) ::kill(-pid.toInt(), SIGKILL); // should one have outlived it
        ::unlink(pids.toLocal8Bit().constData());
        if (!c.multiFile) {
            EXPECT_EQ(formatOf(folder + QStringLiteral("VLScan001.") + c.suffix),
                      static_cast<uint32_t>(VLIMGFMT_TYPE_TIFF))
                << "before the start, the file holds TIFF data";
        }

        const RecoveredBatches recovered = recoverBatchJournals();
        EXPECT_EQ(recovered.recognitionNotes.size(), static_cast<int>(c.files.size()))
            << recovered.recognitionNotes.join(QLatin1String("; ")).toStdString();
        EXPECT_TRUE(recovered.unusable.isEmpty());
        for (const char* name : c.files) {
            const QString file = folder + QLatin1String(name);
            EXPECT_EQ(formatOf(file), c.format) << name;
            EXPECT_EQ(pageWidths(file).size(), c.pages) << name;
        }
        if (c.multiFile) {
            EXPECT_EQ(recovered.files, QStringList{folder + QLatin1String(c.files[0])});
        }
        EXPECT_TRUE(changedOf(folder, planted).empty());
        std::vector<std::string> wanted;
        for (const char* name : c.files)
            wanted.push_back(name);
        for (const auto& entry : planted)
            wanted.push_back(entry.first);
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(namesOf(snapshot(folder)), wanted);
        EXPECT_TRUE(nothingLeft());
    }
}

// An export keeps its temporaries in a private folder of its own in the target folder, noted for the
// next start. A killed export's folder goes with what it holds; nothing else in the user's folder is
// looked at: not the user's hidden files of the temporaries' old pattern, made before the export or
// after it, not a link or a folder of the user's that took the folder's name. A running export keeps
// its folder.
TEST_F(BatchRecoveryTest, OnlyAKilledExportsOwnFolderGoesAtTheNextStart) {
    struct Case {
        const char* name;
        const char* takenBy; // what holds the folder's name at the next start: "ours", "link", "folder"
    };
    for (const Case& c : std::vector<Case>{{"its own folder", "ours"},
                                           {"a link in its place", "link"},
                                           {"a folder of the user's in its place", "folder"}}) {
        SCOPED_TRACE(c.name);
        const QString folder = newFolder();
        const std::map<std::string, std::string> users = {
            {"export.pdf", "the user's export of last week"},
            {".export.1a2b3c4d.pdf", "the user's hidden file of the old pattern"},
            {"..export.pdf.0badf00d", "another of the user's"},
        };
        for (const auto& [name, bytes] : users)
            writeFileBytes(folder + QString::fromStdString(name), bytes);
        const QString elsewhere = newFolder();
        writeFileBytes(elsewhere + QStringLiteral("kept.pdf"), "the user's file the link leads to");
        const auto elsewhereBefore = snapshot(elsewhere);
        const QString own = QStringLiteral(".export.export-AbC123");
        runKilled([&] {
            auto* note = new LeftWorkRecord(LeftWorkRecord::Kind::Export, folder, own);
            QDir().mkdir(folder + own);
            note->noteFolder(QStringLiteral("0123456789abcdef"));
            writeFileBytes(folder + own + QStringLiteral("/.export-owner"), "0123456789abcdef");
            writeFileBytes(folder + own + QStringLiteral("/export.pdf"), "half an export");
            writeFileBytes(folder + own + QStringLiteral("/.export.pdf.0badf00d"), "a writer's temporary");
        });
        // The user's hidden file of the old pattern, made after the export.
        writeFileBytes(folder + QStringLiteral(".export.fedcba98.pdf"), "made after the export");
        const std::string takenBy = c.takenBy;
        if (takenBy != "ours") {
            ASSERT_TRUE(QDir(folder + own).removeRecursively());
            if (takenBy == "link") {
                ASSERT_EQ(::symlink(elsewhere.chopped(1).toLocal8Bit().constData(),
                                    (folder + own).toLocal8Bit().constData()),
                          0);
            } else {
                ASSERT_TRUE(QDir().mkdir(folder + own));
                writeFileBytes(folder + own + QStringLiteral("/mine.pdf"), "the user's own");
            }
        }
        auto expected = snapshot(folder);
        if (takenBy == "ours")
            for (auto it = expected.begin(); it != expected.end();)
                it = it->first.rfind(own.toStdString(), 0) == 0 ? expected.erase(it) : std::next(it);

        const RecoveredBatches recovered = recoverBatchJournals();
        EXPECT_TRUE(recoveredBatchesText(recovered).isEmpty()) << "nothing to tell";
        EXPECT_EQ(snapshot(folder), expected);
        EXPECT_EQ(snapshot(elsewhere), elsewhereBefore);
        EXPECT_TRUE(nothingLeft());
        EXPECT_EQ(snapshot(folder), expected) << "the note went";
    }
    // A running export of the same name keeps its folder.
    const QString running = newFolder();
    LeftWorkRecord live(LeftWorkRecord::Kind::Export, running, QStringLiteral(".export.export-Live12"));
    ASSERT_TRUE(live.ok());
    ASSERT_TRUE(QDir().mkdir(running + QStringLiteral(".export.export-Live12")));
    writeFileBytes(running + QStringLiteral(".export.export-Live12/export.pdf"), "being written");
    recoverBatchJournals();
    EXPECT_EQ(readFileBytes(running + QStringLiteral(".export.export-Live12/export.pdf")), "being written");
}

// The record of the journal a batch left in the folder (the configuration folder's).
QString recordOf(const QString& journal) {
    char config[4096] = {};
    if (VLBase_GetConfigPath(config, sizeof config) != VL_OK) return QString();
    const QString records = QDir(QString::fromLocal8Bit(config)).filePath(QStringLiteral("batch-journals/"));
    for (const QString& entry : QDir(records).entryList({QStringLiteral("journal-*")}, QDir::Files))
        if (QByteArray::fromPercentEncoding(QByteArray::fromStdString(readFileBytes(records + entry)))
                .contains(journal.chopped(1).toLocal8Bit()))
            return records + entry;
    return QString();
}

// A note of the made file's claim, as a killed run may leave one (or an earlier version did),
// naming a file of the user's, even with its very size, time and identity: the made file still in
// the journal is not made yet, so it takes its own name and the user's file is neither named as the
// batch's nor touched. A batch file that took its name and was then replaced by the user's own of
// that name is not named either.
TEST_F(BatchRecoveryTest, ANoteOfTheMadeFileAloneDecidesNothing) {
    struct Case {
        const char* name;
        const char* note; // "identity": device and inode alone; "whole": name, size, time, identity
        bool claimed;     // the made file took its name before the kill
    };
    const std::vector<Case> cases = {
        {"an earlier version's note of another file's identity", "identity", false},
        {"a whole note of another file", "whole", false},
        {"the batch file replaced by the user's own", "", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = newFolder();
        auto planted = plantUsersFiles(folder, "tif");
        const QString file = folder + QStringLiteral("VLScan001.tif");
        runKilled([&] {
            static std::function<void(const char*)> killAfterClaim;
            killAfterClaim = [](const char* now) {
                if (std::string(now) == "claimed") ::kill(::getpid(), SIGKILL);
            };
            static std::function<void()> killBeforeClaim;
            killBeforeClaim = [] { ::kill(::getpid(), SIGKILL); };
            if (c.claimed)
                journal_files::stepForTests().set(&killAfterClaim);
            else
                BatchJournal::beforeClaimForTests().set(&killBeforeClaim);
            auto* writer = new ScanPageWriter; // never destroyed: the process is killed
            writer->startBatchScan(batchInto(folder, QStringLiteral("tif"), true));
            writePagesThrough(*writer, 2);
            writer->finishScan();
        });
        BatchJournal::beforeClaimForTests().set(nullptr);
        const QString journal = journalIn(folder);
        ASSERT_FALSE(journal.isEmpty());
        struct stat notes {};
        ASSERT_EQ(::stat((folder + QStringLiteral("notes.txt")).toLocal8Bit().constData(), &notes), 0);
        const std::string note = c.note;
        if (note == "identity")
            writeFileBytes(journal + QStringLiteral("made"),
                           std::to_string(notes.st_dev) + " " + std::to_string(notes.st_ino) + "\n");
        if (note == "whole")
            writeFileBytes(journal + QStringLiteral("made"),
                           "device=" + std::to_string(notes.st_dev) +
                               "\ninode=" + std::to_string(notes.st_ino) + "\nmodified=" +
                               std::to_string(static_cast<long long>(notes.st_mtim.tv_sec) * 1000000000LL +
                                              notes.st_mtim.tv_nsec) +
                               "\nname=notes.txt\nsize=" + std::to_string(notes.st_size) + "\n");
        if (c.claimed) {
            ASSERT_EQ(pageWidths(file).size(), 2u);
            ASSERT_TRUE(QFile::remove(file));
            writeFileBytes(file, "the user's own file of the batch's name");
            planted["VLScan001.tif"] = "the user's own file of the batch's name";
        }

        const RecoveredBatches recovered = recoverBatchJournals();
        if (c.claimed) {
            EXPECT_TRUE(recovered.files.isEmpty()) << recovered.files.join(QLatin1String(", ")).toStdString();
        } else {
            EXPECT_EQ(recovered.files, QStringList{file});
            EXPECT_EQ(pageWidths(file), (std::vector<uint32_t>{101, 102}));
        }
        EXPECT_TRUE(changedOf(folder, planted).empty());
        EXPECT_TRUE(journalIn(folder).isEmpty());
        EXPECT_TRUE(nothingLeft());
    }
}

// A journal whose lock file went (a copy or sync tool leaves out empty files) is taken up as any
// other: its pages come back in its file. Its owner still running keeps it, lock file or not.
TEST_F(BatchRecoveryTest, AMissingLockFileDecidesNothing) {
    const QString folder = newFolder();
    const auto planted = plantUsersFiles(folder, "tif");
    // A journal whose owner ended, its lock file gone.
    const QString left = leftJournal(folder, 66);
    ASSERT_FALSE(left.isEmpty());
    ASSERT_TRUE(QFile::remove(left + QStringLiteral("lock")));
    // An owner still running whose lock file went.
    BatchJournal::Target target;
    target.naming = batchInto(folder, QStringLiteral("tif"), true);
    int result = -1;
    std::unique_ptr<BatchJournal> running =
        BatchJournal::open(target, QStringLiteral("VLScan003.tif"), &result);
    ASSERT_TRUE(running);
    ImagePtr page = makePage(2, 90, 50, true);
    ASSERT_EQ(running->addPage(page.get()), VL_OK);
    const QStringList journals =
        QDir(folder).entryList({QStringLiteral(".VLScan003.tif.pages-*")}, QDir::Dirs | QDir::Hidden);
    ASSERT_EQ(journals.size(), 1);
    ASSERT_TRUE(QFile::remove(folder + journals[0] + QStringLiteral("/lock")));

    const RecoveredBatches recovered = recoverBatchJournals();
    EXPECT_EQ(recovered.files, QStringList{folder + QStringLiteral("VLScan001.tif")});
    EXPECT_EQ(pageWidths(folder + QStringLiteral("VLScan001.tif")), std::vector<uint32_t>{66});
    EXPECT_TRUE(QFileInfo::exists(folder + journals[0] + QStringLiteral("/pages.tif"))) << "its owner runs";
    QString made;
    ASSERT_EQ(running->commit([&] { return folder + QStringLiteral("VLScan003.tif"); }, &made), VL_OK);
    EXPECT_EQ(pageWidths(made), std::vector<uint32_t>{90});
    EXPECT_TRUE(changedOf(folder, planted).empty());
    EXPECT_TRUE(nothingLeft());
}

// A record whose journal is not where it says: a folder of the user's named like a journal, the
// journal moved away or renamed, its batch folder renamed and another made in its place. Nothing of
// the user's is emptied or changed; each is told once, naming the folder, and its record goes.
TEST_F(BatchRecoveryTest, ARecordWhoseJournalIsNotThereIsToldOnceAndTouchesNothing) {
    for (const char* how : {"a folder of the user's", "moved away", "renamed", "batch folder replaced"}) {
        SCOPED_TRACE(how);
        const QString base = newFolder();
        const QString folder = base + QStringLiteral("batch/");
        ASSERT_TRUE(QDir().mkpath(folder));
        const auto planted = plantUsersFiles(folder, "tif");
        const QString journal = leftJournal(folder, 57);
        ASSERT_FALSE(journal.isEmpty());
        const QString record = recordOf(journal);
        ASSERT_FALSE(record.isEmpty());
        const std::string way = how;
        QString userFolder = journal;
        if (way == "a folder of the user's") {
            // The journal went; the user made a folder of that name with files of the journal's names.
            ASSERT_TRUE(QDir(journal).removeRecursively());
            ASSERT_TRUE(QDir().mkdir(journal));
            writeFileBytes(journal + QStringLiteral("holiday.jpg"), "the user's picture");
            writeFileBytes(journal + QStringLiteral("lock"), "the user's file named lock");
        } else if (way == "moved away") {
            userFolder = newFolder() + QStringLiteral("moved/");
            ASSERT_TRUE(QDir().rename(journal.chopped(1), userFolder.chopped(1)));
        } else if (way == "renamed") {
            userFolder = folder + QStringLiteral("renamed/");
            ASSERT_TRUE(QDir().rename(journal.chopped(1), userFolder.chopped(1)));
        } else {
            ASSERT_TRUE(QDir().rename(folder.chopped(1), base + QStringLiteral("old")));
            ASSERT_TRUE(QDir().mkdir(folder));
            writeFileBytes(folder + QStringLiteral("new.txt"), "the new folder's file");
            userFolder = base + QStringLiteral("old/");
        }
        const auto before = snapshot(base);
        const auto userBefore = snapshot(userFolder);

        const RecoveredBatches recovered = recoverBatchJournals();
        EXPECT_TRUE(recovered.files.isEmpty());
        ASSERT_EQ(recovered.unusable.size(), 1);
        EXPECT_EQ(recovered.unusable[0].folder, folder);
        EXPECT_FALSE(recovered.unusable[0].reason.isEmpty());
        EXPECT_TRUE(recoveredBatchesText(recovered).contains(folder));
        EXPECT_EQ(snapshot(base), before);
        EXPECT_EQ(snapshot(userFolder), userBefore);
        EXPECT_FALSE(QFileInfo::exists(record)) << "the record went with its word";
        EXPECT_TRUE(nothingLeft()) << "told once";
    }
}

// A record that names nothing (garbled, or empty) is told by the record itself, never with an empty
// folder.
TEST_F(BatchRecoveryTest, AGarbledRecordIsToldByItsOwnName) {
    const QString folder = newFolder();
    const QString journal = leftJournal(folder, 33);
    ASSERT_FALSE(journal.isEmpty());
    const QString record = recordOf(journal);
    ASSERT_FALSE(record.isEmpty());
    for (const char* content : {"journal=\n", "\n", "journal=%00%FF\n"}) {
        SCOPED_TRACE(content);
        writeFileBytes(record, content);
        const RecoveredBatches recovered = recoverBatchJournals();
        ASSERT_EQ(recovered.unusable.size(), 1);
        EXPECT_FALSE(recovered.unusable[0].folder.trimmed().isEmpty());
        EXPECT_FALSE(recoveredBatchesText(recovered).contains(QLatin1String("in  cannot")));
        EXPECT_FALSE(QFileInfo::exists(record));
        writeFileBytes(record, content); // for the next round
    }
    QFile::remove(record);
}

// A writer killed just after the journal's folder was made (before its lock and description), or
// refused its record (the configuration folder not writable): no hidden folder is left in the user's
// folder, no record, nothing told.
TEST_F(BatchRecoveryTest, AJournalKilledAsItsFolderIsMadeLeavesNothing) {
    const QString folder = newFolder();
    const auto planted = plantUsersFiles(folder, "tif");
    const auto before = snapshot(folder);
    runKilled([&] {
        static std::function<void(const char*)> killAtFolder;
        killAtFolder = [](const char* now) {
            if (std::string(now) == "folder made") ::kill(::getpid(), SIGKILL);
        };
        journal_files::stepForTests().set(&killAtFolder);
        auto* writer = new ScanPageWriter; // never destroyed: the process is killed
        writer->startBatchScan(batchInto(folder, QStringLiteral("tif"), true));
        writePagesThrough(*writer, 1);
    });
    ASSERT_NE(snapshot(folder), before) << "the folder was made";
    EXPECT_TRUE(nothingLeft());
    EXPECT_EQ(snapshot(folder), before);

    // The records' folder taken by a file: no record can be written, so no journal is made.
    char config[4096] = {};
    ASSERT_EQ(VLBase_GetConfigPath(config, sizeof config), VL_OK);
    const QString records = QDir(QString::fromLocal8Bit(config)).filePath(QStringLiteral("batch-journals"));
    const QString moved = records + QStringLiteral(".away");
    ASSERT_TRUE(!QFileInfo::exists(records) || QDir().rename(records, moved));
    writeFileBytes(records, "not a folder");
    {
        ScanPageWriter writer;
        writer.startBatchScan(batchInto(folder, QStringLiteral("tif"), true));
        writePagesThrough(writer, 1);
        writer.finishScan();
        int lastError = 0;
        EXPECT_EQ(writer.takeLostPages(&lastError), 1);
    }
    EXPECT_EQ(snapshot(folder), before) << "no hidden folder without a record";
    QFile::remove(records);
    if (QFileInfo::exists(moved)) QDir().rename(moved, records);
    EXPECT_TRUE(changedOf(folder, planted).empty());
}

// The offsets and lengths of the strips of every page of a classic little-endian TIFF.
std::vector<std::pair<uint32_t, uint32_t>> stripsOfPage(const std::string& tiff, size_t page) {
    const auto u16 = [&](size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(tiff[at]) | static_cast<uint8_t>(tiff[at + 1])
                                                                          << 8);
    };
    const auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    uint32_t ifd = u32(4);
    for (size_t i = 0; i < page && ifd != 0; ++i)
        ifd = u32(ifd + 2 + 12 * u16(ifd));
    std::vector<uint32_t> offsets;
    std::vector<uint32_t> counts;
    const uint32_t entries = u16(ifd);
    for (uint32_t e = 0; e < entries; ++e) {
        const size_t at = ifd + 2 + 12 * e;
        const uint32_t tag = u16(at);
        if (tag != 273 && tag != 279) continue;
        const uint32_t type = u16(at + 2);
        const uint32_t count = u32(at + 4);
        const size_t size = type == 3 ? 2 : 4;
        const size_t values = count * size <= 4 ? at + 8 : u32(at + 8);
        std::vector<uint32_t>& into = tag == 273 ? offsets : counts;
        for (uint32_t v = 0; v < count; ++v)
            into.push_back(size == 2 ? u16(values + 2 * v) : u32(values + 4 * v));
    }
    std::vector<std::pair<uint32_t, uint32_t>> strips;
    for (size_t i = 0; i < offsets.size() && i < counts.size(); ++i)
        strips.emplace_back(offsets[i], counts[i]);
    return strips;
}

// Seventy damaged pages among 74 of a killed TIFF batch: every one is told, by its number, also by
// a start after one that completed the journal (writing it again without them) and stopped.
TEST_F(BatchRecoveryTest, SeventyUnreadablePagesAreAllTold) {
    const QString folder = newFolder();
    runKilled([&] {
        static std::function<void()> killBeforeClaim;
        killBeforeClaim = [] { ::kill(::getpid(), SIGKILL); };
        BatchJournal::beforeClaimForTests().set(&killBeforeClaim);
        auto* writer = new ScanPageWriter; // never destroyed: the process is killed
        writer->startBatchScan(batchInto(folder, QStringLiteral("tif"), true));
        writePagesThrough(*writer, 74);
        writer->finishScan();
    });
    BatchJournal::beforeClaimForTests().set(nullptr);
    const QString journal = journalIn(folder);
    ASSERT_FALSE(journal.isEmpty());
    const QString pages = journal + QStringLiteral("pages.tif");
    std::string tiff = readFileBytes(pages);
    QList<int> damaged;
    for (size_t page = 2; page <= 71; ++page) {
        for (const auto& [offset, length] : stripsOfPage(tiff, page - 1))
            for (uint32_t at = 0; at < length; ++at)
                tiff[offset + at] = '\xff';
        damaged << static_cast<int>(page);
    }
    writeFileBytes(pages, tiff);
    // A first start completes the journal (its file written again without the damaged pages) and is
    // stopped before the file takes its name; the next start still tells every damaged page.
    std::atomic<bool> stop{false};
    const std::function<void(int)> stopAtOnce = [&](int) { stop = true; };
    BatchJournal::resumePageForTests().set(&stopAtOnce);
    RecoveredBatches recovered = recoverBatchJournals(&stop);
    BatchJournal::resumePageForTests().set(nullptr);
    EXPECT_TRUE(recovered.files.isEmpty());
    ASSERT_EQ(pageWidths(pages), (std::vector<uint32_t>{101, 172, 173, 174})) << "completed";

    recovered = recoverBatchJournals();
    const QString file = folder + QStringLiteral("VLScan001.tif");
    ASSERT_EQ(recovered.unreadable.size(), 1);
    EXPECT_EQ(recovered.unreadable[0].pages, damaged);
    EXPECT_EQ(recovered.unreadable[0].file, file);
    EXPECT_EQ(pageWidths(file), (std::vector<uint32_t>{101, 172, 173, 174}));
    const QString text = recoveredBatchesText(recovered);
    EXPECT_TRUE(text.contains(QLatin1String("2, 3, 4")) && text.contains(QLatin1String("70, 71")))
        << text.toStdString();
    EXPECT_TRUE(nothingLeft());
}

// The window closing while the start's recovery is inside a long journal: asked to stop, it stops
// between two pages and leaves the journal as it was for the next start, which makes its file.
TEST_F(BatchRecoveryTest, ARecoveryAskedToStopInsideALongJournalEndsAtOnce) {
    const QString folder = newFolder();
    runKilled([&] {
        auto* writer = new ScanPageWriter; // never destroyed: the process is killed
        writer->startBatchScan(batchInto(folder, QStringLiteral("pdf"), true));
        writePagesThrough(*writer, 40);
    });
    const auto before = snapshot(folder);
    std::atomic<int> looked{0};
    std::atomic<bool> inside{false};
    // A slow disk: every page takes a while to look at.
    const std::function<void(int)> slowPage = [&](int) {
        ++looked;
        inside = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    };
    BatchJournal::resumePageForTests().set(&slowPage);
    std::chrono::steady_clock::duration took{};
    int lookedWhenAsked = 0;
    {
        BatchRecovery recovery;
        recovery.start();
        ASSERT_TRUE(waitUntil([&] { return inside.load(); }));
        const auto asked = std::chrono::steady_clock::now();
        lookedWhenAsked = looked.load();
        recovery.stopAndWait();
        took = std::chrono::steady_clock::now() - asked;
    }
    BatchJournal::resumePageForTests().set(nullptr);
    EXPECT_LE(looked.load(), lookedWhenAsked + 1) << "at most the page it was at";
    EXPECT_LT(took, std::chrono::seconds(1));
    EXPECT_EQ(snapshot(folder), before) << "the journal is left as it was";
    const RecoveredBatches recovered = recoverBatchJournals();
    ASSERT_EQ(recovered.files, QStringList{folder + QStringLiteral("VLScan001.pdf")});
    EXPECT_EQ(pageWidths(recovered.files[0]).size(), 40u);
}

// The box at the start, by what the recovery found.
TEST(RecoveredBatchesText, TellsEachThingFoundOnce) {
    RecoveredBatches files;
    files.files = QStringList{QStringLiteral("/b/VLScan001.pdf"), QStringLiteral("/b/VLScan004.pdf")};
    RecoveredBatches lost;
    lost.unmade.append({QStringLiteral("/b/"), 3, 12});
    RecoveredBatches unusable;
    unusable.unusable.push_back({QStringLiteral("/media/disk/batch/"), QStringLiteral("the reason")});
    RecoveredBatches recognition;
    recognition.recognitionNotes << QStringLiteral("VLScan001.pdf holds the scanned pages without text");
    RecoveredBatches all = files;
    all.unmade = lost.unmade;
    all.unusable = unusable.unusable;
    all.recognitionNotes = recognition.recognitionNotes;
    struct Case {
        const char* name;
        RecoveredBatches recovered;
        std::vector<const char*> parts; // in the text, in this order, one line each
        bool warning;
    };
    const std::vector<Case> cases = {
        {"nothing", RecoveredBatches{}, {}, false},
        {"files made", files, {"/b/VLScan001.pdf, /b/VLScan004.pdf"}, false},
        {"pages kept", lost, {"3 pages", "/b/", "Not enough disk space", "next start"}, true},
        {"a journal not usable", unusable, {"/media/disk/batch/", "the reason"}, true},
        {"a recognition batch", recognition, {"VLScan001.pdf holds the scanned pages without text"}, true},
        {"everything",
         all,
         {"/b/VLScan001.pdf", "3 pages", "/media/disk/batch/", "VLScan001.pdf holds"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool warning = !c.warning;
        const QString text = recoveredBatchesText(c.recovered, &warning);
        EXPECT_EQ(text.isEmpty(), c.parts.empty()) << text.toStdString();
        EXPECT_EQ(warning, c.warning);
        int at = 0;
        for (const char* part : c.parts) {
            const int found = text.indexOf(QLatin1String(part), at);
            EXPECT_GE(found, 0) << part << " in " << text.toStdString();
            if (found >= 0) at = found;
        }
        if (std::string(c.name) == "everything") {
            EXPECT_EQ(text.count(QLatin1Char('\n')), 3);
        }
    }
}

// A stop asked before the recovery runs (the window closing) leaves every journal as it was.
TEST_F(BatchRecoveryTest, AStoppedRecoveryTouchesNothing) {
    const QString folder = newFolder();
    ASSERT_FALSE(leftJournal(folder, 40).isEmpty());
    const auto before = snapshot(folder);
    const std::atomic<bool> stop{true};
    EXPECT_TRUE(recoveredBatchesText(recoverBatchJournals(&stop)).isEmpty());
    EXPECT_EQ(snapshot(folder), before);
    EXPECT_EQ(recoverBatchJournals().files, QStringList{folder + QStringLiteral("VLScan001.tif")});
}

} // namespace
