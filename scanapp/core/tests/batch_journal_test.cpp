// Multi-page batch files kept page by page in a journal beside them: a disk that is full for a
// moment (a small file system of the test's own) loses only the page that did not fit, and a writer
// killed in the middle of a file leaves its pages, which the next start makes into the file. Files
// are checked with independent readers (tiffinfo, pdfinfo) besides the library's own.
#include "BatchJournal.h"
#include "BatchRecovery.h"
#include "ScanPageWriter.h"
#include "ScanEnd.h"
#include "ScanSession.h"

#include "CoreTestSupport.h"
#include "independent_readers.h"
#include <file_flags.h>

#include <small_file_system.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <ostream>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// Everything under the folder, hidden entries and folders included, relative and sorted.
std::vector<std::string> everythingUnder(const QString& folder) {
    std::vector<std::string> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir root(folder);
    while (it.hasNext())
        entries.push_back(root.relativeFilePath(it.next()).toStdString());
    std::sort(entries.begin(), entries.end());
    return entries;
}

// The page count an independent reader finds: pdfinfo's "Pages:" of a PDF that qpdf --check finds
// whole (without a warning), the directories tiffinfo lists, the frames ImageMagick's identify lists
// of a GIF; an OFD has no such reader here, so its pages are the library's. -1 when a reader refuses
// the file.
int independentPageCount(const QString& file) {
    const std::string path = file.toStdString();
    if (file.endsWith(QLatin1String(".pdf"))) return vl::testing::pdfPages(path);
    if (file.endsWith(QLatin1String(".gif"))) return vl::testing::gifFrames(path);
    if (file.endsWith(QLatin1String(".ofd"))) return static_cast<int>(pageWidths(file).size());
    return vl::testing::tiffPages(path);
}

// The widths of the file's pages as the library reads them, for comparing with the widths of the
// pages scanned: a GIF's frames all show on its canvas, the largest frame's size, so each reads as
// that wide.
std::vector<uint32_t> shownWidths(const std::vector<uint32_t>& scanned, const QString& file) {
    if (!file.endsWith(QLatin1String(".gif")) || scanned.empty()) return scanned;
    return std::vector<uint32_t>(scanned.size(), *std::max_element(scanned.begin(), scanned.end()));
}

struct Planted {
    const char* name;
    std::string bytes;
};

// The user's own files in the batch folder: a numbered neighbour of the batch's names, one of the
// very name a journal takes, and another file.
std::vector<Planted> plantedFiles() {
    return {{"VLScan002.", std::string("the user's own numbered file\0\xff", 31)},
            {".VLScan001.", "a hidden file of the user's"},
            {"notes.txt", "the user's notes"}};
}

QString plantedPath(const QString& folder, const Planted& planted, const char* suffix) {
    const QString name = QString::fromLatin1(planted.name);
    return folder + (name.endsWith(QLatin1Char('.')) ? name + QLatin1String(suffix) : name);
}

void plant(const QString& folder, const char* suffix) {
    for (const Planted& planted : plantedFiles())
        writeFileBytes(plantedPath(folder, planted, suffix), planted.bytes);
}

// The planted files, byte for byte: the number of those changed or gone.
int plantedChanged(const QString& folder, const char* suffix) {
    int changed = 0;
    for (const Planted& planted : plantedFiles())
        if (readFileBytes(plantedPath(folder, planted, suffix)) != planted.bytes) ++changed;
    return changed;
}

AquireIntoParam multiPageBatch(const QString& folder, const char* suffix, int pagesPerFile) {
    AquireIntoParam param;
    param.folder = folder;
    param.namePrefix = QStringLiteral("VLScan");
    param.suffix = QString::fromLatin1(suffix);
    param.multiFile = true;
    param.multiCustom = pagesPerFile > 0 ? 1 : 0;
    param.multiPages = pagesPerFile;
    return param;
}

// Colour pages of noise (which compresses badly, so that every page takes room of its own) of widths
// firstWidth, firstWidth + 1, ..., handed to `feed` on a transfer thread of their own.
void feedNoisePages(const std::function<void(VLImage)>& feed, int count, uint32_t firstWidth) {
    std::thread transfer([&] {
        uint32_t noise = 7;
        for (int number = 1; number <= count; ++number) {
            ImagePtr image = makePage(3, firstWidth + static_cast<uint32_t>(number) - 1, 500);
            VLImageInfo info{};
            uint8_t* pixels = nullptr;
            VLBase_GetImageInfo(image.get(), &info);
            VLBase_GetImageData(image.get(), &pixels);
            for (size_t at = 0; at < static_cast<size_t>(info.widthStep) * info.height; ++at) {
                noise = noise * 1664525 + 1013904223;
                pixels[at] = static_cast<uint8_t>(noise >> 24);
            }
            feed(image.get());
        }
    });
    transfer.join();
}

void writeNoisePages(ScanPageWriter& writer, int count, uint32_t firstWidth) {
    feedNoisePages([&](VLImage image) { writer.writePage(image); }, count, firstWidth);
    writer.waitUntilWritten();
}

class BatchFileJournal : public testing::TestWithParam<const char*> {
protected:
    void TearDown() override { BatchFileSink::beforePageForTests().set(nullptr); }
};

// Six pages (of noise, so that each needs room of its own), three a file; the disk is full from just
// before page 2 until just before page 3. Page
// 2 is lost, with the full disk as its reason; the first file holds page 1 (made once there was room
// again), the next file pages 3 to 5, the last page 6; nothing else is left in the folder.
TEST_P(BatchFileJournal, AFullDiskLosesOnlyThePageThatDidNotFit) {
    const char* suffix = GetParam();
    const QString folder = newFolder() + QStringLiteral("batch/");
    ASSERT_TRUE(QDir().mkpath(folder));
    const int result = vl::testing::runOnSmallFileSystem(folder.toStdString(), 4 << 20, [&]() -> int {
        plant(folder, suffix);
        const std::function<void(int)> fillAtPage2 = [&](int page) {
            if (page == 2) vl::testing::fillFileSystem(folder.toStdString(), "filler", 0);
            if (page == 3) ::unlink((folder + QStringLiteral("filler")).toLocal8Bit().constData());
        };
        BatchFileSink::beforePageForTests().set(&fillAtPage2);
        ScanPageWriter writer;
        std::mutex mutex;
        QStringList announced;
        QObject::connect(&writer, &ScanPageWriter::pageWritten, [&](const QString& file) {
            std::lock_guard<std::mutex> lock(mutex);
            announced << file;
        });
        writer.startBatchScan(multiPageBatch(folder, suffix, 3));
        writeNoisePages(writer, 6, 101);
        writer.finishScan();
        int lastError = 0;
        const int lost = writer.takeLostPages(&lastError);
        const QString text = ScanPageWriter::lostPagesText(lost, lastError);
        std::fprintf(stderr, "announced: %s\nlost: %d (%s)\n",
                     announced.join(QLatin1String(", ")).toUtf8().constData(), lost,
                     text.toUtf8().constData());
        const QStringList expected = {folder + QStringLiteral("VLScan001.") + suffix,
                                      folder + QStringLiteral("VLScan003.") + suffix,
                                      folder + QStringLiteral("VLScan004.") + suffix};
        if (announced != expected) return 10;
        if (lost != 1 || text != QLatin1String("1 scanned page could not be saved: Not enough disk space"))
            return 11;
        const std::vector<int> pages = {1, 3, 1};
        for (int i = 0; i < 3; ++i) {
            if (independentPageCount(expected[i]) != pages[i]) return 20 + i;
            if (static_cast<int>(pageWidths(expected[i]).size()) != pages[i]) return 30 + i;
        }
        const std::vector<std::vector<uint32_t>> widths = {{101}, {103, 104, 105}, {106}};
        for (int i = 0; i < 3; ++i)
            if (pageWidths(expected[i]) != shownWidths(widths[i], expected[i])) return 40 + i;
        if (plantedChanged(folder, suffix) != 0) return 50;
        const std::vector<std::string> everything = everythingUnder(folder);
        std::vector<std::string> wanted = {
            std::string(".VLScan001.") + suffix, std::string("VLScan001.") + suffix,
            std::string("VLScan002.") + suffix,  std::string("VLScan003.") + suffix,
            std::string("VLScan004.") + suffix,  "notes.txt"};
        std::sort(wanted.begin(), wanted.end());
        if (everything != wanted) {
            for (const std::string& entry : everything)
                std::fprintf(stderr, "left: %s\n", entry.c_str());
            return 51;
        }
        return 0;
    });
    if (result == vl::testing::kNoSmallFileSystem) GTEST_SKIP() << "no small file system can be made here";
    EXPECT_EQ(result, 0);
}

// A writer process killed (SIGKILL) after five pages of a file without a page count: nothing is in
// the batch folder but the journal; the next start makes the file from it, under the name the file
// was opened under, and leaves nothing else behind.
TEST_P(BatchFileJournal, AKilledWriterLeavesItsPagesAndTheNextStartMakesTheFile) {
    const char* suffix = GetParam();
    const QString folder = newFolder() + QStringLiteral("batch/");
    ASSERT_TRUE(QDir().mkpath(folder));
    plant(folder, suffix);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        auto* writer = new ScanPageWriter; // never destroyed: the process is killed
        writer->startBatchScan(multiPageBatch(folder, suffix, 0));
        writePagesThrough(*writer, 5);
        const char done = 1;
        if (::write(ready[1], &done, 1) != 1) ::_exit(2);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char done = 0;
    EXPECT_EQ(::read(ready[0], &done, 1), 1);
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    const QString file = folder + QStringLiteral("VLScan001.") + suffix;
    EXPECT_FALSE(QFileInfo::exists(file)) << "nothing is made until the file closes";
    const RecoveredBatches recovered = recoverBatchJournals();
    ASSERT_EQ(recovered.files, QStringList{file});
    EXPECT_TRUE(recovered.unmade.isEmpty());
    EXPECT_EQ(independentPageCount(file), 5);
    EXPECT_EQ(pageWidths(file), shownWidths({101, 102, 103, 104, 105}, file));
    EXPECT_EQ(plantedChanged(folder, suffix), 0);
    std::vector<std::string> wanted = {std::string(".VLScan001.") + suffix,
                                       std::string("VLScan001.") + suffix, std::string("VLScan002.") + suffix,
                                       "notes.txt"};
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(everythingUnder(folder), wanted);
    EXPECT_TRUE(recoverBatchJournals().files.isEmpty()) << "made once";
}

// The disk full from page 2 of a PDF batch to its end (files of three pages): the PDF is its own
// journal, so its first page is a whole file already and is made under its name at the end, with no
// room needed; the three pages after it are lost, and nothing is kept for a later start. A later
// batch of this run takes the next free number.
TEST(BatchFileKeptPages, AFullDiskEndsADocumentWithThePagesBeforeItUnderItsName) {
    const QString folder = newFolder() + QStringLiteral("batch/");
    ASSERT_TRUE(QDir().mkpath(folder));
    const int result = vl::testing::runOnSmallFileSystem(folder.toStdString(), 4 << 20, [&]() -> int {
        plant(folder, "pdf");
        const std::function<void(int)> fillAtPage2 = [&](int page) {
            if (page == 2) vl::testing::fillFileSystem(folder.toStdString(), "filler", 0);
        };
        BatchFileSink::beforePageForTests().set(&fillAtPage2);
        ScanPageWriter writer;
        writer.startBatchScan(multiPageBatch(folder, "pdf", 3));
        writeNoisePages(writer, 4, 101);
        writer.finishScan();
        BatchFileSink::beforePageForTests().set(nullptr);
        const ScanPageWriter::PagesReport report = writer.takePagesReport();
        std::fprintf(stderr, "%s\n", ScanPageWriter::pagesText(report).toUtf8().constData());
        if (report.lost !=
            std::vector<LostPages::Lost>{{2, VL_DISK_FULL}, {3, VL_DISK_FULL}, {4, VL_DISK_FULL}})
            return 10;
        if (!report.places.kept.empty()) return 11;
        if (pageWidths(folder + QStringLiteral("VLScan001.pdf")) != std::vector<uint32_t>{101}) return 12;
        ::unlink((folder + QStringLiteral("filler")).toLocal8Bit().constData());
        writer.startBatchScan(multiPageBatch(folder, "pdf", 0));
        writeNoisePages(writer, 2, 201);
        writer.finishScan();
        if (pageWidths(folder + QStringLiteral("VLScan003.pdf")) != std::vector<uint32_t>{201, 202})
            return 21;
        const RecoveredBatches recovered = recoverBatchJournals();
        if (!recovered.files.isEmpty() || !recovered.unmade.isEmpty()) return 30;
        if (plantedChanged(folder, "pdf") != 0) return 40;
        std::vector<std::string> wanted = {".VLScan001.pdf", "VLScan001.pdf", "VLScan002.pdf",
                                           "VLScan003.pdf", "notes.txt"};
        if (everythingUnder(folder) != wanted) {
            for (const std::string& entry : everythingUnder(folder))
                std::fprintf(stderr, "left: %s\n", entry.c_str());
            return 41;
        }
        return 0;
    });
    if (result == vl::testing::kNoSmallFileSystem) GTEST_SKIP() << "no small file system can be made here";
    EXPECT_EQ(result, 0);
}

// A start that cannot make a killed batch's file (its disk read-only: the file cannot be completed)
// tells it with its folder and reason, and so does every start after until one can; that one makes
// the file.
TEST(BatchFileKeptPages, AFileTheStartCannotMakeIsToldAtEveryStartUntilItIsMade) {
    const QString folder = newFolder() + QStringLiteral("batch/");
    ASSERT_TRUE(QDir().mkpath(folder));
    const int result = vl::testing::runOnSmallFileSystem(folder.toStdString(), 4 << 20, [&]() -> int {
        plant(folder, "pdf");
        {
            BatchJournal::Target target;
            target.naming = multiPageBatch(folder, "pdf", 0);
            int opened = -1;
            std::unique_ptr<BatchJournal> journal =
                BatchJournal::open(target, QStringLiteral("VLScan001.pdf"), &opened);
            if (!journal) return 1;
            for (uint32_t width = 101; width <= 103; ++width) {
                ImagePtr page = makePage(3, width, 300, true);
                if (journal->addPage(page.get()) != VL_OK) return 2;
            }
        } // its run ends without making the file
        const std::string mountPoint = folder.toStdString();
        if (::mount(nullptr, mountPoint.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) return 3;
        for (int start = 1; start <= 2; ++start) {
            const RecoveredBatches recovered = recoverBatchJournals();
            const QString text = recoveredBatchesText(recovered);
            std::fprintf(stderr, "start %d: %s\n", start, text.toUtf8().constData());
            if (!recovered.files.isEmpty() || recovered.unmade.size() != 1) return 10 * start;
            if (recovered.unmade[0].folder != folder || recovered.unmade[0].error == VL_OK)
                return 10 * start + 1;
            if (!text.contains(folder)) return 10 * start + 2;
        }
        if (::mount(nullptr, mountPoint.c_str(), nullptr, MS_REMOUNT, nullptr) != 0) return 4;
        const RecoveredBatches recovered = recoverBatchJournals();
        if (recovered.files != QStringList{folder + QStringLiteral("VLScan001.pdf")}) return 30;
        if (pageWidths(recovered.files[0]) != (std::vector<uint32_t>{101, 102, 103})) return 31;
        if (!recovered.unmade.isEmpty() || !recoverBatchJournals().files.isEmpty()) return 32;
        return plantedChanged(folder, "pdf") == 0 ? 0 : 40;
    });
    if (result == vl::testing::kNoSmallFileSystem) GTEST_SKIP() << "no small file system can be made here";
    EXPECT_EQ(result, 0);
}

// A batch of eight sheets into one file through the scan session, its disk full from page 4 until
// page 6 or to the end, with the user's files there first: a numbered neighbour, a hidden file of
// the journals' pattern, a link and a read-only file among the batch's numbers. The file ends with
// the pages before the full disk under its name, readable by poppler and qpdf or libtiff's tiffinfo;
// the pages on the full disk are lost; once there is room the next page starts the next file. When
// the batch folder refuses new names (immutable) as the last file takes its name, that file's pages
// are kept in its journal. The end of the scan says which pages are where, and the next start makes the kept
// pages into the file the end named. The exit status of a piece that could not make a folder immutable (no
// CAP_LINUX_IMMUTABLE).
constexpr int kNoImmutableFolder = 78;

using vl::testing::setImmutable;

struct FullDiskRoadCase {
    const char* name;
    const char* suffix;
    bool roomAgainAtPage6;
    bool frozenAtTheLastName;
    // The end's text, "{folder}" for the batch folder and "{journal}" for the journal kept.
    const char* told;
    // The files made (during the scan, then at the next start) and the widths of their pages.
    std::vector<std::pair<const char*, std::vector<uint32_t>>> files;
};

void PrintTo(const FullDiskRoadCase& c, std::ostream* os) {
    *os << c.name;
}

class FullDiskRoad : public testing::TestWithParam<FullDiskRoadCase> {
protected:
    void TearDown() override {
        BatchFileSink::beforePageForTests().set(nullptr);
        BatchJournal::beforeClaimForTests().set(nullptr);
    }
};

TEST_P(FullDiskRoad, TheEndSaysWhichPagesAreWhere) {
    const FullDiskRoadCase& c = GetParam();
    const QString suffix = QString::fromLatin1(c.suffix);
    const QString folder = newFolder() + QStringLiteral("batch/");
    ASSERT_TRUE(QDir().mkpath(folder));
    const int result = vl::testing::runOnSmallFileSystem(folder.toStdString(), 4 << 20, [&]() -> int {
        const std::string mountPoint = folder.toStdString();
        const std::string filler = mountPoint + "filler";
        plant(folder, c.suffix);
        const QString link = folder + QStringLiteral("VLScan004.") + suffix;
        const QString readOnly = folder + QStringLiteral("VLScan005.") + suffix;
        const std::string readOnlyBytes = "the user's read-only scan";
        if (::symlink("notes.txt", link.toLocal8Bit().constData()) != 0) return 1;
        writeFileBytes(readOnly, readOnlyBytes);
        if (::chmod(readOnly.toLocal8Bit().constData(), 0444) != 0) return 2;

        const std::function<void(int)> fill = [&](int page) {
            if (page == 4) vl::testing::fillFileSystem(mountPoint, "filler", 0);
            if (page == 6 && c.roomAgainAtPage6) ::unlink(filler.c_str());
        };
        // The batch folder made immutable (no name can be added to it, even by its owner or root) as
        // the second file, at the end of the scan, is about to take its name.
        int claims = 0;
        bool frozen = false;
        const std::function<void()> freezeAtTheEnd = [&] {
            if (++claims == 2 && c.frozenAtTheLastName) frozen = setImmutable(mountPoint, true);
        };
        BatchFileSink::beforePageForTests().set(&fill);
        BatchJournal::beforeClaimForTests().set(&freezeAtTheEnd);
        ScanSession session;
        if (!session.startBatchScan(multiPageBatch(folder, c.suffix, 0))) return 3;
        session.setScanning(true);
        feedNoisePages([&](VLImage image) { session.writePage(image); }, 8, 101);
        session.setScanning(false);
        const ScanSession::Ending ending = session.finishScan({});
        BatchFileSink::beforePageForTests().set(nullptr);
        BatchJournal::beforeClaimForTests().set(nullptr);
        if (c.frozenAtTheLastName) {
            if (!frozen) return kNoImmutableFolder;
            if (!setImmutable(mountPoint, false)) return 4;
        }
        ::unlink(filler.c_str());

        QString journal;
        for (const std::string& entry : everythingUnder(folder))
            if (entry.find(".pages-") != std::string::npos && entry.find('/') == std::string::npos)
                journal = folder + QString::fromStdString(entry) + QLatin1Char('/');
        QString told = QString::fromUtf8(c.told);
        told.replace(QLatin1String("{folder}"), folder).replace(QLatin1String("{journal}"), journal);
        std::fprintf(stderr, "told:\n%s\n", ending.endText.toUtf8().constData());
        if (ending.endText != told) return 10;
        if (scanEndBox(ending.endText, ending.mayContinue, {}).statusText !=
            told.section(QLatin1Char('\n'), 0, 0))
            return 11;

        // The next start makes the pages kept into the file the end named, and tells it.
        const RecoveredBatches recovered = recoverBatchJournals();
        if (recovered.files.size() != (journal.isEmpty() ? 0 : 1) || !recovered.unmade.isEmpty()) return 20;
        if (!journal.isEmpty() && recovered.files[0] != folder + QString::fromLatin1(c.files.back().first))
            return 21;

        std::vector<std::string> wanted = {
            std::string(".VLScan001.") + c.suffix, std::string("VLScan002.") + c.suffix,
            std::string("VLScan004.") + c.suffix, std::string("VLScan005.") + c.suffix, "notes.txt"};
        for (const auto& [name, widths] : c.files) {
            const QString file = folder + QString::fromLatin1(name);
            wanted.push_back(name);
            if (independentPageCount(file) != static_cast<int>(widths.size())) return 30;
            if (pageWidths(file) != shownWidths(widths, file)) return 31;
        }
        std::sort(wanted.begin(), wanted.end());
        if (everythingUnder(folder) != wanted) {
            for (const std::string& entry : everythingUnder(folder))
                std::fprintf(stderr, "left: %s\n", entry.c_str());
            return 40;
        }
        if (plantedChanged(folder, c.suffix) != 0) return 41;
        if (QFileInfo(link).symLinkTarget() != folder + QStringLiteral("notes.txt")) return 42;
        struct stat info {};
        if (readFileBytes(readOnly) != readOnlyBytes ||
            ::stat(readOnly.toLocal8Bit().constData(), &info) != 0 || (info.st_mode & 0777) != 0444)
            return 43;
        return 0;
    });
    if (result == vl::testing::kNoSmallFileSystem) GTEST_SKIP() << "no small file system can be made here";
    if (result == kNoImmutableFolder) GTEST_SKIP() << "no folder can be made immutable here";
    EXPECT_EQ(result, 0);
}

// The next file past the user's: after the highest number there.
INSTANTIATE_TEST_SUITE_P(
    Table, FullDiskRoad,
    testing::Values(
        FullDiskRoadCase{"pdf_room_again",
                         "pdf",
                         true,
                         false,
                         "2 scanned pages could not be saved: Not enough disk space (pages 4-5)\n"
                         "Pages 1-3 were saved in {folder}VLScan001.pdf\n"
                         "Pages 6-8 were saved in {folder}VLScan006.pdf",
                         {{"VLScan001.pdf", {101, 102, 103}}, {"VLScan006.pdf", {106, 107, 108}}}},
        FullDiskRoadCase{"tif_room_again",
                         "tif",
                         true,
                         false,
                         "2 scanned pages could not be saved: Not enough disk space (pages 4-5)\n"
                         "Pages 1-3 were saved in {folder}VLScan001.tif\n"
                         "Pages 6-8 were saved in {folder}VLScan006.tif",
                         {{"VLScan001.tif", {101, 102, 103}}, {"VLScan006.tif", {106, 107, 108}}}},
        FullDiskRoadCase{"gif_room_again",
                         "gif",
                         true,
                         false,
                         "2 scanned pages could not be saved: Not enough disk space (pages 4-5)\n"
                         "Pages 1-3 were saved in {folder}VLScan001.gif\n"
                         "Pages 6-8 were saved in {folder}VLScan006.gif",
                         {{"VLScan001.gif", {101, 102, 103}}, {"VLScan006.gif", {106, 107, 108}}}},
        FullDiskRoadCase{"ofd_room_again",
                         "ofd",
                         true,
                         false,
                         "2 scanned pages could not be saved: Not enough disk space (pages 4-5)\n"
                         "Pages 1-3 were saved in {folder}VLScan001.ofd\n"
                         "Pages 6-8 were saved in {folder}VLScan006.ofd",
                         {{"VLScan001.ofd", {101, 102, 103}}, {"VLScan006.ofd", {106, 107, 108}}}},
        FullDiskRoadCase{"pdf_full_to_the_end",
                         "pdf",
                         false,
                         false,
                         "5 scanned pages could not be saved: Not enough disk space (pages 4-8)\n"
                         "Pages 1-3 were saved in {folder}VLScan001.pdf",
                         {{"VLScan001.pdf", {101, 102, 103}}}},
        FullDiskRoadCase{"tif_full_to_the_end",
                         "tif",
                         false,
                         false,
                         "5 scanned pages could not be saved: Not enough disk space (pages 4-8)\n"
                         "Pages 1-3 were saved in {folder}VLScan001.tif",
                         {{"VLScan001.tif", {101, 102, 103}}}},
        FullDiskRoadCase{
            "pdf_kept_for_the_next_start",
            "pdf",
            true,
            true,
            "2 scanned pages could not be saved: Not enough disk space (pages 4-5)\n"
            "3 scanned pages could not be saved yet: Insufficient access rights (pages 6-8); they "
            "are kept in {journal} and saved as VLScan006.pdf at the next start\n"
            "Pages 1-3 were saved in {folder}VLScan001.pdf",
            {{"VLScan001.pdf", {101, 102, 103}}, {"VLScan006.pdf", {106, 107, 108}}}},
        FullDiskRoadCase{
            "tif_kept_for_the_next_start",
            "tif",
            true,
            true,
            "2 scanned pages could not be saved: Not enough disk space (pages 4-5)\n"
            "3 scanned pages could not be saved yet: Insufficient access rights (pages 6-8); they "
            "are kept in {journal} and saved as VLScan006.tif at the next start\n"
            "Pages 1-3 were saved in {folder}VLScan001.tif",
            {{"VLScan001.tif", {101, 102, 103}}, {"VLScan006.tif", {106, 107, 108}}}}),
    [](const testing::TestParamInfo<FullDiskRoadCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Formats, BatchFileJournal, testing::Values("tif", "pdf", "gif", "ofd"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

// The end of a batch (the file closed, synced and named) runs on a writer thread, not on the thread
// that finishes the scan (the GUI thread), for each multi-page format.
TEST_P(BatchFileJournal, TheLastFileIsClosedOnAWriterThread) {
    const char* suffix = GetParam();
    const QString folder = newFolder();
    ScanPageWriter writer;
    std::mutex mutex;
    std::vector<std::pair<QString, std::thread::id>> announced;
    QObject::connect(
        &writer, &ScanPageWriter::pageWritten, &writer,
        [&](const QString& file) {
            std::lock_guard<std::mutex> lock(mutex);
            announced.emplace_back(file, std::this_thread::get_id());
        },
        Qt::DirectConnection);
    writer.startBatchScan(multiPageBatch(folder, suffix, 0));
    writePagesThrough(writer, 3);
    EXPECT_TRUE(announced.empty()) << "the file stays open until the scan ends";
    writer.finishScan();
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0].first, folder + QStringLiteral("VLScan001.") + QLatin1String(suffix));
    EXPECT_NE(announced[0].second, std::this_thread::get_id());
    EXPECT_EQ(pageWidths(announced[0].first), shownWidths({101, 102, 103}, announced[0].first));
}

// A batch of ten pages into one file; answers the file's size, 0 when it was not made whole.
int64_t batchFileSize(const QString& folder, const char* suffix) {
    ScanPageWriter writer;
    writer.startBatchScan(multiPageBatch(folder, suffix, 0));
    writeNoisePages(writer, 10, 400);
    writer.finishScan();
    const QString file = folder + QStringLiteral("VLScan001.") + QLatin1String(suffix);
    if (writer.takeLostPages() != 0 || pageWidths(file).size() != 10) return 0;
    return QFileInfo(file).size();
}

class NearlyFullDisk : public testing::TestWithParam<const char*> {};

// A batch needs no more free space than its file and one page (TIFF, PDF and GIF, which are their own
// journals) or twice its file (OFD: the pages as the document embeds them, then the document): on a
// disk with just that much room the file is still made, whole, and nothing is lost.
TEST_P(NearlyFullDisk, TheFileIsMadeWithRoomForItAndItsJournalOnly) {
    const char* suffix = GetParam();
    const int64_t size = batchFileSize(newFolder(), suffix);
    ASSERT_GT(size, 0);
    const bool ownJournal = std::string(suffix) != "ofd";
    // Besides: the planted files, the manifest and lock and the rounding of each file to whole blocks.
    constexpr int64_t kBesides = 96 << 10;
    const int64_t room = (ownJournal ? size + size / 10 : 2 * size) + kBesides;
    const QString folder = newFolder() + QStringLiteral("batch/");
    ASSERT_TRUE(QDir().mkpath(folder));
    const int result =
        vl::testing::runOnSmallFileSystem(folder.toStdString(), static_cast<size_t>(room), [&]() -> int {
            plant(folder, suffix);
            ScanPageWriter writer;
            writer.startBatchScan(multiPageBatch(folder, suffix, 0));
            writeNoisePages(writer, 10, 400);
            writer.finishScan();
            int lastError = 0;
            const int lost = writer.takeLostPages(&lastError);
            const QString file = folder + QStringLiteral("VLScan001.") + QLatin1String(suffix);
            std::fprintf(stderr, "room %lld for a file of %lld: %d pages lost (%d), file of %lld bytes\n",
                         static_cast<long long>(room), static_cast<long long>(size), lost, lastError,
                         static_cast<long long>(QFileInfo(file).size()));
            if (lost != 0) return 10;
            if (pageWidths(file).size() != 10 || independentPageCount(file) != 10) return 11;
            if (plantedChanged(folder, suffix) != 0) return 12;
            std::vector<std::string> wanted = {std::string(".VLScan001.") + suffix,
                                               std::string("VLScan001.") + suffix,
                                               std::string("VLScan002.") + suffix, "notes.txt"};
            std::sort(wanted.begin(), wanted.end());
            return everythingUnder(folder) == wanted ? 0 : 13;
        });
    if (result == vl::testing::kNoSmallFileSystem) GTEST_SKIP() << "no small file system can be made here";
    EXPECT_EQ(result, 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, NearlyFullDisk, testing::Values("tif", "pdf", "gif", "ofd"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

// A scanned-looking A4 colour page at 200 dpi (BGR): paper with a little grain and lines of dark
// text, different on every page.
ImagePtr a4Page(int number) {
    constexpr uint32_t kWidth = 1654, kHeight = 2339;
    ImagePtr image = makePage(3, kWidth, kHeight);
    VLImageInfo info{};
    uint8_t* pixels = nullptr;
    VLBase_GetImageInfo(image.get(), &info);
    VLBase_GetImageData(image.get(), &pixels);
    uint32_t noise = static_cast<uint32_t>(number) * 7919u + 1u;
    for (uint32_t y = 0; y < kHeight; ++y) {
        uint8_t* row = pixels + static_cast<size_t>(y) * info.widthStep;
        for (uint32_t x = 0; x < kWidth; ++x) {
            if (x % 8 == 0) noise = noise * 1664525u + 1013904223u;
            // Lines of words 44 pixels wide, their strokes 4 pixels wide and 8 apart.
            const uint32_t column = x + static_cast<uint32_t>(number) * 13;
            const bool text = y % 64 < 16 && column % 60 < 44 && (column / 4) % 3 == 0;
            // The paper's grain: a shade darker in one row of 8 pixels in 64.
            const uint8_t level = text ? 30 : static_cast<uint8_t>(228 - ((noise >> 26) == 0 ? 4 : 0));
            row[3 * x] = static_cast<uint8_t>(level - 6);
            row[3 * x + 1] = level;
            row[3 * x + 2] = static_cast<uint8_t>(level + 4);
        }
    }
    return image;
}

// Ten A4 colour pages at 200 dpi into one PDF on a disk of 3 MB, the file well over half of it: the
// PDF is its own journal, so the batch needs no more room than its file and one page, and all ten
// pages come into one PDF every reader reads, nothing lost, the user's files as they were.
TEST(BatchOnASmallDisk, TenA4ColourPagesGoIntoOnePdfOnA3MBDisk) {
    const QString folder = newFolder() + QStringLiteral("batch/");
    ASSERT_TRUE(QDir().mkpath(folder));
    const int result = vl::testing::runOnSmallFileSystem(folder.toStdString(), 3 << 20, [&]() -> int {
        plant(folder, "pdf");
        ScanPageWriter writer;
        writer.startBatchScan(multiPageBatch(folder, "pdf", 0));
        std::thread transfer([&] {
            for (int number = 1; number <= 10; ++number)
                writer.writePage(a4Page(number).get());
        });
        transfer.join();
        writer.waitUntilWritten();
        writer.finishScan();
        int lastError = 0;
        const int lost = writer.takeLostPages(&lastError);
        const QString file = folder + QStringLiteral("VLScan001.pdf");
        const qint64 size = QFileInfo(file).size();
        std::fprintf(stderr, "%d pages lost (%d); a file of %lld bytes\n", lost, lastError,
                     static_cast<long long>(size));
        if (lost != 0) return 10;
        if (size < (3 << 20) * 6 / 10) return 11; // the file is more than half the disk
        if (independentPageCount(file) != 10 || pageWidths(file) != std::vector<uint32_t>(10, 1654))
            return 12;
        if (plantedChanged(folder, "pdf") != 0) return 13;
        std::vector<std::string> wanted = {".VLScan001.pdf", "VLScan001.pdf", "VLScan002.pdf", "notes.txt"};
        std::sort(wanted.begin(), wanted.end());
        return everythingUnder(folder) == wanted ? 0 : 14;
    });
    if (result == vl::testing::kNoSmallFileSystem) GTEST_SKIP() << "no small file system can be made here";
    EXPECT_EQ(result, 0);
}

// Where a writer process is killed in a batch of six pages into one file, and what is done to its
// journal before the next start (a page cut short, the file cut in the middle of a page, a page file
// removed), for tests of the recovery.
enum class KillAt { BeforeFirstPage, BeforePage5, AtTheClose };
enum class Damage { None, CutLastPageShort, CutInPage };

struct KilledBatch {
    const char* suffix;
    KillAt at;
    Damage damage;
    std::vector<uint32_t> widths; // of the pages the recovered file holds, empty: no file
    QList<int> unreadable;        // the pages the recovery names as unreadable
    int cutInPage = 0;            // CutInPage: the page (from 1) in whose middle the file is cut
};

std::ostream& operator<<(std::ostream& out, const KilledBatch& batch) {
    return out << batch.suffix << " killed " << static_cast<int>(batch.at) << " damage "
               << static_cast<int>(batch.damage);
}

class KilledBatchRecovery : public testing::TestWithParam<KilledBatch> {
protected:
    void TearDown() override {
        BatchFileSink::beforePageForTests().set(nullptr);
        BatchJournal::beforeClaimForTests().set(nullptr);
    }
};

// The journal folder a batch into <folder>VLScan001.<suffix> left, or empty.
QString journalFolderOf(const QString& folder, const char* suffix) {
    const QStringList found = QDir(folder).entryList(
        {QStringLiteral(".VLScan001.") + QLatin1String(suffix) + QStringLiteral(".pages-*")},
        QDir::Dirs | QDir::Hidden);
    return found.size() == 1 ? folder + found[0] + QLatin1Char('/') : QString();
}

void cutShort(const QString& path, qint64 bytesOff) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_GT(file.size(), bytesOff);
    ASSERT_TRUE(file.resize(file.size() - bytesOff));
}

// A batch of six pages into one file, its writer killed at a step of the batch: after the next start's
// recovery the delivered pages that can be read are in a file of the batch's first free name, in
// order, whose content is of the kind its name says; the pages that could not be read are named;
// nothing else is left in the batch folder, nothing is written outside it, and the user's files
// (planted first) are as they were.
TEST_P(KilledBatchRecovery, EveryReadablePageComesBackInAFileOfItsName) {
    const KilledBatch& batch = GetParam();
    const QString root = newFolder();
    const QString folder = root + QStringLiteral("batch/");
    ASSERT_TRUE(QDir().mkpath(folder));
    plant(folder, batch.suffix);
    writeFileBytes(root + QStringLiteral("outside.txt"), "beside the batch folder");
    writeFileBytes(folder + QStringLiteral("readonly.txt"), "the user's read-only file");
    ASSERT_EQ(::chmod((folder + QStringLiteral("readonly.txt")).toLocal8Bit().constData(), 0444), 0);
    ASSERT_EQ(::symlink("notes.txt", (folder + QStringLiteral("link-to-notes")).toLocal8Bit().constData()),
              0);

    // The size of the file that is its own journal after each page, as the killed writer saw it.
    int sizes[2];
    ASSERT_EQ(::pipe(sizes), 0);
    const QString ownFile = QStringLiteral("pages.") + QLatin1String(batch.suffix);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(sizes[0]);
        const std::function<void(int)> killAtPage = [&](int page) {
            const QString journal = journalFolderOf(folder, batch.suffix);
            const qint64 size = journal.isEmpty() ? -1 : QFileInfo(journal + ownFile).size();
            if (page > 1 && ::write(sizes[1], &size, sizeof size) != sizeof size) ::_exit(4);
            if ((batch.at == KillAt::BeforeFirstPage && page == 1) ||
                (batch.at == KillAt::BeforePage5 && page == 5))
                ::raise(SIGKILL);
        };
        const std::function<void()> killAtClaim = [] { ::raise(SIGKILL); };
        BatchFileSink::beforePageForTests().set(&killAtPage);
        BatchJournal::beforeClaimForTests().set(&killAtClaim);
        auto* writer = new ScanPageWriter; // never destroyed: the process is killed
        writer->startBatchScan(multiPageBatch(folder, batch.suffix, 0));
        writePagesThrough(*writer, batch.at == KillAt::AtTheClose ? 4 : 6);
        writer->finishScan(); // killed just before the file takes its name
        ::_exit(3);
    }
    ::close(sizes[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer was not killed: " << status;
    std::vector<qint64> pageEnds(1, 0); // where each page's whole file ended, after page 0, 1, ...
    for (qint64 size = 0; ::read(sizes[0], &size, sizeof size) == sizeof size;)
        pageEnds.push_back(size);
    ::close(sizes[0]);

    const QString file = folder + QStringLiteral("VLScan001.") + QLatin1String(batch.suffix);
    ASSERT_FALSE(QFileInfo::exists(file)) << "nothing takes a name before the file is whole";
    const QString journal = journalFolderOf(folder, batch.suffix);
    if (batch.damage == Damage::CutLastPageShort) {
        // The end of the file that is its own journal: the page being written when the writer was
        // killed (an OFD's central directory after its last page).
        ASSERT_FALSE(journal.isEmpty());
        cutShort(journal + ownFile, 60);
    }
    if (batch.damage == Damage::CutInPage) {
        // As a writer killed in the middle of that page (or a disk that lost the file's end) leaves it.
        ASSERT_GT(static_cast<int>(pageEnds.size()), batch.cutInPage);
        const qint64 begin = pageEnds[static_cast<size_t>(batch.cutInPage) - 1];
        const qint64 end = pageEnds[static_cast<size_t>(batch.cutInPage)];
        QFile cut(journal + ownFile);
        ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
        ASSERT_EQ(cut.size(), pageEnds.back());
        ASSERT_TRUE(cut.resize(begin + (end - begin) / 2));
    }

    const RecoveredBatches recovered = recoverBatchJournals();
    EXPECT_TRUE(recovered.unmade.isEmpty());
    std::vector<std::string> wanted = {std::string(".VLScan001.") + batch.suffix,
                                       std::string("VLScan002.") + batch.suffix, "link-to-notes", "notes.txt",
                                       "readonly.txt"};
    if (batch.widths.empty()) {
        EXPECT_TRUE(recovered.files.isEmpty());
    } else {
        ASSERT_EQ(recovered.files, QStringList{file});
        EXPECT_EQ(pageWidths(file), shownWidths(batch.widths, file));
        EXPECT_EQ(independentPageCount(file), static_cast<int>(batch.widths.size()));
        const std::map<std::string, std::string> magic = {
            {"tif", std::string("II*\0", 4)}, {"pdf", "%PDF"}, {"gif", "GIF8"}, {"ofd", "PK\x03\x04"}};
        EXPECT_EQ(readFileBytes(file).substr(0, 4), magic.at(batch.suffix));
        wanted.push_back(std::string("VLScan001.") + batch.suffix);
    }
    if (batch.unreadable.isEmpty()) {
        EXPECT_TRUE(recovered.unreadable.isEmpty());
    } else {
        ASSERT_EQ(recovered.unreadable.size(), 1);
        EXPECT_EQ(recovered.unreadable[0].file, file);
        EXPECT_EQ(recovered.unreadable[0].pages, batch.unreadable);
    }
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(everythingUnder(folder), wanted);
    EXPECT_EQ(everythingUnder(root).size(), wanted.size() + 2) << "the batch folder and outside.txt besides";
    EXPECT_EQ(readFileBytes(root + QStringLiteral("outside.txt")), "beside the batch folder");
    EXPECT_EQ(plantedChanged(folder, batch.suffix), 0);
    EXPECT_EQ(readFileBytes(folder + QStringLiteral("readonly.txt")), "the user's read-only file");
    EXPECT_EQ(QFile::symLinkTarget(folder + QStringLiteral("link-to-notes")),
              folder + QStringLiteral("notes.txt"));
    EXPECT_TRUE(recoverBatchJournals().files.isEmpty()) << "made once";
}

const std::vector<uint32_t> kFourPages = {101, 102, 103, 104};

std::string killedBatchName(const testing::TestParamInfo<KilledBatch>& info) {
    static const char* const steps[] = {"BeforeFirstPage", "BeforePage5", "AtTheClose"};
    static const char* const damages[] = {"", "_LastPageCutShort", "_CutInPage"};
    return std::string(info.param.suffix) + "_" + steps[static_cast<int>(info.param.at)] +
           damages[static_cast<int>(info.param.damage)] +
           (info.param.cutInPage > 0 ? std::to_string(info.param.cutInPage) : std::string());
}

// Every multi-page format at every step, its file (its own journal) cut short at its end and in the
// middle of its first, second, third and fourth page.
std::vector<KilledBatch> killedBatches() {
    std::vector<KilledBatch> batches;
    for (const char* suffix : {"tif", "pdf", "gif", "ofd"}) {
        batches.push_back({suffix, KillAt::BeforeFirstPage, Damage::None, {}, {}});
        batches.push_back({suffix, KillAt::BeforePage5, Damage::None, kFourPages, {}});
        // An OFD's end is the central directory of its whole pages, which the next start writes anew.
        if (std::string(suffix) == "ofd")
            batches.push_back({suffix, KillAt::BeforePage5, Damage::CutLastPageShort, kFourPages, {}});
        else
            batches.push_back({suffix, KillAt::BeforePage5, Damage::CutLastPageShort, {101, 102, 103}, {4}});
        batches.push_back({suffix, KillAt::AtTheClose, Damage::None, kFourPages, {}});
        for (int page = 1; page <= 4; ++page)
            batches.push_back({suffix,
                               KillAt::BeforePage5,
                               Damage::CutInPage,
                               std::vector<uint32_t>(kFourPages.begin(), kFourPages.begin() + page - 1),
                               {page},
                               page});
    }
    return batches;
}

INSTANTIATE_TEST_SUITE_P(Steps, KilledBatchRecovery, testing::ValuesIn(killedBatches()), killedBatchName);

// A multi-page TIFF journal in folder for the file <prefix>001.tif, holding one page of the given
// size; null when it could not be opened or the page not kept.
std::unique_ptr<BatchJournal> journalOfOnePage(const QString& folder, const QString& prefix, uint32_t width,
                                               uint32_t height) {
    BatchJournal::Target target;
    target.naming.folder = folder;
    target.naming.namePrefix = prefix;
    target.naming.suffix = QStringLiteral("tif");
    int result = -1;
    std::unique_ptr<BatchJournal> journal =
        BatchJournal::open(target, prefix + QStringLiteral("001.tif"), &result);
    if (result != VL_OK || !journal) return nullptr;
    ImagePtr page = makePage(2, width, height, true);
    if (journal->addPage(page.get()) != VL_OK) return nullptr;
    return journal;
}

// A PDF, OFD or GIF journal of an earlier version kept its pages in page files of their own; the
// next start still makes its file from every page file that is whole, in order, and names the pages
// that are missing or cut short.
TEST(BatchJournalRecovery, AJournalOfPageFilesOfAnEarlierVersionIsStillMade) {
    for (const char* suffix : {"pdf", "ofd", "gif"}) {
        SCOPED_TRACE(suffix);
        const QString folder = newFolder();
        plant(folder, suffix);
        BatchJournal::Target target;
        target.naming.folder = folder;
        target.naming.namePrefix = QStringLiteral("VLScan");
        target.naming.digits = 3;
        target.naming.index = 1;
        target.naming.suffix = QLatin1String(suffix);
        int result = -1;
        std::unique_ptr<BatchJournal> journal =
            BatchJournal::open(target, QStringLiteral("VLScan001.") + QLatin1String(suffix), &result);
        ASSERT_TRUE(journal);
        const QString inside = journalFolderOf(folder, suffix);
        ASSERT_FALSE(inside.isEmpty());
        uint32_t fileType = 0;
        VLImgFmt_GetImgFmtTypeFromFileName(
            (QStringLiteral("a.") + QLatin1String(suffix)).toUtf8().constData(), &fileType);
        for (int page = 1; page <= 4; ++page) {
            ImagePtr image = makePage(3, 100 + static_cast<uint32_t>(page), 120, true);
            const QString file = inside + QStringLiteral("page-00000%1.pag").arg(page);
            ASSERT_EQ(VLImgFmt_SaveEncodedPage(image.get(), fileType, nullptr, file.toUtf8().constData()),
                      VL_OK);
        }
        ASSERT_TRUE(QFile::remove(inside + QStringLiteral("page-000002.pag")));
        cutShort(inside + QStringLiteral("page-000004.pag"), 100);
        journal.reset(); // its owner ends without making the file

        const RecoveredBatches recovered = recoverBatchJournals();
        const QString file = folder + QStringLiteral("VLScan001.") + QLatin1String(suffix);
        ASSERT_EQ(recovered.files, QStringList{file});
        EXPECT_EQ(pageWidths(file), shownWidths({101, 103}, file));
        EXPECT_EQ(independentPageCount(file), 2);
        ASSERT_EQ(recovered.unreadable.size(), 1);
        EXPECT_EQ(recovered.unreadable[0].pages, (QList<int>{2, 4}));
        EXPECT_EQ(plantedChanged(folder, suffix), 0);
        std::vector<std::string> wanted = {std::string(".VLScan001.") + suffix,
                                           std::string("VLScan001.") + suffix,
                                           std::string("VLScan002.") + suffix, "notes.txt"};
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(everythingUnder(folder), wanted);
    }
}

// A journal whose owner still runs (its lock held: another copy of the program, or this one) is left
// as it is by the start of another copy; once its owner is gone, it is made into its file.
TEST(BatchJournalRecovery, AJournalOfARunningCopyIsLeftAlone) {
    const QString folder = newFolder();
    std::unique_ptr<BatchJournal> journal = journalOfOnePage(folder, QStringLiteral("Running"), 77, 50);
    ASSERT_TRUE(journal);
    const std::vector<std::string> before = everythingUnder(folder);
    ASSERT_GE(before.size(), 4u)
        << "the journal folder, its lock, manifest and page, and the file being written";

    EXPECT_TRUE(recoverBatchJournals().files.isEmpty());
    EXPECT_EQ(everythingUnder(folder), before);

    journal.reset(); // its owner ends without making the file
    const RecoveredBatches recovered = recoverBatchJournals();
    ASSERT_EQ(recovered.files, QStringList{folder + QStringLiteral("Running001.tif")});
    EXPECT_EQ(pageWidths(recovered.files[0]), std::vector<uint32_t>{77});
    EXPECT_EQ(everythingUnder(folder), std::vector<std::string>{"Running001.tif"});
}

// A single-page batch writes each file inside its journal before the file takes its name; what a
// writer killed in the middle leaves there (here a writer's own temporary beside ours) goes with the
// journal at the next start, and the user's files, hidden ones of similar names included, stay.
TEST(BatchJournalRecovery, TheTemporariesOfAKilledSinglePageBatchGoAtTheNextStart) {
    const QString folder = newFolder();
    writeFileBytes(folder + QStringLiteral(".VLScan.jpg.12345678"), "the user's hidden file");
    writeFileBytes(folder + QStringLiteral("VLScan001.jpg"), "the user's own page");
    BatchJournal::Target target;
    target.naming.folder = folder;
    target.naming.namePrefix = QStringLiteral("VLScan");
    target.naming.suffix = QStringLiteral("jpg");
    int result = -1;
    std::unique_ptr<BatchJournal> journal = BatchJournal::open(target, QStringLiteral("VLScan.jpg"), &result);
    ASSERT_TRUE(journal);
    QString claimed;
    const int written = journal->writeFile(
        [](const std::string& temporary) {
            writeFileBytes(QString::fromStdString(temporary + ".inner"), "half a page");
            return VL_FAILURE; // as far as a killed writer got
        },
        QStringLiteral("jpg"), [&] { return folder + QStringLiteral("VLScan002.jpg"); }, &claimed);
    EXPECT_EQ(written, VL_FAILURE);
    journal.reset(); // killed: the journal stays, its lock goes
    EXPECT_GT(everythingUnder(folder).size(), 2u);

    const RecoveredBatches recovered = recoverBatchJournals();
    EXPECT_TRUE(recovered.files.isEmpty());
    EXPECT_TRUE(recovered.unmade.isEmpty());
    EXPECT_EQ(everythingUnder(folder), (std::vector<std::string>{".VLScan.jpg.12345678", "VLScan001.jpg"}));
    EXPECT_EQ(readFileBytes(folder + QStringLiteral(".VLScan.jpg.12345678")), "the user's hidden file");
    EXPECT_EQ(readFileBytes(folder + QStringLiteral("VLScan001.jpg")), "the user's own page");
}

// The recovery at the start runs on a worker thread and tells the GUI thread what it made; a start
// with nothing to recover tells nothing.
TEST(BatchJournalRecovery, TheRecoveryAtStartTellsTheGuiThreadWhatItMade) {
    const QString folder = newFolder();
    std::unique_ptr<BatchJournal> journal = journalOfOnePage(folder, QStringLiteral("Killed"), 61, 40);
    ASSERT_TRUE(journal);
    journal.reset(); // its owner ends without making the file

    std::vector<RecoveredBatches> found;
    bool foundOnGui = false;
    {
        BatchRecovery recovery;
        QObject::connect(&recovery, &BatchRecovery::found, [&](const RecoveredBatches& recovered) {
            foundOnGui = QThread::currentThread() == QCoreApplication::instance()->thread();
            found.push_back(recovered);
        });
        recovery.start();
        ASSERT_TRUE(waitUntil([&] { return !found.empty(); }));
    }
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(foundOnGui);
    EXPECT_EQ(found[0].files, QStringList{folder + QStringLiteral("Killed001.tif")});
    EXPECT_TRUE(found[0].unmade.isEmpty());
    EXPECT_EQ(pageWidths(found[0].files.value(0)), std::vector<uint32_t>{61});

    found.clear();
    BatchRecovery again;
    QObject::connect(&again, &BatchRecovery::found,
                     [&](const RecoveredBatches& recovered) { found.push_back(recovered); });
    again.start();
    again.wait();
    QCoreApplication::processEvents();
    EXPECT_TRUE(found.empty()) << "nothing left to recover";
}

} // namespace
