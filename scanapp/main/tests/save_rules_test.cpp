/*
 * Checks the message given for an error code, the saving of an edited page over its own file, and
 * the saving of a page as a new image or a recognised document. The in-place tests first write a
 * file of known form, save a different page over it, and then read compression, width and
 * resolution back from the disk. Each file is written in a folder obtained from newFolder().
 * Translations are installed for the whole application, so a test has to remove one before it
 * checks the next language.
 */
#include "SaveRules.h"

#include "CoreTestSupport.h"

#include <QFileInfo>
#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>

namespace {

// `source` is the text with no catalogue installed. It can differ from the English catalogue: code
// 2 is "Out of memory" in the source and "Insufficient memory" in English.
struct ErrorTextCase {
    int code;
    const char* source;
    const char* english;
    const char* chinese;
};

// GoogleTest finds this by its name and argument type; without it a failure would show the raw
// bytes of the struct.
void PrintTo(const ErrorTextCase& c, std::ostream* os) {
    *os << "code " << c.code;
}

class ErrorText : public testing::TestWithParam<ErrorTextCase> {};

// Installs one of the application's catalogues for the test's duration.
class Catalogue {
public:
    explicit Catalogue(const QString& name) {
        // A catalogue that fails to load is not installed, and the test has to look at `loaded` to
        // notice.
        loaded = translator.load(name);
        if (loaded) QCoreApplication::installTranslator(&translator);
    }
    // The application holds a pointer to the translator, so it is taken out before the member is
    // destroyed. Removing one that was never installed does nothing.
    ~Catalogue() { QCoreApplication::removeTranslator(&translator); }
    QTranslator translator;
    bool loaded = false;
};

TEST_P(ErrorText, GivesTheMessageOfTheCodeInEachLanguage) {
    // Comes first, while no catalogue is installed, to see the untranslated text.
    EXPECT_EQ(errorText(GetParam().code).toStdString(), GetParam().source);
    {
        // The braces end the English catalogue before the Chinese one is loaded, so the two are
        // never installed together.
        Catalogue english(QStringLiteral(":translation/Scanner_zh_EN.qm"));
        // Needed because some English texts equal the source: for code 9 the next check would pass
        // without any catalogue.
        ASSERT_TRUE(english.loaded);
        EXPECT_EQ(errorText(GetParam().code).toStdString(), GetParam().english);
    }
    Catalogue chinese(QStringLiteral(":translation/Scanner_zh_CN.qm"));
    ASSERT_TRUE(chinese.loaded);
    EXPECT_EQ(errorText(GetParam().code).toStdString(), GetParam().chinese);
}

// The last six codes, among them 0 and -1, have no message of their own and share the general
// "Failed".
INSTANTIATE_TEST_SUITE_P(
    Table, ErrorText,
    testing::Values(
        ErrorTextCase{2, "Out of memory", "Insufficient memory", "内存不足"},
        ErrorTextCase{4, "Insufficient access rights", "Insufficient file access permissions",
                      "文件访问权限不足"},
        ErrorTextCase{9, "File does not exist", "File does not exist", "文件不存在"},
        ErrorTextCase{10, "Failed to load dynamic library", "Failed to load dynamic library",
                      "加载动态库失败"},
        ErrorTextCase{11, "File data error", "File data error", "文件数据错误"},
        ErrorTextCase{0x2001, "Image format processing error", "Image format processing error",
                      "图像格式处理错误"},
        ErrorTextCase{0x3001, "Image processing failed", "Image processing failed", "图像处理失败"},
        ErrorTextCase{0x3002, "Ocr init failed", "OCR initialization error", "OCR初始化错误"},
        ErrorTextCase{0x3003, "Ocr failed", "OCR failed", "OCR错误"},
        ErrorTextCase{0, "Failed", "Failed", "错误"}, ErrorTextCase{1, "Failed", "Failed", "错误"},
        ErrorTextCase{3, "Failed", "Failed", "错误"}, ErrorTextCase{8, "Failed", "Failed", "错误"},
        ErrorTextCase{0x1001, "Failed", "Failed", "错误"}, ErrorTextCase{-1, "Failed", "Failed", "错误"}));

// A TIFF of one page written by the image file library with the given compression.
QString tiffWith(int pixelType, uint32_t compression) {
    const QString path = newFolder() + QStringLiteral("page.tif");
    // 90 by 60, unlike the 120 by 80 page saved over it later, so the width shows which page the
    // file holds.
    ImagePtr page = makePage(pixelType, 90, 60, true);
    const VLImgFmtSaveInfo info{90, compression, 80};
    EXPECT_EQ(VLImgFmt_SaveImage(page.get(), 0, &info, path.toUtf8().constData()), 0);
    // Confirms the starting point, since a file written with another compression would make the
    // later check meaningless. A function that returns a value cannot use the ASSERT macros, so a
    // failure here is recorded and the test goes on.
    EXPECT_EQ(tiffCompression(path), static_cast<int>(compression));
    return path;
}

// Pixel types are 1 for black and white, 2 for grey and 3 for colour. Compressions are TIFF tag
// values: 1 none, 4 group 4, 5 LZW, 7 JPEG.
struct InPlaceCase {
    const char* what;
    int filePixelType;
    uint32_t fileCompression;
    int pagePixelType;
    int compressionAfter;
};

void PrintTo(const InPlaceCase& c, std::ostream* os) {
    *os << c.what;
}

class InPlaceTiff : public testing::TestWithParam<InPlaceCase> {};

TEST_P(InPlaceTiff, KeepsTheCompressionUnlessItCannotHoldThePage) {
    const InPlaceCase& c = GetParam();
    const QString path = tiffWith(c.filePixelType, c.fileCompression);
    ImagePtr page = makePage(c.pagePixelType, 120, 80, true);
    // Two different values, so that a swap of the horizontal and vertical resolution would show.
    VLBase_SetImageDpi(page.get(), 300, 150);
    ASSERT_EQ(saveImageInPlace(page.get(), path), 0);
    EXPECT_EQ(tiffCompression(path), c.compressionAfter);
    // One width means one page: the new page replaced the old one and was not appended to it.
    EXPECT_EQ(pageWidths(path), std::vector<uint32_t>{120});
    VLImgFmtTiffReader reader = nullptr;
    ASSERT_EQ(VLImgFmt_OpenTiffReader(path.toUtf8().constData(), &reader), 0);
    VLImgFmtTiffPageInfo info{};
    // Not an ASSERT, so that the reader is closed even when loading fails.
    EXPECT_EQ(VLImgFmt_LoadImageFromTiffReader(reader, 0, &info, 0, 0, nullptr), 0);
    VLImgFmt_CloseTiffReader(reader);
    // 2 is the TIFF unit for inches, which makes the resolutions below dots per inch.
    EXPECT_EQ(info.resolutionUnit, 2);
    EXPECT_FLOAT_EQ(info.xResolution, 300.0f);
    EXPECT_FLOAT_EQ(info.yResolution, 150.0f);
}

// Group 4 codes black and white alone and JPEG has no one-bit form, so a page that no longer fits
// falls back to LZW: a file of type 1 with compression 4 that gets a grey page ends with 5. LZW
// and uncompressed files take the new page as they are.
INSTANTIATE_TEST_SUITE_P(
    Table, InPlaceTiff,
    testing::Values(InPlaceCase{"group 4 page stays group 4", 1, 4, 1, 4},
                    InPlaceCase{"group 4 file with a page turned grey becomes LZW", 1, 4, 2, 5},
                    InPlaceCase{"group 4 file with a colour page becomes LZW", 1, 4, 3, 5},
                    InPlaceCase{"JPEG colour stays JPEG", 3, 7, 3, 7},
                    InPlaceCase{"JPEG file with a page turned black and white becomes LZW", 3, 7, 1, 5},
                    InPlaceCase{"LZW stays LZW", 2, 5, 3, 5},
                    InPlaceCase{"uncompressed stays uncompressed", 2, 1, 2, 1}));

TEST(InPlaceSave, ATiffThatCannotBeReadIsRewrittenWithLzw) {
    const QString path = newFolder() + QStringLiteral("damaged.tif");
    // Begins with the mark of a little-endian TIFF but has no directory to read a compression
    // from, so there is nothing to keep and LZW, 5, is expected.
    writeFileBytes(path, "II*\0 not really a tiff");
    ImagePtr page = makePage(2, 50, 40, true);
    ASSERT_EQ(saveImageInPlace(page.get(), path), 0);
    EXPECT_EQ(tiffCompression(path), 5);
}

TEST(InPlaceSave, OtherFormatsAreRewrittenByTheirSuffix) {
    const QString path = newFolder() + QStringLiteral("page.png");
    ImagePtr first = makePage(3, 50, 40, true);
    ASSERT_EQ(VLImgFmt_SaveImage(first.get(), 0, nullptr, path.toUtf8().constData()), 0);
    ImagePtr edited = makePage(3, 70, 40, true);
    ASSERT_EQ(saveImageInPlace(edited.get(), path), 0);
    // The PNG signature has its three letters after one leading byte, hence the offset of 1.
    EXPECT_EQ(readFileBytes(path).substr(1, 3), "PNG");
    EXPECT_EQ(pageWidths(path), std::vector<uint32_t>{70});
}

TEST(SaveOrOcrImage, WritesAnImageFileByTheSuffix) {
    const QString path = newFolder() + QStringLiteral("copy.jpg");
    ImagePtr page = makePage(3, 64, 48, true);
    const VLImgFmtSaveInfo info{100, 5, 80};
    // The false asks for a plain image file, whose format follows from ".jpg". The 100 in the save
    // info has to reach the JPEG writer, which the quantisation tables in the file show.
    ASSERT_EQ(saveOrOcrImage(page.get(), &info, false, path.toUtf8().constData()), 0);
    EXPECT_TRUE(jpegHasQuality100Tables(readFileBytes(path)));
}

TEST(SaveOrOcrImage, ReportsTheWritersFailure) {
    ImagePtr page = makePage(3, 64, 48, true);
    // The folder "missing" is never made, so the writer cannot create the file. The test asks for
    // some error code, not a particular one, and for no file left behind.
    const QString path = newFolder() + QStringLiteral("missing/copy.jpg");
    const int result = saveOrOcrImage(page.get(), nullptr, false, path.toUtf8().constData());
    EXPECT_NE(result, 0);
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(SaveOrOcrImage, WritesARecognisedDocument) {
    ::setenv("VLIMGPROC_OCR_LANGUAGES", "eng", 1);
    const QString path = newFolder() + QStringLiteral("page.pdf");
    ImagePtr page = makePage(2, 200, 100, true);
    // The true sends the page through text recognition, here with no save info. The check below
    // looks at the PDF header and not at the recognised text.
    ASSERT_EQ(saveOrOcrImage(page.get(), nullptr, true, path.toUtf8().constData()), 0);
    EXPECT_EQ(readFileBytes(path).substr(0, 5), "%PDF-");
}

} // namespace
