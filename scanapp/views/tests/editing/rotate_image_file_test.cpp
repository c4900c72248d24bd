/*
 * Tests rotateImageFile, which turns an image file in place, by writing small marked pages to a
 * temporary folder and reading them back. The outcome has three parts that are checked together: a
 * code that is 0 unless something failed, whether the file was rewritten, and the reason when it
 * was skipped. A skip is thus a success without a rewrite. Where a file must stay as it was, its
 * bytes are taken before the call and compared afterwards. The tests with permissions and links
 * run the turn through rotateAsOrdinaryUser, and are skipped where that is impossible.
 */
#include "EditingTestSupport.h"
#include "MultiRotateFiles.h"
#include "VLImageQt.h"
#include "core/SaveRules.h"

#include <VLImgFmt.h>

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

#include <sys/stat.h>
#include <unistd.h>

namespace {

struct FormatCase {
    // Becomes the suffix of the file name, and that decides the format the page is saved in.
    const char* suffix;
    uint32_t type;
    // False where the resolution is not expected to survive saving and loading; the size and the
    // marker are still checked.
    bool keepsResolution;
};

// One rotation and what it does to a page whose marker starts at the top left.
struct TurnCase {
    int rotateType;
    // Where the top-left marker lands, as a corner of the turned page (0 left/top, 1 right/bottom).
    int markerRight, markerBottom;
    // True for the quarter turns, where width and height, and with them the two resolutions,
    // change places.
    bool swapsSides;
};

// Clockwise takes the top-left corner to the top right (1, 0), a half turn to the bottom right (1,
// 1), and anticlockwise to the bottom left (0, 1).
const TurnCase kTurns[] = {
    {RotateClockwise, 1, 0, true},
    {Rotate180, 1, 1, false},
    {RotateAnticlockwise, 0, 1, true},
};

void PrintTo(const FormatCase& c, std::ostream* out) {
    *out << c.suffix << " of type " << c.type;
}

class RotateImageFile : public testing::TestWithParam<FormatCase> {};

TEST_P(RotateImageFile, TurnsThePageInPlaceAndExchangesResolutionsOnQuarterTurns) {
    const FormatCase& format = GetParam();
    for (const TurnCase& turn : kTurns) {
        SCOPED_TRACE(std::string(format.suffix) + " rotation " + std::to_string(turn.rotateType));
        // A new folder for each turn, so that the rotations do not add up on one file.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("page.") + QLatin1String(format.suffix));
        // Sides of 60 and 40 and resolutions of 200 and 300 all differ, so a missed exchange shows
        // in the numbers.
        vl::ImagePtr page = markedPage(format.type, 60, 40, 200, 300);
        ASSERT_TRUE(page);
        ASSERT_EQ(VLImgFmt_SaveImage(page.get(), 0, nullptr, path.toUtf8().constData()), 0);

        const RotateFileResult outcome = rotateImageFile(path, turn.rotateType);
        EXPECT_EQ(outcome.code, 0);
        EXPECT_TRUE(outcome.rewritten);

        vl::ImagePtr turned = loadPage(path);
        ASSERT_TRUE(turned);
        VLImageInfo info{};
        VLBase_GetImageInfo(turned.get(), &info);
        EXPECT_EQ(info.width, turn.swapsSides ? 40u : 60u);
        EXPECT_EQ(info.height, turn.swapsSides ? 60u : 40u);
        uint32_t xDpi = 0, yDpi = 0;
        VLBase_GetImageDpi(turned.get(), &xDpi, &yDpi);
        if (format.keepsResolution) {
            // After a quarter turn the old vertical axis runs across the page, so 200 by 300
            // becomes 300 by 200 and the printed size is kept.
            EXPECT_EQ(xDpi, turn.swapsSides ? 300u : 200u);
            EXPECT_EQ(yDpi, turn.swapsSides ? 200u : 300u);
        }
        const QImage picture = copyVLImage(turned.get());
        // The probe lies four pixels inside the corner: on a turned page 40 pixels wide the
        // right-hand one is at x = 35, the left-hand one at 4.
        const int markerX = turn.markerRight ? picture.width() - 5 : 4;
        const int markerY = turn.markerBottom ? picture.height() - 5 : 4;
        EXPECT_TRUE(isDark(picture, markerX, markerY));
        // The neighbouring corners must be light. This tells a proper turn from a mirrored page or
        // a turn the other way, which would put the marker in one of them.
        EXPECT_FALSE(isDark(picture, picture.width() - 1 - markerX, markerY));
        EXPECT_FALSE(isDark(picture, markerX, picture.height() - 1 - markerY));

        // The rewritten file as another decoder reads it.
        if (QImageReader::supportedImageFormats().contains(QByteArray(format.suffix))) {
            // Which suffixes get here depends on the image plugins Qt finds at run time; the
            // others are checked through loadPage alone.
            const QImage independent(path);
            ASSERT_FALSE(independent.isNull());
            EXPECT_EQ(independent.size(), picture.size());
            EXPECT_TRUE(isDark(independent, markerX, markerY));
            EXPECT_FALSE(isDark(independent, picture.width() - 1 - markerX, markerY));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, RotateImageFile,
    testing::Values(FormatCase{"jpg", VLBASE_IMGTYPE_RGB, true}, FormatCase{"png", VLBASE_IMGTYPE_RGB, true},
                    FormatCase{"bmp", VLBASE_IMGTYPE_RGB, true}, FormatCase{"tif", VLBASE_IMGTYPE_GRAY, true},
                    FormatCase{"tif", VLBASE_IMGTYPE_BINARY, true},
                    FormatCase{"gif", VLBASE_IMGTYPE_RGB, false},
                    FormatCase{"ppm", VLBASE_IMGTYPE_RGB, false},
                    FormatCase{"pgm", VLBASE_IMGTYPE_GRAY, false},
                    FormatCase{"pbm", VLBASE_IMGTYPE_BINARY, false}),
    [](const testing::TestParamInfo<FormatCase>& info) {
        // Test names must be unique, and tif occurs twice, so the pixel type is added to the
        // suffix.
        return std::string(info.param.suffix) + "_type" + std::to_string(info.param.type);
    });

TEST(RotateImageFileTest, DocumentsAndMultiPageFilesStayUntouched) {
    QTemporaryDir dir;
    vl::ImagePtr page = markedPage(VLBASE_IMGTYPE_RGB, 60, 40, 200, 200);
    ASSERT_TRUE(page);
    QStringList paths;
    for (const char* name : {"one.pdf", "one.ofd"}) {
        const QString path = dir.filePath(QLatin1String(name));
        ASSERT_EQ(VLImgFmt_SaveImage(page.get(), 0, nullptr, path.toUtf8().constData()), 0) << name;
        paths << path;
    }
    const QString tiff = dir.filePath(QStringLiteral("two.tif"));
    VLImgFmtWriter writer = nullptr;
    ASSERT_EQ(VLImgFmt_OpenImageWriter(tiff.toUtf8().constData(), 0, &writer), 0);
    ASSERT_EQ(VLImgFmt_SaveImageToWriter(writer, page.get(), nullptr), 0);
    // The same page is written a second time on purpose: the number of pages makes the file one to
    // skip, not their content.
    ASSERT_EQ(VLImgFmt_SaveImageToWriter(writer, page.get(), nullptr), 0);
    ASSERT_EQ(VLImgFmt_CloseImageWriter(writer), 0);
    paths << tiff;

    for (const QString& path : paths) {
        const QByteArray before = fileBytes(path);
        // If the file could not be read, an empty array would later equal another empty array and
        // the comparison would prove nothing.
        ASSERT_FALSE(before.isEmpty());
        for (int rotateType : {RotateClockwise, Rotate180, RotateAnticlockwise}) {
            const RotateFileResult outcome = rotateImageFile(path, rotateType);
            EXPECT_EQ(outcome.code, 0) << path.toStdString();
            EXPECT_FALSE(outcome.rewritten) << path.toStdString();
            // The reason tells the two kinds apart: several pages for the TIFF, a document for the
            // PDF and OFD files.
            EXPECT_EQ(outcome.skipped, path.endsWith(".tif") ? kRotateSkippedPages : kRotateSkippedDocument)
                << path.toStdString();
        }
        EXPECT_EQ(fileBytes(path), before) << path.toStdString();
    }
}

// The user's own files in one folder, turned as an ordinary user: the plain files and the one reached
// through a symbolic link are turned (the link stays a link), a read-only file and a file with a
// second name are skipped with their reason and stay byte for byte as they were, under every name.
TEST(RotateImageFileTest, AsAnOrdinaryUserFilesThatSaveWouldNotReplaceAreSkipped) {
    QTemporaryDir dir;
    vl::ImagePtr page = markedPage(VLBASE_IMGTYPE_RGB, 60, 40, 200, 200);
    const auto plant = [&](const QString& name) {
        const QString path = dir.filePath(name);
        EXPECT_EQ(VLImgFmt_SaveImage(page.get(), 0, nullptr, path.toUtf8().constData()), 0)
            << name.toStdString();
        return path;
    };
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("real")));
    const QString plain = plant(QStringLiteral("plain.png"));
    const QString locked = plant(QStringLiteral("locked.jpg"));
    ASSERT_EQ(::chmod(locked.toUtf8().constData(), 0444), 0);
    const QString linked = plant(QStringLiteral("linked.png"));
    const QString secondName = dir.filePath(QStringLiteral("second-name.png"));
    // Both names now lead to one file. Replacing it under one name would leave the other with the
    // old picture, hence the skip.
    ASSERT_EQ(::link(linked.toUtf8().constData(), secondName.toUtf8().constData()), 0);
    const QString target = plant(QStringLiteral("real/target.png"));
    const QString shortcut = dir.filePath(QStringLiteral("shortcut.png"));
    // The target is relative and is resolved from the folder of the link, so it leads to
    // real/target.png inside the temporary folder.
    ASSERT_EQ(::symlink("real/target.png", shortcut.toUtf8().constData()), 0);
    const QByteArray before = fileBytes(locked);
    const QByteArray linkedBefore = fileBytes(linked);

    const struct {
        QString path;
        bool rewritten;
        int skipped;
    } cases[] = {{plain, true, 0},
                 {locked, false, kNoWritePermission},
                 {secondName, false, kHardLinked},
                 {shortcut, true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const RotateFileResult outcome = rotateAsOrdinaryUser(dir.path(), c.path, RotateClockwise);
        // Leaves the whole test at the first such outcome, since none of the later checks would
        // hold.
        if (outcome.code == kNoOrdinaryUser) GTEST_SKIP() << "root cannot become an ordinary user here";
        EXPECT_EQ(outcome.code, 0);
        EXPECT_EQ(outcome.rewritten, c.rewritten);
        EXPECT_EQ(outcome.skipped, c.skipped);
    }
    // The file behind the link is examined under its own name, to show that the turn reached it:
    // 60 by 40 has become 40 wide.
    for (const QString& turned : {plain, target}) {
        vl::ImagePtr after = loadPage(turned);
        ASSERT_TRUE(after) << turned.toStdString();
        VLImageInfo info{};
        VLBase_GetImageInfo(after.get(), &info);
        EXPECT_EQ(info.width, 40u) << turned.toStdString();
    }
    // Had the link itself been replaced by a picture, it would have no target any more.
    EXPECT_EQ(QFileInfo(shortcut).symLinkTarget(), target) << "the link stays a link";
    EXPECT_EQ(fileBytes(locked), before);
    struct stat info {};
    ASSERT_EQ(::stat(locked.toUtf8().constData(), &info), 0);
    // The mask drops the file type and keeps the permission bits, so a file made writable for the
    // turn and left that way would be noticed.
    EXPECT_EQ(info.st_mode & 07777, 0444u);
    EXPECT_EQ(fileBytes(linked), linkedBefore);
    EXPECT_EQ(fileBytes(secondName), linkedBefore);
    // The full listing, hidden entries included, shows that no temporary file is left next to the
    // pictures. The names are in sorted order.
    EXPECT_EQ(
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden),
        (QStringList{"linked.png", "locked.jpg", "plain.png", "real", "second-name.png", "shortcut.png"}));
    EXPECT_EQ(QDir(dir.filePath("real")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"target.png"});
}

TEST(RotateImageFileTest, FailuresLeaveTheFileAsItWas) {
    QTemporaryDir dir;
    const RotateFileResult missing =
        rotateImageFile(dir.filePath(QStringLiteral("absent.png")), RotateClockwise);
    EXPECT_EQ(missing.code, 9);
    EXPECT_FALSE(missing.rewritten);

    // A page under a name whose suffix names no format can be read but not written back.
    vl::ImagePtr page = markedPage(VLBASE_IMGTYPE_RGB, 60, 40, 200, 200);
    const QString png = dir.filePath(QStringLiteral("page.png"));
    ASSERT_EQ(VLImgFmt_SaveImage(page.get(), 0, nullptr, png.toUtf8().constData()), 0);
    const QString odd = dir.filePath(QStringLiteral("page.dat"));
    // Saved as PNG first and renamed afterwards, because saving goes by the suffix and would
    // refuse this name from the start.
    ASSERT_TRUE(QFile::rename(png, odd));
    const QByteArray before = fileBytes(odd);
    const RotateFileResult unwritable = rotateImageFile(odd, RotateClockwise);
    EXPECT_NE(unwritable.code, 0);
    EXPECT_FALSE(unwritable.rewritten);
    // The failure comes after the page was read and turned, and still must not cost the user the
    // old content.
    EXPECT_EQ(fileBytes(odd), before);

    // A rotation that is not one of the three is refused with an error, and the file stays as it
    // was.
    const RotateFileResult unknownTurn = rotateImageFile(odd, 3);
    EXPECT_NE(unknownTurn.code, 0);
    EXPECT_EQ(fileBytes(odd), before);

    const QString damaged = dir.filePath(QStringLiteral("damaged.jpg"));
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The space after the last escape also ends it; a hexadecimal digit there would be read as
    // part of the escape.
    file.write("\xFF\xD8\xFF\xE0 not really a picture");
    file.close();
    EXPECT_NE(rotateImageFile(damaged, Rotate180).code, 0);
}

} // namespace
