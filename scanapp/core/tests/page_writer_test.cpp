// The page writer as the scan drives it: pages handed in on a thread of their own (the transfer
// thread), files announced in order, the end of the scan on the test's thread.
#include "ScanPageWriter.h"

#include "CoreTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTranslator>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <ostream>
#include <set>
#include <thread>
#include <vector>

namespace {

// One scanned page: pixel type, width (tells the pages apart), text or blank.
struct Page {
    // 1 is black and white, 2 gray and 3 colour: the colour-folder test gets binary, gray and rgb
    // from these values, and the cache test gets a bmp for 1 and a jpg for 2 and 3.
    int type;
    uint32_t width;
    // False makes the blank page that the blank-page test uses to separate batches.
    bool ink;
};

// Holds one writer and the list of files it announced. A test starts a cache or batch scan, feeds
// pages with scan(), calls finishScan() where a multi-page file is still open, and then compares
// files() with what lies on disk.
class PageWriter : public testing::Test {
protected:
    PageWriter() {
        // Connected without a context object, so the lambda runs directly in the thread that emits
        // the signal and no event loop is needed. That thread need not be the test's, hence the
        // lock around the list.
        QObject::connect(&writer, &ScanPageWriter::pageWritten, [this](const QString& file) {
            std::lock_guard<std::mutex> lock(mutex);
            announced.push_back(file);
        });
    }

    // Feeds the pages from another thread, as the transfer thread does, and waits until they are
    // written, as the end of a scan does.
    void scan(const std::vector<Page>& pages) {
        // The lambda captures by reference, which holds because the thread is joined before this
        // method returns.
        std::thread transfer([&] {
            for (const Page& page : pages) {
                // The image is released at the end of each turn, often before the page is encoded,
                // so the writer may use the pointer during the call but not after it.
                ImagePtr image = makePage(page.type, page.width, 120, page.ink);
                writer.writePage(image.get());
            }
        });
        // Joining comes first: a wait started while pages are still being handed in could return
        // before the last of them has been queued.
        transfer.join();
        // This waits for the pages but does not close an open multi-page file; such a file is
        // announced when its page count is reached or at finishScan().
        writer.waitUntilWritten();
    }

    // Returns a copy made under the lock, so a caller can walk it while announcements still
    // arrive. Each call makes a new copy, so iterators from two calls must not be paired.
    std::vector<QString> files() {
        std::lock_guard<std::mutex> lock(mutex);
        return announced;
    }

    // Names of the announced files relative to the batch folder.
    std::vector<std::string> announcedUnder(const QString& folder) {
        std::vector<std::string> names;
        // The temporary list lives until the loop ends. Relative names keep the subfolder, as in
        // "batch1/VLScan002.png", so tests can check folder and number together.
        for (const QString& file : files())
            names.push_back(QDir(folder).relativeFilePath(file).toStdString());
        return names;
    }

    // Describes single-page files named VLScan001.png, VLScan002.png and so on: the prefix, then
    // the index padded to three digits. Tests change the fields they are about before
    // startBatchScan().
    AquireIntoParam batch(const QString& folder) {
        AquireIntoParam param;
        param.folder = folder;
        param.namePrefix = QStringLiteral("VLScan");
        // The number of the first file. The writer moves it on as it names files, and tests read
        // the next free number back through batchParam().
        param.index = 1;
        param.digits = 3;
        param.suffix = QStringLiteral("png");
        return param;
    }

    ScanPageWriter writer;
    std::mutex mutex;
    std::vector<QString> announced;
};

// Page n is a colour page with text and width 100 + n, so page 1 is 101 wide and page 6 is 106. A
// width read from a file therefore tells which page went into it.
std::vector<Page> numberedPages(int count) {
    std::vector<Page> pages;
    for (int number = 1; number <= count; ++number)
        pages.push_back(Page{3, static_cast<uint32_t>(100 + number), true});
    return pages;
}

TEST_F(PageWriter, CachePagesAreBmpForBlackAndWhiteAndJpegOfQuality100Otherwise) {
    // The test does not create the Cache folder itself, so the pages can arrive only if the writer
    // makes it.
    const QString cache = newFolder() + QStringLiteral("Cache/");
    writer.startCacheScan(cache);
    scan({Page{1, 101, true}, Page{2, 102, true}, Page{3, 103, true}});
    const std::vector<QString> written = files();
    // Stops here on a wrong count, because the loop below indexes suffixes, which has three
    // entries.
    ASSERT_EQ(written.size(), 3u);
    const char* suffixes[] = {"bmp", "jpg", "jpg"};
    for (size_t i = 0; i < written.size(); ++i) {
        const QFileInfo file(written[i]);
        EXPECT_EQ(file.absolutePath() + QLatin1Char('/'), QDir(cache).absolutePath() + QLatin1Char('/'));
        EXPECT_EQ(file.suffix().toStdString(), suffixes[i]);
        EXPECT_EQ(file.completeBaseName().size(), 32) << "a GUID of 32 hexadecimal digits";
        // Widths 101, 102 and 103 in this order show that each announced name belongs to the page
        // at the same place in the scan.
        EXPECT_EQ(pageWidths(written[i]), std::vector<uint32_t>{static_cast<uint32_t>(101 + i)});
    }
    EXPECT_EQ(firstPageType(written[0]), 1);
    // The BMP file header and BITMAPINFOHEADER as the format defines them: "BM", 1 bit per pixel.
    const std::string bmp = readFileBytes(written[0]);
    // 54 bytes are the 14 of the file header and the 40 of the info header, so the reads at
    // offsets 28 and 29 below stay inside the string.
    ASSERT_GE(bmp.size(), 54u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    // The bit count is a 16-bit little-endian field: bytes 1 and 0 give 1 | 0 << 8 = 1. The casts
    // keep a byte above 127 from turning negative where char is signed.
    EXPECT_EQ(static_cast<uint8_t>(bmp[28]) | static_cast<uint8_t>(bmp[29]) << 8, 1);
    EXPECT_TRUE(jpegHasQuality100Tables(readFileBytes(written[1])));
    EXPECT_TRUE(jpegHasQuality100Tables(readFileBytes(written[2])));
    EXPECT_EQ(writer.takeLostPages(), 0);
}

// A cache page is encoded into the claim's own temporary file and named once: the user's files in
// the folder stay as they were, and nothing but the pages is added (no temporary file left behind).
TEST_F(PageWriter, CachePagesLeaveTheUsersFilesAndNoTemporaryBehind) {
    const QString cache = newFolder() + QStringLiteral("Cache/");
    // The folder has to exist before the user's files can be planted in it; startCacheScan() then
    // meets a folder that is already in use.
    QDir().mkpath(cache);
    writeFileBytes(cache + "notes.txt", "the user's notes");
    writeFileBytes(cache + "locked.jpg", "a read-only file");
    QFile::setPermissions(cache + "locked.jpg", QFileDevice::ReadOwner);
    writeFileBytes(cache + ".hidden.jpg.12345678", "a hidden file of the user's");
    // A link with a page-like suffix: writing through it would change notes.txt, and replacing it
    // would leave a plain file. The content check and the isSymLink() check below cover both.
    ASSERT_TRUE(QFile::link(cache + "notes.txt", cache + "link.jpg"));
    // Taken before the scan as the reference. Hidden is needed because a leftover temporary file
    // with a leading dot would otherwise go unseen, and System because it also lists links whose
    // target is gone.
    const QStringList planted = QDir(cache).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);

    writer.startCacheScan(cache);
    scan({Page{1, 101, true}, Page{2, 102, true}, Page{3, 103, true}});
    const std::vector<QString> written = files();
    ASSERT_EQ(written.size(), 3u);
    // The folder may hold the planted entries and the three announced names. Anything else, or
    // anything missing, makes the two lists differ.
    QStringList expected = planted;
    for (size_t i = 0; i < written.size(); ++i) {
        EXPECT_EQ(pageWidths(written[i]), std::vector<uint32_t>{static_cast<uint32_t>(101 + i)});
        expected << QFileInfo(written[i]).fileName();
    }
    // The new names were appended in page order, while entryList() returns its entries by name.
    // Both sorts are case-sensitive, so the lists line up.
    expected.sort();
    EXPECT_EQ(QDir(cache).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                    QDir::Name),
              expected);
    EXPECT_EQ(readFileBytes(cache + "notes.txt"), "the user's notes");
    EXPECT_EQ(readFileBytes(cache + "locked.jpg"), "a read-only file");
    EXPECT_EQ(readFileBytes(cache + ".hidden.jpg.12345678"), "a hidden file of the user's");
    EXPECT_TRUE(QFileInfo(cache + "link.jpg").isSymLink());
    EXPECT_EQ(writer.takeLostPages(), 0);
}

// The resolution a JPEG file states in its JFIF header (the APP0 segment right after the start of
// image), as the format lays it out; 0 when it has none.
int jfifXDensity(const std::string& bytes) {
    // "JFIF" with its closing zero starts at offset 6, after two bytes each for the start of
    // image, the APP0 marker and the segment length. The explicit length 5 keeps the zero in the
    // comparison string. The 18 bytes reach to the end of both density fields.
    if (bytes.size() < 18 || bytes.compare(6, 5, std::string("JFIF\0", 5)) != 0) return 0;
    // JPEG stores the density high byte first, unlike the BMP field above. Page 8 below has 170,
    // stored as 0x00 0xAA; without the casts 0xAA would be negative where char is signed and spoil
    // the result.
    return static_cast<uint8_t>(bytes[14]) << 8 | static_cast<uint8_t>(bytes[15]);
}

// Cache pages are written two at a time, so a big page and the small ones after it finish out of
// turn; the files are still announced in the order of the pages, each with its own page's
// resolution, though the memory of written pages is reused for later ones.
TEST_F(PageWriter, CachePagesAreAnnouncedInTheirOrderWhicheverIsWrittenFirst) {
    const QString cache = newFolder() + QStringLiteral("Cache/");
    writer.startCacheScan(cache);
    // Filled by the transfer thread and read by the test after join(), so it needs no lock.
    std::vector<uint32_t> widths;
    std::thread transfer([&] {
        for (uint32_t i = 0; i < 8; ++i) {
            // Pages 1 and 5 are big, 1800 and 1804 wide and 1800 high. The others are 102 to 108
            // wide and 120 high, so they can be finished while a big one is still being encoded.
            const bool big = i % 4 == 0;
            widths.push_back(big ? 1800 + i : 101 + i);
            ImagePtr image = makePage(3, widths.back(), big ? 1800 : 120, true);
            // Each page gets its own resolution, 100, 110 and so on up to 170, so a value left
            // over in reused page memory would show in the file.
            VLBase_SetImageDpi(image.get(), 100 + 10 * i, 100 + 10 * i);
            writer.writePage(image.get());
        }
    });
    transfer.join();
    writer.waitUntilWritten();
    const std::vector<QString> written = files();
    ASSERT_EQ(written.size(), widths.size());
    for (size_t i = 0; i < written.size(); ++i) {
        EXPECT_EQ(pageWidths(written[i]), std::vector<uint32_t>{widths[i]}) << "page " << i + 1;
        EXPECT_EQ(jfifXDensity(readFileBytes(written[i])), static_cast<int>(100 + 10 * i))
            << "page " << i + 1;
    }
    // As many files as pages means that no temporary file stayed in the folder.
    EXPECT_EQ(filesUnder(cache).size(), widths.size());
    EXPECT_EQ(writer.takeLostPages(), 0);
}

// Closing the window in the middle of a scan: the pages already handed over are still written.
TEST(PageWriterLifetime, PagesStillQueuedWhenTheWriterGoesAreWritten) {
    const QString cache = newFolder() + QStringLiteral("Cache/");
    // Declared outside the block so that it outlives the writer, whose destruction may still raise
    // it. It is atomic because the signal can come from another thread.
    std::atomic<int> announced{0};
    {
        // The block ends without waitUntilWritten(), so its closing brace, which destroys the
        // writer, is where the queued pages have to be finished. The signal still arrives then,
        // since QObject drops its connections only in its own destructor, after that of the
        // derived class.
        ScanPageWriter writer;
        QObject::connect(&writer, &ScanPageWriter::pageWritten, [&](const QString&) { ++announced; });
        writer.startCacheScan(cache);
        // Pages of 1200 by 1200 take longer to encode than to hand over, so some are likely to be
        // still queued when the block ends. Each image is released at the end of its statement.
        for (int page = 0; page < 4; ++page)
            writer.writePage(makePage(3, 1200, 1200, true).get());
    }
    EXPECT_EQ(filesUnder(cache).size(), 4u);
    EXPECT_EQ(announced.load(), 4);
}

struct ParityCase {
    // 1 keeps the odd pages of the scan and 2 the even ones; 0 and -1 both keep all of them.
    int evenOdd;
    std::vector<uint32_t> widths;
};

// Googletest finds this through the argument's namespace and shows the text for a failing case
// instead of the raw bytes of the struct.
void PrintTo(const ParityCase& c, std::ostream* os) {
    *os << "evenOdd " << c.evenOdd;
}

// Takes the parameter through WithParamInterface because PageWriter already derives from
// testing::Test; TestWithParam would bring in that base a second time.
class PageWriterParity : public PageWriter, public testing::WithParamInterface<ParityCase> {};

TEST_P(PageWriterParity, WritesOnlyThePagesOfTheChosenParity) {
    const QString folder = newFolder();
    AquireIntoParam param = batch(folder);
    param.evenOdd = GetParam().evenOdd;
    writer.startBatchScan(param);
    scan(numberedPages(6));
    std::vector<uint32_t> widths;
    for (const QString& file : files())
        widths.push_back(pageWidths(file).at(0));
    EXPECT_EQ(widths, GetParam().widths);
    // The index counts written files, not scanned pages: with the odd pages chosen, three of six
    // are written and the next number is 4.
    EXPECT_EQ(writer.batchParam().index, 1 + static_cast<int>(GetParam().widths.size()));
}

INSTANTIATE_TEST_SUITE_P(Table, PageWriterParity,
                         testing::Values(ParityCase{0, {101, 102, 103, 104, 105, 106}},
                                         ParityCase{1, {101, 103, 105}}, ParityCase{2, {102, 104, 106}},
                                         ParityCase{-1, {101, 102, 103, 104, 105, 106}}));

// A blank page is still written, into the current folder. The folder number rises at the next page
// with text, once for a whole run of blanks: 103 and 104 stay in batch1 and 105 opens batch2. File
// numbers run on across the folders.
TEST_F(PageWriter, BlankPagesOpenTheNextBatchFolderAtTheNextPageWithText) {
    const QString folder = newFolder();
    AquireIntoParam param = batch(folder);
    param.subFolderByBlank = true;
    writer.startBatchScan(param);
    scan({Page{2, 101, false}, Page{2, 102, true}, Page{2, 103, false}, Page{2, 104, false},
          Page{2, 105, true}, Page{2, 106, true}});
    EXPECT_EQ(
        announcedUnder(folder),
        (std::vector<std::string>{"batch0/VLScan001.png", "batch1/VLScan002.png", "batch1/VLScan003.png",
                                  "batch1/VLScan004.png", "batch2/VLScan005.png", "batch2/VLScan006.png"}));
}

// The folder comes from each page's own type, while one numbering runs through all three folders
// instead of starting again in each.
TEST_F(PageWriter, ColourFoldersFollowThePixelType) {
    const QString folder = newFolder();
    AquireIntoParam param = batch(folder);
    param.subFolderByColor = true;
    writer.startBatchScan(param);
    scan({Page{1, 101, true}, Page{2, 102, true}, Page{3, 103, true}});
    EXPECT_EQ(announcedUnder(folder),
              (std::vector<std::string>{"binary/VLScan001.png", "gray/VLScan002.png", "rgb/VLScan003.png"}));
}

TEST_F(PageWriter, NumberingStepsOverAnExistingFileAndGoesOnFromThere) {
    const QString folder = newFolder();
    writeFileBytes(folder + QStringLiteral("VLScan001.png"), "the user's own file");
    writer.startBatchScan(batch(folder));
    scan(numberedPages(2));
    EXPECT_EQ(announcedUnder(folder), (std::vector<std::string>{"VLScan002.png", "VLScan003.png"}));
    EXPECT_EQ(readFileBytes(folder + QStringLiteral("VLScan001.png")), "the user's own file");
    // Number 1 was taken and 2 and 3 were written, so the next is 4: a skipped name moves the
    // index too.
    EXPECT_EQ(writer.batchParam().index, 4);
}

TEST_F(PageWriter, TwoCopiesScanningIntoOneFolderNeverReplaceAFile) {
    // A second program scans into the same folder at the same time; both find the same names free.
    const QString folder = newFolder();
    writeFileBytes(folder + QStringLiteral("VLScan001.png"), "the user's own file");
    ScanPageWriter other;
    std::mutex otherMutex;
    std::vector<QString> otherFiles;
    QObject::connect(&other, &ScanPageWriter::pageWritten, [&](const QString& file) {
        std::lock_guard<std::mutex> lock(otherMutex);
        otherFiles.push_back(file);
    });
    // Twelve pages from each side give the two writers many chances to reach for the same name at
    // the same moment.
    constexpr int kPages = 12;
    writer.startBatchScan(batch(folder));
    other.startBatchScan(batch(folder));
    std::thread second([&] {
        for (int number = 1; number <= kPages; ++number) {
            // These widths run from 201 to 212 and those of the first writer from 101 to 112, so a
            // file overwritten by the other side would be recognised.
            ImagePtr image = makePage(3, 200 + number, 120, true);
            other.writePage(image.get());
        }
        other.waitUntilWritten();
    });
    // Runs while the second thread is feeding its own pages; both writers were started beforehand
    // with the same first index.
    scan(numberedPages(kPages));
    // After this join nothing adds to otherFiles any more, so it is read below without its lock.
    second.join();
    std::vector<QString> all = files();
    all.insert(all.end(), otherFiles.begin(), otherFiles.end());
    ASSERT_EQ(all.size(), 2u * kPages);
    // A set drops repeated names, so 24 entries remain only if no name was announced twice, by one
    // writer or by both.
    std::set<QString> distinct(all.begin(), all.end());
    EXPECT_EQ(distinct.size(), 2u * kPages) << "each listed page has a file of its own";
    // The 24 pages and the user's own file make 25; a leftover temporary file would raise the
    // count.
    EXPECT_EQ(filesUnder(folder).size(), 2u * kPages + 1);
    EXPECT_EQ(distinct.count(folder + QStringLiteral("VLScan001.png")), 0u);
    EXPECT_EQ(readFileBytes(folder + QStringLiteral("VLScan001.png")), "the user's own file");
    // Every listed file holds the page it was listed for.
    for (size_t i = 0; i < files().size(); ++i)
        EXPECT_EQ(pageWidths(files()[i]), std::vector<uint32_t>{static_cast<uint32_t>(101 + i)});
    for (size_t i = 0; i < otherFiles.size(); ++i)
        EXPECT_EQ(pageWidths(otherFiles[i]), std::vector<uint32_t>{static_cast<uint32_t>(201 + i)});
}

TEST_F(PageWriter, AMultiPageFileTakesTheNextNameWhenItsOwnWasTakenWhileItWasOpen) {
    const QString folder = newFolder();
    AquireIntoParam param = batch(folder);
    param.multiFile = true;
    param.suffix = QStringLiteral("tif");
    writer.startBatchScan(param);
    // Both pages are written, but the file stays open because nothing has ended the scan yet.
    scan(numberedPages(2));
    // While the file is open, another program writes the name it was opened under.
    writeFileBytes(folder + QStringLiteral("VLScan001.tif"), "another program's file");
    // The name is settled when the file closes, not when it opens: VLScan001.tif exists by now, so
    // the pages go to VLScan002.tif.
    writer.finishScan();
    ASSERT_EQ(announcedUnder(folder), std::vector<std::string>{"VLScan002.tif"});
    EXPECT_EQ(pageWidths(files()[0]), (std::vector<uint32_t>{101, 102}));
    EXPECT_EQ(readFileBytes(folder + QStringLiteral("VLScan001.tif")), "another program's file");
    EXPECT_EQ(filesUnder(folder), (std::vector<std::string>{"VLScan001.tif", "VLScan002.tif"}));
    // 001 belongs to the other program and 002 was used, which leaves 3 as the next number.
    EXPECT_EQ(writer.batchParam().index, 3);
}

TEST_F(PageWriter, TheDatedFolderOfTheBatchHoldsItsPages) {
    const QString folder = newFolder();
    AquireIntoParam param = batch(folder);
    param.subFolderByTime = true;
    // The date is handed in, so the expected folder name does not depend on the day the test runs.
    // Month and day are padded to two digits.
    writer.startBatchScan(param, QDate(2026, 3, 7));
    scan(numberedPages(1));
    EXPECT_EQ(announcedUnder(folder), std::vector<std::string>{"2026-03-07/VLScan001.png"});
}

TEST_F(PageWriter, MultiPageFilesCloseEveryTwoPagesAndTheLastAtTheEndOfTheScan) {
    const QString folder = newFolder();
    AquireIntoParam param = batch(folder);
    param.multiFile = true;
    // With 1 the file closes after multiPages pages; with 0, as in the next test, it holds the
    // whole scan.
    param.multiCustom = 1;
    param.multiPages = 2;
    param.suffix = QStringLiteral("tif");
    param.subFolderByBlank = true; // multi-page files get no blank or colour folders
    param.subFolderByColor = true;
    writer.startBatchScan(param);
    scan(numberedPages(5));
    // Pages 1 to 4 filled two files. Page 5 is already written into a third, which is not
    // announced while it is open.
    EXPECT_EQ(announcedUnder(folder), (std::vector<std::string>{"VLScan001.tif", "VLScan002.tif"}));
    writer.finishScan();
    ASSERT_EQ(announcedUnder(folder),
              (std::vector<std::string>{"VLScan001.tif", "VLScan002.tif", "VLScan003.tif"}));
    EXPECT_EQ(pageWidths(files()[0]), (std::vector<uint32_t>{101, 102}));
    EXPECT_EQ(pageWidths(files()[1]), (std::vector<uint32_t>{103, 104}));
    EXPECT_EQ(pageWidths(files()[2]), (std::vector<uint32_t>{105}));
    EXPECT_EQ(filesUnder(folder),
              (std::vector<std::string>{"VLScan001.tif", "VLScan002.tif", "VLScan003.tif"}));
    // The index counts files here, not pages: five pages made three files, so the next number is
    // 4.
    EXPECT_EQ(writer.batchParam().index, 4);
}

TEST_F(PageWriter, AMultiPageFileWithoutACountHoldsTheWholeScanAndContinuingStartsTheNext) {
    const QString folder = newFolder();
    AquireIntoParam param = batch(folder);
    param.multiFile = true;
    param.multiCustom = 0;
    param.suffix = QStringLiteral("pdf");
    writer.startBatchScan(param);
    scan(numberedPages(3));
    // Without a page count nothing closes the file during the scan, so no name is announced before
    // finishScan().
    EXPECT_TRUE(files().empty());
    writer.finishScan();
    // There is no new startBatchScan(), so the settings and the numbering carry on and this page
    // opens VLScan002.pdf.
    scan(numberedPages(1)); // "continue scanning": the same batch goes on
    writer.finishScan();
    ASSERT_EQ(announcedUnder(folder), (std::vector<std::string>{"VLScan001.pdf", "VLScan002.pdf"}));
    EXPECT_EQ(pageWidths(files()[0]).size(), 3u);
    EXPECT_EQ(pageWidths(files()[1]).size(), 1u);
}

TEST_F(PageWriter, TextRecognitionFormatsGetTiffDataUnderTheirFinalNames) {
    const QString folder = newFolder();
    AquireIntoParam param = batch(folder);
    param.suffix = QStringLiteral("pdf");
    param.ocr = true;
    writer.startBatchScan(param);
    EXPECT_TRUE(writer.writesOcrFiles());
    scan(numberedPages(1));
    ASSERT_EQ(announcedUnder(folder), std::vector<std::string>{"VLScan001.pdf"});
    // A little-endian TIFF starts with "II", then 42 as a 16-bit number, which is '*' and a zero
    // byte. The explicit length keeps that zero in the string.
    EXPECT_EQ(readFileBytes(files()[0]).substr(0, 4), std::string("II*\0", 4));
    EXPECT_EQ(pageWidths(files()[0]), std::vector<uint32_t>{101});
}

TEST_F(PageWriter, APageThatCannotBeWrittenIsCountedAndTheScanGoesOn) {
    const QString folder = newFolder();
    // A plain file named blocker makes it impossible to create the folder blocker/. Unlike missing
    // permissions, this also fails for a privileged user.
    writeFileBytes(folder + QStringLiteral("blocker"), "a file where the batch folder should be");
    writer.startBatchScan(batch(folder + QStringLiteral("blocker/")));
    scan(numberedPages(2));
    EXPECT_TRUE(files().empty());
    int lastError = 0;
    // Returns the count and clears it, so the second call below gives 0. The error argument may be
    // left out, as that call shows.
    EXPECT_EQ(writer.takeLostPages(&lastError), 2);
    EXPECT_NE(lastError, 0);
    EXPECT_EQ(writer.takeLostPages(), 0) << "counted once";
    EXPECT_EQ(writer.batchParam().index, 1) << "the number advances only for written files";

    // The same writer takes a new batch after the failure, and no number was used up, so the first
    // file is 001.
    writer.startBatchScan(batch(folder));
    scan(numberedPages(1));
    EXPECT_EQ(announcedUnder(folder), std::vector<std::string>{"VLScan001.png"});
}

TEST_F(PageWriter, AMultiPageFileThatCannotBeOpenedLosesItsPagesAndTheNextScanStartsAfresh) {
    const QString folder = newFolder();
    writeFileBytes(folder + QStringLiteral("blocker"), "a file where the batch folder should be");
    AquireIntoParam param = batch(folder + QStringLiteral("blocker/"));
    param.multiFile = true;
    param.suffix = QStringLiteral("tif");
    writer.startBatchScan(param);
    scan(numberedPages(3));
    writer.finishScan();
    EXPECT_TRUE(files().empty());
    // The file could not be opened, so all three pages count as lost, not just the one that first
    // met the error.
    EXPECT_EQ(writer.takeLostPages(), 3);

    param.folder = folder;
    writer.startBatchScan(param);
    scan(numberedPages(2));
    writer.finishScan();
    ASSERT_EQ(announcedUnder(folder), std::vector<std::string>{"VLScan001.tif"});
    EXPECT_EQ(pageWidths(files()[0]), (std::vector<uint32_t>{101, 102}));
}

TEST_F(PageWriter, ACacheFolderWithoutItsFinalSeparatorGetsThePagesInside) {
    const QString cache = newFolder() + QStringLiteral("Cache");
    writer.startCacheScan(cache);
    scan({Page{3, 101, true}});
    ASSERT_EQ(files().size(), 1u);
    EXPECT_EQ(filesUnder(cache).size(), 1u);
    // With the separator missing, plain joining would put files named "Cache..." next to the
    // folder; the slash in this check rules that out.
    EXPECT_TRUE(files()[0].startsWith(cache + QLatin1Char('/')));
}

TEST_F(PageWriter, ABatchWithoutAFolderWritesNothingAnywhere) {
    const QString current = newFolder();
    // Makes an empty folder the working directory, so a page written under a relative path would
    // turn up there and be found below.
    ASSERT_TRUE(QDir::setCurrent(current));
    AquireIntoParam param = batch(QString());
    // With an empty folder name the dated subfolder would be a relative path, the case in which
    // something could be created in the working directory.
    param.subFolderByTime = true;
    writer.startBatchScan(param);
    scan(numberedPages(2));
    EXPECT_TRUE(files().empty());
    EXPECT_TRUE(filesUnder(current).empty());
    EXPECT_EQ(writer.takeLostPages(), 2);
}

// No scan was started, so the writer has no target. The page is counted as lost, and the wait
// inside scan() must still return.
TEST_F(PageWriter, APageBeforeAnyScanStartedIsCountedAsLost) {
    scan({Page{3, 101, true}});
    EXPECT_TRUE(files().empty());
    EXPECT_EQ(writer.takeLostPages(), 1);
}

TEST_F(PageWriter, LostPagesAreToldWithTheReason) {
    // No lost pages give no text at all, whatever the error number.
    EXPECT_TRUE(ScanPageWriter::lostPagesText(0, 0).isEmpty());
    const QString text = ScanPageWriter::lostPagesText(3, 0x2001);
    EXPECT_TRUE(text.contains(QLatin1String("3"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("Image format processing error"))) << text.toStdString();
}

// One lost page is counted in the singular, more in the plural, in each catalogue ("" is the
// program's source texts).
struct LostPagesCase {
    const char* catalogue;
    int lost;
    const char* text;
};

void PrintTo(const LostPagesCase& c, std::ostream* os) {
    *os << (*c.catalogue ? c.catalogue : "source") << ' ' << c.lost;
}

class LostPagesCount : public testing::TestWithParam<LostPagesCase> {};

TEST_P(LostPagesCount, AgreesWithTheNumber) {
    const LostPagesCase& c = GetParam();
    QTranslator catalogue;
    // Tests for an empty name. In that case nothing is installed and the source texts must form
    // singular and plural by themselves.
    if (*c.catalogue) {
        // A catalogue that fails to load stops the test here; otherwise the source texts would
        // appear and the English cases could pass without it.
        ASSERT_TRUE(
            catalogue.load(QStringLiteral(":translation/Scanner_%1.qm").arg(QLatin1String(c.catalogue))));
        QCoreApplication::installTranslator(&catalogue);
    }
    const QString text = ScanPageWriter::lostPagesText(c.lost, kPageNotReceived);
    // Removed before the comparison so that later tests get the source texts again. When nothing
    // was installed the call has no effect.
    QCoreApplication::removeTranslator(&catalogue);
    EXPECT_EQ(text.toStdString(), c.text);
}

// The case of 11 checks that the singular is for exactly 1, not for numbers ending in 1. The
// Chinese texts have the same form for 1 and 2.
INSTANTIATE_TEST_SUITE_P(
    Table, LostPagesCount,
    testing::Values(
        LostPagesCase{"", 1, "1 scanned page could not be saved: the transfer from the scanner failed"},
        LostPagesCase{"", 2, "2 scanned pages could not be saved: the transfer from the scanner failed"},
        LostPagesCase{"zh_EN", 1, "1 scanned page could not be saved: the transfer from the scanner failed"},
        LostPagesCase{"zh_EN", 11,
                      "11 scanned pages could not be saved: the transfer from the scanner failed"},
        LostPagesCase{"zh_CN", 1, "1 张扫描页面未能保存：从扫描仪传输页面失败"},
        LostPagesCase{"zh_CN", 2, "2 张扫描页面未能保存：从扫描仪传输页面失败"}));

} // namespace

namespace {

// What the end of a scan says of its pages, from what became of them, in the source texts and each
// catalogue: lost and kept pages counted apart, with their numbers, and which pages each file holds.
struct PagesTextCase {
    const char* what;
    ScanPageWriter::PagesReport report;
    const char* english; // the source texts and the English catalogue
    const char* chinese;
};

void PrintTo(const PagesTextCase& c, std::ostream* os) {
    *os << c.what;
}

// Builds a report from its three lists: pages lost with their reason, pages saved by file, and
// pages kept for later. The last may be left out.
ScanPageWriter::PagesReport report(std::vector<LostPages::Lost> lost,
                                   std::vector<BatchFileSink::SavedPages> saved,
                                   std::vector<BatchFileSink::KeptPages> kept = {}) {
    ScanPageWriter::PagesReport r;
    r.lost = std::move(lost);
    r.places.saved = std::move(saved);
    r.places.kept = std::move(kept);
    return r;
}

// The folder that holds kept pages. Its name starts with a dot and contains that of the file they
// will become, VLScan003.tif.
const QString kJournal = QStringLiteral("/b/.VLScan003.tif.pages-Ab12Cd/");

class PagesText : public testing::TestWithParam<PagesTextCase> {};

TEST_P(PagesText, SaysWhichPagesAreWhereInEachLanguage) {
    const PagesTextCase& c = GetParam();
    // Checked before any catalogue is installed, so this sees the source texts.
    EXPECT_EQ(ScanPageWriter::pagesText(c.report).toStdString(), c.english);
    for (const auto& [catalogue, text] :
         {std::make_pair("zh_EN", c.english), std::make_pair("zh_CN", c.chinese)}) {
        QTranslator translator;
        ASSERT_TRUE(
            translator.load(QStringLiteral(":translation/Scanner_%1.qm").arg(QLatin1String(catalogue))));
        QCoreApplication::installTranslator(&translator);
        // The text has to be made while the catalogue is installed. It is stored so that the
        // catalogue is gone before the comparison and cannot colour the next turn.
        const std::string told = ScanPageWriter::pagesText(c.report).toStdString();
        QCoreApplication::removeTranslator(&translator);
        EXPECT_EQ(told, text) << catalogue;
    }
}

// Lines come in the order lost, kept, saved, and saved files are mentioned only if a page was lost
// or kept. Neighbouring numbers join into ranges, so 5, 6, 8 becomes "5-6, 8". Number 0 means not
// known: such pages get no list and share one line, even with different reasons, as the last case
// shows. Cases are named by index because their descriptions contain spaces and commas, which test
// names may not.
INSTANTIATE_TEST_SUITE_P(
    Table, PagesText,
    testing::Values(
        PagesTextCase{"every page in its file", report({}, {{"/b/VLScan001.pdf", {1, 2, 3}}}), "", ""},
        PagesTextCase{"a cache page lost, its number not known", report({{0, VL_DISK_FULL}}, {}),
                      "1 scanned page could not be saved: Not enough disk space",
                      "1 张扫描页面未能保存：磁盘空间不足"},
        PagesTextCase{"one transfer failed", report({{2, kPageNotReceived}}, {}),
                      "1 scanned page could not be saved: the transfer from the scanner failed (page 2)",
                      "1 张扫描页面未能保存：从扫描仪传输页面失败（第 2 页）"},
        PagesTextCase{"a disk full from page 7 of a document to its end",
                      report({{7, VL_DISK_FULL}, {8, VL_DISK_FULL}, {9, VL_DISK_FULL}, {10, VL_DISK_FULL}},
                             {{"/b/VLScan001.pdf", {1, 2, 3, 4, 5, 6}}}),
                      "4 scanned pages could not be saved: Not enough disk space (pages 7-10)\n"
                      "Pages 1-6 were saved in /b/VLScan001.pdf",
                      "4 张扫描页面未能保存：磁盘空间不足（第 7-10 页）\n"
                      "第 1-6 页已保存在 /b/VLScan001.pdf 中"},
        PagesTextCase{"one page kept, pages lost and a file before them",
                      report({{4, VL_DISK_FULL}, {5, VL_DISK_FULL}}, {{"/b/VLScan001.tif", {1, 2, 3}}},
                             {{"/b/VLScan003.tif", kJournal, {6}, VL_DISK_FULL}}),
                      "2 scanned pages could not be saved: Not enough disk space (pages 4-5)\n"
                      "1 scanned page could not be saved yet: Not enough disk space (page 6); it is kept in "
                      "/b/.VLScan003.tif.pages-Ab12Cd/ and saved as VLScan003.tif at the next start\n"
                      "Pages 1-3 were saved in /b/VLScan001.tif",
                      "2 张扫描页面未能保存：磁盘空间不足（第 4-5 页）\n"
                      "1 张扫描页面暂时无法保存：磁盘空间不足（第 6 页）；该页面保留在 "
                      "/b/.VLScan003.tif.pages-Ab12Cd/ 中，下次启动时保存为 VLScan003.tif\n"
                      "第 1-3 页已保存在 /b/VLScan001.tif 中"},
        PagesTextCase{
            "two reasons, pages apart, one page a file, pages kept and nothing lost after",
            report({{3, kPageNotReceived}, {5, VL_DISK_FULL}, {6, VL_DISK_FULL}, {8, VL_DISK_FULL}},
                   {{"/b/VLScan001.tif", {1, 2, 4}}, {"/b/VLScan002.tif", {7}}},
                   {{"/b/VLScan003.tif", kJournal, {9, 10, 12}, VL_DISK_FULL}}),
            "1 scanned page could not be saved: the transfer from the scanner failed (page 3)\n"
            "3 scanned pages could not be saved: Not enough disk space (pages 5-6, 8)\n"
            "3 scanned pages could not be saved yet: Not enough disk space (pages 9-10, 12); they are "
            "kept in /b/.VLScan003.tif.pages-Ab12Cd/ and saved as VLScan003.tif at the next start\n"
            "Pages 1-2, 4 were saved in /b/VLScan001.tif\n"
            "Page 7 was saved in /b/VLScan002.tif",
            "1 张扫描页面未能保存：从扫描仪传输页面失败（第 3 页）\n"
            "3 张扫描页面未能保存：磁盘空间不足（第 5-6, 8 页）\n"
            "3 张扫描页面暂时无法保存：磁盘空间不足（第 9-10, 12 页）；这些页面保留在 "
            "/b/.VLScan003.tif.pages-Ab12Cd/ 中，下次启动时保存为 VLScan003.tif\n"
            "第 1-2, 4 页已保存在 /b/VLScan001.tif 中\n"
            "第 7 页已保存在 /b/VLScan002.tif 中"},
        PagesTextCase{"only kept: nothing lost",
                      report({}, {}, {{"/b/VLScan003.tif", kJournal, {1, 2}, kFolderReadOnly}}),
                      "2 scanned pages could not be saved yet: The folder is read-only (pages 1-2); they are "
                      "kept in /b/.VLScan003.tif.pages-Ab12Cd/ and saved as VLScan003.tif at the next start",
                      "2 张扫描页面暂时无法保存：文件夹为只读，无法写入（第 1-2 页）；这些页面保留在 "
                      "/b/.VLScan003.tif.pages-Ab12Cd/ 中，下次启动时保存为 VLScan003.tif"},
        PagesTextCase{"numbered and unnumbered pages lost",
                      report({{0, VL_OUT_OF_MEMORY}, {2, VL_DISK_FULL}, {0, VL_DISK_FULL}}, {}),
                      "1 scanned page could not be saved: Not enough disk space (page 2)\n"
                      "2 scanned pages could not be saved: Not enough disk space",
                      "1 张扫描页面未能保存：磁盘空间不足（第 2 页）\n"
                      "2 张扫描页面未能保存：磁盘空间不足"}),
    [](const testing::TestParamInfo<PagesTextCase>& info) { return std::to_string(info.index); });

} // namespace
