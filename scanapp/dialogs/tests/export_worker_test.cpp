/*
 * Runs exports on small generated pictures and reads the results back, mostly with libraries other
 * than the exporter's own, to check pages, sizes, compression, stopping and the protection of
 * existing files. An ExportJob goes either straight into runExport, with a stop flag and progress
 * callbacks, or into Dialog_ExportImageFile, whose closing message is caught by FakeUserPrompts.
 * Tests of slow or killed text recognition swap in their own DocumentRecognition through a factory
 * that runExport uses. That factory and the language environment variable are shared by the
 * process, so a test that changes them here has to put them back. The last test forks, so that a
 * killed export does not take the test program with it.
 */
#include "DialogTestSupport.h"
#include "Dialog_ExportImageFile.h"
#include "ExportWorker.h"
#include "core/BatchRecovery.h"
#include "core/SaveRules.h"
#include "FakeUserPrompts.h"
#include "ExportTestSupport.h"

#include <VLImgFmt.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QTest>
#include <QTemporaryDir>

#include <poppler-document.h>
#include <poppler-page.h>
#include <tiffio.h>
#include <zip.h>
#include <atomic_file.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <utility>

namespace {

// Sources are written into a temporary folder and the export goes to its "out" subfolder, so
// listing the outputs does not pick up the sources.
class ExportWorker : public ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        // The trailing slash is needed, as the tests build paths by appending the file name
        // directly.
        out = input.path() + QStringLiteral("/out/");
        QDir().mkpath(out);
    }
    // The list of replaceable files stays empty, so a job made here may not overwrite anything
    // unless the test adds the target itself.
    ExportJob job(const QString& suffix, bool multi, const QStringList& files) {
        ExportJob j;
        j.savePath = out;
        j.saveName = QStringLiteral("scan");
        j.suffix = suffix;
        j.saveAsMulti = multi;
        j.files = files;
        return j;
    }
    QString in(const char* name) { return input.path() + QLatin1Char('/') + QLatin1String(name); }
    // Runs to the end without a stop and notes the index reported for each source file. The list
    // keeps growing if a test runs several exports.
    int run(const ExportJob& j) {
        std::atomic<bool> stop{false};
        return runExport(j, stop, [this](int i) { progress.push_back(i); });
    }
    QStringList outputs() { return QDir(out).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir input;
    QString out;
    std::vector<int> progress;
};

TEST_F(ExportWorker, OneFilePerPageNumbersAcrossFilesAndPages) {
    const QStringList files{writeFile(in("a.tif"), {{40, 30}, {41, 30}}), writeFile(in("b.png"), {{42, 30}}),
                            writeFile(in("c.tif"), {{43, 30}, {44, 30}})};
    EXPECT_EQ(run(job(QStringLiteral(".jpg"), false, files)), 0);
    EXPECT_EQ(outputs(),
              (QStringList{"scan001.jpg", "scan002.jpg", "scan003.jpg", "scan004.jpg", "scan005.jpg"}));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(pagesOf(out + QStringLiteral("scan00%1.jpg").arg(i + 1)), (Sizes{{40u + i, 30u}})) << i;
    // Progress counts source files and not pages, hence three values for five pages.
    EXPECT_EQ(progress, (std::vector<int>{0, 1, 2}));
}

// Whether a number is added depends on the count of pages, not of files: one source with three
// pages is numbered, one with a single page keeps the plain name.
TEST_F(ExportWorker, OneMultiPageSourceGivesNumberedFilesAndOnePageKeepsTheName) {
    EXPECT_EQ(
        run(job(QStringLiteral(".png"), false, {writeFile(in("three.tif"), {{10, 10}, {11, 10}, {12, 10}})})),
        0);
    EXPECT_EQ(outputs(), (QStringList{"scan001.png", "scan002.png", "scan003.png"}));
    EXPECT_EQ(pagesOf(out + QStringLiteral("scan003.png")), (Sizes{{12, 10}}));
    // Empties the output folder, so that the second listing holds just the second export.
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    EXPECT_EQ(run(job(QStringLiteral(".jpg"), false, {writeFile(in("one.png"), {{10, 10}})})), 0);
    EXPECT_EQ(outputs(), QStringList{"scan.jpg"});
}

TEST_F(ExportWorker, MultiPageTiffHoldsEveryPageInOrder) {
    const QStringList files{writeFile(in("a.png"), {{20, 10}}), writeFile(in("b.tif"), {{21, 10}, {22, 10}}),
                            writeFile(in("c.png"), {{23, 10}}, 1)};
    EXPECT_EQ(run(job(QStringLiteral(".tif"), true, files)), 0);
    EXPECT_EQ(outputs(), QStringList{"scan.tif"});
    EXPECT_EQ(pagesOf(out + QStringLiteral("scan.tif")), (Sizes{{20, 10}, {21, 10}, {22, 10}, {23, 10}}));
}

// Width and height are taken separately: 60x20 and 40x35 give a canvas of 60x35, which is the size
// of neither page.
TEST_F(ExportWorker, GifCanvasIsTheLargestWidthAndTheLargestHeight) {
    const QStringList files{writeFile(in("wide.png"), {{60, 20}}), writeFile(in("tall.png"), {{40, 35}})};
    EXPECT_EQ(run(job(QStringLiteral(".gif"), true, files)), 0);
    EXPECT_EQ(pagesOf(out + QStringLiteral("scan.gif")), (Sizes{{60, 35}, {60, 35}}));
}

TEST_F(ExportWorker, StopLeavesAClosedShorterFile) {
    QStringList files;
    for (const char* name : {"p0.png", "p1.png", "p2.png", "p3.png"})
        files << writeFile(in(name), {{16, 16}});
    std::atomic<bool> stop{false};
    // The user presses stop while the second file starts.
    const int result = runExport(job(QStringLiteral(".pdf"), true, files), stop, [&stop](int i) {
        if (i == 1) stop = true;
    });
    // A stop after at least one finished page counts as success for an unrecognised document. The
    // first page was complete when the flag rose at index 1, so the PDF holds one page.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(pagesOf(out + QStringLiteral("scan.pdf")).size(), 1u);
}

TEST_F(ExportWorker, AMultiPageExportStoppedBeforeItsFirstPageWritesNothing) {
    const QStringList files{writeFile(in("a.png"), {{16, 16}})};
    // The flag is up before the start. It can be const because runExport does no more than read
    // it.
    const std::atomic<bool> stop{true};
    for (const char* suffix : {".tif", ".pdf", ".gif"}) {
        EXPECT_EQ(runExport(job(QString::fromLatin1(suffix), true, files), stop, [](int) {}),
                  kExportStoppedEmpty)
            << suffix;
    }
    // A recognised document goes through a different writer, so the same rule is checked for it
    // separately.
    ExportJob recognised = job(QStringLiteral(".pdf"), true, files);
    recognised.ocr = true;
    ::setenv("VLIMGPROC_OCR_LANGUAGES", "eng", 1);
    EXPECT_EQ(runExport(recognised, stop, [](int) {}), kExportStoppedEmpty);
    ::unsetenv("VLIMGPROC_OCR_LANGUAGES");
    EXPECT_EQ(outputs(), QStringList());
}

// The check has to come before anything is written, because a source opened for reading would
// otherwise be destroyed by its own export.
TEST_F(ExportWorker, AnOutputThatWouldReplaceAnInputIsRefused) {
    const QString source = writeFile(in("scan.tif"), {{16, 16}, {17, 16}});
    const QByteArray before = [&] {
        QFile f(source);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    ExportJob multi = job(QStringLiteral(".tif"), true, {source});
    // The extra "/./" spells the same folder differently, so a plain comparison of the path
    // strings would miss the match.
    multi.savePath = input.path() + QStringLiteral("/./");
    EXPECT_EQ(run(multi), kExportTargetIsInput);
    // Two pages give scan001.png and scan002.png. The first is free, but the second is the job's
    // own second source, so the job is refused as a whole. The source is named here and written
    // just below, before the run.
    ExportJob perPage =
        job(QStringLiteral(".png"), false, {writeFile(in("x.png"), {{8, 8}}), in("scan002.png")});
    writeFile(in("scan002.png"), {{9, 9}});
    perPage.savePath = input.path() + QLatin1Char('/');
    EXPECT_EQ(run(perPage), kExportTargetIsInput);
    QFile f(source);
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(ExportWorker, AFailedCloseIsAFailedExport) {
    const QStringList files{writeFile(in("a.png"), {{16, 16}})};
    std::atomic<bool> stop{false};
    for (const char* suffix : {".pdf", ".gif", ".tif"}) {
        // The target folder disappears while the pages are gathered: only the close can find out.
        const int result = runExport(job(QString::fromLatin1(suffix), true, files), stop,
                                     [this](int) { QDir(out).removeRecursively(); });
        EXPECT_NE(result, 0) << suffix;
        // Puts the folder back for the next format, which must fail for the same reason and not
        // because the folder was missing from the start.
        QDir().mkpath(out);
    }
}

TEST_F(ExportWorker, RecognisedPdfOfAPage) {
    ::setenv("VLIMGPROC_OCR_LANGUAGES", "eng", 1);
    const QString page = QStringLiteral(VL_SOURCE_DIR "/data/pages/page1-letter.pbm");
    ExportJob recognised = job(QStringLiteral(".pdf"), true, {page});
    recognised.ocr = true;
    std::atomic<bool> stop{false};
    std::vector<std::pair<int, int>> recognisedPages;
    EXPECT_EQ(runExport(
                  recognised, stop, [](int) {},
                  [&](int done, int pages) { recognisedPages.emplace_back(done, pages); }),
              0);
    // The first number counts finished pages, so a one-page document reports 0 of 1 at the start
    // and 1 of 1 at the end.
    EXPECT_EQ(recognisedPages, (std::vector<std::pair<int, int>>{{0, 1}, {1, 1}}));
    QFile pdf(out + QStringLiteral("scan.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // The text is read back through Poppler, which shows that the PDF carries real, extractable
    // text and not just the picture of the page.
    std::unique_ptr<poppler::document> document(
        poppler::document::load_from_file(pdf.fileName().toStdString()));
    ASSERT_TRUE(document);
    ASSERT_EQ(document->pages(), 1);
    std::unique_ptr<poppler::page> first(document->create_page(0));
    const poppler::byte_array text = first->text().to_utf8();
    EXPECT_TRUE(QString::fromUtf8(text.data(), int(text.size()))
                    .contains(QStringLiteral("SAMPLE"), Qt::CaseInsensitive))
        << std::string(text.begin(), text.end());
    ::unsetenv("VLIMGPROC_OCR_LANGUAGES");
}

// What the exported files hold, read with the formats' own libraries and rules rather than ours.

struct TiffCase {
    // These two are the export settings, not libtiff's codes. The first applies to black-and-white
    // pages, the second to grey and colour pages alike.
    int tiffCompBW;
    int tiffCompClr;
    std::vector<uint16_t> compressions; // of the black-and-white, grey and colour pages
};

// GoogleTest finds this overload by argument type and prints the settings in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const TiffCase& c, std::ostream* os) {
    *os << "bw " << c.tiffCompBW << " colour " << c.tiffCompClr;
}

class ExportedTiff : public ExportWorker, public testing::WithParamInterface<TiffCase> {};

// The compression of every page of a TIFF file, read with libtiff; empty when it cannot be opened.
std::vector<uint16_t> tiffCompressions(const QString& path) {
    std::vector<uint16_t> compressions;
    std::unique_ptr<TIFF, void (*)(TIFF*)> file(TIFFOpen(path.toStdString().c_str(), "r"), TIFFClose);
    if (!file) return compressions;
    // TIFFOpen has already loaded the first directory, so the loop reads before it advances.
    // Advancing first would skip page one.
    do {
        uint16_t compression = 0;
        TIFFGetField(file.get(), TIFFTAG_COMPRESSION, &compression);
        compressions.push_back(compression);
    } while (TIFFReadDirectory(file.get()));
    return compressions;
}

TEST_P(ExportedTiff, PagesCarryTheCompressionOfTheirPixelType) {
    const TiffCase& c = GetParam();
    // One page of each pixel type, with widths 64, 65 and 66, so that the widths also prove the
    // page order.
    ExportJob tiff = job(QStringLiteral(".tif"), true,
                         {writeFile(in("bw.png"), {{64, 32}}, 1), writeFile(in("grey.png"), {{65, 32}}, 2),
                          writeFile(in("colour.png"), {{66, 32}}, 4)});
    tiff.params = {80, c.tiffCompBW, c.tiffCompClr, 70};
    ASSERT_EQ(run(tiff), 0);
    std::unique_ptr<TIFF, void (*)(TIFF*)> file(
        TIFFOpen((out + QStringLiteral("scan.tif")).toStdString().c_str(), "r"), TIFFClose);
    ASSERT_TRUE(file);
    std::vector<uint16_t> compressions;
    std::vector<uint32_t> widths;
    do {
        uint16_t compression = 0;
        uint32_t width = 0;
        TIFFGetField(file.get(), TIFFTAG_COMPRESSION, &compression);
        TIFFGetField(file.get(), TIFFTAG_IMAGEWIDTH, &width);
        compressions.push_back(compression);
        widths.push_back(width);
    } while (TIFFReadDirectory(file.get()));
    EXPECT_EQ(compressions, c.compressions);
    EXPECT_EQ(widths, (std::vector<uint32_t>{64, 65, 66}));
}

// Setting 0 gives libtiff's 1 (no compression) and 1 gives 5 (LZW). Setting 2 gives 4 (CCITT Group
// 4) for black-and-white and 7 (JPEG) for the others, as fax coding handles bilevel pictures
// alone. The last case, 7 and -1, lies outside the settings and falls back to no compression.
INSTANTIATE_TEST_SUITE_P(Table, ExportedTiff,
                         testing::Values(TiffCase{0, 0, {1, 1, 1}}, TiffCase{1, 1, {5, 5, 5}},
                                         TiffCase{2, 2, {4, 7, 7}}, TiffCase{7, -1, {1, 1, 1}}));

// The largest value of the first quantisation table of a JPEG file (its DQT segment).
int firstQuantisationMaximum(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    const QByteArray bytes = file.readAll();
    const int dqt = bytes.indexOf(QByteArray("\xFF\xDB", 2));
    // After the two marker bytes come a two-byte length, then one byte with the precision in its
    // upper half, then 64 values. With the marker at 20 the values fill 25 to 88, so 89 bytes are
    // needed. The size is tested before the precision byte is read, and tables of 16-bit values
    // are refused with -1.
    if (dqt < 0 || dqt + 5 + 64 > bytes.size() || (uint8_t(bytes[dqt + 4]) >> 4) != 0) return -1;
    int maximum = 0;
    for (int i = 0; i < 64; ++i)
        maximum = std::max(maximum, int(uint8_t(bytes[dqt + 5 + i])));
    return maximum;
}

TEST_F(ExportWorker, LowestJpegQualityIsWrittenAsTheLowestNotAsTheLibrarysDefault) {
    const QString page = writeFile(in("page.png"), {{64, 64}});
    std::vector<int> maxima;
    // Quality 0 is the value that could be mistaken for "not set"; 90 and 100 give it something to
    // be compared with.
    for (int quality : {0, 90, 100}) {
        ExportJob jpeg = job(QStringLiteral(".jpg"), false, {page});
        // A single page is written without a number, so a name for each quality keeps the three
        // files apart.
        jpeg.saveName = QStringLiteral("q%1").arg(quality);
        jpeg.params.jpegQuality = quality;
        ASSERT_EQ(run(jpeg), 0);
        maxima.push_back(firstQuantisationMaximum(out + jpeg.saveName + QStringLiteral(".jpg")));
    }
    EXPECT_GE(maxima[0], 200) << "quality 1 divides by nearly 255";
    EXPECT_LT(maxima[1], maxima[0]);
    // At quality 100 every divisor is scaled down to its minimum of 1.
    EXPECT_EQ(maxima[2], 1);
}

TEST_F(ExportWorker, GifLogicalScreenIsTheLargestPage) {
    // The widest page and the tallest page are different files, and both limits exceed 255, so the
    // high bytes of the header fields are needed as well.
    ASSERT_EQ(run(job(QStringLiteral(".gif"), true,
                      {writeFile(in("a.png"), {{300, 20}}), writeFile(in("b.png"), {{40, 260}})})),
              0);
    QFile gif(out + QStringLiteral("scan.gif"));
    ASSERT_TRUE(gif.open(QIODevice::ReadOnly));
    const QByteArray header = gif.read(10);
    ASSERT_EQ(header.size(), 10);
    EXPECT_TRUE(header.startsWith("GIF89a") || header.startsWith("GIF87a"));
    // GIF stores sizes with the low byte first: 300 is 44 followed by 1, and 1 << 8 | 44 gives 300
    // again. The shift binds tighter than the or.
    EXPECT_EQ(uint8_t(header[6]) | uint8_t(header[7]) << 8, 300);
    EXPECT_EQ(uint8_t(header[8]) | uint8_t(header[9]) << 8, 260);
}

TEST_F(ExportWorker, PdfHasOnePagePerExportedPage) {
    ASSERT_EQ(run(job(QStringLiteral(".pdf"), true,
                      {writeFile(in("a.tif"), {{50, 70}, {51, 70}}), writeFile(in("b.png"), {{52, 70}}, 2)})),
              0);
    std::unique_ptr<poppler::document> pdf(
        poppler::document::load_from_file((out + QStringLiteral("scan.pdf")).toStdString()));
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->pages(), 3);
}

TEST_F(ExportWorker, OfdPackageHasOnePagePerExportedPage) {
    ASSERT_EQ(run(job(QStringLiteral(".ofd"), true,
                      {writeFile(in("a.tif"), {{50, 70}, {51, 70}}), writeFile(in("b.png"), {{52, 70}}, 2)})),
              0);
    int error = 0;
    zip_t* package = zip_open((out + QStringLiteral("scan.ofd")).toStdString().c_str(), ZIP_RDONLY, &error);
    ASSERT_NE(package, nullptr);
    int pages = 0;
    // OFD is a ZIP package. The page entries are numbered from 0 without gaps, so the first name
    // that is not found gives the number of pages.
    while (zip_name_locate(package, ("Doc_0/Pages/Page_" + std::to_string(pages) + "/Content.xml").c_str(),
                           0) >= 0)
        ++pages;
    // Nothing was changed, so the archive is let go without an attempt to write it.
    zip_discard(package);
    EXPECT_EQ(pages, 3);
}

TEST_F(ExportWorker, RecognisedRtfPerPage) {
    ::setenv("VLIMGPROC_OCR_LANGUAGES", "eng", 1);
    ExportJob recognised =
        job(QStringLiteral(".rtf"), false, {QStringLiteral(VL_SOURCE_DIR "/data/pages/page1-letter.pbm")});
    recognised.ocr = true;
    EXPECT_EQ(run(recognised), 0);
    ::unsetenv("VLIMGPROC_OCR_LANGUAGES");
    QFile rtf(out + QStringLiteral("scan.rtf"));
    ASSERT_TRUE(rtf.open(QIODevice::ReadOnly));
    const QByteArray text = rtf.readAll();
    EXPECT_TRUE(text.startsWith("{\\rtf"));
    EXPECT_TRUE(QString::fromUtf8(text).contains(QStringLiteral("SAMPLE"), Qt::CaseInsensitive));
}

// A file that cannot be opened gives a marker text, so a comparison fails visibly instead of
// confusing a missing file with an empty one.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// ASSERT in a helper leaves just the helper; the calling test goes on with the failure recorded.
void plant(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST_F(ExportWorker, AFailedMultiPageExportLeavesTheTargetAsItWas) {
    // The length is given because the content includes a zero byte, where a plain C string would
    // end: 28 characters of text and two binary bytes make 30.
    const QByteArray report("%PDF- the user's own report \x00\xff", 30);
    const QString good = writeFile(in("good.png"), {{16, 16}});
    const QString corrupt = in("corrupt.png");
    // A correct PNG signature followed by rubbish, so the file passes for a PNG by its first bytes
    // and fails when it is decoded.
    plant(corrupt, QByteArray("\x89PNG\r\n\x1a\n then nothing of a picture"));
    // Both lists begin with a good page, so the failure comes after output has been produced. One
    // source is damaged, the other does not exist.
    const QStringList sources[] = {{good, corrupt, good}, {good, in("missing.png")}};
    for (const char* suffix : {".pdf", ".tif", ".ofd", ".gif"}) {
        for (const QStringList& files : sources) {
            const QString target = out + QStringLiteral("report") + QLatin1String(suffix);
            plant(target, report);
            ExportJob multi = job(QString::fromLatin1(suffix), true, files);
            multi.saveName = QStringLiteral("report");
            multi.replaceable = QStringList{target}; // the user agreed to replace it
            EXPECT_NE(run(multi), 0) << suffix;
            EXPECT_EQ(bytesOf(target), report) << suffix;
            // Hidden files are listed too, because a temporary left behind beside the target could
            // carry a hidden name.
            EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden),
                      QStringList{QFileInfo(target).fileName()})
                << suffix;
            QFile::remove(target);
        }
    }
}

// An unrecognised PDF keeps the pages read before a stop, but a recognised one is all or nothing.
// A stop in either phase gives kExportStopped and leaves the old target alone.
TEST_F(ExportWorker, AStoppedRecognisedDocumentIsNotWritten) {
    ::setenv("VLIMGPROC_OCR_LANGUAGES", "eng", 1);
    const QByteArray report("%PDF- the user's own report");
    const QString target = out + QStringLiteral("scan.pdf");
    plant(target, report);
    ExportJob recognised = job(QStringLiteral(".pdf"), true,
                               {writeFile(in("a.png"), {{64, 64}}), writeFile(in("b.png"), {{64, 64}})});
    recognised.ocr = true;
    recognised.replaceable = QStringList{target}; // the user agreed to replace it
    {
        // Stopped while the pages are read: what was read is not recognised.
        std::atomic<bool> stop{false};
        EXPECT_EQ(runExport(recognised, stop, [&stop](int file) { stop = file == 1; }), kExportStopped);
    }
    {
        // Stopped as the recognition reports its start: the library is told and writes nothing.
        std::atomic<bool> stop{false};
        std::vector<std::pair<int, int>> seen;
        EXPECT_EQ(runExport(
                      recognised, stop, [](int) {},
                      [&](int done, int pages) {
                          seen.emplace_back(done, pages);
                          stop = true;
                      }),
                  kExportStopped);
        // A single report shows that the recognition ended at the first stop request and did not
        // go on to the second page.
        EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0, 2}}));
    }
    ::unsetenv("VLIMGPROC_OCR_LANGUAGES");
    EXPECT_EQ(bytesOf(target), report);
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{"scan.pdf"});
}

TEST_F(ExportWorker, AFileThatAppearsAfterTheQuestionIsNeverReplaced) {
    const QStringList files{writeFile(in("a.png"), {{16, 16}}), writeFile(in("b.png"), {{17, 16}})};
    plant(out + QStringLiteral("scan002.jpg"), "came meanwhile");
    // Nothing was agreed: the first page is written, the second name is taken and stays.
    EXPECT_EQ(run(job(QStringLiteral(".jpg"), false, files)), kFileExists);
    // The export ends at the taken name. The page written before it stays, so a failed export of
    // separate files can leave some of them in place.
    EXPECT_EQ(bytesOf(out + QStringLiteral("scan002.jpg")), QByteArray("came meanwhile"));
    EXPECT_EQ(pagesOf(out + QStringLiteral("scan001.jpg")), (Sizes{{16, 16}}));
    EXPECT_EQ(outputs(), (QStringList{"scan001.jpg", "scan002.jpg"}));
    // A multi-page target likewise.
    plant(out + QStringLiteral("scan.pdf"), "came meanwhile");
    EXPECT_EQ(run(job(QStringLiteral(".pdf"), true, files)), kFileExists);
    EXPECT_EQ(bytesOf(out + QStringLiteral("scan.pdf")), QByteArray("came meanwhile"));
}

// The dialog's messages and questions end up in the fake prompts, where the tests read them, so no
// modal box blocks the run.
class ExportProgressDialog : public ExportWorker {
protected:
    FakeUserPrompts prompts;
};

TEST_F(ExportProgressDialog, ExistingFilesAreReplacedOnlyAfterOneQuestionThatCountsThem) {
    prompts.pressEnter = true; // an unscripted question is answered as Enter answers it: No
    const QStringList files{writeFile(in("a.png"), {{16, 16}}), writeFile(in("b.tif"), {{17, 16}, {18, 16}})};
    plant(out + QStringLiteral("scan001.jpg"), "the user's first");
    plant(out + QStringLiteral("scan002.jpg"), "the user's second");
    const QStringList expected{out + QStringLiteral("scan001.jpg"), out + QStringLiteral("scan002.jpg"),
                               out + QStringLiteral("scan003.jpg")};
    // The targets are worked out beforehand from the page counts, one page and two pages making
    // three names, and nothing is written for it.
    EXPECT_EQ(exportTargets(job(QStringLiteral(".jpg"), false, files)), expected);

    // No, the default: nothing is to be written.
    ExportJob jpegs = job(QStringLiteral(".jpg"), false, files);
    // A leftover entry from earlier must not survive: an answer of No has to leave the job with no
    // permission to replace anything.
    jpegs.replaceable = QStringList{QStringLiteral("stale")};
    EXPECT_FALSE(Dialog_ExportImageFile::askReplacing(nullptr, &jpegs));
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(
        prompts.questions[0].text,
        QStringLiteral("2 of the files this export writes already exist in %1.\nDo you want to replace them?")
            .arg(QDir::toNativeSeparators(out)));
    EXPECT_TRUE(jpegs.replaceable.isEmpty());
    EXPECT_EQ(bytesOf(out + QStringLiteral("scan001.jpg")), QByteArray("the user's first"));
    EXPECT_EQ(bytesOf(out + QStringLiteral("scan002.jpg")), QByteArray("the user's second"));
    EXPECT_EQ(outputs(), (QStringList{"scan001.jpg", "scan002.jpg"}));

    // Yes: the two are replaced and the third written.
    prompts.buttonAnswers = {QMessageBox::Yes};
    ASSERT_TRUE(Dialog_ExportImageFile::askReplacing(nullptr, &jpegs));
    // The permission covers the two files that were there when the question was asked. The third
    // name is left out, so a file appearing there later would still be protected.
    EXPECT_EQ(jpegs.replaceable, expected.mid(0, 2));
    Dialog_ExportImageFile dialog(jpegs);
    dialog.show();
    // The export runs on a worker thread and its end arrives as a queued signal, so the event loop
    // has to run until the message comes.
    ASSERT_TRUE(waitFor([&] { return !prompts.shown.empty(); }));
    EXPECT_EQ(prompts.shownTexts(), QStringList{"export succeed"});
    EXPECT_EQ(pagesOf(expected[0]), (Sizes{{16, 16}}));
    EXPECT_EQ(pagesOf(expected[2]), (Sizes{{18, 16}}));

    // One existing multi-page target is named; nothing existing asks nothing.
    prompts.questions.clear();
    plant(out + QStringLiteral("scan.pdf"), "report");
    ExportJob pdf = job(QStringLiteral(".pdf"), true, files);
    // The scripted Yes was used up above, so the question is answered as Enter would answer it,
    // with No.
    EXPECT_FALSE(Dialog_ExportImageFile::askReplacing(nullptr, &pdf));
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(prompts.questions[0].text,
              QStringLiteral("%1 already exists.\nDo you want to replace it?")
                  .arg(QDir::toNativeSeparators(out + QStringLiteral("scan.pdf"))));
    pdf.saveName = QStringLiteral("other");
    // No file has the new name, so the answer is yes without a question, and the count of
    // questions stays at one.
    EXPECT_TRUE(Dialog_ExportImageFile::askReplacing(nullptr, &pdf));
    EXPECT_TRUE(pdf.replaceable.isEmpty());
    EXPECT_EQ(prompts.questions.size(), 1u);
}

TEST_F(ExportProgressDialog, ReportsSuccessAndClosesItself) {
    const QStringList files{writeFile(in("a.png"), {{16, 16}}), writeFile(in("b.png"), {{16, 16}})};
    ExportJob jpegs = job(QStringLiteral(".jpg"), false, files);
    jpegs.params.jpegQuality = 0;
    Dialog_ExportImageFile dialog(jpegs);
    dialog.show();
    ASSERT_TRUE(waitFor([&] { return !prompts.shown.empty(); }));
    EXPECT_EQ(prompts.shownTexts(), QStringList{"export succeed"});
    EXPECT_EQ(prompts.shown.front().title, QStringLiteral("tip"));
    // The window has already gone by the time the message is recorded.
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(outputs(), (QStringList{"scan001.jpg", "scan002.jpg"}));
}

// The dialog runs the job it is given whole: its save parameters reach the written file.
TEST_F(ExportProgressDialog, WritesWithTheSaveParametersOfItsJob) {
    const QStringList files{writeFile(in("bw.png"), {{40, 20}}, 1),
                            writeFile(in("colour.png"), {{41, 20}}, 4)};
    // The second and third cases use different settings for the two pixel types and swap them, so
    // mixing up the fields would be noticed.
    const struct {
        SaveParams params;
        std::vector<uint16_t> compressions; // of the black-and-white and the colour page
    } cases[] = {
        {{80, 2, 2, 60}, {4, 7}},
        {{80, 0, 1, 80}, {1, 5}},
        {{80, 1, 0, 80}, {5, 1}},
    };
    for (const auto& c : cases) {
        // Without this the wait below would end at once on the previous round's message.
        prompts.shown.clear();
        ExportJob tiff = job(QStringLiteral(".tif"), true, files);
        tiff.params = c.params;
        {
            Dialog_ExportImageFile dialog(tiff);
            dialog.show();
            ASSERT_TRUE(waitFor([&] { return !prompts.shown.empty(); }));
        }
        EXPECT_EQ(prompts.shownTexts(), QStringList{"export succeed"});
        EXPECT_EQ(tiffCompressions(out + QStringLiteral("scan.tif")), c.compressions)
            << c.params.tiffCompBW << " " << c.params.tiffCompClr;
        // The job has no permission to replace files, so the next round would be refused if this
        // one stayed.
        QFile::remove(out + QStringLiteral("scan.tif"));
    }
}

TEST_F(ExportProgressDialog, AnUnwritableTargetNamesItsCause) {
    // A folder path through a plain file is no folder, whoever runs the test; a read-only folder
    // refuses an ordinary user.
    const QString blocker = writeFile(in("blocker.png"), {{8, 8}});
    std::vector<std::pair<QString, QString>> targets{
        {blocker + QLatin1Char('/'), QStringLiteral("export failed: The folder does not exist")},
        {input.path() + QStringLiteral("/gone/"),
         QStringLiteral("export failed: The folder does not exist")}};
    // Permission bits do not hold back root, so the read-only case is left out when the tests run
    // as root.
    if (::geteuid() != 0) {
        const QString locked = input.path() + QStringLiteral("/locked/");
        QDir().mkpath(locked);
        // The owner may list and enter the folder but not create files in it, which separates this
        // cause from a missing folder.
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        targets.emplace_back(locked, QStringLiteral("export failed: The folder is read-only"));
    }
    for (const auto& [target, text] : targets) {
        prompts.shown.clear();
        ExportJob tiff = job(QStringLiteral(".tif"), true, {in("blocker.png")});
        tiff.savePath = target;
        Dialog_ExportImageFile dialog(tiff);
        dialog.show();
        ASSERT_TRUE(waitFor([&] { return !prompts.shown.empty(); }));
        EXPECT_EQ(prompts.shownTexts(), QStringList{text}) << target.toStdString();
    }
}

// A stand-in for the text recognition that is slow: each page takes a moment and the last one half a
// minute, asking whether to stop every few milliseconds as the library does between words. Like the
// library it replaces its target only with a complete document.
class SlowRecognition : public DocumentRecognition {
public:
    // The pictures are ignored; their number alone decides how long write() takes and what it
    // reports.
    int addPage(VLImage) override {
        ++pages_;
        return 0;
    }
    // Returning before commit() makes QSaveFile drop its temporary file, so a stop or an error
    // leaves the target untouched.
    int write(const std::string& path, const std::function<bool(int, int)>& report) override {
        QSaveFile document(QString::fromStdString(path));
        if (!document.open(QIODevice::WriteOnly)) return 1;
        for (int page = 0; page < pages_; ++page) {
            using namespace std::chrono_literals;
            // With three pages the first two take 50 milliseconds each and the last 30 seconds,
            // leaving plenty of time to press Stop at "2 of 3".
            const auto until =
                std::chrono::steady_clock::now() + (page + 1 < pages_ ? std::chrono::milliseconds(50) : 30s);
            while (std::chrono::steady_clock::now() < until) {
                if (report(page, pages_)) return kExportStopped;
                std::this_thread::sleep_for(5ms);
            }
            document.write("recognised page\n");
        }
        // A last question after the final page, so a stop arriving then still prevents the
        // document from being put in place.
        if (report(pages_, pages_)) return kExportStopped;
        return document.commit() ? 0 : 1;
    }

private:
    int pages_ = 0;
};

// Puts the slow stand-in in place for the life of the object.
class SlowRecognitionInPlace {
public:
    SlowRecognitionInPlace()
        : previous_(setDocumentRecognitionFactory([](std::unique_ptr<DocumentRecognition>* made) {
              *made = std::make_unique<SlowRecognition>();
              return 0;
          })) {}
    // Being a destructor, this also runs when a failed ASSERT leaves the test early, so later
    // tests get the usual factory back.
    ~SlowRecognitionInPlace() { setDocumentRecognitionFactory(previous_); }

private:
    DocumentRecognitionFactory previous_;
};

TEST_F(ExportProgressDialog, StopEndsTheRecognitionAndWritesNothing) {
    SlowRecognitionInPlace slow;
    const QStringList files{writeFile(in("a.tif"), {{16, 16}, {17, 16}}), writeFile(in("b.png"), {{18, 16}})};
    const QString target = out + QStringLiteral("scan.pdf");
    const QByteArray report("%PDF- the user's own report");
    // The user's file at that name, which they agreed to replace; and no file there.
    for (const bool planted : {true, false}) {
        prompts.shown.clear();
        if (planted) plant(target, report);
        ExportJob recognised = job(QStringLiteral(".pdf"), true, files);
        recognised.ocr = true;
        // Without this the planted file would end the export with a refusal before the stop could
        // be tried.
        if (planted) recognised.replaceable = QStringList{target};
        Dialog_ExportImageFile dialog(recognised);
        dialog.show();
        // The bar counts the recognised pages: two of three are done while the last one takes long.
        auto* bar = dialog.findChild<QProgressBar*>(QStringLiteral("progressBar"));
        ASSERT_TRUE(waitFor([&] { return bar->maximum() == 3 && bar->value() == 2; })) << planted;
        // The text names the page being read, one more than the bar's value of finished pages.
        EXPECT_EQ(bar->text(), QStringLiteral("Recognising text: page 3 of 3"));
        dialog.findChild<QPushButton*>(QStringLiteral("pushButton"))->click();
        // Far sooner than the half minute the page would take.
        ASSERT_TRUE(waitFor([&] { return !prompts.shown.empty(); })) << planted;
        EXPECT_EQ(prompts.shownTexts(), QStringList{"export stopped, nothing was written"});
        EXPECT_FALSE(dialog.isVisible());
        // The listing includes hidden files, so it also proves that the partial document's
        // temporary file is gone.
        EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden),
                  planted ? QStringList{"scan.pdf"} : QStringList());
        if (planted) {
            EXPECT_EQ(bytesOf(target), report);
        }
        // Clears the way for the second round, which has to start without a file at the target.
        QFile::remove(target);
    }
}

TEST_F(ExportProgressDialog, StopDisablesTheButtonAndClosingStopsTheWorker) {
    // One page listed many times: an export far longer than the wait for its second file.
    const QString page = writeFile(in("page.png"), {{900, 900}}, 2);
    QStringList files;
    for (int i = 0; i < 300; ++i)
        files << page;
    {
        Dialog_ExportImageFile dialog(job(QStringLiteral(".tif"), true, files));
        dialog.show();
        // Stop once the second file is being read, so that the first page is in the file.
        auto* bar = dialog.findChild<QProgressBar*>(QStringLiteral("progressBar"));
        // The wait also ends when a message is already there, so an export that fails early does
        // not hold the test until the timeout.
        ASSERT_TRUE(waitFor([&] { return bar->value() >= 1 || !prompts.shown.empty(); }));
        auto* stop = dialog.findChild<QPushButton*>(QStringLiteral("pushButton"));
        stop->click();
        // The button goes dead at once, while the worker is still finishing its current page.
        EXPECT_FALSE(stop->isEnabled());
        ASSERT_TRUE(waitFor([&] { return !prompts.shown.empty(); }));
        // Pages were written before the stop, so this counts as a success with a shorter file. The
        // bounds below allow 1 to 299 pages of the 300.
        EXPECT_EQ(prompts.shownTexts(), QStringList{"export succeed"});
        const size_t pages = pagesOf(out + QStringLiteral("scan.tif")).size();
        EXPECT_GE(pages, 1u);
        EXPECT_LT(pages, 300u);
    }
}

// Closed by its title bar's button or by Escape, a running export stops as by its Stop button and
// tells the same; the dialog goes once the worker has ended. A one-page document names the page
// being read: "page 1 of 1", not the pages done.
TEST_F(ExportProgressDialog, ClosingTheWindowStopsAndTellsAsStopDoes) {
    SlowRecognitionInPlace slow;
    const QString target = out + QStringLiteral("scan.pdf");
    const QByteArray report("%PDF- the user's own report");
    const QStringList files{writeFile(in("a.png"), {{16, 16}})};
    // Close and Escape reach a QDialog by different routes, closeEvent and reject, so both have to
    // lead to the same stop.
    const struct {
        const char* how;
        std::function<void(QDialog&)> close;
    } ways[] = {{"title bar", [](QDialog& dialog) { dialog.close(); }},
                {"Escape", [](QDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); }}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        prompts.shown.clear();
        plant(target, report);
        ExportJob recognised = job(QStringLiteral(".pdf"), true, files);
        recognised.ocr = true;
        recognised.replaceable = QStringList{target};
        Dialog_ExportImageFile dialog(recognised);
        dialog.show();
        auto* bar = dialog.findChild<QProgressBar*>(QStringLiteral("progressBar"));
        // The page is read for half a minute; the bar names it all that time.
        ASSERT_TRUE(waitFor([&] { return bar->text() == QStringLiteral("Recognising text: page 1 of 1"); }))
            << bar->text().toStdString();
        way.close(dialog);
        // Closing acts like pressing Stop: the button is disabled first, and the dialog leaves
        // later, when the worker has ended.
        EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("pushButton"))->isEnabled());
        ASSERT_TRUE(waitFor([&] { return !prompts.shown.empty(); }));
        EXPECT_EQ(prompts.shownTexts(), QStringList{"export stopped, nothing was written"});
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(bytesOf(target), report);
        EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{"scan.pdf"});
    }
}

// A stand-in for the text recognition that is killed (SIGKILL) while it writes its document: it
// leaves what the library would, a part of the document in its own temporary file beside the path
// it was given. While it gathers the pages (the export under way), the user makes hidden files of
// the names writers give their temporaries beside the target.
class KilledRecognition : public DocumentRecognition {
public:
    // Takes full paths with their contents, to be written from within the running export.
    explicit KilledRecognition(std::map<QString, QByteArray> usersFiles)
        : usersFiles_(std::move(usersFiles)) {}
    int addPage(VLImage) override {
        for (const auto& [path, bytes] : usersFiles_) {
            QFile file(path);
            if (file.open(QIODevice::WriteOnly)) file.write(bytes);
        }
        return 0;
    }
    int write(const std::string& path, const std::function<bool(int, int)>&) override {
        vl::AtomicFile document(path);
        document.write(std::string_view("half a recognised document"));
        // The bytes still sit in the stream's buffer, which SIGKILL would discard. Flushing puts
        // them on disk, so a real partial file is left behind.
        if (FILE* stream = document.stream()) std::fflush(stream);
        ::kill(::getpid(), SIGKILL);
        return 1;
    }

private:
    std::map<QString, QByteArray> usersFiles_;
};

// An export killed while it writes, into a new target or one the user agreed to replace: its
// temporaries lie in a private folder of its own in the target folder, which the next start removes
// with what it holds, and nothing else: the user's files stay byte for byte, the target among them,
// hidden ones of the names writers give their temporaries made before the export and during it
// included. Should that folder's name be taken by a link to a folder of the user's by then, the link
// and what it leads to stay as they are.
TEST_F(ExportWorker, OnlyTheOwnFolderOfAKilledExportGoesAtTheNextStart) {
    struct Case {
        const char* name;
        bool replacing;
        bool linked;
    };
    for (const Case& c : std::vector<Case>{{"a new target", false, false},
                                           {"replacing the target", true, false},
                                           {"its folder turned into a link", false, true}}) {
        SCOPED_TRACE(c.name);
        // Each case gets a folder named after it, for example "a-new-target/", so leftovers of one
        // cannot disturb the listing of another.
        const QString folder =
            out + QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('-')) + QLatin1Char('/');
        QDir().mkpath(folder);
        // Everything in this map must still be there, byte for byte, after the clean-up. The names
        // resemble temporaries on purpose, so a clean-up that went by name patterns would be
        // caught.
        std::map<QString, QByteArray> planted = {
            {QStringLiteral(".scan.pdf"), "the user's hidden file"},
            {QStringLiteral(".scan.1a2b3c4d.pdf"), "made before the export"},
            {QStringLiteral("..scan.pdf.0badf00d"), "also before"},
            {QStringLiteral("scan001.pdf"), "a numbered neighbour"}};
        if (c.replacing) planted[QStringLiteral("scan.pdf")] = "the target the user agreed to replace";
        for (const auto& [name, bytes] : planted) {
            QFile file(folder + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        const std::map<QString, QByteArray> during = {
            {QStringLiteral(".scan.99aa88bb.pdf"), "made while the export ran"},
            {QStringLiteral(".scan.pdf.77665544"), "also while it ran"}};
        std::map<QString, QByteArray> duringPaths;
        for (const auto& [name, bytes] : during) {
            // The child creates these during the export, which needs full paths; the parent adds
            // the bare names to the files it checks at the end.
            duringPaths[folder + name] = bytes;
            planted[name] = bytes;
        }
        const QString page = writeFile(in("page.tif"), {{40, 30}});
        // Output still buffered at the fork would exist in both processes and could be printed
        // twice.
        std::fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Set in the child's copy of the memory, so the parent's factory stays as it was and
            // needs no restoring.
            setDocumentRecognitionFactory([duringPaths](std::unique_ptr<DocumentRecognition>* made) {
                *made = std::make_unique<KilledRecognition>(duringPaths);
                return 0;
            });
            ExportJob j = job(QStringLiteral(".pdf"), true, {page});
            j.savePath = folder;
            j.ocr = true;
            if (c.replacing) j.replaceable << folder + QStringLiteral("scan.pdf");
            std::atomic<bool> stop{false};
            // The kill comes inside this call. Should it return after all, the child leaves with
            // code 3, skipping the test framework's exit work, and the parent's check for a signal
            // fails.
            runExport(j, stop, [](int) {});
            ::_exit(3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        // The private folder is recognised by the target's base name and a fixed prefix. There has
        // to be exactly one, or the rest of the test would prove nothing.
        const QStringList own =
            QDir(folder).entryList({QStringLiteral(".scan.export-*")}, QDir::Dirs | QDir::Hidden);
        ASSERT_EQ(own.size(), 1) << "the killed export left its folder";
        // The partial document must lie inside the private folder, so that removing the folder
        // removes it too.
        EXPECT_FALSE(QDir(folder + own[0]).entryList(QDir::Files | QDir::Hidden).isEmpty());
        QStringList wanted;
        QString elsewhere;
        if (c.linked) {
            // Lies beside the case's folder and not in it, so it does not appear in the listing
            // compared below.
            elsewhere = out + QStringLiteral("elsewhere/");
            QDir().mkpath(elsewhere);
            QFile file(elsewhere + QStringLiteral("scan.pdf"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("the user's file the link leads to");
            file.close();
            ASSERT_TRUE(QDir(folder + own[0]).removeRecursively());
            // The trailing slash is taken off, so the link points at the folder's plain path. It
            // takes over the exact name the killed export had used.
            ASSERT_TRUE(QFile::link(elsewhere.chopped(1), folder + own[0]));
            // The link itself is expected to survive, since it is no longer the folder the export
            // made.
            wanted << own[0];
        }

        // Does in the parent what the next start of the program does, after the child that owned
        // the folder is gone.
        recoverBatchJournals();
        for (const auto& [name, bytes] : planted) {
            wanted << name;
            QFile file(folder + name);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), bytes) << name.toStdString();
        }
        wanted.sort();
        // The whole folder is compared, including subfolders, hidden entries and, through
        // QDir::System, dangling links. This shows both that the private folder is gone and that
        // nothing else is missing or new.
        EXPECT_EQ(QDir(folder).entryList(
                      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
                  wanted);
        if (c.linked) {
            // Shows that the clean-up did not follow the link and empty the folder behind it.
            EXPECT_EQ(QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      QStringList{QStringLiteral("scan.pdf")});
            QFile file(elsewhere + QStringLiteral("scan.pdf"));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), QByteArray("the user's file the link leads to"));
        }
    }
}

} // namespace
