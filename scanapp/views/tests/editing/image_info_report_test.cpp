/*
 * Checks the pieces of text an image information report is made of, then the report itself. The
 * helpers for byte counts, print size, resolution, depth and colour model are called directly with
 * fixed numbers. The report tests fill an ImageInfoFacts by hand and pass it along with a
 * QFileInfo, so no picture is decoded: the file rows come from the file system and the image rows
 * from the facts and the suffix. Names and values are parallel lists, so a row's position matters
 * as much as its text.
 */
#include "ImageInfoReport.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// One byte count and the exact text expected for it, including the grouped count in brackets.
struct SizeCase {
    int64_t bytes;
    const char* text;
};

// GoogleTest prints a failing parameter through this overload instead of dumping the raw bytes of
// the struct.
void PrintTo(const SizeCase& c, std::ostream* out) {
    *out << c.bytes << " bytes";
}

class FileSizeText : public testing::TestWithParam<SizeCase> {};

TEST_P(FileSizeText, DividesWhileAbove1024AndGroupsTheByteCount) {
    EXPECT_EQ(fileSizeText(GetParam().bytes), QString::fromUtf8(GetParam().text));
}

// The limit is strict: 1024 stays in bytes, while 1025 is divided once and gives 1.00 KB. 123456 /
// 1024 is 120.5625, shown as 120.56. The casts to int64_t keep the shifts from overflowing a
// 32-bit int.
INSTANTIATE_TEST_SUITE_P(Sizes, FileSizeText,
                         testing::Values(SizeCase{0, "0.00 B (0)"}, SizeCase{999, "999.00 B (999)"},
                                         SizeCase{1024, "1024.00 B (1,024)"},
                                         SizeCase{1025, "1.00 KB (1,025)"},
                                         SizeCase{1572864, "1.50 MB (1,572,864)"},
                                         SizeCase{123456, "120.56 KB (123,456)"},
                                         SizeCase{int64_t(5) << 30, "5.00 GB (5,368,709,120)"},
                                         SizeCase{int64_t(3) << 40, "3.00 TB (3,298,534,883,328)"},
                                         SizeCase{int64_t(1) << 50, "1024.00 TB (1,125,899,906,842,624)"}));

TEST(PrintSizeText, GivesCentimetresThenInches) {
    // 2480 dots at 300 per inch are 8.267 inches, shown as 8.27, and times 2.54 they are 20.997
    // cm, shown as 21.00.
    EXPECT_EQ(printSizeText(2480, 3508, 300, 300), QStringLiteral("21.00 x 29.70 cm, 8.27 x 11.69 inches"));
    EXPECT_EQ(printSizeText(1700, 2200, 200, 200), QStringLiteral("21.59 x 27.94 cm, 8.50 x 11.00 inches"));
    EXPECT_EQ(dpiText(300, 600), QStringLiteral("300 x 600"));
}

TEST(ImageDepth, FollowsThePixelType) {
    // Indexed by the pixel type, so the position of a number is its type: types 3 and 4 have depth
    // 24.
    const int depths[] = {1, 1, 8, 24, 24, 32, 32, 1};
    for (uint32_t type = 0; type < 8; ++type)
        EXPECT_EQ(depthOfImageType(type), depths[type]) << "type " << type;
    EXPECT_EQ(colorModelText(1), QStringLiteral("Mono"));
    EXPECT_EQ(colorModelText(8), QStringLiteral("Gray"));
    EXPECT_EQ(colorModelText(24), QStringLiteral("Color"));
}

TEST(ImageInfoReportTest, ListsTheFileAndImageRowsInOrder) {
    QTemporaryDir dir;
    // The second dot separates two rules: the name row drops just the last suffix, and the format
    // row is that suffix alone.
    const QString path = dir.filePath(QStringLiteral("scan 0001.page.jpg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1025, 'x'));
    file.close();

    ImageInfoFacts facts;
    facts.width = 2480;
    facts.height = 3508;
    facts.type = 4;
    facts.xDpi = 300;
    facts.yDpi = 300;
    facts.frame = 2;
    const ImageInfoReport report = buildImageInfoReport(QFileInfo(path), facts);

    EXPECT_EQ(report.fileNames, (QStringList{"File name", "File path", "File size", "Creation date/time",
                                             "Modified date/time", "Accessed date/time"}));
    ASSERT_EQ(report.fileValues.size(), 6);
    EXPECT_EQ(report.fileValues[0], QStringLiteral("scan 0001.page"));
    EXPECT_EQ(report.fileValues[1], QFileInfo(path).absoluteFilePath());
    EXPECT_EQ(report.fileValues[2], QStringLiteral("1.00 KB (1,025)"));
    // The times depend on when the test runs, so their form is checked: text that does not match
    // the pattern parses to an invalid date.
    for (int row = 3; row < 6; ++row)
        EXPECT_TRUE(
            QDateTime::fromString(report.fileValues[row], QStringLiteral("yyyy-MM-dd hh:mm:ss")).isValid())
            << report.fileValues[row].toStdString();

    EXPECT_EQ(report.imageNames, (QStringList{"Format", "Width", "Height", "depth", "Color model", "DPI",
                                              "Print size", "Frame"}));
    EXPECT_EQ(report.imageValues, (QStringList{"jpg", "2480", "3508", "24", "Color", "300 x 300",
                                               "21.00 x 29.70 cm, 8.27 x 11.69 inches", "2"}));
}

TEST(ImageInfoReportTest, AMissingResolutionIsNotSupportedInBothRows) {
    // One zero is enough to lose both the DPI row and the print size, whichever side it is on.
    for (const auto& dpi : {std::pair<uint32_t, uint32_t>{0, 0}, {300, 0}, {0, 300}}) {
        ImageInfoFacts facts;
        facts.width = 100;
        facts.height = 50;
        facts.type = 1;
        facts.xDpi = dpi.first;
        facts.yDpi = dpi.second;
        const ImageInfoReport report =
            buildImageInfoReport(QFileInfo(QStringLiteral("/nowhere/a.TIF")), facts);
        ASSERT_EQ(report.imageValues.size(), 8);
        // The suffix keeps its upper case, and the image rows are filled although no such file
        // exists.
        EXPECT_EQ(report.imageValues[0], QStringLiteral("TIF"));
        EXPECT_EQ(report.imageValues[3], QStringLiteral("1"));
        EXPECT_EQ(report.imageValues[4], QStringLiteral("Mono"));
        EXPECT_EQ(report.imageValues[5], QStringLiteral("Not supported"));
        EXPECT_EQ(report.imageValues[6], QStringLiteral("Not supported"));
    }
}

} // namespace
