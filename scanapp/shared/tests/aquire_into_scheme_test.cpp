/*
 * Checks how a stored scheme becomes the record a batch scan works with, and that writing a scheme
 * gives the expected bytes. The table tests put raw text into config.ini, read it with
 * readAquireIntoScheme, convert it with aquireIntoParamFrom and compare field by field; one of
 * them also writes the result back and compares the file. The last test leaves the configuration
 * out and runs bringBatchNamingIntoRange on records built in memory.
 */
#include "AquireIntoScheme.h"

#include "config_test_support.h"

#include <gtest/gtest.h>
#include <private_user_folders.h>

#include <climits>
#include <cstdlib>
#include <ostream>
#include <string>

namespace {

class SchemeFile : public PrivateFoldersTest {};

TEST_F(SchemeFile, DefaultSchemeGivesTheDocumentedRecord) {
    // No configuration is written first and the name is empty, so what is compared here are the
    // defaults of both readers.
    const AquireIntoParam param = aquireIntoParamFrom(readAquireIntoScheme(QString()), readSaveParams());
    EXPECT_EQ(param.folder.toStdString(), folders.home() + "/Documents/scanapp_shared_tests/AquireInto/");
    EXPECT_EQ(param.namePrefix, QStringLiteral("VLScan"));
    // Joined by or, so a single flag set by mistake fails the check.
    EXPECT_FALSE(param.subFolderByTime || param.subFolderByBlank || param.subFolderByColor);
    EXPECT_EQ(param.index, 1);
    EXPECT_EQ(param.digits, 3);
    EXPECT_EQ(param.evenOdd, 0);
    EXPECT_EQ(param.suffix, QStringLiteral("jpg"));
    EXPECT_FALSE(param.ocr);
    EXPECT_FALSE(param.multiFile);
    EXPECT_EQ(param.multiCustom, 0);
    EXPECT_EQ(param.multiPages, 1);
    EXPECT_EQ(param.saveParams.jpegQuality, 80);
    EXPECT_EQ(param.saveParams.tiffCompBW, 1);
    EXPECT_EQ(param.saveParams.tiffCompClr, 1);
    EXPECT_EQ(param.saveParams.tiffQuality, 80);
}

TEST_F(SchemeFile, EmptyNameReadsNoSection) {
    // A section with an empty name does exist here; its prefix must not replace the default.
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
    // The text expected below has multiAll=0 beside multiCustom=1, though this flag alone is set
    // here.
    scheme.multiCustom = true;
    scheme.multiPages = 10;
    writeAquireIntoScheme(QStringLiteral("发票"), scheme);
    // The whole file is compared, so a changed key order, an added key or another line end fails.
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
    // Stored item 4 is the fifth entry of the digit box, hence 5 digits.
    EXPECT_EQ(param.digits, 5);
    EXPECT_EQ(param.evenOdd, 2);
    // Format 7 is the eighth row of the format table, .pdf; the record carries the suffix without
    // its dot.
    EXPECT_EQ(param.suffix, QStringLiteral("pdf"));
    EXPECT_TRUE(param.multiFile);
    EXPECT_EQ(param.multiCustom, 1);
    EXPECT_EQ(param.multiPages, 10);
    EXPECT_EQ(param.saveParams.jpegQuality, 90);
    EXPECT_EQ(param.saveParams.tiffCompBW, 2);
    EXPECT_EQ(param.saveParams.tiffQuality, 50);
}

// Stored values that the dialog's boxes cannot show as they are.
struct StoredValueCase {
    const char* label;
    const char* keys; // lines of the scheme's section
    const char* suffix;
    bool ocr;
    // Expected after reading: the number of digits, with 0 for no padding.
    int digits;
    int evenOdd;
    bool multiFile;
    int multiCustom;
    int multiPages;
    int index;
};

// googletest finds this overload by the argument's type, so it has to stay in the struct's
// namespace.
void PrintTo(const StoredValueCase& c, std::ostream* os) {
    *os << c.label;
}

class StoredSchemeValue : public SchemeFile, public testing::WithParamInterface<StoredValueCase> {};

TEST_P(StoredSchemeValue, ReadsAsTheControlsShowIt) {
    // The section holds just the keys under test; whatever is absent falls back to its default, as
    // the remaining expected columns show.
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

// Columns after the keys are suffix, ocr, digits, evenOdd, multiFile, multiCustom, multiPages and
// index. The format rows walk the edges of the batch box: 11 is its last item, 12 lies outside and
// reads as jpg, like -3. multiFile survives at item 6 (tif), the first row flagged as multi-page,
// and is dropped at 5 (pbm). Digit items run from 0 to 4 and give 1 to 5 digits; -1 and 5 give 0.
// Page counts and start indexes beyond their box are held to its ends, such as 5000 pages to 1000.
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

// A config.ini as the program has written it, with [saveParam] and a scheme's section: the record of a
// batch scan carries the stored save parameters and scheme, and writing both back gives the same bytes.
struct StoredConfigCase {
    const char* label;
    const char* scheme;
    // Serves twice: as the file read and as the exact text expected after writing back.
    std::string bytes;
    SaveParams saveParams;
    const char* folder;
    const char* namePrefix;
    bool subFolders; // by time, by blank page and by colour alike
    int index;
    int digits;
    int evenOdd;
    const char* suffix;
    bool multiFile;
    int multiCustom;
    int multiPages;
};

void PrintTo(const StoredConfigCase& c, std::ostream* os) {
    *os << c.label;
}

class StoredConfig : public SchemeFile, public testing::WithParamInterface<StoredConfigCase> {};

TEST_P(StoredConfig, ReadsIntoTheBatchRecordAndIsWrittenBackByteForByte) {
    const StoredConfigCase& c = GetParam();
    writeConfigBytes(c.bytes);
    const QString name = QString::fromUtf8(c.scheme);
    // Kept for the write at the end: the record cannot give it back in stored form, since digit 4
    // has become 5 digits and format 7 has become "pdf".
    const AquireIntoScheme scheme = readAquireIntoScheme(name);
    const AquireIntoParam param = aquireIntoParamFrom(scheme, readSaveParams());
    EXPECT_EQ(param.saveParams.jpegQuality, c.saveParams.jpegQuality);
    EXPECT_EQ(param.saveParams.tiffCompBW, c.saveParams.tiffCompBW);
    EXPECT_EQ(param.saveParams.tiffCompClr, c.saveParams.tiffCompClr);
    EXPECT_EQ(param.saveParams.tiffQuality, c.saveParams.tiffQuality);
    EXPECT_EQ(param.folder.toStdString(), c.folder);
    EXPECT_EQ(param.namePrefix.toStdString(), c.namePrefix);
    EXPECT_EQ(param.subFolderByTime, c.subFolders);
    EXPECT_EQ(param.subFolderByBlank, c.subFolders);
    EXPECT_EQ(param.subFolderByColor, c.subFolders);
    EXPECT_EQ(param.index, c.index);
    EXPECT_EQ(param.digits, c.digits);
    EXPECT_EQ(param.evenOdd, c.evenOdd);
    EXPECT_EQ(param.suffix.toStdString(), c.suffix);
    EXPECT_EQ(param.multiFile, c.multiFile);
    EXPECT_EQ(param.multiCustom, c.multiCustom);
    EXPECT_EQ(param.multiPages, c.multiPages);

    // Written from the record rather than from the case, so a save parameter lost in the
    // conversion would also show in the bytes.
    writeSaveParams(param.saveParams);
    writeAquireIntoScheme(name, scheme);
    // Existing keys have to be replaced where they stand: one case has the scheme's section before
    // [saveParam], and another an [aquire] section that neither writer may touch.
    EXPECT_EQ(readConfigBytes(), c.bytes);
}

// The cases cover digit items 4, 2 and 0, read as 5, 3 and 1 digits, and both radio buttons. The
// last one sits on the limits (index 99999, 1000 pages, qualities 100 and 1), which must pass
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Table, StoredConfig,
    testing::Values(
        StoredConfigCase{
            "a PDF scheme with G4 and JPEG in TIFF", "发票",
            "[saveParam]\r\njpegQuality=90\r\ntiffCompBW=2\r\ntiffCompClr=2\r\ntiffQuality=50\r\n"
            "[发票]\r\naquireIntoPath=/scans/\r\nnamePrefix=Rechnung\r\nsubFolderByTime=0\r\n"
            "subFolderByBlank=0\r\nsubFolderByColor=0\r\nstartIndex=7\r\ndigit=4\r\nevenOdd=2\r\n"
            "format=7\r\nmultiFile=1\r\nmultiAll=0\r\nmultiPages=10\r\nmultiCustom=1\r\n",
            SaveParams{90, 2, 2, 50}, "/scans/", "Rechnung", false, 7, 5, 2, "pdf", true, 1, 10},
        StoredConfigCase{
            "the defaults written out", "default",
            "[aquire]\r\ncfgNameList=default\r\ncurrentKeyName=default\r\n"
            "[saveParam]\r\njpegQuality=80\r\ntiffCompBW=1\r\ntiffCompClr=1\r\ntiffQuality=80\r\n"
            "[default]\r\naquireIntoPath=/home/user/Documents/VorlaScan2/AquireInto/\r\n"
            "namePrefix=VLScan\r\nsubFolderByTime=0\r\nsubFolderByBlank=0\r\nsubFolderByColor=0\r\n"
            "startIndex=1\r\ndigit=2\r\nevenOdd=0\r\nformat=0\r\nmultiFile=0\r\nmultiAll=1\r\n"
            "multiPages=1\r\nmultiCustom=0\r\n",
            SaveParams{80, 1, 1, 80}, "/home/user/Documents/VorlaScan2/AquireInto/", "VLScan", false, 1, 3, 0,
            "jpg", false, 0, 1},
        StoredConfigCase{
            "no compression, extreme qualities, every sub-folder, the scheme before", "tif",
            "[tif]\r\naquireIntoPath=/srv/scans/\r\nnamePrefix=page_\r\nsubFolderByTime=1\r\n"
            "subFolderByBlank=1\r\nsubFolderByColor=1\r\nstartIndex=99999\r\ndigit=0\r\nevenOdd=1\r\n"
            "format=6\r\nmultiFile=1\r\nmultiAll=1\r\nmultiPages=1000\r\nmultiCustom=0\r\n"
            "[saveParam]\r\njpegQuality=100\r\ntiffCompBW=0\r\ntiffCompClr=0\r\ntiffQuality=1\r\n",
            SaveParams{100, 0, 0, 1}, "/srv/scans/", "page_", true, 99999, 1, 1, "tif", true, 0, 1000}));

// A batch's naming kept elsewhere, held to what a scheme can give: numbers out of range are brought
// in as the reader brings them; a prefix or suffix that names no file of the folder is refused.
TEST(BatchNamingRange, HoldsAStoredNamingToTheSchemesRanges) {
    struct Case {
        const char* name;
        int digits;
        int index;
        const char* prefix;
        const char* suffix;
        // What bringBatchNamingIntoRange answers; false means the prefix or suffix is refused.
        bool usable;
        // Compared for refused rows as well; their numbers are in range from the start.
        int digitsAfter;
        int indexAfter;
    };
    // Digit numbers outside the box become 0 instead of the nearest end, as the scheme reader does
    // with item 5. A negative index becomes 0, but 123456 stays, where a scheme's startIndex would
    // be held to 99999. An empty prefix is accepted and an empty suffix is not; rtf is the row the
    // batch box leaves out.
    const Case cases[] = {
        {"as a scheme gives it", 3, 12, "VLScan", "pdf", true, 3, 12},
        {"no padding", 0, 7, "VLScan", "tif", true, 0, 7},
        {"the widest digit item", 5, 1, "", "jpg", true, 5, 1},
        {"digits past the box", 400000000, 1, "VLScan", "pdf", true, 0, 1},
        {"negative digits", -1, 1, "VLScan", "pdf", true, 0, 1},
        {"the lowest digits", INT_MIN, 1, "VLScan", "pdf", true, 0, 1},
        {"a negative index", 3, -7, "VLScan", "pdf", true, 3, 0},
        {"an index past the start box", 3, 123456, "VLScan", "ofd", true, 3, 123456},
        {"a prefix with a separator", 3, 1, "../x", "pdf", false, 3, 1},
        {"a prefix with a backslash", 3, 1, "a\\b", "pdf", false, 3, 1},
        {"a suffix with a path", 3, 1, "VLScan", "pdf/../x", false, 3, 1},
        {"a suffix of no batch format", 3, 1, "VLScan", "rtf", false, 3, 1},
        {"no suffix", 3, 1, "VLScan", "", false, 3, 1},
    };
    for (const Case& c : cases) {
        AquireIntoParam param;
        param.digits = c.digits;
        param.index = c.index;
        param.namePrefix = QString::fromLatin1(c.prefix);
        param.suffix = QString::fromLatin1(c.suffix);
        // Changes the record in place, so this call has to come before the two checks on its
        // numbers.
        EXPECT_EQ(bringBatchNamingIntoRange(param), c.usable) << c.name;
        EXPECT_EQ(param.digits, c.digitsAfter) << c.name;
        EXPECT_EQ(param.index, c.indexAfter) << c.name;
    }
}
