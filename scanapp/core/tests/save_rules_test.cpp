/*
 * Checks the rules that saves keep: which code and message a failure gives, which format and
 * compression a file ends up with, and that the user's files survive a refused or failed save.
 * Tables of cases drive the parameterized tests for messages, failure causes and TIFF compression,
 * while the remaining tests set up their own files. A test typically plants files in a fresh
 * folder, saves a generated page through saveImageInPlace, writeFileAs, writeNewFile or
 * saveOrOcrImage, then reads back the answer, the bytes and the folder listing. Permission cases
 * run the save as an unprivileged user and the full disk case runs it on a small file system, so
 * those tests can be skipped.
 */
#include "SaveRules.h"

#include "CoreTestSupport.h"
#include "small_file_system.h"
#include "unprivileged_user.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <ostream>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// One row for errorText: source is the text expected with no catalogue installed, english and
// chinese the texts expected once the matching catalogue is in place.
struct ErrorTextCase {
    int code;
    const char* source;
    const char* english;
    const char* chinese;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failing row would be printed as raw bytes, pointers included.
void PrintTo(const ErrorTextCase& c, std::ostream* os) {
    *os << "code " << c.code;
}

class ErrorText : public testing::TestWithParam<ErrorTextCase> {};

// Installs one of the application's catalogues for the test's duration.
class Catalogue {
public:
    // Qt keeps the pointer given to installTranslator, so the object must stay where it is while
    // installed. A catalogue that fails to load is not installed; the tests assert loaded before
    // they compare texts.
    explicit Catalogue(const QString& name) {
        loaded = translator.load(name);
        if (loaded) QCoreApplication::installTranslator(&translator);
    }
    // Runs before the translator member is destroyed, and also when a failed ASSERT leaves the
    // test early, so no catalogue leaks into the next test. Removing one that was never installed
    // does nothing.
    ~Catalogue() { QCoreApplication::removeTranslator(&translator); }
    QTranslator translator;
    bool loaded = false;
};

TEST_P(ErrorText, GivesTheMessageOfTheCodeInEachLanguage) {
    // This has to come before any catalogue is installed, since it expects the untranslated source
    // text.
    EXPECT_EQ(errorText(GetParam().code).toStdString(), GetParam().source);
    {
        Catalogue english(QStringLiteral(":translation/Scanner_zh_EN.qm"));
        ASSERT_TRUE(english.loaded);
        EXPECT_EQ(errorText(GetParam().code).toStdString(), GetParam().english);
    }
    // The English catalogue went with its block above. Qt searches installed translators from the
    // newest to the oldest, so with both in place a text missing from the Chinese one could be
    // answered in English.
    Catalogue chinese(QStringLiteral(":translation/Scanner_zh_CN.qm"));
    ASSERT_TRUE(chinese.loaded);
    EXPECT_EQ(errorText(GetParam().code).toStdString(), GetParam().chinese);
}

// In the rows for 2, 4, 0x3002 and 0x3003 the English text differs from the source, so they fail
// if the English catalogue is not consulted. The last six rows pin the fallback: 0, 1, 3, 8,
// 0x1001 and -1 all give "Failed". As 0 gives it too, a caller has to test for success before
// asking for a text.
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
        ErrorTextCase{12, "Not enough disk space", "Not enough disk space", "磁盘空间不足"},
        ErrorTextCase{13, "File name too long", "File name too long", "文件名过长"},
        ErrorTextCase{kFileExists, "A file of that name already exists", "A file of that name already exists",
                      "同名文件已存在"},
        ErrorTextCase{15, "The folder does not exist", "The folder does not exist", "文件夹不存在"},
        ErrorTextCase{16, "The folder is read-only", "The folder is read-only", "文件夹为只读，无法写入"},
        ErrorTextCase{kNoWritePermission, "The file is read-only", "The file is read-only",
                      "文件为只读，无法写入"},
        ErrorTextCase{kHardLinked, "The file has other names (hard links) that would keep the old content",
                      "The file has other names (hard links) that would keep the old content",
                      "文件还有其他名称（硬链接），这些名称会保留旧内容"},
        ErrorTextCase{0x2001, "Image format processing error", "Image format processing error",
                      "图像格式处理错误"},
        ErrorTextCase{0x3001, "Image processing failed", "Image processing failed", "图像处理失败"},
        ErrorTextCase{0x3002, "Ocr init failed", "OCR initialization error", "OCR初始化错误"},
        ErrorTextCase{0x3003, "Ocr failed", "OCR failed", "OCR错误"},
        ErrorTextCase{0, "Failed", "Failed", "错误"}, ErrorTextCase{1, "Failed", "Failed", "错误"},
        ErrorTextCase{3, "Failed", "Failed", "错误"}, ErrorTextCase{8, "Failed", "Failed", "错误"},
        ErrorTextCase{0x1001, "Failed", "Failed", "错误"}, ErrorTextCase{-1, "Failed", "Failed", "错误"}));

// A failed save names its cause: a folder moved away, a read-only file or folder, a full disk and a
// name too long each get their own message, whichever road the save takes. The user's files come
// through byte for byte.
struct SaveCause {
    // Shown through PrintTo when a row fails; the test names themselves carry just the row's
    // index.
    const char* what;
    // Makes the situation below the folder and answers the target of the save.
    QString (*prepare)(const QString& folder);
    bool inPlace; // saved over the file it came from, else as a new file
    // Chooses the surroundings of the save: a small file system when true, otherwise the user's
    // folder written as an unprivileged user.
    bool smallDisk;
    int code;
    const char* english;
    const char* chinese;
};

void PrintTo(const SaveCause& c, std::ostream* os) {
    *os << c.what;
}

class SaveFailureCause : public testing::TestWithParam<SaveCause> {};

TEST_P(SaveFailureCause, IsNamedInEachLanguage) {
    const SaveCause& c = GetParam();
    // The folder string is joined directly with file names below, so it has to end in a separator.
    const QString folder = newFolder();
    writeFileBytes(folder + "keep.txt", "the user's notes");
    const QString target = c.prepare(folder);
    // Taken after prepare, so the planted page counts as the user's file too: in the moved folder
    // row the listing holds it under "moved/", and it must still be there after the save. In the
    // full disk row only keep.txt exists at this point.
    const std::vector<std::string> before = filesUnder(folder);
    std::map<std::string, std::string> plantedBytes;
    for (const std::string& name : before)
        plantedBytes[name] = readFileBytes(folder + QString::fromStdString(name));
    // Answers 0 when the save gives the expected code and 1 for anything else, a successful save
    // included. The result is a plain int because it is handed back through the helper that runs
    // the save.
    const auto save = [&]() -> int {
        // The page for the small disk must not fit: stored uncompressed, 1500 by 1500 pixels need
        // 2,250,000 bytes even at one byte each, against 256 * 1024 = 262,144 bytes of disk.
        ImagePtr page = makePage(3, c.smallDisk ? 1500 : 60, c.smallDisk ? 1500 : 40, true);
        // The new file road passes false for replacing, and its callback writes to the path it is
        // handed, not to target.
        const int result = c.inPlace ? saveImageInPlace(page.get(), target)
                                     : writeFileAs(target, false, [&](const std::string& path) {
                                           return saveOrOcrImage(page.get(), nullptr, false, path.c_str());
                                       });
        return result == c.code ? 0 : 1;
    };
    int outcome = 0;
    if (c.smallDisk) {
        const QString disk = folder + "disk/";
        outcome = vl::testing::runOnSmallFileSystem(disk.toStdString(), 256 * 1024, [&] {
            // The page is planted inside the callback because it has to lie on the small file
            // system, which is there just for the run.
            writeFileBytes(target, "the user's page");
            const int saved = save();
            // A wrong code (1) is reported first. With the right code, 2 means the failed save
            // damaged the old page, and 0 that its bytes are unchanged.
            return saved != 0 ? saved : readFileBytes(target) == "the user's page" ? 0 : 2;
        });
        if (outcome == vl::testing::kNoSmallFileSystem) GTEST_SKIP() << "no small file system here";
    } else {
        // Root is not stopped by permission bits, so the read-only rows would prove nothing if the
        // save ran as root.
        outcome = vl::testing::asUnprivilegedUser(folder.toStdString(), save, true);
        if (outcome == vl::testing::kNoUnprivilegedUser) GTEST_SKIP() << "no ordinary user to write as";
    }
    EXPECT_EQ(outcome, 0) << "the save answers " << c.code;
    {
        Catalogue english(QStringLiteral(":translation/Scanner_zh_EN.qm"));
        ASSERT_TRUE(english.loaded);
        EXPECT_EQ(errorText(c.code).toStdString(), c.english);
    }
    {
        Catalogue chinese(QStringLiteral(":translation/Scanner_zh_CN.qm"));
        ASSERT_TRUE(chinese.loaded);
        EXPECT_EQ(errorText(c.code).toStdString(), c.chinese);
    }
    ::chmod((folder + "locked").toUtf8().constData(), 0755);
    // Write permission on "locked" is given back just above because an ordinary user cannot delete
    // entries from a 0555 folder. In rows without that folder the chmod fails and its result is
    // ignored.
    EXPECT_EQ(readFileBytes(folder + "keep.txt"), "the user's notes");
    // Equal listings mean that no half-written or temporary file was left and that no file of the
    // user vanished.
    EXPECT_EQ(filesUnder(folder), before);
    for (const auto& [name, bytes] : plantedBytes)
        EXPECT_EQ(readFileBytes(folder + QString::fromStdString(name)), bytes) << name;
}

// Plants a page straight through the image library, not through the save functions under test, and
// hands the path back so that a row can return it. EXPECT is used because ASSERT works only in
// functions returning void.
QString plantedPage(const QString& path) {
    ImagePtr page = makePage(2, 30, 20, true);
    EXPECT_EQ(VLImgFmt_SaveImage(page.get(), 0, nullptr, path.toUtf8().constData()), 0);
    return path;
}

// Each row blocks the save in one way, so that the code can be pinned exactly. The long name row
// has 260 + 4 = 264 bytes, over the usual limit of 255. Tests are named by row index because the
// descriptions hold spaces and commas, which test names may not contain.
INSTANTIATE_TEST_SUITE_P(
    Table, SaveFailureCause,
    testing::Values(
        SaveCause{"in place, the folder was moved away",
                  [](const QString& folder) {
                      QDir().mkpath(folder + "shown");
                      const QString path = plantedPage(folder + "shown/page.png");
                      // The page moves along with its folder, so the returned path points into a
                      // folder that no longer exists. Expected is 15 for the folder, not 9 for the
                      // file.
                      QDir().rename(folder + "shown", folder + "moved");
                      return path;
                  },
                  true, false, 15, "The folder does not exist", "文件夹不存在"},
        SaveCause{"a new file in a folder that is gone",
                  [](const QString& folder) { return folder + "gone/new.png"; }, false, false, 15,
                  "The folder does not exist", "文件夹不存在"},
        SaveCause{"in place, a read-only file",
                  [](const QString& folder) {
                      // The folder stays writable here: only the file's own mode 0444 stands in
                      // the way, which is why kNoWritePermission is expected and not 16.
                      const QString path = plantedPage(folder + "readOnly.png");
                      ::chmod(path.toUtf8().constData(), 0444);
                      return path;
                  },
                  true, false, kNoWritePermission, "The file is read-only", "文件为只读，无法写入"},
        SaveCause{"in place, a file in a read-only folder",
                  [](const QString& folder) {
                      QDir().mkpath(folder + "locked");
                      // The page must be planted before the folder becomes 0555, since afterwards
                      // an ordinary user could not create it. The page's own mode is left alone,
                      // so the folder is the cause named.
                      const QString path = plantedPage(folder + "locked/page.png");
                      ::chmod((folder + "locked").toUtf8().constData(), 0555);
                      return path;
                  },
                  true, false, 16, "The folder is read-only", "文件夹为只读，无法写入"},
        SaveCause{"a new file in a read-only folder",
                  [](const QString& folder) {
                      QDir().mkpath(folder + "locked");
                      // Gives the locked folder a file whose name and bytes the test can compare
                      // after the refused save.
                      plantedPage(folder + "locked/page.png");
                      ::chmod((folder + "locked").toUtf8().constData(), 0555);
                      return folder + "locked/new.png";
                  },
                  false, false, 16, "The folder is read-only", "文件夹为只读，无法写入"},
        SaveCause{"a name too long",
                  [](const QString& folder) { return folder + QString(260, QChar('n')) + ".png"; }, false,
                  false, 13, "File name too long", "文件名过长"},
        SaveCause{"in place, a full disk",
                  [](const QString& folder) {
                      QDir().mkpath(folder + "disk");
                      // The page does not exist yet; the test writes it once the small file system
                      // is in place.
                      return folder + "disk/page.bmp";
                  },
                  true, true, 12, "Not enough disk space", "磁盘空间不足"}),
    [](const testing::TestParamInfo<SaveCause>& info) { return std::to_string(info.index); });

// A TIFF of one page written by the image file library with the given compression.
QString tiffWith(int pixelType, uint32_t compression) {
    const QString path = newFolder() + QStringLiteral("page.tif");
    ImagePtr page = makePage(pixelType, 90, 60, true);
    const VLImgFmtSaveInfo info{90, compression, 80};
    EXPECT_EQ(VLImgFmt_SaveImage(page.get(), 0, &info, path.toUtf8().constData()), 0);
    // Confirms the starting point: if the library had picked another compression, the rows that
    // expect it to be kept would test something else.
    EXPECT_EQ(tiffCompression(path), static_cast<int>(compression));
    return path;
}

// Pixel types are 1 for black and white, 2 for grey and 3 for colour. Compressions are the TIFF
// tag values: 1 none, 4 group 4, 5 LZW, 7 JPEG.
struct InPlaceCase {
    const char* what;
    int filePixelType;
    uint32_t fileCompression;
    int pagePixelType;
    // Equal to fileCompression when that can hold the new page, otherwise 5.
    int compressionAfter;
};

void PrintTo(const InPlaceCase& c, std::ostream* os) {
    *os << c.what;
}

class InPlaceTiff : public testing::TestWithParam<InPlaceCase> {};

// Group 4 codes black and white pixels only, and baseline JPEG has no one-bit form, so a page of
// the wrong kind forces a change. A file of type 1 with compression 4 saved with a grey page, type
// 2, must come out as 5, while LZW takes every pixel type used here.
TEST_P(InPlaceTiff, KeepsTheCompressionUnlessItCannotHoldThePage) {
    const InPlaceCase& c = GetParam();
    const QString path = tiffWith(c.filePixelType, c.fileCompression);
    ImagePtr page = makePage(c.pagePixelType, 120, 80, true);
    // The two resolutions differ so that swapped axes, or one value used for both, would show in
    // the checks below.
    VLBase_SetImageDpi(page.get(), 300, 150);
    ASSERT_EQ(saveImageInPlace(page.get(), path), 0);
    EXPECT_EQ(tiffCompression(path), c.compressionAfter);
    // The file started with a page 90 wide, so a single width of 120 shows that the new page
    // replaced the old one and was not appended to it.
    EXPECT_EQ(pageWidths(path), std::vector<uint32_t>{120});
    VLImgFmtTiffReader reader = nullptr;
    ASSERT_EQ(VLImgFmt_OpenTiffReader(path.toUtf8().constData(), &reader), 0);
    VLImgFmtTiffPageInfo info{};
    // EXPECT and not ASSERT, because a return here would skip closing the reader. The info starts
    // zeroed, so a failed load also fails the resolution checks.
    EXPECT_EQ(VLImgFmt_LoadImageFromTiffReader(reader, 0, &info, 0, 0, nullptr), 0);
    VLImgFmt_CloseTiffReader(reader);
    // In TIFF, resolution unit 2 is the inch, so the values below read as dots per inch.
    EXPECT_EQ(info.resolutionUnit, 2);
    EXPECT_FLOAT_EQ(info.xResolution, 300.0f);
    EXPECT_FLOAT_EQ(info.yResolution, 150.0f);
}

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
    // The bytes begin like a little-endian TIFF, but there is no usable directory to read a
    // compression from. The save must then fall back to LZW and not refuse.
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
    // A PNG starts with one non-ASCII byte followed by the letters, hence the offset of 1.
    EXPECT_EQ(readFileBytes(path).substr(1, 3), "PNG");
    EXPECT_EQ(pageWidths(path), std::vector<uint32_t>{70});
}

TEST(SaveOrOcrImage, WritesAnImageFileByTheSuffix) {
    const QString path = newFolder() + QStringLiteral("copy.jpg");
    ImagePtr page = makePage(3, 64, 48, true);
    // The 100 has to travel through saveOrOcrImage to the JPEG writer; the quantization tables in
    // the file show whether it arrived.
    const VLImgFmtSaveInfo info{100, 5, 80};
    ASSERT_EQ(saveOrOcrImage(page.get(), &info, false, path.toUtf8().constData()), 0);
    EXPECT_TRUE(jpegHasQuality100Tables(readFileBytes(path)));
}

TEST(SaveOrOcrImage, ReportsTheWritersFailure) {
    ImagePtr page = makePage(3, 64, 48, true);
    const QString path = newFolder() + QStringLiteral("missing/copy.jpg");
    const int result = saveOrOcrImage(page.get(), nullptr, false, path.toUtf8().constData());
    EXPECT_NE(result, 0);
    // The save must not create the missing folder on its own. Only a nonzero answer is asked for
    // above, not a particular code.
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(SaveOrOcrImage, WritesARecognisedDocument) {
    ::setenv("VLIMGPROC_OCR_LANGUAGES", "eng", 1);
    // The language variable is set before the save that recognises the page, and it stays set for
    // the rest of the process.
    const QString path = newFolder() + QStringLiteral("page.pdf");
    ImagePtr page = makePage(2, 200, 100, true);
    // The true asks for recognition; the same call with false, as in the other saves to a path,
    // writes the plain image.
    ASSERT_EQ(saveOrOcrImage(page.get(), nullptr, true, path.toUtf8().constData()), 0);
    EXPECT_EQ(readFileBytes(path).substr(0, 5), "%PDF-");
}

TEST(NewFile, NeverReplacesAFileAndTakesTheNextOfferedName) {
    const QString folder = newFolder();
    // The user's files under the names offered first, and a folder named like a page.
    writeFileBytes(folder + "scan001.jpg", "the user's page one");
    writeFileBytes(folder + "scan002.jpg", "the user's page two");
    ASSERT_TRUE(QDir().mkpath(folder + "scan003.jpg"));
    ImagePtr page = makePage(3, 64, 48, true);
    int next = 0;
    // The offers share the counter next, so each call gives a new name and setting it to 0 starts
    // the series again. The first call gives scan001.jpg: 1 padded to three digits.
    const NameOffers offers = [&] {
        return folder + QStringLiteral("scan%1.jpg").arg(++next, 3, 10, QChar('0'));
    };
    const FileWrite save = [&](const std::string& path) {
        return saveOrOcrImage(page.get(), nullptr, false, path.c_str());
    };
    QString claimed;
    ASSERT_EQ(writeNewFile(offers, save, &claimed), 0);
    // The names 001 and 002 are taken by files and 003 by a folder, which blocks a name just as
    // well, so the fourth offer is the first free one.
    EXPECT_EQ(claimed, folder + "scan004.jpg");
    EXPECT_EQ(readFileBytes(folder + "scan001.jpg"), "the user's page one");
    EXPECT_EQ(readFileBytes(folder + "scan002.jpg"), "the user's page two");
    EXPECT_EQ(pageWidths(claimed), std::vector<uint32_t>{64});
    // The listing names files only, so the folder scan003.jpg does not appear in it.
    EXPECT_EQ(filesUnder(folder), (std::vector<std::string>{"scan001.jpg", "scan002.jpg", "scan004.jpg"}));

    // Offers that run out: nothing is written, nothing is left behind.
    next = 0;
    int offered = 0;
    // An empty name ends the offers. Here the third call gives it, after scan001.jpg and
    // scan002.jpg were both found taken.
    const NameOffers two = [&] { return ++offered > 2 ? QString() : offers(); };
    EXPECT_EQ(writeNewFile(two, save, &claimed), kFileExists);
    // A writer's failure is answered as it is, with nothing left behind either.
    next = 0;
    // From a counter of 0 the first free name is now scan005.jpg, as scan004.jpg was claimed
    // above. The writer fails without writing, and the listing below shows that the claimed name
    // was given up again.
    EXPECT_EQ(writeNewFile(
                  offers, [](const std::string&) { return 11; }, &claimed),
              11);
    EXPECT_EQ(filesUnder(folder), (std::vector<std::string>{"scan001.jpg", "scan002.jpg", "scan004.jpg"}));
}

TEST(NewFile, ReplacesOnlyWhenTheUserAgreed) {
    const QString folder = newFolder();
    const QString target = folder + "report.pdf";
    ImagePtr page = makePage(2, 64, 48, true);
    const FileWrite save = [&](const std::string& path) {
        return saveOrOcrImage(page.get(), nullptr, false, path.c_str());
    };
    writeFileBytes(target, "the user's report");
    // Without the user's consent an existing target is an error of its own and its bytes stay as
    // they were; the same call with true replaces it.
    EXPECT_EQ(writeFileAs(target, false, save), kFileExists);
    EXPECT_EQ(readFileBytes(target), "the user's report");
    ASSERT_EQ(writeFileAs(target, true, save), 0);
    EXPECT_EQ(readFileBytes(target).substr(0, 5), "%PDF-");
    // A free name is written either way; the writer chose the format by the kept suffix.
    ASSERT_EQ(writeFileAs(folder + "new.tif", false, save), 0);
    EXPECT_EQ(tiffCompression(folder + "new.tif") > 0, true);
    EXPECT_EQ(filesUnder(folder), (std::vector<std::string>{"new.tif", "report.pdf"}));
}

// A file the user may not write is neither saved in place nor replaced after a yes, whatever its
// folder allows: a read-only file (by its mode, which holds for root too) and a file of another user
// (tried as an unprivileged user when the test runs as root, beside a file that user may write).
TEST(ReadOnlyFile, IsNeitherSavedInPlaceNorReplacedAfterAYes) {
    // Mode 0444 denies writing to the owner as well. Mode 0644 denies it to others only, so that
    // row needs a second user to mean anything.
    const struct {
        const char* what;
        mode_t mode;
        bool asOtherUser;
    } cases[] = {{"read-only file of the user's own", 0444, false}, {"another user's file", 0644, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.asOtherUser && ::geteuid() != 0) continue; // only root can plant another user's file
        const QString folder = newFolder();
        const QString path = folder + QStringLiteral("page.png");
        // The control: it lies in the same folder and is open to everyone, so a refusal for
        // page.png cannot be blamed on the folder.
        const QString writable = folder + QStringLiteral("open.png");
        ImagePtr first = makePage(3, 50, 40, true);
        for (const QString& file : {path, writable})
            ASSERT_EQ(VLImgFmt_SaveImage(first.get(), 0, nullptr, file.toUtf8().constData()), 0);
        ::chmod(path.toUtf8().constData(), c.mode);
        ::chmod(writable.toUtf8().constData(), 0666);
        const std::string before = readFileBytes(path);
        ImagePtr edited = makePage(3, 70, 40, true);
        const FileWrite save = [&](const std::string& target) {
            return saveOrOcrImage(edited.get(), nullptr, false, target.c_str());
        };
        // 0 when both writes were refused and the writable file took the page.
        const auto attempt = [&] {
            if (saveImageInPlace(edited.get(), path) != kNoWritePermission) return 1;
            if (writeFileAs(path, true, save) != kNoWritePermission) return 2;
            return saveImageInPlace(edited.get(), writable) == 0 ? 0 : 3;
        };
        EXPECT_EQ(c.asOtherUser ? vl::testing::asUnprivilegedUser(folder.toStdString(), attempt) : attempt(),
                  0);
        EXPECT_EQ(readFileBytes(path), before);
        EXPECT_EQ(pageWidths(writable), std::vector<uint32_t>{70});
        EXPECT_EQ(filesUnder(folder), (std::vector<std::string>{"open.png", "page.png"}));
        struct stat info {};
        ASSERT_EQ(::stat(path.toUtf8().constData(), &info), 0);
        // The mode must also survive, so a save may not loosen the file's permissions to get its
        // bytes in. The mask drops the file type bits from st_mode.
        EXPECT_EQ(info.st_mode & 0777, c.mode);
    }
}

TEST(DocumentFile, IsKnownByItsContentNotItsName) {
    const QString folder = newFolder();
    ImagePtr page = makePage(2, 64, 48, true);
    // The last two rows carry the point: TIFF data named .pdf is no document, while PDF data named
    // .jpg is one.
    const struct {
        const char* name;
        const char* writtenAs; // the suffix the writer chose the format by
        bool document;
    } cases[] = {{"doc.pdf", "pdf", true},
                 {"doc.ofd", "ofd", true},
                 {"page.png", "png", false},
                 {"tiff-data.pdf", "tif", false},
                 {"pdf-data.jpg", "pdf", true}};
    for (const auto& c : cases) {
        // The library picks the format by suffix, so the file is written under an honest suffix
        // first and renamed afterwards. The rename also frees the written name for a later row
        // with the same suffix.
        const QString written = folder + QStringLiteral("written.") + QString::fromLatin1(c.writtenAs);
        ASSERT_EQ(VLImgFmt_SaveImage(page.get(), 0, nullptr, written.toUtf8().constData()), 0) << c.name;
        const QString path = folder + QString::fromLatin1(c.name);
        ASSERT_TRUE(QFile::rename(written, path)) << c.name;
        EXPECT_EQ(isDocumentFile(path), c.document) << c.name;
    }
    // A file that does not exist answers false.
    EXPECT_FALSE(isDocumentFile(folder + QStringLiteral("missing.png")));
}

// Names of 250 to 255 bytes are written by every road of a save (in place, as a copy, as a new
// file, as a recognised document) over the user's file when agreed; a longer one answers "File name
// too long" (13), never a want of access rights, and leaves the user's files as they were.
TEST(LongFileNames, SaveUpToTheLimitAndAreNamedWhenTooLong) {
    ::setenv("VLIMGPROC_OCR_LANGUAGES", "eng", 1);
    const QString folder = newFolder();
    writeFileBytes(folder + "keep.txt", "the user's notes");
    ImagePtr page = makePage(2, 200, 100, true);
    // The letters are ASCII, one byte each, so 246 + 4 gives 250 bytes and 251 + 4 below gives
    // 255, the longest name common file systems take. At 255 there is no room left for a save to
    // lengthen the name for a working file.
    const QString name250 = QString(246, QChar('a')) + ".png";
    const QString name255 = QString(251, QChar('b')) + ".pdf";
    writeFileBytes(folder + name250, "the user's old page");

    ASSERT_EQ(saveImageInPlace(page.get(), folder + name250), 0);
    EXPECT_EQ(pageWidths(folder + name250), std::vector<uint32_t>{200});
    ASSERT_EQ(saveOrOcrImage(page.get(), nullptr, true, (folder + name255).toUtf8().constData()), 0);
    EXPECT_EQ(readFileBytes(folder + name255).substr(0, 5), "%PDF-");
    const QString tif = QString(251, QChar('c')) + ".tif";
    ASSERT_EQ(writeFileAs(folder + tif, false,
                          [&](const std::string& path) {
                              return saveOrOcrImage(page.get(), nullptr, false, path.c_str());
                          }),
              0);
    EXPECT_GT(tiffCompression(folder + tif), 0);

    // One byte over the limit: 252 + 4 = 256.
    const QString tooLong = folder + QString(252, QChar('z')) + ".png";
    const FileWrite save = [&](const std::string& path) {
        return saveOrOcrImage(page.get(), nullptr, false, path.c_str());
    };
    // Both the direct write and the write through writeFileAs must give the same code, so the
    // message does not depend on the road taken.
    EXPECT_EQ(saveOrOcrImage(page.get(), nullptr, false, tooLong.toUtf8().constData()), VL_NAME_TOO_LONG);
    EXPECT_EQ(writeFileAs(tooLong, false, save), VL_NAME_TOO_LONG);
    EXPECT_EQ(errorText(VL_NAME_TOO_LONG), QStringLiteral("File name too long"));
    EXPECT_EQ(readFileBytes(folder + "keep.txt"), "the user's notes");
    EXPECT_EQ(filesUnder(folder), (std::vector<std::string>{name250.toStdString(), name255.toStdString(),
                                                            tif.toStdString(), "keep.txt"}));
}

// The separator matters because a probe name glued to "Scans" without one would land in the parent
// as a sibling. It would then test the wrong folder, and would even succeed where "NotAFolder" is
// a plain file.
TEST(FolderProbe, ProbesInsideTheFolderWithOrWithoutItsSeparator) {
    const QString parent = newFolder();
    writeFileBytes(parent + "keep.txt", "kept");
    // A missing folder is made, with or without its separator, and the probe leaves nothing.
    for (const QString& folder : {parent + "Scans", parent + "Other/"}) {
        EXPECT_EQ(probeFolderWritable(folder), 0) << folder.toStdString();
        EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
    }
    // Scans and Other now exist, but the listing names files only, so keep.txt alone shows that
    // the probe file was removed.
    EXPECT_EQ(filesUnder(parent), std::vector<std::string>{"keep.txt"});
    // A file in place of the folder: the parent is writable, but no page could be written there.
    writeFileBytes(parent + "NotAFolder", "the user's file");
    EXPECT_NE(probeFolderWritable(parent + "NotAFolder"), 0);
    EXPECT_NE(probeFolderWritable(parent + "NotAFolder/"), 0);
    // The failed probes must not have replaced the file with a folder or written into it.
    EXPECT_EQ(readFileBytes(parent + "NotAFolder"), "the user's file");
    EXPECT_EQ(readFileBytes(parent + "keep.txt"), "kept");
}

} // namespace
