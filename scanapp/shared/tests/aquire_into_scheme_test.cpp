#include "AquireIntoScheme.h"

#include "config_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

namespace {

class SchemeFile : public testing::Test {
protected:
    void SetUp() override { removeConfigFolder(); }
    void TearDown() override { removeConfigFolder(); }
};

TEST_F(SchemeFile, DefaultSchemeGivesTheDocumentedRecord) {
    const AquireIntoParam param = aquireIntoParamFrom(readAquireIntoScheme(QString()), readSaveParams());
    EXPECT_EQ(param.folder.toStdString(),
              std::string(std::getenv("HOME")) + "/Documents/scanapp_shared_tests/AquireInto/");
    EXPECT_EQ(param.namePrefix, QStringLiteral("VLScan"));
    EXPECT_FALSE(param.subFolderByTime || param.subFolderByBlank || param.subFolderByColor);
    EXPECT_EQ(param.index, 1);
    EXPECT_EQ(param.digits, 3);
    EXPECT_EQ(param.evenOdd, 0);
    EXPECT_EQ(param.suffix, QStringLiteral("jpg"));
    EXPECT_FALSE(param.ocr);
    EXPECT_FALSE(param.multiFile);
    EXPECT_EQ(param.multiCustom, 0);
    EXPECT_EQ(param.multiPages, 1);
    EXPECT_EQ(param.jpegQuality, 80);
    EXPECT_EQ(param.tiffCompBW, 1);
    EXPECT_EQ(param.tiffCompClr, 1);
    EXPECT_EQ(param.tiffQuality, 80);
}

TEST_F(SchemeFile, EmptyNameReadsNoSection) {
    writeConfigBytes("[]\r\nnamePrefix=empty\r\n");
    EXPECT_EQ(readAquireIntoScheme(QString()).namePrefix, QStringLiteral("VLScan"));
}

TEST_F(SchemeFile, WritesTheThirteenKeysInOrderAndReadsThemBack) {
    AquireIntoScheme scheme;
    scheme.aquireIntoPath = QStringLiteral("/scans/");
    scheme.namePrefix = QStringLiteral("Rechnung");
    scheme.subFolderByBlank = true;
    scheme.startIndex = 7;
    scheme.digitIndex = 4;
    scheme.evenOdd = 2;
    scheme.format = 7;
    scheme.multiFile = true;
    scheme.multiCustom = true;
    scheme.multiPages = 10;
    writeAquireIntoScheme(QStringLiteral("发票"), scheme);
    EXPECT_EQ(
        readConfigBytes(),
        "[发票]\r\naquireIntoPath=/scans/\r\nnamePrefix=Rechnung\r\nsubFolderByTime=0\r\n"
        "subFolderByBlank=1\r\nsubFolderByColor=0\r\nstartIndex=7\r\ndigit=4\r\nevenOdd=2\r\nformat=7\r\n"
        "multiFile=1\r\nmultiAll=0\r\nmultiPages=10\r\nmultiCustom=1\r\n");

    const AquireIntoParam param =
        aquireIntoParamFrom(readAquireIntoScheme(QStringLiteral("发票")), SaveParams{90, 2, 2, 50});
    EXPECT_EQ(param.folder, QStringLiteral("/scans/"));
    EXPECT_EQ(param.namePrefix, QStringLiteral("Rechnung"));
    EXPECT_TRUE(param.subFolderByBlank);
    EXPECT_EQ(param.index, 7);
    EXPECT_EQ(param.digits, 5);
    EXPECT_EQ(param.evenOdd, 2);
    EXPECT_EQ(param.suffix, QStringLiteral("pdf"));
    EXPECT_TRUE(param.multiFile);
    EXPECT_EQ(param.multiCustom, 1);
    EXPECT_EQ(param.multiPages, 10);
    EXPECT_EQ(param.jpegQuality, 90);
    EXPECT_EQ(param.tiffCompBW, 2);
    EXPECT_EQ(param.tiffQuality, 50);
}

// Stored values that the dialog's boxes cannot show as they are.
struct StoredValueCase {
    const char* label;
    const char* keys; // lines of the scheme's section
    const char* suffix;
    bool ocr;
    int digits;
    int evenOdd;
    bool multiFile;
    int multiCustom;
    int multiPages;
    int index;
};

void PrintTo(const StoredValueCase& c, std::ostream* os) {
    *os << c.label;
}

class StoredSchemeValue : public SchemeFile, public testing::WithParamInterface<StoredValueCase> {};

TEST_P(StoredSchemeValue, ReadsAsTheControlsShowIt) {
    writeConfigBytes(std::string("[s]\r\n") + GetParam().keys);
    const AquireIntoParam param =
        aquireIntoParamFrom(readAquireIntoScheme(QStringLiteral("s")), SaveParams{});
    EXPECT_EQ(param.suffix.toStdString(), GetParam().suffix);
    EXPECT_EQ(param.ocr, GetParam().ocr);
    EXPECT_EQ(param.digits, GetParam().digits);
    EXPECT_EQ(param.evenOdd, GetParam().evenOdd);
    EXPECT_EQ(param.multiFile, GetParam().multiFile);
    EXPECT_EQ(param.multiCustom, GetParam().multiCustom);
    EXPECT_EQ(param.multiPages, GetParam().multiPages);
    EXPECT_EQ(param.index, GetParam().index);
}

INSTANTIATE_TEST_SUITE_P(
    Values, StoredSchemeValue,
    testing::Values(
        StoredValueCase{"format 12 selects JPG", "format=12\r\n", "jpg", false, 3, 0, false, 0, 1, 1},
        StoredValueCase{"format 11 recognises", "format=11\r\nmultiFile=1\r\n", "ofd", true, 3, 0, true, 0, 1,
                        1},
        StoredValueCase{"negative format: no selection", "format=-3\r\n", "jpg", false, 3, 0, false, 0, 1, 1},
        StoredValueCase{"multiFile only from TIF on", "format=5\r\nmultiFile=1\r\n", "pbm", false, 3, 0,
                        false, 0, 1, 1},
        StoredValueCase{"multiFile with TIF", "format=6\r\nmultiFile=1\r\n", "tif", false, 3, 0, true, 0, 1,
                        1},
        StoredValueCase{"negative digit: no padding", "digit=-1\r\n", "jpg", false, 0, 0, false, 0, 1, 1},
        StoredValueCase{"digit beyond the box", "digit=5\r\n", "jpg", false, 0, 0, false, 0, 1, 1},
        StoredValueCase{"one digit", "digit=0\r\n", "jpg", false, 1, 0, false, 0, 1, 1},
        StoredValueCase{"parity beyond the box", "evenOdd=3\r\n", "jpg", false, 3, -1, false, 0, 1, 1},
        StoredValueCase{"odd pages", "evenOdd=1\r\n", "jpg", false, 3, 1, false, 0, 1, 1},
        StoredValueCase{"both radio buttons stored: custom wins", "multiAll=1\r\nmultiCustom=1\r\n", "jpg",
                        false, 3, 0, false, 1, 1, 1},
        StoredValueCase{"neither radio button stored: all pages", "multiAll=0\r\nmultiCustom=0\r\n", "jpg",
                        false, 3, 0, false, 0, 1, 1},
        StoredValueCase{"pages held to 1..1000", "multiPages=0\r\n", "jpg", false, 3, 0, false, 0, 1, 1},
        StoredValueCase{"pages above the box", "multiPages=5000\r\n", "jpg", false, 3, 0, false, 0, 1000, 1},
        StoredValueCase{"start index above the box", "startIndex=123456\r\n", "jpg", false, 3, 0, false, 0, 1,
                        99999},
        StoredValueCase{"negative start index", "startIndex=-4\r\n", "jpg", false, 3, 0, false, 0, 1, 0}));

} // namespace
