/*
 * Checks how the image saving settings are read from and written to the [saveParam] section, and
 * how a page's TIFF compression follows from them. The file tests put exact bytes into the
 * configuration or compare the exact bytes left there, so section name, key order and line ends
 * are part of the contract. The compression tests need no file: they fill a SaveParams and ask
 * tiffCompressionFor directly.
 */
#include "SaveParams.h"

#include "config_test_support.h"

#include <gtest/gtest.h>
#include <private_user_folders.h>

#include <ostream>

namespace {

class SaveParamsFile : public PrivateFoldersTest {};

TEST_F(SaveParamsFile, DefaultsApplyWithoutAFile) {
    const SaveParams params = readSaveParams();
    EXPECT_EQ(params.jpegQuality, 80);
    EXPECT_EQ(params.tiffCompBW, 1);
    EXPECT_EQ(params.tiffCompClr, 1);
    EXPECT_EQ(params.tiffQuality, 80);
}

// A key counts only inside its own section: jpegQuality=1 stands under [other], so the quality
// stays at the default 80. A partly filled section is valid, and its missing keys fall back one by
// one.
TEST_F(SaveParamsFile, ReadsEachKeyOnItsOwnAndDefaultsTheRest) {
    writeConfigBytes("[saveParam]\r\ntiffCompClr=2\r\ntiffQuality=55\r\n[other]\r\njpegQuality=1\r\n");
    const SaveParams params = readSaveParams();
    EXPECT_EQ(params.jpegQuality, 80);
    EXPECT_EQ(params.tiffCompBW, 1);
    EXPECT_EQ(params.tiffCompClr, 2);
    EXPECT_EQ(params.tiffQuality, 55);
}

TEST_F(SaveParamsFile, WritesTheFourKeysInOrder) {
    // The braces fill the fields in the order jpegQuality, tiffCompBW, tiffCompClr, tiffQuality.
    // The -1 must reach the file unchanged; it is turned into "no compression" only when a page's
    // compression is chosen.
    writeSaveParams(SaveParams{90, 2, -1, 100});
    EXPECT_EQ(readConfigBytes(),
              "[saveParam]\r\njpegQuality=90\r\ntiffCompBW=2\r\ntiffCompClr=-1\r\ntiffQuality=100\r\n");
}

struct CompressionCase {
    int pixelType;
    int32_t compBW;
    int32_t compClr;
    int32_t expected;
};

void PrintTo(const CompressionCase& c, std::ostream* os) {
    *os << "type " << c.pixelType << " bw " << c.compBW << " clr " << c.compClr;
}

class TiffCompression : public testing::TestWithParam<CompressionCase> {};

TEST_P(TiffCompression, FollowsTheChoiceForThePixelType) {
    SaveParams params;
    params.tiffCompBW = GetParam().compBW;
    params.tiffCompClr = GetParam().compClr;
    EXPECT_EQ(tiffCompressionFor(GetParam().pixelType, params), GetParam().expected);
}

// Pixel type 1 follows compBW, types 2 to 6 follow compClr. The two choices agree on 0 for none
// and 1 for LZW but differ on 2: group 4 for type 1, JPEG for the others. In {1, 0, 2} reading the
// wrong field would give JPEG instead of none, and in {2, 2, 0} group 4. Values outside 0 to 2
// mean none.
INSTANTIATE_TEST_SUITE_P(
    Choices, TiffCompression,
    testing::Values(
        CompressionCase{1, 0, 2, kTiffCompressionNone}, CompressionCase{1, 1, 2, kTiffCompressionLzw},
        CompressionCase{1, 2, 0, kTiffCompressionCcittGroup4},
        CompressionCase{1, -1, 1, kTiffCompressionNone}, // no selection in the dialog
        CompressionCase{1, 3, 1, kTiffCompressionNone}, CompressionCase{2, 2, 0, kTiffCompressionNone},
        CompressionCase{2, 0, 1, kTiffCompressionLzw}, CompressionCase{3, 0, 2, kTiffCompressionJpeg},
        CompressionCase{4, 2, 2, kTiffCompressionJpeg}, CompressionCase{5, 1, 1, kTiffCompressionLzw},
        CompressionCase{6, 1, 7, kTiffCompressionNone}));

} // namespace
