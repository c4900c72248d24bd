// Conversion between every pair of pixel types through VLBase_CopyImage and VLBase_CloneImage.
#include "ImageTestSupport.h"

#include <array>
#include <string>

using namespace vltest;

namespace {

// Checks pixel conversion by comparing the library's results with a small model of the rules
// written here. A source pixel is decoded by colourOf into channels plus a grey level, and
// expectedPixel encodes that for the destination type on top of the old destination bytes. Because
// of those old bytes, the copy tests work out their expectations before they call
// VLBase_CopyImage. Clones go into a new image instead, so convertOne and the long-row test
// compare the result with fixed or computed values. Sizes and start columns are chosen to hit
// shared bytes, leftover pixels and row padding.
struct Colour {
    int red, green, blue, alpha; // alpha -1: the type has none
    int grey;
};

// Integer grey with weights that add up to 256, so the shift by 8 keeps white at 255 (255 * 256 >>
// 8). The fraction is cut off, not rounded: pure red gives 76 * 255 = 19380, and 19380 >> 8 = 75.
int greyOf(int red, int green, int blue) {
    return (76 * red + 150 * green + 30 * blue) >> 8;
}

// What a pixel of the given type means, read independently of the library.
Colour colourOf(uint32_t type, const std::vector<uint8_t>& p) {
    switch (type) {
    case VLBASE_IMGTYPE_BINARY:
    case VLBASE_IMGTYPE_GRAY: {
        // A set bit counts as full white, 255, so it lands above the threshold of 128 and a
        // black-and-white pixel survives the trip through grey unchanged.
        const int level = type == VLBASE_IMGTYPE_BINARY ? (p[0] ? 255 : 0) : p[0];
        return {level, level, level, -1, level};
    }
    // The blue-first types keep red in byte 2, so the indexes are turned round here; greyOf still
    // has to get red first because its weights differ.
    case VLBASE_IMGTYPE_BGR:
        return {p[2], p[1], p[0], -1, greyOf(p[2], p[1], p[0])};
    case VLBASE_IMGTYPE_RGB:
        return {p[0], p[1], p[2], -1, greyOf(p[0], p[1], p[2])};
    case VLBASE_IMGTYPE_BGRA:
        return {p[2], p[1], p[0], p[3], greyOf(p[2], p[1], p[0])};
    // Takes the one type left, RGBA. A type outside the six would also end up here, so a new type
    // needs a case of its own.
    default:
        return {p[0], p[1], p[2], p[3], greyOf(p[0], p[1], p[2])};
    }
}

// The destination pixel the conversion must give, from the source colour and the destination
// pixel before the call (whose alpha stays unless both types carry one).
std::vector<uint8_t> expectedPixel(uint32_t srcType, const Colour& c, uint32_t dstType,
                                   std::vector<uint8_t> old) {
    switch (dstType) {
    case VLBASE_IMGTYPE_BINARY:
        // The threshold is inclusive: grey 128 gives 1 and grey 127 gives 0.
        return {uint8_t(c.grey >= 128)};
    case VLBASE_IMGTYPE_GRAY:
        return {uint8_t(c.grey)};
    case VLBASE_IMGTYPE_BGR:
    case VLBASE_IMGTYPE_BGRA:
        // The vector came by value, so this changes a local copy. Only bytes 0 to 2 are replaced;
        // a fourth byte keeps the old destination alpha unless the line after the switch
        // overwrites it.
        old[0] = uint8_t(c.blue), old[1] = uint8_t(c.green), old[2] = uint8_t(c.red);
        break;
    default:
        old[0] = uint8_t(c.red), old[1] = uint8_t(c.green), old[2] = uint8_t(c.blue);
        break;
    }
    // Alpha moves only when both sides have it. BGR into a BGRA pixel whose alpha was 17 leaves
    // 17, while BGRA with alpha 40 into the same pixel gives 40.
    if (old.size() == 4 && c.alpha >= 0) old[3] = uint8_t(c.alpha);
    (void)srcType;
    return old;
}

struct Pair {
    uint32_t srcType, dstType;
};

void PrintTo(const Pair& p, std::ostream* out) {
    *out << "type " << p.srcType << " to " << p.dstType;
}

// Gives 36 pairs, the six same-type ones included, since a plain copy must respect the ROI too.
std::vector<Pair> allPairs() {
    std::vector<Pair> pairs;
    for (uint32_t s = 1; s <= 6; ++s)
        for (uint32_t d = 1; d <= 6; ++d)
            pairs.push_back({s, d});
    return pairs;
}

class ConvertPair : public ::testing::TestWithParam<Pair> {};

// Width 10 so that black-and-white rows share bytes between the ROI and the rest; the
// destination is filled with random bytes first, padding included, so any stray write shows.
TEST_P(ConvertPair, WritesTheRoiByTheRulesAndNothingElse) {
    const Pair pair = GetParam();
    // Expectations use picture coordinates, so they hold for both row orders; a mix-up of memory
    // rows shows up as wrong pixels.
    for (uint32_t dstOrigin : {VLBASE_IMGORIGIN_TOP, VLBASE_IMGORIGIN_BOTTOM}) {
        Image src = makeImage(10, 4, pair.srcType, VLBASE_IMGORIGIN_TOP);
        Image dst = makeImage(10, 5, pair.dstType, dstOrigin);
        fillRandom(src.get(), 7 * pair.srcType);
        fillRandom(dst.get(), 11 * pair.dstType + dstOrigin);
        // Right and bottom are exclusive, so both regions are 7 x 3 (8 - 1 by 4 - 1, and 10 - 3 by
        // 5 - 2). The left edges differ, 1 against 3, which forces bits to shift in
        // black-and-white rows.
        const VLImageRoi srcRoi{1, 1, 8, 4}, dstRoi{3, 2, 10, 5};
        ASSERT_EQ(VLBase_SetImageROI(src.get(), &srcRoi), VL_OK);
        ASSERT_EQ(VLBase_SetImageROI(dst.get(), &dstRoi), VL_OK);
        const std::vector<uint8_t> srcBefore = memoryOf(src.get());
        const std::vector<uint8_t> dstBefore = memoryOf(dst.get());
        // Filled row by row, so pixel (x, y) sits at y * 7 + x. It has to be complete before the
        // copy, which overwrites the alpha bytes that expectedPixel reads.
        std::vector<std::vector<uint8_t>> expected;
        for (uint32_t y = 0; y < 3; ++y)
            for (uint32_t x = 0; x < 7; ++x)
                expected.push_back(expectedPixel(pair.srcType,
                                                 colourOf(pair.srcType, pixelAt(src.get(), 1 + x, 1 + y)),
                                                 pair.dstType, pixelAt(dst.get(), 3 + x, 2 + y)));

        ASSERT_EQ(VLBase_CopyImage(src.get(), dst.get()), VL_OK);

        for (uint32_t y = 0; y < 3; ++y)
            for (uint32_t x = 0; x < 7; ++x)
                ASSERT_EQ(pixelAt(dst.get(), 3 + x, 2 + y), expected[y * 7 + x])
                    << pair.srcType << " -> " << pair.dstType << " at " << x << "," << y;
        // The snapshot from before the call is the reference for everything outside the ROI,
        // including bits that share a byte with it.
        expectOnlyRoiChanged(dst.get(), dstBefore);
        EXPECT_EQ(memoryOf(src.get()), srcBefore);
        EXPECT_TRUE(roiOf(dst.get()) == dstRoi);
    }
}

INSTANTIATE_TEST_SUITE_P(AllPairs, ConvertPair, ::testing::ValuesIn(allPairs()),
                         [](const ::testing::TestParamInfo<Pair>& info) {
                             // Test names must be unique and made of letters, digits or
                             // underscores, so the pair becomes, for example, From3To1.
                             return "From" + std::to_string(info.param.srcType) + "To" +
                                    std::to_string(info.param.dstType);
                         });

// Converts one pixel given as bytes of srcType into dstType through a 1 x 1 clone.
std::vector<uint8_t> convertOne(uint32_t srcType, std::vector<uint8_t> bytes, uint32_t dstType) {
    Image src = makeImage(1, 1, srcType);
    uint8_t* p = pictureRow(src.get(), 0);
    // A row of bits starts at the high bit, so pixel 0 is 0x80 of the first byte. The caller still
    // writes 1 or 0, the form in which pixelAt reports such a pixel.
    if (srcType == VLBASE_IMGTYPE_BINARY)
        p[0] = bytes[0] ? 0x80 : 0;
    else
        std::copy(bytes.begin(), bytes.end(), p);
    VLImage raw = nullptr;
    // EXPECT rather than ASSERT, because an ASSERT returns without a value and so does not compile
    // in a function that has a result.
    EXPECT_EQ(VLBase_CloneImage(src.get(), dstType, 0, &raw), VL_OK);
    Image clone(raw);
    return pixelAt(clone.get(), 0, 0);
}

TEST(ConvertImage, ThresholdsAndGreysAsDocumented) {
    // Bytes are in the memory order of their own type, so {0, 0, 255} is pure red in BGR. It turns
    // grey 75, and 75 is below 128, so the same red becomes 0 in black and white.
    struct Case {
        uint32_t srcType;
        std::vector<uint8_t> src;
        uint32_t dstType;
        std::vector<uint8_t> want;
    } cases[] = {
        {VLBASE_IMGTYPE_GRAY, {127}, VLBASE_IMGTYPE_BINARY, {0}},
        {VLBASE_IMGTYPE_GRAY, {128}, VLBASE_IMGTYPE_BINARY, {1}},
        {VLBASE_IMGTYPE_BGR, {0, 0, 255}, VLBASE_IMGTYPE_GRAY, {75}},
        {VLBASE_IMGTYPE_BGR, {0, 0, 255}, VLBASE_IMGTYPE_BINARY, {0}},
        {VLBASE_IMGTYPE_RGB, {255, 255, 255}, VLBASE_IMGTYPE_GRAY, {255}},
        {VLBASE_IMGTYPE_BINARY, {1}, VLBASE_IMGTYPE_GRAY, {255}},
        {VLBASE_IMGTYPE_BINARY, {1}, VLBASE_IMGTYPE_BGR, {255, 255, 255}},
        {VLBASE_IMGTYPE_BINARY, {0}, VLBASE_IMGTYPE_RGBA, {0, 0, 0, 255}}, // new 32-bit images are opaque
        {VLBASE_IMGTYPE_BGRA, {1, 2, 3, 40}, VLBASE_IMGTYPE_RGBA, {3, 2, 1, 40}}, // alpha carried
        {VLBASE_IMGTYPE_RGBA, {1, 2, 3, 40}, VLBASE_IMGTYPE_BGRA, {3, 2, 1, 40}},
        {VLBASE_IMGTYPE_BGRA, {1, 2, 3, 40}, VLBASE_IMGTYPE_BGRA, {1, 2, 3, 40}},
        {VLBASE_IMGTYPE_BGR, {1, 2, 3}, VLBASE_IMGTYPE_BGRA, {1, 2, 3, 255}},
        {VLBASE_IMGTYPE_BGR, {1, 2, 3}, VLBASE_IMGTYPE_RGB, {3, 2, 1}},
        {VLBASE_IMGTYPE_GRAY, {9}, VLBASE_IMGTYPE_RGBA, {9, 9, 9, 255}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(convertOne(c.srcType, c.src, c.dstType), c.want) << c.srcType << " -> " << c.dstType;
}

// Rows long enough for the conversions that work sixteen pixels at a time, with a tail.
TEST(ConvertImage, GreysAndSpreadsLongRowsExactly) {
    // These are the two 24-bit types. The width 53 is three groups of sixteen and a tail of five,
    // so both the block code and the leftover code take part.
    for (uint32_t colourType : {3u, 4u}) {
        Image colour = makeImage(53, 4, colourType);
        fillRandom(colour.get(), 21 + colourType);
        VLImage raw = nullptr;
        ASSERT_EQ(VLBase_CloneImage(colour.get(), VLBASE_IMGTYPE_GRAY, 0, &raw), VL_OK);
        Image grey(raw);
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 53; ++x)
                ASSERT_EQ(pixelAt(grey.get(), x, y)[0],
                          colourOf(colourType, pixelAt(colour.get(), x, y)).grey)
                    << colourType << " at " << x << "," << y;
        // The variable can be reused because the first clone already belongs to grey. Going back
        // to colour does not restore the original; it spreads one level over three equal channels.
        ASSERT_EQ(VLBase_CloneImage(grey.get(), colourType, 0, &raw), VL_OK);
        Image back(raw);
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 53; ++x) {
                const uint8_t level = pixelAt(grey.get(), x, y)[0];
                ASSERT_EQ(pixelAt(back.get(), x, y), (std::vector<uint8_t>{level, level, level}))
                    << x << "," << y;
            }
    }
}

// Black-and-white rows of many bytes, with the ROI starting on and off byte boundaries, so that
// the conversions that work a byte at a time meet the bits on either side.
TEST(ConvertImage, BlackAndWhiteRowsConvertAtEveryAlignment) {
    // Each pair has the black-and-white type on at least one side, where a row may start in the
    // middle of a byte.
    const Pair pairs[] = {{1, 1}, {1, 2}, {2, 1}, {1, 3}, {3, 1}};
    // Columns 0 and 8 lie on byte boundaries, 3 and 5 inside a byte. From 3 to 3 the bits line up
    // although neither starts a byte, while 0 to 3 needs a shift.
    for (const Pair& pair : pairs)
        for (uint32_t srcLeft : {0u, 3u, 8u})
            for (uint32_t dstLeft : {0u, 3u, 5u, 8u}) {
                SCOPED_TRACE(std::to_string(pair.srcType) + " -> " + std::to_string(pair.dstType) +
                             " from column " + std::to_string(srcLeft) + " to column " +
                             std::to_string(dstLeft));
                // 45 pixels are five full bytes and five bits. Starting at column 0 the region
                // ends inside a byte; starting at column 3 it ends at 48, exactly on a boundary.
                const uint32_t w = 45;
                // The extra columns on the right, 2 here and 7 in the destination, leave pixels
                // after the ROI that a copy running too far would read or damage.
                Image src = makeImage(srcLeft + w + 2, 2, pair.srcType);
                Image dst = makeImage(dstLeft + w + 7, 2, pair.dstType, VLBASE_IMGORIGIN_BOTTOM);
                fillRandom(src.get(), 31 + srcLeft);
                fillRandom(dst.get(), 37 + dstLeft);
                const VLImageRoi srcRoi{srcLeft, 0, srcLeft + w, 2}, dstRoi{dstLeft, 0, dstLeft + w, 2};
                ASSERT_EQ(VLBase_SetImageROI(src.get(), &srcRoi), VL_OK);
                ASSERT_EQ(VLBase_SetImageROI(dst.get(), &dstRoi), VL_OK);
                const std::vector<uint8_t> before = memoryOf(dst.get());
                std::vector<std::vector<uint8_t>> expected;
                for (uint32_t y = 0; y < 2; ++y)
                    for (uint32_t x = 0; x < w; ++x)
                        expected.push_back(expectedPixel(
                            pair.srcType, colourOf(pair.srcType, pixelAt(src.get(), srcLeft + x, y)),
                            pair.dstType, pixelAt(dst.get(), dstLeft + x, y)));
                ASSERT_EQ(VLBase_CopyImage(src.get(), dst.get()), VL_OK);
                for (uint32_t y = 0; y < 2; ++y)
                    for (uint32_t x = 0; x < w; ++x)
                        ASSERT_EQ(pixelAt(dst.get(), dstLeft + x, y), expected[y * w + x]) << x << "," << y;
                expectOnlyRoiChanged(dst.get(), before);
            }
}

// Grey 255, 0, 200, 10 become bits 1, 0, 1, 0 by the threshold of 128. The source keeps its full 4
// x 1 region, which matches columns 3 to 6 of the destination.
TEST(CopyImage, IntoBlackAndWhiteAtColumnThreeKeepsTheOtherBitsOfSharedBytes) {
    Image src = makeImage(4, 1, VLBASE_IMGTYPE_GRAY);
    uint8_t* p = pictureRow(src.get(), 0);
    p[0] = 255, p[1] = 0, p[2] = 200, p[3] = 10;
    Image dst = makeImage(10, 1, VLBASE_IMGTYPE_BINARY);
    pictureRow(dst.get(), 0)[0] = 0xA5;
    pictureRow(dst.get(), 0)[1] = 0x3C;
    const VLImageRoi roi{3, 0, 7, 1};
    ASSERT_EQ(VLBase_SetImageROI(dst.get(), &roi), VL_OK);
    ASSERT_EQ(VLBase_CopyImage(src.get(), dst.get()), VL_OK);
    // 0xA5 = 1010 0101: bits of columns 3-6 become 1, 0, 1, 0; columns 0-2 and 7 stay.
    EXPECT_EQ(pictureRow(dst.get(), 0)[0], 0xB5);
    EXPECT_EQ(pictureRow(dst.get(), 0)[1], 0x3C);
}

} // namespace
