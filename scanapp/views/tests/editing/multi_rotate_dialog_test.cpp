/*
 * Tests the dialog that records which pages to turn and by how much, and the dialog that turns a
 * list of image files while showing progress. The second starts its run without being shown, hands
 * the files to a step on a worker thread, emits refreshImageFile for a turned file and ends with
 * one message, which FakeUserPrompts records. Tests therefore wait for that message before they
 * look at the files. A replacement step can be passed to the constructor, either to turn files as
 * an ordinary user or to hold the worker inside a file while the dialog is stopped, closed or
 * destroyed.
 */
#include "Dialog_MultiRotate.h"
#include "Dialog_MultiRotateImageFile.h"
#include "EditingTestSupport.h"
#include "FakeUserPrompts.h"
#include "VLImageQt.h"

#include <VLImgFmt.h>

#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <gtest/gtest.h>

#include <atomic>

#include <sys/stat.h>

namespace {

TEST(Dialog_MultiRotateTest, StartsAtAQuarterTurnOfTheCurrentPageAndRecordsClicks) {
    Dialog_MultiRotate dialog;
    EXPECT_EQ(dialog.rotateType, 0);
    EXPECT_EQ(dialog.pageType, 0);
    EXPECT_TRUE(dialog.findChild<QRadioButton*>("rbtn_clockwise")->isChecked());
    EXPECT_TRUE(dialog.findChild<QRadioButton*>("rbtn_currPage")->isChecked());

    // The clicks build on one another: a row expects the state after all rows before it. Clicking
    // rbtn_evenPage changes pageType to 3 and must leave rotateType at the 2 set by the first
    // click, which shows that the two button groups are independent.
    const struct {
        const char* button;
        int rotateType, pageType;
    } clicks[] = {{"rbtn_anticlockwise", 2, 0}, {"rbtn_evenPage", 2, 3}, {"rbtn_180degree", 1, 3},
                  {"rbtn_allPage", 1, 4},       {"rbtn_oddPage", 1, 2},  {"rbtn_selectedPage", 1, 1},
                  {"rbtn_clockwise", 0, 1}};
    for (const auto& click : clicks) {
        QTest::mouseClick(dialog.findChild<QRadioButton*>(click.button), Qt::LeftButton);
        EXPECT_EQ(dialog.rotateType, click.rotateType) << click.button;
        EXPECT_EQ(dialog.pageType, click.pageType) << click.button;
    }
}

// Gives a test its own folder and a recorder for the messages, so that files and prompts do not
// carry over between tests.
class MultiRotateRun : public testing::Test {
protected:
    // The page is 30 by 20 pixels, so a quarter turn can be told from the width alone: 30 becomes
    // 20. A half turn would leave it at 30.
    QString writePng(const QString& name) {
        const QString path = dir.filePath(name);
        vl::ImagePtr page = markedPage(VLBASE_IMGTYPE_RGB, 30, 20, 100, 100);
        EXPECT_EQ(VLImgFmt_SaveImage(page.get(), 0, nullptr, path.toUtf8().constData()), 0);
        return path;
    }

    // Gives 0 when the page cannot be loaded, because info starts zeroed; that matches neither 20
    // nor 30, so the comparison fails.
    static uint32_t widthOf(const QString& path) {
        vl::ImagePtr page = loadPage(path);
        VLImageInfo info{};
        if (page) VLBase_GetImageInfo(page.get(), &info);
        return info.width;
    }

    QTemporaryDir dir;
    FakeUserPrompts prompts;
};

TEST_F(MultiRotateRun, RotatesEveryFileAndAsksForEachThumbnail) {
    const QStringList files{writePng("a.png"), writePng("b.png"), writePng("c.png")};
    Dialog_MultiRotateImageFile dialog(files, RotateClockwise);
    // The spy has to be connected before the wait, since a signal sent earlier would not be
    // counted.
    QSignalSpy refreshed(&dialog, &Dialog_MultiRotateImageFile::refreshImageFile);
    ASSERT_TRUE(waitFor([&] { return !prompts.shown.empty(); }));

    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].title, QStringLiteral("tip"));
    EXPECT_EQ(prompts.shown[0].text, QStringLiteral("operation success"));
    ASSERT_EQ(refreshed.size(), 3);
    for (int index = 0; index < 3; ++index) {
        EXPECT_EQ(refreshed[index][0].toString(), files[index]);
        EXPECT_EQ(widthOf(files[index]), 20u);
    }
    EXPECT_EQ(dialog.findChild<QProgressBar*>("progressBar")->maximum(), 3);
    // After the third and last file the bar rests at 2, with a maximum of 3.
    EXPECT_EQ(dialog.findChild<QProgressBar*>("progressBar")->value(), 2);
    EXPECT_FALSE(dialog.isVisible());
}

// A document and a read-only file among the chosen files, turned as an ordinary user: both are left
// byte for byte as they were, the others are turned, and the result names each skipped file with
// its reason instead of saying the run succeeded.
TEST_F(MultiRotateRun, SkippedFilesAreNamedWithTheirReasonAndTheRunDoesNotSucceed) {
    const QString pdf = dir.filePath("doc.pdf");
    vl::ImagePtr page = markedPage(VLBASE_IMGTYPE_RGB, 30, 20, 100, 100);
    ASSERT_EQ(VLImgFmt_SaveImage(page.get(), 0, nullptr, pdf.toUtf8().constData()), 0);
    const QString locked = writePng("locked.png");
    ASSERT_EQ(::chmod(locked.toUtf8().constData(), 0444), 0);
    const QStringList files{writePng("a.png"), pdf, locked, writePng("b.png")};
    const QByteArray pdfBytes = fileBytes(pdf);
    const QByteArray lockedBytes = fileBytes(locked);
    // Written by the step on the worker thread and read by the test, hence atomic. It is declared
    // before the dialog, as is the folder, because the step refers to both for as long as the
    // dialog lives.
    std::atomic<bool> noOrdinaryUser{false};
    const QString folder = dir.path();
    Dialog_MultiRotateImageFile dialog(files, Rotate180, [&](const QString& path, int rotateType) {
        RotateFileResult outcome = rotateAsOrdinaryUser(folder, path, rotateType);
        if (outcome.code == kNoOrdinaryUser) noOrdinaryUser = true;
        return outcome;
    });
    QSignalSpy refreshed(&dialog, &Dialog_MultiRotateImageFile::refreshImageFile);
    ASSERT_TRUE(waitFor([&] { return !prompts.shown.empty(); }));
    // Without an ordinary user the outcomes say nothing about skipping, so the test is given up,
    // but not before the run has ended with its message.
    if (noOrdinaryUser) GTEST_SKIP() << "root cannot become an ordinary user here";

    ASSERT_EQ(prompts.shown.size(), 1u);
    // The skipped files are listed in the order they were given: the document at index 1, then the
    // read-only file at index 2.
    EXPECT_EQ(prompts.shown[0].text.toStdString(),
              QStringLiteral(
                  "2 of 4 files rotated\nNot rotated:\n%1: a document (PDF, OFD)\n%2: The file is read-only")
                  .arg(pdf, locked)
                  .toStdString());
    ASSERT_EQ(refreshed.size(), 2);
    // A skipped file asks for no new thumbnail, so the two signals belong to indexes 0 and 3.
    EXPECT_EQ(refreshed[0][0].toString(), files[0]);
    EXPECT_EQ(refreshed[1][0].toString(), files[3]);
    EXPECT_EQ(fileBytes(pdf), pdfBytes);
    EXPECT_EQ(fileBytes(locked), lockedBytes);
}

// In Chinese, and with more skipped files than the box names: the rest are counted.
TEST_F(MultiRotateRun, ManySkippedFilesAreCountedBeyondTheFirstTen) {
    QStringList files;
    for (int i = 0; i < 12; ++i) {
        // Two digits with a leading zero, from locked-00.png to locked-11.png.
        files << writePng(QStringLiteral("locked-%1.png").arg(i, 2, 10, QLatin1Char('0')));
        ASSERT_EQ(::chmod(files.last().toUtf8().constData(), 0444), 0);
    }
    QTranslator chinese;
    ASSERT_TRUE(chinese.load(QStringLiteral(":translation/Scanner_zh_CN.qm")));
    // The translator has to be in place before the dialog composes its text, and the inner block
    // makes sure the dialog is gone before it is removed.
    QCoreApplication::installTranslator(&chinese);
    {
        Dialog_MultiRotateImageFile dialog(files, RotateClockwise);
        ASSERT_TRUE(waitFor([&] { return !prompts.shown.empty(); }));
    }
    QCoreApplication::removeTranslator(&chinese);
    const QStringList lines = prompts.shown[0].text.split('\n');
    // Thirteen lines: the count, the heading, ten named files and the remainder, which is 12 - 10
    // = 2.
    ASSERT_EQ(lines.size(), 13);
    EXPECT_EQ(lines[0].toStdString(), "已旋转 12 个文件中的 0 个");
    EXPECT_EQ(lines[1].toStdString(), "未旋转：");
    EXPECT_EQ(lines[2].toStdString(), (files[0] + "：文件为只读，无法写入").toStdString());
    EXPECT_EQ(lines[12].toStdString(), "另有 2 个（见日志）");
}

// One file counts as one file, in each language.
TEST_F(MultiRotateRun, OneFileIsCountedAsOneInEachLanguage) {
    const QString locked = writePng("locked.png");
    ASSERT_EQ(::chmod(locked.toUtf8().constData(), 0444), 0);
    const QByteArray before = fileBytes(locked);
    const struct {
        const char* catalogue;
        QString text;
    } cases[] = {
        {":translation/Scanner_zh_EN.qm",
         QStringLiteral("0 of 1 file rotated\nNot rotated:\n%1: The file is read-only").arg(locked)},
        {":translation/Scanner_zh_CN.qm",
         QStringLiteral("已旋转 1 个文件中的 0 个\n未旋转：\n%1：文件为只读，无法写入").arg(locked)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.catalogue);
        // Both languages share one recorder. Without clearing it, the second wait would end at
        // once on the message of the first run.
        prompts.shown.clear();
        QTranslator translator;
        ASSERT_TRUE(translator.load(QString::fromLatin1(c.catalogue)));
        QCoreApplication::installTranslator(&translator);
        {
            Dialog_MultiRotateImageFile dialog({locked}, RotateClockwise);
            // EXPECT and not ASSERT, so that a failed wait still reaches the removal of the
            // translator below.
            EXPECT_TRUE(waitFor([&] { return !prompts.shown.empty(); }));
        }
        QCoreApplication::removeTranslator(&translator);
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_EQ(prompts.shown[0].text.toStdString(), c.text.toStdString());
    }
    EXPECT_EQ(fileBytes(locked), before);
}

// An error differs from a skip: a skipped file lets the run go on, whereas the missing second file
// ends it. The first file stays turned, and the third is not touched.
TEST_F(MultiRotateRun, TheFirstFailureEndsTheRunAndNamesTheCode) {
    const QStringList files{writePng("a.png"), dir.filePath("missing.png"), writePng("c.png")};
    const QByteArray thirdBefore = fileBytes(files[2]);
    Dialog_MultiRotateImageFile dialog(files, Rotate180);
    QSignalSpy refreshed(&dialog, &Dialog_MultiRotateImageFile::refreshImageFile);
    ASSERT_TRUE(waitFor([&] { return !prompts.shown.empty(); }));

    EXPECT_EQ(prompts.shown[0].text, QStringLiteral("multirotate operation failed: File does not exist"));
    ASSERT_EQ(refreshed.size(), 1);
    EXPECT_EQ(refreshed[0][0].toString(), files[0]);
    EXPECT_EQ(fileBytes(files[2]), thirdBefore); // the run ended before it
}

// A step that holds each file until the dialog is asked to stop, counting the files it saw.
struct HeldStep {
    // Null at first, because the step is needed to construct the dialog whose address goes in
    // here. Until the address is set the step simply keeps waiting.
    std::atomic<Dialog_MultiRotateImageFile*> dialog{nullptr};
    std::atomic<int> calls{0};

    Dialog_MultiRotateImageFile::RotateFileStep step() {
        // The step captures this, so a HeldStep must be declared before the dialog and outlive it.
        return [this](const QString& path, int rotateType) {
            // Counted before the wait, so that a test seeing 1 knows the worker is inside the
            // first file.
            ++calls;
            while (!dialog.load() || !dialog.load()->stopRequested())
                QThread::msleep(1);
            // The file in hand is still turned after the stop, which is why the tests find the
            // first file 20 pixels wide.
            return rotateImageFile(path, rotateType);
        };
    }
};

// Stopped early, the run does not say it succeeded.
TEST_F(MultiRotateRun, StopFinishesTheFileInHandThenShowsTheResult) {
    const QStringList files{writePng("a.png"), writePng("b.png"), writePng("c.png")};
    HeldStep held;
    Dialog_MultiRotateImageFile dialog(files, RotateAnticlockwise, held.step());
    held.dialog = &dialog;
    QSignalSpy refreshed(&dialog, &Dialog_MultiRotateImageFile::refreshImageFile);
    dialog.show();
    // The click must come while the first file is held. An earlier stop could end the run with no
    // file turned.
    ASSERT_TRUE(waitFor([&] { return held.calls.load() == 1; }));

    QTest::mouseClick(dialog.findChild<QPushButton*>("pushButton"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !prompts.shown.empty(); }));
    EXPECT_EQ(prompts.shown[0].text, QStringLiteral("Rotation stopped: 1 of 3 files rotated"));
    EXPECT_EQ(held.calls.load(), 1);
    ASSERT_EQ(refreshed.size(), 1);
    EXPECT_EQ(widthOf(files[0]), 20u);
    // Still 30 pixels wide: the stop took effect between the files and not in the middle of one.
    EXPECT_EQ(widthOf(files[1]), 30u);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(MultiRotateRun, ClosingFinishesTheFileInHandAndShowsNoResult) {
    const QStringList files{writePng("a.png"), writePng("b.png")};
    HeldStep held;
    auto dialog = std::make_unique<Dialog_MultiRotateImageFile>(files, RotateClockwise, held.step());
    held.dialog = dialog.get();
    dialog->show();
    ASSERT_TRUE(waitFor([&] { return held.calls.load() == 1; }));

    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
    // Gives a result message that was still queued the chance to appear, so that its absence below
    // means something.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    dialog.reset();
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_EQ(held.calls.load(), 1);
    EXPECT_EQ(widthOf(files[0]), 20u);
    EXPECT_EQ(widthOf(files[1]), 30u);
}

// The held step returns once a stop is requested, so the destructor has to request it and then
// wait. Waiting alone would hang here, and not waiting would let the width be read before the file
// is written.
TEST_F(MultiRotateRun, DestroyingTheDialogWaitsForTheWorker) {
    const QStringList files{writePng("a.png"), writePng("b.png")};
    HeldStep held;
    auto dialog = std::make_unique<Dialog_MultiRotateImageFile>(files, RotateClockwise, held.step());
    held.dialog = dialog.get();
    ASSERT_TRUE(waitFor([&] { return held.calls.load() == 1; }));
    dialog.reset();
    EXPECT_EQ(held.calls.load(), 1);
    EXPECT_EQ(widthOf(files[0]), 20u);
}

} // namespace
