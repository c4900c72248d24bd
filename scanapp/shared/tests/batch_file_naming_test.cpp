/*
 * Checks how batch scanning builds an output path: the start folder, the blank and colour folders
 * below it, the padded file name and the choice of odd or even pages. These four are tables of
 * cases over plain strings and numbers. The search for a free number runs in a temporary folder
 * instead: a test creates files, asks for a path, then checks it and, in some tests, the index
 * that the search leaves in the shared param.
 */
#include "BatchFileNaming.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <climits>
#include <ostream>

namespace {

struct NameCase {
    const char* prefix;
    int index;
    // Minimum width, filled up with leading zeros: 7 at width 2 gives 07, while 1234 at width 1
    // keeps all four digits.
    int digits;
    const char* suffix;
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup and shows its text for the case in failure
// messages, instead of raw bytes.
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.expected;
}

class BatchName : public testing::TestWithParam<NameCase> {};

TEST_P(BatchName, PadsTheIndexButNeverCutsIt) {
    EXPECT_EQ(batchFileName(QString::fromUtf8(GetParam().prefix), GetParam().index, GetParam().digits,
                            QString::fromUtf8(GetParam().suffix))
                  .toStdString(),
              GetParam().expected);
}

// 99999 and 100000 at width 5 lie on both sides of the point where a number outgrows its padding.
INSTANTIATE_TEST_SUITE_P(Names, BatchName,
                         testing::Values(NameCase{"VLScan", 1, 3, "jpg", "VLScan001.jpg"},
                                         NameCase{"VLScan", 1234, 1, "jpg", "VLScan1234.jpg"},
                                         NameCase{"VLScan", 99999, 5, "tif", "VLScan99999.tif"},
                                         NameCase{"VLScan", 100000, 5, "pdf", "VLScan100000.pdf"},
                                         NameCase{"", 7, 2, "png", "07.png"},
                                         NameCase{"页", 3, 0, "ofd", "页3.ofd"}, // no selection: no padding
                                         NameCase{"a", 0, 3, "gif", "a000.gif"}));

struct StartFolderCase {
    const char* folder;
    bool byTime;
    const char* expected;
};

void PrintTo(const StartFolderCase& c, std::ostream* os) {
    *os << c.folder << (c.byTime ? " by date" : "");
}

class BatchStartFolder : public testing::TestWithParam<StartFolderCase> {};

TEST_P(BatchStartFolder, AppendsTheDateOnlyWhenAsked) {
    EXPECT_EQ(batchStartFolder(QString::fromUtf8(GetParam().folder), GetParam().byTime, QDate(2026, 3, 9))
                  .toStdString(),
              GetParam().expected);
}

// Each result ends in one separator whatever the input had: "/s//AquireInto\" loses its doubled
// slash and its backslash before the date is added, and "/s//scans/" is tidied even without a
// date.
INSTANTIATE_TEST_SUITE_P(Folders, BatchStartFolder,
                         testing::Values(StartFolderCase{"/s/AquireInto/", true, "/s/AquireInto/2026-03-09/"},
                                         StartFolderCase{"/s//AquireInto\\", true,
                                                         "/s/AquireInto/2026-03-09/"},
                                         StartFolderCase{"/s/scans", true, "/s/scans/2026-03-09/"},
                                         StartFolderCase{"/s//scans/", false, "/s/scans/"}));

struct PageFolderCase {
    const char* folder;
    bool byBlank;
    bool byColor;
    int batch;
    int pixelType;
    const char* expected;
};

void PrintTo(const PageFolderCase& c, std::ostream* os) {
    *os << c.expected;
}

class BatchPageFolder : public testing::TestWithParam<PageFolderCase> {};

TEST_P(BatchPageFolder, NestsBlankThenColourFolders) {
    AquireIntoParam param;
    param.folder = QString::fromUtf8(GetParam().folder);
    param.subFolderByBlank = GetParam().byBlank;
    param.subFolderByColor = GetParam().byColor;
    EXPECT_EQ(batchPageFolder(param, GetParam().batch, GetParam().pixelType).toStdString(),
              GetParam().expected);
}

// Pixel types 4 and 5 both lead to rgb; type 3 appears only where colour folders are off and so
// changes nothing. With both choices on, batch 2 of type 5 gives /s/batch2/rgb/, the batch number
// unpadded.
INSTANTIATE_TEST_SUITE_P(Folders, BatchPageFolder,
                         testing::Values(PageFolderCase{"/s/", false, false, 1, 3, "/s/"},
                                         PageFolderCase{"/s/", true, false, 12, 3, "/s/batch12/"},
                                         PageFolderCase{"/s/", false, true, 1, 1, "/s/binary/"},
                                         PageFolderCase{"/s/", false, true, 1, 2, "/s/gray/"},
                                         PageFolderCase{"/s/", false, true, 1, 4, "/s/rgb/"},
                                         PageFolderCase{"/s/", true, true, 2, 5, "/s/batch2/rgb/"},
                                         PageFolderCase{"/s", true, true, 3, 1, "/s/batch3/binary/"}));

struct ParityCase {
    // 0 writes both parities, 1 the odd pages and 2 the even ones; -1 still writes page 2, as 0
    // does.
    int evenOdd;
    int page;
    bool written;
};

void PrintTo(const ParityCase& c, std::ostream* os) {
    *os << "choice " << c.evenOdd << " page " << c.page;
}

class BatchPageParity : public testing::TestWithParam<ParityCase> {};

TEST_P(BatchPageParity, WritesOnlyTheChosenPages) {
    EXPECT_EQ(isBatchPageWritten(GetParam().evenOdd, GetParam().page), GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(Pages, BatchPageParity,
                         testing::Values(ParityCase{0, 1, true}, ParityCase{0, 2, true},
                                         ParityCase{1, 1, true}, ParityCase{1, 2, false},
                                         ParityCase{2, 1, false}, ParityCase{2, 2, true},
                                         ParityCase{-1, 2, true}));

class FreeBatchFile : public testing::Test {
protected:
    QTemporaryDir dir;
    AquireIntoParam param;
    // A fatal assertion here keeps the test body from running, so no search starts in a folder
    // that could not be created.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        param.namePrefix = QStringLiteral("VLScan");
        param.digits = 3;
        param.suffix = QStringLiteral("jpg");
    }
    void touch(const QString& name) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
};

TEST_F(FreeBatchFile, SkipsNamesThatExist) {
    touch(QStringLiteral("VLScan001.jpg"));
    touch(QStringLiteral("VLScan002.jpg"));
    touch(QStringLiteral("VLScan004.jpg"));
    // 001 and 002 are taken, so the search stops at the gap, 003, although 004 exists further on.
    // The index in param ends at the number used.
    EXPECT_EQ(freeBatchFilePath(dir.path() + QLatin1Char('/'), param),
              dir.filePath(QStringLiteral("VLScan003.jpg")));
    EXPECT_EQ(param.index, 3);
}

TEST_F(FreeBatchFile, PutsTheNameInsideAFolderTypedWithoutSeparator) {
    EXPECT_EQ(freeBatchFilePath(dir.path(), param), dir.filePath(QStringLiteral("VLScan001.jpg")));
}

TEST_F(FreeBatchFile, OtherSuffixDoesNotCount) {
    touch(QStringLiteral("VLScan001.tif"));
    EXPECT_EQ(freeBatchFilePath(dir.path(), param), dir.filePath(QStringLiteral("VLScan001.jpg")));
    EXPECT_EQ(param.index, 1);
}

// INT_MAX is taken and no larger int exists, so the search must end with an empty path rather than
// overflow the index.
TEST_F(FreeBatchFile, GivesNothingWhenTheNumbersRunOut) {
    param.index = INT_MAX;
    param.digits = 1;
    touch(QStringLiteral("VLScan%1.jpg").arg(INT_MAX));
    EXPECT_TRUE(freeBatchFilePath(dir.path(), param).isEmpty());
}

} // namespace

namespace {

// FreeBatchFile already derives from testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would add a second Test base.
class PrefixWithSeparator : public FreeBatchFile, public testing::WithParamInterface<const char*> {};

TEST_P(PrefixWithSeparator, GivesNoFileOutsideTheFolder) {
    param.namePrefix = QString::fromUtf8(GetParam());
    EXPECT_TRUE(freeBatchFilePath(dir.path() + QLatin1Char('/'), param).isEmpty());
}

// Both kinds of separator are refused, and a prefix leading down into a subfolder is refused like
// one leading up.
INSTANTIATE_TEST_SUITE_P(Prefixes, PrefixWithSeparator,
                         testing::Values("../VLScan", "sub/VLScan", "..\\VLScan"));

} // namespace
