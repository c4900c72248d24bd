// Transforms of an image's ROI: identities on random pictures, a pixel-by-pixel oracle, edge cases
// and result codes.
#include "ImageTestSupport.h"

#include <cstring>
#include <functional>

using namespace vltest;

namespace {

using TransformFn = int (*)(VLImage, VLImage);

// Tests flips, mirrors, turns, greying and inversion in three ways. The oracle tests move each
// source pixel through the target function in kGeometries and compare it with the library's
// result; the identity tests compare results of several transforms with each other; the last tests
// use small pictures with fixed bytes. A null destination means in place, which the quarter turns
// refuse because their result swaps width and height. In-place tests therefore save the original
// before the call, and the margins around the ROI are compared with a snapshot.
struct Geometry {
    const char* name;
    TransformFn run;
    // True when the result is h x w instead of w x h. Such a transform needs a separate
    // destination, and the in-place tests skip it.
    bool quarter;
    // Where source ROI pixel (x, y) of a w x h ROI lands in the result's ROI.
    std::function<std::pair<uint32_t, uint32_t>(uint32_t x, uint32_t y, uint32_t w, uint32_t h)> target;
};

// The formulas count from the top left of each ROI. For a 4 x 3 ROI, pixel (1, 0) goes to (1, 2)
// by Flip, (2, 0) by Mirror, (0, 2) by RotateLeft and (2, 1) by RotateRight. The mirrored turns
// mirror the turned picture, so RotateLeftMirror gives (2, 2), and RotateRightMirror gives (0, 1),
// a plain swap of x and y.
const Geometry kGeometries[] = {
    {"Flip", VLBase_ImageFlip, false,
     [](uint32_t x, uint32_t y, uint32_t, uint32_t h) { return std::make_pair(x, h - 1 - y); }},
    {"Mirror", VLBase_ImageMirror, false,
     [](uint32_t x, uint32_t y, uint32_t w, uint32_t) { return std::make_pair(w - 1 - x, y); }},
    {"Rotate180", VLBase_ImageRotate180, false,
     [](uint32_t x, uint32_t y, uint32_t w, uint32_t h) { return std::make_pair(w - 1 - x, h - 1 - y); }},
    {"RotateLeft", VLBase_ImageRotateLeft, true,
     [](uint32_t x, uint32_t y, uint32_t w, uint32_t) { return std::make_pair(y, w - 1 - x); }},
    {"RotateRight", VLBase_ImageRotateRight, true,
     [](uint32_t x, uint32_t y, uint32_t, uint32_t h) { return std::make_pair(h - 1 - y, x); }},
    {"RotateLeftMirror", VLBase_ImageRotateLeftMirror, true,
     [](uint32_t x, uint32_t y, uint32_t w, uint32_t h) { return std::make_pair(h - 1 - y, w - 1 - x); }},
    {"RotateRightMirror", VLBase_ImageRotateRightMirror, true,
     [](uint32_t x, uint32_t y, uint32_t, uint32_t) { return std::make_pair(y, x); }},
};

// In-place tests have one image and use srcOrigin alone, so for them the two values of dstOrigin
// repeat the same work.
struct Layout {
    uint32_t type, srcOrigin, dstOrigin;
};

void PrintTo(const Layout& l, std::ostream* out) {
    *out << "type " << l.type << " origins " << l.srcOrigin << " to " << l.dstOrigin;
}

// Six types by two source origins by two destination origins, 24 layouts.
std::vector<Layout> allLayouts() {
    std::vector<Layout> layouts;
    for (uint32_t type = 1; type <= 6; ++type)
        for (uint32_t s : {1u, 2u})
            for (uint32_t d : {1u, 2u})
                layouts.push_back({type, s, d});
    return layouts;
}

// Builds names such as Type3FromTopToBottom, unique across the layouts; origin 1 is the top.
std::string layoutName(const ::testing::TestParamInfo<Layout>& info) {
    return "Type" + std::to_string(info.param.type) + "From" +
           (info.param.srcOrigin == 1 ? "Top" : "Bottom") + "To" +
           (info.param.dstOrigin == 1 ? "Top" : "Bottom");
}

// Seeds are fixed per test, so a failure can be repeated. Source and destination get different
// ones, so that a pixel left unwritten is unlikely to match by chance.
Image randomImage(uint32_t width, uint32_t height, uint32_t type, uint32_t origin, uint32_t seed) {
    Image image = makeImage(width, height, type, origin);
    fillRandom(image.get(), seed);
    return image;
}

class TransformOracle : public ::testing::TestWithParam<Layout> {};

// A 70-pixel-wide ROI (two strips of 32 and six columns over) inside larger images whose other
// bytes are random: every result pixel is checked against the geometry and nothing else may move.
TEST_P(TransformOracle, EveryGeometryMatchesThePixelByPixelMap) {
    const Layout layout = GetParam();
    // The height of 37 is no multiple of 8, so after a quarter turn the rows of a black-and-white
    // result end inside a byte as well.
    const uint32_t w = 70, h = 37;
    for (const Geometry& g : kGeometries) {
        SCOPED_TRACE(g.name);
        Image src = randomImage(w + 5, h + 3, layout.type, layout.srcOrigin, 1);
        // The ROI starts at column 3 here and at column 5 in the destination. With one bit per
        // pixel neither is a byte boundary and the two offsets differ.
        const VLImageRoi srcRoi{3, 2, 3 + w, 2 + h};
        ASSERT_EQ(VLBase_SetImageROI(src.get(), &srcRoi), VL_OK);
        // A quarter turn of 70 x 37 needs a destination ROI of 37 x 70; any other shape is refused
        // with VL_INVALID_DATA.
        const uint32_t rw = g.quarter ? h : w, rh = g.quarter ? w : h;
        Image dst = randomImage(rw + 9, rh + 2, layout.type, layout.dstOrigin, 2);
        const VLImageRoi dstRoi{5, 1, 5 + rw, 1 + rh};
        ASSERT_EQ(VLBase_SetImageROI(dst.get(), &dstRoi), VL_OK);
        const std::vector<uint8_t> srcBefore = memoryOf(src.get());
        const std::vector<uint8_t> dstBefore = memoryOf(dst.get());

        ASSERT_EQ(g.run(src.get(), dst.get()), VL_OK);

        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                // The target is relative to the ROI, so the left and top of the destination ROI
                // are added before reading the pixel.
                const auto [tx, ty] = g.target(x, y, w, h);
                ASSERT_EQ(pixelAt(dst.get(), dstRoi.left + tx, dstRoi.top + ty),
                          pixelAt(src.get(), srcRoi.left + x, srcRoi.top + y))
                    << "source pixel " << x << "," << y;
            }
        // The pixel loop sees the ROI alone; this finds writes to the margins, the padding and the
        // neighbouring bits of shared bytes.
        expectOnlyRoiChanged(dst.get(), dstBefore);
        EXPECT_EQ(memoryOf(src.get()), srcBefore);
        EXPECT_TRUE(roiOf(dst.get()) == dstRoi);
    }
}

// In place the source ROI receives the result; the rest of the image stays.
TEST_P(TransformOracle, InPlaceTransformsMatchTheMapAndKeepTheRest) {
    const Layout layout = GetParam();
    const uint32_t w = 13, h = 7; // odd sizes keep a middle row and a middle column
    for (const Geometry& g : kGeometries) {
        if (g.quarter) continue;
        SCOPED_TRACE(g.name);
        Image image = randomImage(w + 6, h + 4, layout.type, layout.srcOrigin, 3);
        const VLImageRoi roi{2, 1, 2 + w, 1 + h};
        ASSERT_EQ(VLBase_SetImageROI(image.get(), &roi), VL_OK);
        const std::vector<uint8_t> before = memoryOf(image.get());
        // Taken before the call because the result overwrites its own source. Pixel (x, y) is at y
        // * w + x.
        std::vector<std::vector<uint8_t>> original;
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                original.push_back(pixelAt(image.get(), roi.left + x, roi.top + y));

        ASSERT_EQ(g.run(image.get(), nullptr), VL_OK);

        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                // With these sizes Mirror sends column 6 to 13 - 1 - 6 = 6 and Flip sends row 3 to
                // itself, so the middle must stay while the others change places.
                const auto [tx, ty] = g.target(x, y, w, h);
                ASSERT_EQ(pixelAt(image.get(), roi.left + tx, roi.top + ty), original[y * w + x])
                    << x << "," << y;
            }
        expectOnlyRoiChanged(image.get(), before);
    }
}

// Rows wider than the stack buffers that in-place work goes through.
TEST_P(TransformOracle, InPlaceTransformsHandleRowsWiderThanTheirBuffers) {
    const Layout layout = GetParam();
    // A row takes 2052 bytes as bits and 65644 bytes with 4 bytes per pixel. Three rows are enough
    // for one pair that changes places and a middle row.
    const uint32_t w = 16411, h = 3;
    for (const Geometry& g : kGeometries) {
        if (g.quarter) continue;
        SCOPED_TRACE(g.name);
        Image image = randomImage(w, h, layout.type, layout.srcOrigin, 13);
        // Keeps the source pixels for the comparison. It relies on VLBase_CopyImage, so a fault in
        // copying would show up here too.
        Image original = makeImage(w, h, layout.type, layout.srcOrigin);
        ASSERT_EQ(VLBase_CopyImage(image.get(), original.get()), VL_OK);
        ASSERT_EQ(g.run(image.get(), nullptr), VL_OK);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                const auto [tx, ty] = g.target(x, y, w, h);
                ASSERT_EQ(pixelAt(image.get(), tx, ty), pixelAt(original.get(), x, y)) << x << "," << y;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(AllTypesAndOrigins, TransformOracle, ::testing::ValuesIn(allLayouts()), layoutName);

class TransformIdentity : public ::testing::TestWithParam<Layout> {};

// Takes the size from the caller since turns swap it, and uses dstOrigin, so a chain starts in one
// row order and goes on in the other.
Image blankLike(uint32_t width, uint32_t height, const Layout& layout) {
    return makeImage(width, height, layout.type, layout.dstOrigin);
}

TEST_P(TransformIdentity, FourRightTurnsGiveTheOriginal) {
    const Layout layout = GetParam();
    Image original = randomImage(45, 29, layout.type, layout.srcOrigin, 4);
    // The sizes alternate because each turn swaps width and height; the second and fourth results
    // have the shape of the original again.
    Image a = blankLike(29, 45, layout), b = blankLike(45, 29, layout), c = blankLike(29, 45, layout),
          d = blankLike(45, 29, layout);
    ASSERT_EQ(VLBase_ImageRotateRight(original.get(), a.get()), VL_OK);
    ASSERT_EQ(VLBase_ImageRotateRight(a.get(), b.get()), VL_OK);
    ASSERT_EQ(VLBase_ImageRotateRight(b.get(), c.get()), VL_OK);
    ASSERT_EQ(VLBase_ImageRotateRight(c.get(), d.get()), VL_OK);
    // Compares ROI pixels and not memory, because the two images may differ in row order.
    EXPECT_EQ(roiPixels(d.get()), roiPixels(original.get()));
    // Two turns must give a half turn. A function that merely swapped x and y would be back at the
    // original after two steps and would pass the check above.
    EXPECT_NE(roiPixels(b.get()), roiPixels(original.get()));
}

// A right turn takes (x, y) to (h - 1 - y, x), and a left turn of that h-wide picture gives (x, h
// - 1 - (h - 1 - y)), which is (x, y) again.
TEST_P(TransformIdentity, LeftTurnUndoesRightTurn) {
    const Layout layout = GetParam();
    Image original = randomImage(70, 33, layout.type, layout.srcOrigin, 5);
    Image turned = blankLike(33, 70, layout), back = blankLike(70, 33, layout);
    ASSERT_EQ(VLBase_ImageRotateRight(original.get(), turned.get()), VL_OK);
    ASSERT_EQ(VLBase_ImageRotateLeft(turned.get(), back.get()), VL_OK);
    EXPECT_EQ(roiPixels(back.get()), roiPixels(original.get()));
}

TEST_P(TransformIdentity, FlipAfterMirrorIsAHalfTurn) {
    const Layout layout = GetParam();
    Image original = randomImage(37, 12, layout.type, layout.srcOrigin, 6);
    Image mirrored = blankLike(37, 12, layout), both = blankLike(37, 12, layout),
          half = blankLike(37, 12, layout);
    ASSERT_EQ(VLBase_ImageMirror(original.get(), mirrored.get()), VL_OK);
    ASSERT_EQ(VLBase_ImageFlip(mirrored.get(), both.get()), VL_OK);
    ASSERT_EQ(VLBase_ImageRotate180(original.get(), half.get()), VL_OK);
    EXPECT_EQ(roiPixels(both.get()), roiPixels(half.get()));
    // Overwrites the original, so it has to come after the other calls that read it. It checks
    // that the in-place half turn agrees with the one into another image.
    ASSERT_EQ(VLBase_ImageRotate180(original.get(), nullptr), VL_OK);
    EXPECT_EQ(roiPixels(original.get()), roiPixels(half.get()));
}

TEST_P(TransformIdentity, MirroredTurnsAreTurnsFollowedByAMirror) {
    const Layout layout = GetParam();
    Image original = randomImage(41, 66, layout.type, layout.srcOrigin, 7);
    // Runs the same check for left and right. The mirror follows the turn; done before it, the
    // result would be another picture.
    for (auto [turn, turnThenMirror] :
         {std::make_pair(VLBase_ImageRotateLeft, VLBase_ImageRotateLeftMirror),
          std::make_pair(VLBase_ImageRotateRight, VLBase_ImageRotateRightMirror)}) {
        Image turned = blankLike(66, 41, layout), direct = blankLike(66, 41, layout);
        ASSERT_EQ(turn(original.get(), turned.get()), VL_OK);
        // Mirrors the turned picture in place, while the original stays intact for the direct call
        // below.
        ASSERT_EQ(VLBase_ImageMirror(turned.get(), nullptr), VL_OK);
        ASSERT_EQ(turnThenMirror(original.get(), direct.get()), VL_OK);
        EXPECT_EQ(roiPixels(direct.get()), roiPixels(turned.get()));
    }
}

TEST_P(TransformIdentity, ReversingTwiceRestoresTheImage) {
    const Layout layout = GetParam();
    Image image = randomImage(29, 9, layout.type, layout.srcOrigin, 8);
    const std::vector<uint8_t> before = memoryOf(image.get());
    const std::vector<uint8_t> pixels = roiPixels(image.get());
    ASSERT_EQ(VLBase_ReverseImage(image.get(), nullptr), VL_OK);
    const std::vector<uint8_t> reversed = roiPixels(image.get());
    // A black-and-white pixel is read as 0 or 1, so its inverse is 1 minus the value. For other
    // types the complement is cut back to a byte, because ~ works on int and would give a negative
    // number.
    for (size_t i = 0; i < pixels.size(); ++i)
        ASSERT_EQ(reversed[i], layout.type == VLBASE_IMGTYPE_BINARY ? 1 - pixels[i] : uint8_t(~pixels[i]));
    // Passing the image as its own destination is the second way to ask for in-place work; the
    // first call used null.
    ASSERT_EQ(VLBase_ReverseImage(image.get(), image.get()), VL_OK);
    EXPECT_EQ(memoryOf(image.get()), before); // padding bits included
}

INSTANTIATE_TEST_SUITE_P(AllTypesAndOrigins, TransformIdentity, ::testing::ValuesIn(allLayouts()),
                         layoutName);

// A page taller than the bands and wider than the tiles the quarter turns walk, with an odd size
// so that whole blocks and leftover pixels meet.
TEST(QuarterTurns, MatchTheMapOnPagesLargerThanTheirTiles) {
    // Both sizes leave remainders: 301 is 256 + 45 and 530 is 512 + 18.
    const uint32_t w = 301, h = 530;
    // One type with 3 bytes per pixel and one with 4.
    for (uint32_t type : {3u, 5u}) {
        Image src = randomImage(w, h, type, VLBASE_IMGORIGIN_BOTTOM, 14);
        for (const Geometry& g : kGeometries) {
            if (!g.quarter) continue;
            SCOPED_TRACE(g.name);
            // The whole image is the ROI on both sides, so the map's coordinates can be used on
            // the picture rows directly.
            Image dst = makeImage(h, w, type, VLBASE_IMGORIGIN_TOP);
            ASSERT_EQ(g.run(src.get(), dst.get()), VL_OK);
            const uint32_t bytes = bytesPerPixel(type);
            for (uint32_t y = 0; y < h; ++y) {
                const uint8_t* in = pictureRow(src.get(), y);
                for (uint32_t x = 0; x < w; ++x) {
                    const auto [tx, ty] = g.target(x, y, w, h);
                    // Pixels of whole bytes can be compared in place in the rows, which spares
                    // building two vectors for each of the 159,530 pixels in every run.
                    ASSERT_EQ(std::memcmp(pictureRow(dst.get(), ty) + tx * bytes, in + x * bytes, bytes), 0)
                        << "type " << type << " source pixel " << x << "," << y;
                }
            }
        }
    }
}

// A 2 x 1 grey ROI holding A (left) and B (right), turned into a 1 x 2 image.
TEST(QuarterTurns, PutTheRightPixelOnTopAsTheirDirectionSays) {
    // The result is one pixel wide, so mirroring it changes nothing and each mirrored turn expects
    // the same order as its plain turn.
    struct Case {
        TransformFn turn;
        uint8_t top, bottom;
    } cases[] = {{VLBase_ImageRotateLeft, 'B', 'A'},
                 {VLBase_ImageRotateRight, 'A', 'B'},
                 {VLBase_ImageRotateRightMirror, 'A', 'B'},
                 {VLBase_ImageRotateLeftMirror, 'B', 'A'}};
    for (const Case& c : cases) {
        Image src = makeImage(2, 1, VLBASE_IMGTYPE_GRAY);
        pictureRow(src.get(), 0)[0] = 'A';
        pictureRow(src.get(), 0)[1] = 'B';
        Image dst = makeImage(1, 2, VLBASE_IMGTYPE_GRAY);
        ASSERT_EQ(c.turn(src.get(), dst.get()), VL_OK);
        EXPECT_EQ(pictureRow(dst.get(), 0)[0], c.top);
        EXPECT_EQ(pictureRow(dst.get(), 1)[0], c.bottom);
    }
}

TEST(Transforms, AnswerTheDocumentedResultCodes) {
    Image src = makeImage(100, 40, VLBASE_IMGTYPE_BGR);
    Image same = makeImage(100, 40, VLBASE_IMGTYPE_BGR);
    Image swapped = makeImage(40, 100, VLBASE_IMGTYPE_BGR);
    Image swappedGrey = makeImage(40, 100, VLBASE_IMGTYPE_GRAY);
    Image sameGrey = makeImage(100, 40, VLBASE_IMGTYPE_GRAY);
    // A missing image, or a turn without a destination of its own, is a bad argument. A
    // destination of the wrong shape or type is bad data.
    struct Case {
        const char* what;
        TransformFn run;
        // Borrowed handles; the Image owners above outlive the table.
        VLImage src, dst;
        int result;
    } cases[] = {
        {"flip of nothing", VLBase_ImageFlip, nullptr, same.get(), VL_INVALID_ARG},
        {"grey of nothing", VLBase_ImageGrayscale, nullptr, nullptr, VL_INVALID_ARG},
        {"turn without destination", VLBase_ImageRotateLeft, src.get(), nullptr, VL_INVALID_ARG},
        {"turn onto itself", VLBase_ImageRotateRight, src.get(), src.get(), VL_INVALID_ARG},
        {"turn of nothing", VLBase_ImageRotateRightMirror, nullptr, swapped.get(), VL_INVALID_ARG},
        {"turn into unswapped size", VLBase_ImageRotateLeft, src.get(), same.get(), VL_INVALID_DATA},
        {"turn into another type", VLBase_ImageRotateLeftMirror, src.get(), swappedGrey.get(),
         VL_INVALID_DATA},
        {"flip into swapped size", VLBase_ImageFlip, src.get(), swapped.get(), VL_INVALID_DATA},
        {"mirror into another type", VLBase_ImageMirror, src.get(), sameGrey.get(), VL_INVALID_DATA},
        {"grey into another type", VLBase_ImageGrayscale, src.get(), sameGrey.get(), VL_INVALID_DATA},
        {"reverse into another type", VLBase_ReverseImage, src.get(), sameGrey.get(), VL_INVALID_DATA},
        {"half turn in place", VLBase_ImageRotate180, src.get(), src.get(), VL_OK},
        {"turn into swapped size", VLBase_ImageRotateRight, src.get(), swapped.get(), VL_OK},
    };
    // The destinations start blank, so random source pixels make a write before the refusal
    // visible.
    fillRandom(src.get(), 9);
    for (const Case& c : cases) {
        // An empty vector takes the place of a snapshot when the case has no destination.
        const std::vector<uint8_t> dstBefore = c.dst ? memoryOf(c.dst) : std::vector<uint8_t>();
        EXPECT_EQ(c.run(c.src, c.dst), c.result) << c.what;
        // Only refused calls with a separate destination are compared; the calls that succeed are
        // meant to change it.
        if (c.result != VL_OK && c.dst && c.dst != c.src) {
            EXPECT_EQ(memoryOf(c.dst), dstBefore) << c.what;
        }
    }
}

TEST(Transforms, LeaveTypeOriginRoiAndResolutionAlone) {
    // The two images have opposite origins and, below, different resolutions, so a transform that
    // copied the source's properties would be noticed.
    Image src = makeImage(8, 6, VLBASE_IMGTYPE_BINARY, VLBASE_IMGORIGIN_BOTTOM);
    Image dst = makeImage(6, 8, VLBASE_IMGTYPE_BINARY, VLBASE_IMGORIGIN_TOP);
    ASSERT_EQ(VLBase_SetImageDpi(src.get(), 300, 200), VL_OK);
    ASSERT_EQ(VLBase_SetImageDpi(dst.get(), 1, 2), VL_OK);
    ASSERT_EQ(VLBase_ImageRotateRight(src.get(), dst.get()), VL_OK);
    ASSERT_EQ(VLBase_ImageFlip(src.get(), nullptr), VL_OK);
    uint32_t x = 0, y = 0;
    VLBase_GetImageDpi(src.get(), &x, &y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(300u, 200u));
    // The turn neither copies 300 x 200 to the destination nor swaps its two values; 1 and 2 stay
    // as they were set.
    VLBase_GetImageDpi(dst.get(), &x, &y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(1u, 2u));
    EXPECT_EQ(infoOf(dst.get()).origin, uint32_t(VLBASE_IMGORIGIN_TOP));
    EXPECT_EQ(infoOf(src.get()).type, uint32_t(VLBASE_IMGTYPE_BINARY));
}

TEST(Grayscale, GreysColourPixelsAndKeepsAlpha) {
    Image image = makeImage(1, 1, VLBASE_IMGTYPE_BGRA);
    uint8_t* p = pictureRow(image.get(), 0);
    // Pure red in blue-first order: 76 * 255 >> 8 gives 75 in the three colour bytes, and the
    // alpha of 128 stays.
    p[0] = 0, p[1] = 0, p[2] = 255, p[3] = 128;
    ASSERT_EQ(VLBase_ImageGrayscale(image.get(), nullptr), VL_OK);
    EXPECT_EQ(pixelAt(image.get(), 0, 0), (std::vector<uint8_t>{75, 75, 75, 128}));

    Image rgb = makeImage(1, 1, VLBASE_IMGTYPE_RGBA), into = makeImage(1, 1, VLBASE_IMGTYPE_RGBA);
    p = pictureRow(rgb.get(), 0);
    p[0] = 255, p[1] = 0, p[2] = 0, p[3] = 7;
    // With a separate destination the alpha of the source, 7, is not carried over and the 99 set
    // here survives. This differs from VLBase_CopyImage, which carries alpha when both types have
    // it.
    pictureRow(into.get(), 0)[3] = 99;
    ASSERT_EQ(VLBase_ImageGrayscale(rgb.get(), into.get()), VL_OK);
    EXPECT_EQ(pixelAt(into.get(), 0, 0), (std::vector<uint8_t>{75, 75, 75, 99}));
}

// These types have no colour to remove, so in place nothing may change, padding included, and with
// a destination the call acts as a copy.
TEST(Grayscale, LeavesGreyAndBlackAndWhiteAsTheyAreInPlace) {
    for (uint32_t type : {1u, 2u}) {
        Image image = randomImage(11, 3, type, VLBASE_IMGORIGIN_TOP, 10);
        const std::vector<uint8_t> before = memoryOf(image.get());
        EXPECT_EQ(VLBase_ImageGrayscale(image.get(), nullptr), VL_OK);
        EXPECT_EQ(memoryOf(image.get()), before);
        Image copy = makeImage(11, 3, type);
        EXPECT_EQ(VLBase_ImageGrayscale(image.get(), copy.get()), VL_OK);
        EXPECT_EQ(roiPixels(copy.get()), roiPixels(image.get()));
    }
}

// Each byte becomes 255 minus itself, so 10 turns into 245 and the opaque alpha of 255 turns into
// 0.
TEST(ReverseImage, InvertsEveryByteAlphaIncluded) {
    Image image = makeImage(1, 1, VLBASE_IMGTYPE_BGRA);
    uint8_t* p = pictureRow(image.get(), 0);
    p[0] = 10, p[1] = 20, p[2] = 30, p[3] = 255;
    ASSERT_EQ(VLBase_ReverseImage(image.get(), nullptr), VL_OK);
    EXPECT_EQ(pixelAt(image.get(), 0, 0), (std::vector<uint8_t>{245, 235, 225, 0}));
}

TEST(ImageFlip, KeepsASingleRowAndAMiddleRow) {
    Image image = randomImage(5, 3, VLBASE_IMGTYPE_RGB, VLBASE_IMGORIGIN_TOP, 11);
    // Five RGB pixels take 15 bytes; the row's padding is left out of the comparison.
    const std::vector<uint8_t> middle =
        std::vector<uint8_t>(pictureRow(image.get(), 1), pictureRow(image.get(), 1) + 15);
    // Row y goes to 2 - y, so rows 0 and 2 change places and row 1 stays.
    ASSERT_EQ(VLBase_ImageFlip(image.get(), nullptr), VL_OK);
    EXPECT_EQ(std::vector<uint8_t>(pictureRow(image.get(), 1), pictureRow(image.get(), 1) + 15), middle);
    // With a single row there is no pair to exchange, and the whole memory must stay the same.
    Image row = randomImage(5, 1, VLBASE_IMGTYPE_RGB, VLBASE_IMGORIGIN_TOP, 12);
    const std::vector<uint8_t> before = memoryOf(row.get());
    ASSERT_EQ(VLBase_ImageFlip(row.get(), nullptr), VL_OK);
    EXPECT_EQ(memoryOf(row.get()), before);
}

} // namespace
