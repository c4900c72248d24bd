// The recovery at start of what a killed run left, through the scan road where it can be: writers
// killed (SIGKILL) at the close of a batch file, a batch folder away at one start, a link swapped in
// for a journal folder, descriptions garbled by hand, a recognition batch killed with its workers, an
// export killed with its temporaries. The user's files are planted first and checked byte for byte:
// every case ends with the delivered pages in a file whose content matches its name, nothing written
// outside the batch folder and no file replaced.
#include "BatchJournal.h"
#include "BatchJournalFiles.h"
#include "BatchRecovery.h"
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
    void TearDown() override { journal_files::stepForTests() = nullptr; }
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
                journal_files::stepForTests() = [step](const char* now) {
                    if (std::string(now) == step) ::kill(::getpid(), SIGKILL);
                };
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
        {"an unknown file type", {{"type", "99"}}, nullptr},
        {"no description at all", {{"", ""}}, nullptr},
    };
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
        const QString cwd = QDir::currentPath();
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

// A recognition batch killed with its workers (the program and every worker, SIGKILL) leaves files
// named for documents that hold TIFF data, or a journal of such pages. The next start makes each a
// document of its pages without text (as a failed recognition does), and tells what became of each;
// a user's file of the ".tif" name stays as it is.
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
            if (!queue->start({param.folder, param.namePrefix, param.suffix})) ::_exit(4);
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
        for (const QByteArray& pid : QByteArray::fromStdString(readFileBytes(pids)).split('\n'))
            if (pid.toInt() > 0) ::kill(-pid.toInt(), SIGKILL); // each worker in a session of its own
        // Gone, or only waiting to be reaped, before the next start looks for running workers.
        for (int wait = 0; wait < 200; ++wait) {
            bool running = false;
            for (const QByteArray& pid : QByteArray::fromStdString(readFileBytes(pids)).split('\n'))
                if (pid.toInt() > 0 &&
                    !readFileBytes(QStringLiteral("/proc/%1/cmdline").arg(pid.toInt())).empty())
                    running = true;
            if (!running) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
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

// An export killed while it writes leaves hidden temporaries beside its target; the next start
// removes those that are certainly the export's (their exact name pattern, our own, made since it
// started), and nothing else: not the user's hidden files of similar names, not older ones, not a
// link of that pattern. An export still running keeps its temporaries.
TEST_F(BatchRecoveryTest, TheHiddenTemporariesOfAKilledExportGoAtTheNextStart) {
    const QString folder = newFolder();
    const std::map<std::string, std::string> planted = {
        {"export.pdf", "the user's export of last week"},
        {".export.pdf", "the user's hidden file"},
        {".exporter.0badf00d.pdf", "another name"},
        {".export.0BADF00D.pdf", "upper-case digits are not ours"},
        {".export.0badf00d.tif", "another suffix"},
        {".export.1234567.pdf", "seven digits"},
        {"old/.export.0badf00d.pdf", "in a folder below"},
    };
    QDir().mkpath(folder + QStringLiteral("old"));
    for (const auto& [name, bytes] : planted)
        writeFileBytes(folder + QString::fromStdString(name), bytes);
    // Of the pattern, but an hour older than the export.
    writeFileBytes(folder + QStringLiteral(".export.fedcba98.pdf"), "older than the export");
    const time_t hourAgo = std::time(nullptr) - 3600;
    const utimbuf times{hourAgo, hourAgo};
    ASSERT_EQ(::utime((folder + QStringLiteral(".export.fedcba98.pdf")).toLocal8Bit().constData(), &times),
              0);
    ASSERT_EQ(::symlink((folder + QStringLiteral("export.pdf")).toLocal8Bit().constData(),
                        (folder + QStringLiteral(".export.11111111.pdf")).toLocal8Bit().constData()),
              0);
    const auto before = snapshot(folder);
    const std::vector<const char*> temporaries = {
        ".export.1a2b3c4d.pdf", ".export001.pdf.deadbeef", "..export.1a2b3c4d.pdf.0badf00d",
        "..export.1a2b3c4d.pdf.0badf00d.pdf", ".export017.0badf00d.pdf"};
    runKilled([&] {
        new LeftWorkRecord(LeftWorkRecord::Kind::Export, folder, QStringLiteral("export"),
                           QStringLiteral("pdf"));
        for (const char* name : temporaries)
            writeFileBytes(folder + QLatin1String(name), "half an export");
    });
    // A running export of the same name keeps its own.
    const QString running = newFolder();
    LeftWorkRecord live(LeftWorkRecord::Kind::Export, running, QStringLiteral("export"),
                        QStringLiteral("pdf"));
    ASSERT_TRUE(live.ok());
    writeFileBytes(running + QStringLiteral(".export.1a2b3c4d.pdf"), "being written");

    const RecoveredBatches recovered = recoverBatchJournals();
    EXPECT_TRUE(recoveredBatchesText(recovered).isEmpty()) << "nothing to tell";
    EXPECT_EQ(snapshot(folder), before);
    EXPECT_EQ(readFileBytes(running + QStringLiteral(".export.1a2b3c4d.pdf")), "being written");
}

// The box at the start, by what the recovery found.
TEST(RecoveredBatchesText, TellsEachThingFoundOnce) {
    RecoveredBatches files;
    files.files = QStringList{QStringLiteral("/b/VLScan001.pdf"), QStringLiteral("/b/VLScan004.pdf")};
    RecoveredBatches lost;
    lost.lostPages = 3;
    lost.lastError = 12;
    RecoveredBatches unusable;
    unusable.unusable.push_back({QStringLiteral("/media/disk/batch/"), QStringLiteral("the reason")});
    RecoveredBatches recognition;
    recognition.recognitionNotes << QStringLiteral("VLScan001.pdf holds the scanned pages without text");
    RecoveredBatches all = files;
    all.lostPages = 3;
    all.lastError = 12;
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
        {"pages kept", lost, {"3 pages", "Not enough disk space", "next start"}, true},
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
