/*
 * Checks the table of output formats against a second copy written out here, and the choice of
 * suffix and text recognition for a batch scan. A format is known by its position alone, so the
 * tests go from position to filter text, flags and row, and from the filter text back to the
 * position. Inserting or moving a row therefore changes what a stored batch number means.
 */
#include "AquireIntoScheme.h"
#include "OutputFormats.h"

#include <gtest/gtest.h>

#include <iterator>
#include <ostream>
#include <set>

namespace {

// What each row offers; its position is the filter index and the stored batch format number.
struct FormatRow {
    // Full text of the file dialog entry; it must be unique, as the position is looked up from it.
    const char* filter;
    bool options;
    bool multiPage;
    bool ocr;
    // False only for the last row, so the positions in the batch box are the same as in the full
    // table.
    bool inBatchBox;
};

constexpr FormatRow kRows[] = {
    //  filter                                            options multi  ocr    batch
    {"JPG - JPEG / JFIF(*.jpg)", true, false, false, true},
    {"BMP - Windows Bitmap(*.bmp)", false, false, false, true},
    {"PNG - Portable Network Graphics(*.png)", false, false, false, true},
    {"PPM - Portable PixMap(*.ppm)", false, false, false, true},
    {"PGM - Portable GreyMap(*.pgm)", false, false, false, true},
    {"PBM - Portable BitMap(*.pbm)", false, false, false, true},
    {"TIF - TIFF Revision 6(*.tif)", true, true, false, true},
    {"PDF - Portable Document Format(*.pdf)", true, true, false, true},
    {"OFD - Open Fixed-layout Document(*.ofd)", true, true, false, true},
    {"GIF - Graphics Interchange Format(*.gif)", false, true, false, true},
    {"OCR->PDF - Portable Document Format(*.pdf)", false, true, true, true},
    {"OCR->OFD - Open Fixed-layout Document(*.ofd)", false, true, true, true},
    {"OCR->RTF - Rich Text Format(*.rtf)", false, true, true, false},
};

TEST(OutputFormatTable, EachRowOffersItsOptionsPagesAndRecognition) {
    // Fatal, because the loop below indexes kRows and the filter list by the same count.
    ASSERT_EQ(std::size(kRows), size_t(kOutputFormatCount));
    const QStringList filters = outputFilters(kOutputFormatCount);
    ASSERT_EQ(filters.size(), kOutputFormatCount);
    // A set drops duplicates, so an equal size proves that no two filters share a text. PDF and
    // OFD each appear twice and differ only by their OCR prefix.
    EXPECT_EQ(std::set<QString>(filters.begin(), filters.end()).size(), size_t(kOutputFormatCount));
    for (int i = 0; i < kOutputFormatCount; ++i) {
        const FormatRow& row = kRows[i];
        const int flags = outputFormats()[i].flags;
        EXPECT_EQ(filters.at(i).toStdString(), row.filter) << i;
        EXPECT_EQ(outputFilterIndex(filters.at(i), kOutputFormatCount), i);
        EXPECT_EQ(bool(flags & kFormatHasOptions), row.options) << i;
        EXPECT_EQ(bool(flags & kFormatMultiPage), row.multiPage) << i;
        EXPECT_EQ(bool(flags & kFormatOcr), row.ocr) << i;
        EXPECT_EQ(outputFormatFlags(i), flags) << i;
        // Compares addresses: the batch box must hand out the very row of the full table, not a
        // copy.
        EXPECT_EQ(batchFormatAt(i), row.inBatchBox ? outputFormatAt(i) : nullptr) << i;
        EXPECT_EQ(batchFormatFlags(i), row.inBatchBox ? flags : 0) << i;
    }
    // Where text recognition may not write, the last filter is not offered.
    EXPECT_EQ(outputFilterIndex(filters.at(12), 12), -1);
}

// Tries the nearest position on either side of the valid range: one before the first row and one
// past the last. Both give a null row and no flags.
TEST(OutputFormatTable, PositionsOutsideTheTableOrTheBatchBoxHaveNoRow) {
    for (int index : {-1, kOutputFormatCount}) {
        EXPECT_EQ(outputFormatAt(index), nullptr) << index;
        EXPECT_EQ(outputFormatFlags(index), 0) << index;
    }
    for (int index : {-1, kBatchFormatCount}) {
        EXPECT_EQ(batchFormatAt(index), nullptr) << index;
        EXPECT_EQ(batchFormatFlags(index), 0) << index;
    }
}

struct BatchFormatCase {
    int format;
    const char* suffix;
    bool ocr;
};

void PrintTo(const BatchFormatCase& c, std::ostream* os) {
    *os << "format " << c.format;
}

class BatchParamOfFormat : public testing::TestWithParam<BatchFormatCase> {};

// A batch scan writes the suffix without its dot; a number outside the box writes JPEG pages.
TEST_P(BatchParamOfFormat, GivesSuffixAndRecognition) {
    AquireIntoScheme scheme;
    scheme.format = GetParam().format;
    const AquireIntoParam param = aquireIntoParamFrom(scheme, SaveParams{});
    // "pdf" alone does not tell position 7 from position 10; the recognition flag checked next
    // does.
    EXPECT_EQ(param.suffix.toStdString(), GetParam().suffix);
    EXPECT_EQ(param.ocr, GetParam().ocr);
}

// Position 12 is a row of the full table but lies outside the batch box, so it falls back to jpg
// without recognition, as -1 does.
INSTANTIATE_TEST_SUITE_P(Formats, BatchParamOfFormat,
                         testing::Values(BatchFormatCase{0, "jpg", false}, BatchFormatCase{5, "pbm", false},
                                         BatchFormatCase{6, "tif", false}, BatchFormatCase{9, "gif", false},
                                         BatchFormatCase{10, "pdf", true}, BatchFormatCase{11, "ofd", true},
                                         BatchFormatCase{-1, "jpg", false},
                                         BatchFormatCase{12, "jpg", false}));

} // namespace
