/*
 * Checks the records handed to the image library when a page is saved. saveRecordFor combines the
 * user's settings with the pixel type, limits both qualities to 1 to 100 and translates the
 * dialog's choice into a TIFF compression code. tiffRewriteRecordFor serves a TIFF that already
 * has a compression: it keeps that code if the page's pixel type allows it and otherwise falls
 * back to LZW. Both tests run over tables whose labels appear in failure messages.
 */
#include "SaveRecord.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// The first three members are the input and the last three the expected record. The params are
// signed while the record's fields are unsigned, which matters for negative qualities.
struct SaveRecordCase {
    const char* what;
    int pixelType;
    SaveParams params;
    uint32_t jpegQuality;
    uint32_t tiffCompression;
    uint32_t tiffJpegQuality;
};

void PrintTo(const SaveRecordCase& c, std::ostream* os) {
    *os << c.what;
}

class SaveRecord : public testing::TestWithParam<SaveRecordCase> {};

TEST_P(SaveRecord, CarriesQualitiesAndTheCompressionOfThePixelType) {
    const SaveRecordCase& c = GetParam();
    const VLImgFmtSaveInfo info = saveRecordFor(c.pixelType, c.params);
    EXPECT_EQ(info.jpegQuality, c.jpegQuality);
    EXPECT_EQ(info.tiffCompression, c.tiffCompression);
    EXPECT_EQ(info.tiffJpegQuality, c.tiffJpegQuality);
}

// The compression column holds TIFF codes: 1 none, 4 group 4, 5 LZW, 7 JPEG. The defaults on type
// 3 use the colour choice 1 and so give 5. Qualities must be limited while still signed: -5
// converted to uint32_t first would be 4294967291 and end up as 100 instead of 1.
INSTANTIATE_TEST_SUITE_P(
    Table, SaveRecord,
    testing::Values(
        //              what                          type  jpeg bw clr tiffQ   jpeg tiff tiffQ
        SaveRecordCase{"defaults on a colour page", 3, SaveParams{}, 80, 5, 80},
        SaveRecordCase{"black and white with LZW", 1, SaveParams{75, 1, 2, 60}, 75, 5, 60},
        SaveRecordCase{"black and white with group 4", 1, SaveParams{75, 2, 1, 60}, 75, 4, 60},
        SaveRecordCase{"black and white without compression", 1, SaveParams{75, 0, 1, 60}, 75, 1, 60},
        SaveRecordCase{"grey with JPEG in TIFF", 2, SaveParams{50, 2, 2, 30}, 50, 7, 30},
        SaveRecordCase{"colour with an unknown choice", 4, SaveParams{50, 1, 9, 30}, 50, 1, 30},
        SaveRecordCase{"the lowest quality reaches the library as 1", 3, SaveParams{0, 1, 2, 0}, 1, 7, 1},
        SaveRecordCase{"qualities above 100 are 100", 6, SaveParams{101, 1, 1, 250}, 100, 5, 100},
        SaveRecordCase{"negative qualities are 1", 5, SaveParams{-5, 1, 1, -1}, 1, 5, 1},
        SaveRecordCase{"highest quality stays", 1, SaveParams{100, 1, 1, 100}, 100, 5, 100}));

// kept is the compression expected in the record; it equals fileCompression only where the page
// can stay in that format.
struct TiffRewriteCase {
    const char* what;
    uint32_t fileCompression;
    int pixelType;
    uint32_t kept;
};

void PrintTo(const TiffRewriteCase& c, std::ostream* os) {
    *os << c.what;
}

class TiffRewrite : public testing::TestWithParam<TiffRewriteCase> {};

TEST_P(TiffRewrite, KeepsTheFileCompressionWhenItCanHoldThePage) {
    const TiffRewriteCase& c = GetParam();
    // The two resolutions differ so that exchanged axes would fail the test. The quality of 80 is
    // expected in each row, also where the compression is not JPEG.
    const VLImgFmtTiffSaveInfo info = tiffRewriteRecordFor(c.fileCompression, c.pixelType, 300, 200);
    EXPECT_EQ(info.compression, c.kept);
    EXPECT_EQ(info.jpegQuality, 80u);
    EXPECT_EQ(info.resolutionUnit, 2u);
    EXPECT_FLOAT_EQ(info.xResolution, 300.0f);
    EXPECT_FLOAT_EQ(info.yResolution, 200.0f);
}

// Group 4 is kept for pixel type 1 only, and JPEG is refused for type 1. LZW and no compression
// are kept as they are. Codes outside these four, such as 32773 and 8, become LZW (5) even though
// the page itself would fit.
INSTANTIATE_TEST_SUITE_P(
    Table, TiffRewrite,
    testing::Values(TiffRewriteCase{"group 4 on a black-and-white page", 4, 1, 4},
                    TiffRewriteCase{"group 4 on a page turned grey", 4, 2, 5},
                    TiffRewriteCase{"group 4 on a colour page", 4, 3, 5},
                    TiffRewriteCase{"JPEG on a colour page", 7, 4, 7},
                    TiffRewriteCase{"JPEG on a page turned black and white", 7, 1, 5},
                    TiffRewriteCase{"LZW on any page", 5, 1, 5},
                    TiffRewriteCase{"no compression on a grey page", 1, 2, 1},
                    TiffRewriteCase{"packbits, which the writer does not offer", 32773, 3, 5},
                    TiffRewriteCase{"deflate, which the writer does not offer", 8, 1, 5}));

} // namespace
