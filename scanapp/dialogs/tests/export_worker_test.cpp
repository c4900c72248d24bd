#include "DialogTestSupport.h"
#include "Dialog_ExportImageFile.h"
#include "ExportWorker.h"
#include "FakeUserPrompts.h"
#include "ImgFmtTestSupport.h"

#include <VLImgFmt.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

using imgfmt_test::makeImage;

struct PageSize {
    uint32_t width;
    uint32_t height;
};

// Writes one file holding the pages (a multi-page file when the suffix allows several).
QString writeFile(const QString& path, const std::vector<PageSize>& pages, uint32_t type = 4) {
    const std::string bytes = path.toStdString();
    if (pages.size() == 1) {
        const imgfmt_test::Image image = makeImage(type, pages[0].width, pages[0].height);
        EXPECT_EQ(VLImgFmt_SaveImage(image.get(), 0, nullptr, bytes.c_str()), 0) << bytes;
        return path;
    }
    VLImgFmtWriter writer = nullptr;
    EXPECT_EQ(VLImgFmt_OpenImageWriter(bytes.c_str(), 0, &writer), 0);
    for (const PageSize& page : pages) {
        const imgfmt_test::Image image = makeImage(type, page.width, page.height);
        EXPECT_EQ(VLImgFmt_SaveImageToWriter(writer, image.get(), nullptr), 0);
    }
    EXPECT_EQ(VLImgFmt_CloseImageWriter(writer), 0);
    return path;
}

// Width and height of every page of a file as the generic reader gives them.
std::vector<std::pair<uint32_t, uint32_t>> pagesOf(const QString& path) {
    std::vector<std::pair<uint32_t, uint32_t>> sizes;
    VLImgFmtReader reader = nullptr;
    if (VLImgFmt_OpenImageReader(path.toStdString().c_str(), 0, &reader) != 0) return sizes;
    uint32_t count = 0;
    VLImgFmt_GetImagePageCount(reader, &count);
    for (uint32_t page = 0; page < count; ++page) {
        VLImageInfo info{};
        VLImgFmt_LoadImageFromReader(reader, page, &info, 0, 1, nullptr);
        sizes.emplace_back(info.width, info.height);
    }
    VLImgFmt_CloseImageReader(reader);
    return sizes;
}

using Sizes = std::vector<std::pair<uint32_t, uint32_t>>;

class ExportWorker : public ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        out = input.path() + QStringLiteral("/out/");
        QDir().mkpath(out);
    }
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
    EXPECT_EQ(progress, (std::vector<int>{0, 1, 2}));
}

TEST_F(ExportWorker, OneMultiPageSourceGivesNumberedFilesAndOnePageKeepsTheName) {
    EXPECT_EQ(
        run(job(QStringLiteral(".png"), false, {writeFile(in("three.tif"), {{10, 10}, {11, 10}, {12, 10}})})),
        0);
    EXPECT_EQ(outputs(), (QStringList{"scan001.png", "scan002.png", "scan003.png"}));
    EXPECT_EQ(pagesOf(out + QStringLiteral("scan003.png")), (Sizes{{12, 10}}));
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
    EXPECT_EQ(result, 0);
    EXPECT_EQ(pagesOf(out + QStringLiteral("scan.pdf")).size(), 1u);
}

TEST_F(ExportWorker, AnOutputThatWouldReplaceAnInputIsRefused) {
    const QString source = writeFile(in("scan.tif"), {{16, 16}, {17, 16}});
    const QByteArray before = [&] {
        QFile f(source);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    ExportJob multi = job(QStringLiteral(".tif"), true, {source});
    multi.savePath = input.path() + QStringLiteral("/./");
    EXPECT_EQ(run(multi), kExportTargetIsInput);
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
        QDir().mkpath(out);
    }
}

TEST_F(ExportWorker, RecognisedPdfOfAPage) {
    ::setenv("VLIMGPROC_OCR_LANGUAGES", "eng", 1);
    const QString page = QStringLiteral(VL_SOURCE_DIR "/data/pages/page1-letter.pbm");
    ExportJob recognised = job(QStringLiteral(".pdf"), true, {page});
    recognised.ocr = true;
    EXPECT_EQ(run(recognised), 0);
    QFile pdf(out + QStringLiteral("scan.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_TRUE(bytes.contains("/Font")) << "no text layer";
    EXPECT_EQ(pagesOf(pdf.fileName()).size(), 1u);
    ::unsetenv("VLIMGPROC_OCR_LANGUAGES");
}

class ExportProgressDialog : public ExportWorker {
protected:
    FakeUserPrompts prompts;
};

TEST_F(ExportProgressDialog, ReportsSuccessAndClosesItself) {
    const QStringList files{writeFile(in("a.png"), {{16, 16}}), writeFile(in("b.png"), {{16, 16}})};
    Dialog_ExportImageFile dialog(out, QStringLiteral("scan"), QStringLiteral(".jpg"), false, 0, 1, 1, 80,
                                  false, files);
    dialog.show();
    ASSERT_TRUE(waitFor([&] { return !prompts.shown.empty(); }));
    EXPECT_EQ(prompts.shownTexts(), QStringList{"export succeed"});
    EXPECT_EQ(prompts.shown.front().title, QStringLiteral("tip"));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(outputs(), (QStringList{"scan001.jpg", "scan002.jpg"}));
}

TEST_F(ExportProgressDialog, AnUnwritableTargetIsReportedAsInsufficientAccessRights) {
    // A folder path through a plain file cannot be written, whoever runs the test.
    const QString blocker = writeFile(in("blocker.png"), {{8, 8}});
    std::vector<QString> targets{blocker + QLatin1Char('/')};
    if (::geteuid() != 0) {
        const QString locked = input.path() + QStringLiteral("/locked/");
        QDir().mkpath(locked);
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        targets.push_back(locked);
    }
    for (const QString& target : targets) {
        prompts.shown.clear();
        Dialog_ExportImageFile dialog(target, QStringLiteral("scan"), QStringLiteral(".tif"), true, 80, 1, 1,
                                      80, false, {in("blocker.png")});
        dialog.show();
        ASSERT_TRUE(waitFor([&] { return !prompts.shown.empty(); }));
        EXPECT_EQ(prompts.shownTexts(), QStringList{"export failed: Insufficient access rights"})
            << target.toStdString();
    }
}

TEST_F(ExportProgressDialog, StopDisablesTheButtonAndClosingStopsTheWorker) {
    QStringList files;
    for (int i = 0; i < 30; ++i)
        files << writeFile(in(qPrintable(QStringLiteral("p%1.png").arg(i))), {{400, 400}});
    {
        Dialog_ExportImageFile dialog(out, QStringLiteral("scan"), QStringLiteral(".tif"), true, 80, 1, 1, 80,
                                      false, files);
        dialog.show();
        auto* stop = dialog.findChild<QPushButton*>(QStringLiteral("pushButton"));
        stop->click();
        EXPECT_FALSE(stop->isEnabled());
        ASSERT_TRUE(waitFor([&] { return !prompts.shown.empty(); }));
        EXPECT_EQ(prompts.shownTexts(), QStringList{"export succeed"});
        EXPECT_LT(pagesOf(out + QStringLiteral("scan.tif")).size(), 30u);
    }
    prompts.shown.clear();
    {
        Dialog_ExportImageFile dialog(out, QStringLiteral("again"), QStringLiteral(".tif"), true, 80, 1, 1,
                                      80, false, files);
        dialog.show();
        dialog.close(); // joins the worker; its finish is not shown
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(prompts.shown.empty());
}

} // namespace
