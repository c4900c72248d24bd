// Images from packed DIBs in global memory blocks and from bitmap sections.
#include "ImageTestSupport.h"

#include "DibSection.h"
#include "globalmem.h"

#include <functional>

using namespace vltest;

namespace {

// ---- A builder of packed DIBs ----

struct Bgr {
    // The order matches how a palette entry is stored; buildDib adds the fourth, reserved byte
    // itself.
    uint8_t blue, green, red;
};

// The defaults describe one uncompressed 24-bit pixel behind a 40-byte header. Nothing checks that
// the fields agree with one another, which lets the tests describe broken blocks as easily as good
// ones.
struct DibFields {
    // Above 40, the masks are written into the header from offset 40, so the size must leave room
    // for them: four masks need at least 56 bytes.
    uint32_t headerSize = 40;
    int32_t width = 1;
    int32_t height = 1; // negative: top-down
    uint16_t bitCount = 24;
    uint32_t compression = 0;
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    // Written as given and independent of palette.size(). Zero stands for the full table of the
    // bit depth: 2, 16 or 256 entries.
    uint32_t clrUsed = 0;
    std::vector<uint32_t> masks; // red, green, blue[, alpha]: after a 40-byte header, else inside it
    std::vector<Bgr> palette;
    std::vector<uint8_t> pixels; // as stored
};

// Stores the value low byte first, as DIB headers need it: 13 becomes 0D 00 00 00. It overwrites
// in place and never grows the vector, so at + 4 must not exceed its size.
void putU32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[at + i] = uint8_t(value >> (8 * i));
}

// Lays the block out as header, masks, colour table and pixels with no gaps between them, so a
// wrong count in any part shifts the ones after it.
std::vector<uint8_t> buildDib(const DibFields& fields) {
    std::vector<uint8_t> out(fields.headerSize, 0);
    putU32(out, 0, fields.headerSize);
    putU32(out, 4, uint32_t(fields.width));
    // The cast keeps the two's complement bits, so a top-down height of -5 is stored as
    // 0xFFFFFFFB.
    putU32(out, 8, uint32_t(fields.height));
    // The plane count, which a DIB header requires to be 1. The bit count follows it as a 16-bit
    // field, hence the two single-byte writes.
    out[12] = 1;
    out[14] = uint8_t(fields.bitCount);
    out[15] = uint8_t(fields.bitCount >> 8);
    putU32(out, 16, fields.compression);
    // The image size field at offset 20 is passed over and stays zero.
    putU32(out, 24, uint32_t(fields.xPelsPerMeter));
    putU32(out, 28, uint32_t(fields.yPelsPerMeter));
    putU32(out, 32, fields.clrUsed);
    for (size_t i = 0; i < fields.masks.size(); ++i) {
        if (fields.headerSize > 40) {
            // Inside a longer header the masks take offsets 40, 44, 48 and 52, and the block does
            // not grow.
            putU32(out, 40 + 4 * i, fields.masks[i]);
        } else {
            // After a 40-byte header the masks lengthen the block instead: three of them push the
            // colour table or the pixels 12 bytes back.
            out.resize(out.size() + 4);
            putU32(out, out.size() - 4, fields.masks[i]);
        }
    }
    for (const Bgr& c : fields.palette)
        out.insert(out.end(), {c.blue, c.green, c.red, 0});
    out.insert(out.end(), fields.pixels.begin(), fields.pixels.end());
    return out;
}

// Uncompressed rows of `bits` bits a pixel, 4-byte padded, in the row order the height says;
// value(x, y) is the stored value of picture pixel (x, y), y counted from the top.
std::vector<uint8_t> packRows(uint32_t width, int32_t height, uint32_t bits,
                              const std::function<uint32_t(uint32_t, uint32_t)>& value) {
    const uint32_t rows = uint32_t(height < 0 ? -height : height);
    // Rounds the row up to whole 32-bit words. 13 pixels of 24 bits are 312 bits, (312 + 31) / 32
    // = 10 words, so 40 bytes of which the last is padding.
    const size_t stride = ((size_t(width) * bits + 31) / 32) * 4;
    std::vector<uint8_t> out(stride * rows, 0);
    for (uint32_t y = 0; y < rows; ++y) {
        // A positive height stores the bottom row first: with 5 rows, picture row 0 lands in
        // stored row 4. A negative height keeps the picture's order.
        uint8_t* row = out.data() + stride * (height < 0 ? y : rows - 1 - y);
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t v = value(x, y);
            if (bits < 8) {
                const uint32_t perByte = 8 / bits;
                // The leftmost pixel takes the highest bits: at 4 bits, x = 0 shifts by 4 and x =
                // 1 by 0. The value is merged without masking, so it must fit in `bits` bits or it
                // would spill into its neighbour.
                row[x / perByte] |= uint8_t(v << ((perByte - 1 - x % perByte) * bits));
            } else {
                // Low byte first, which puts blue before green and red at 24 bits. Bits above the
                // pixel's depth are dropped: 256 stored at 8 bits becomes 0.
                for (uint32_t b = 0; b < bits / 8; ++b)
                    row[x * (bits / 8) + b] = uint8_t(v >> (8 * b));
            }
        }
    }
    return out;
}

// A global memory block holding `bytes` (and `extra` zero bytes after them), freed at the end.
struct Block {
    // ZeroInit is what makes the extra bytes zero, since only `bytes` is copied in. The lock is
    // released again here, so a lock count read later shows only what the tested call left behind.
    explicit Block(const std::vector<uint8_t>& bytes, size_t extra = 0)
        : handle(vl::gmem::alloc(bytes.size() + extra, vl::gmem::ZeroInit)) {
        std::copy(bytes.begin(), bytes.end(), static_cast<uint8_t*>(vl::gmem::lock(handle)));
        vl::gmem::unlock(handle);
    }
    // The handle has one owner. Keep a Block as a local and do not copy it, because a copy would
    // free the same handle again.
    ~Block() { vl::gmem::free(handle); }
    void* handle;
};

// Type 0 lets the decoder derive the type from the DIB. Failures are recorded with EXPECT, so the
// function still returns; the image is then empty if `raw` was left null, and callers that go on
// to read pixels should test for that.
Image decode(const std::vector<uint8_t>& dib, uint32_t type = 0, uint32_t origin = 0,
             const VLImageRoi* roi = nullptr) {
    // The block is freed when this function returns, so callers inspect the image after its source
    // is gone. That also proves that the image does not point into the DIB.
    Block block(dib);
    VLImage raw = nullptr;
    EXPECT_EQ(VLBase_CreateImageFromDIB(block.handle, roi, type, origin, &raw), VL_OK);
    // The decoder has to undo its own lock on the block.
    EXPECT_EQ(vl::gmem::lockCount(block.handle), 0u);
    return Image(raw);
}

// Entry i is the grey level i, so an 8-bit index and the grey it stands for are the same number.
std::vector<Bgr> greyRamp(uint32_t entries) {
    std::vector<Bgr> palette;
    for (uint32_t i = 0; i < entries; ++i)
        palette.push_back({uint8_t(i), uint8_t(i), uint8_t(i)});
    return palette;
}

// ---- Decoder branches ----

struct DecodeCase {
    const char* name;
    DibFields fields;
    // In the cases below, type 1 expects one byte of 0 or 1 a pixel, type 2 one grey byte, type 3
    // blue, green and red, and type 5 the same with alpha after them.
    uint32_t type;                                                     // derived
    std::function<std::vector<uint8_t>(uint32_t x, uint32_t y)> pixel; // expected bytes of the image
};

// GoogleTest finds this overload by argument lookup and prints the case's name in place of a dump
// of the object's bytes.
void PrintTo(const DecodeCase& c, std::ostream* out) {
    *out << c.name;
}

// Widens 5 bits to 8, rounding to nearest by adding half the divisor: 7 gives 1800 / 31 = 58,
// where plain division would give 57. 31 gives 255.
uint8_t scale5(uint32_t v) {
    return uint8_t((v * 255 + 15) / 31);
}
// The same rounding for 6 bits: 36 gives (9180 + 31) / 63 = 146.
uint8_t scale6(uint32_t v) {
    return uint8_t((v * 255 + 31) / 63);
}

// The order matters: ConvertsTheDrawnPictureToTheAskedType takes the case at index 2 and relies on
// it being the 8-bit grey one. Add new cases at the end.
std::vector<DecodeCase> decodeCases() {
    // A width of 13 leaves padding in uncompressed rows at the depths below 32 bits, so a reader
    // that ignores the stride goes wrong from the second row on. The odd pixel count also ends the
    // sub-byte rows in a partly used byte.
    const uint32_t w = 13, h = 5;
    // Uneven channels, so that the table cannot pass for grey and an exchange of blue and red
    // shows.
    const std::vector<Bgr> colours = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {1, 2, 3}, {200, 100, 0}};
    std::vector<DecodeCase> cases;
    {
        DibFields s;
        s.width = w, s.height = h, s.bitCount = 1, s.palette = {{0, 0, 0}, {255, 255, 255}};
        s.pixels = packRows(w, h, 1, [](uint32_t x, uint32_t y) { return (x + y) % 3 == 0; });
        cases.push_back({"OneBitBlackAndWhite", s, 1, [](uint32_t x, uint32_t y) {
                             return std::vector<uint8_t>{uint8_t((x + y) % 3 == 0)};
                         }});
    }
    {
        DibFields s; // biClrUsed 5: the pixels follow five entries, not sixteen
        s.width = w, s.height = -int32_t(h), s.bitCount = 4, s.clrUsed = 5, s.palette = colours;
        // The modulus keeps the indices within the five entries. A reader that assumed sixteen
        // would start the pixels 11 * 4 = 44 bytes too late.
        s.pixels = packRows(w, s.height, 4, [](uint32_t x, uint32_t y) { return (x * 2 + y) % 5; });
        cases.push_back({"FourBitsWithFewerColoursTopDown", s, 3, [colours](uint32_t x, uint32_t y) {
                             const Bgr c = colours[(x * 2 + y) % 5];
                             return std::vector<uint8_t>{c.blue, c.green, c.red};
                         }});
    }
    {
        DibFields s;
        s.width = w, s.height = h, s.bitCount = 8, s.palette = greyRamp(256);
        // The largest value is 12 * 19 + 4 * 7 = 256, which wraps to 0 in the stored byte; the
        // expected value is cast to uint8_t to wrap in the same way.
        s.pixels = packRows(w, h, 8, [](uint32_t x, uint32_t y) { return x * 19 + y * 7; });
        cases.push_back({"EightBitGreyPalette", s, 2, [](uint32_t x, uint32_t y) {
                             return std::vector<uint8_t>{uint8_t(x * 19 + y * 7)};
                         }});
    }
    {
        DibFields s; // index 3 lies beyond the three entries and reads as black
        s.width = w, s.height = h, s.bitCount = 8, s.clrUsed = 3,
        s.palette = {{0, 0, 0}, {100, 100, 100}, {200, 200, 200}};
        s.pixels = packRows(w, h, 8, [](uint32_t x, uint32_t) { return x % 4; });
        cases.push_back({"EightBitShortGreyPalette", s, 2, [](uint32_t x, uint32_t) {
                             const uint8_t levels[] = {0, 100, 200, 0};
                             return std::vector<uint8_t>{levels[x % 4]};
                         }});
    }
    {
        DibFields s;
        s.width = w, s.height = h, s.bitCount = 16;
        // Without masks, 16 bits mean 5-5-5: red is x in bits 10 to 14, green is y in bits 5 to 9
        // and blue is 31 - x. The expected bytes come out in the reverse order, blue first.
        s.pixels = packRows(w, h, 16, [](uint32_t x, uint32_t y) { return (x << 10) | (y << 5) | (31 - x); });
        cases.push_back({"SixteenBitFiveFiveFive", s, 3, [](uint32_t x, uint32_t y) {
                             return std::vector<uint8_t>{scale5(31 - x), scale5(y), scale5(x)};
                         }});
    }
    {
        DibFields s;
        s.width = w, s.height = h, s.bitCount = 16, s.compression = 3, s.masks = {0xF800, 0x07E0, 0x001F};
        // In the last row green is 4 * 9 = 36, which needs the sixth green bit, so reading the
        // field as five bits wide would show.
        s.pixels = packRows(w, h, 16, [](uint32_t x, uint32_t y) { return (x << 11) | ((y * 9) << 5) | 7; });
        cases.push_back({"SixteenBitFiveSixFiveMasks", s, 3, [](uint32_t x, uint32_t y) {
                             return std::vector<uint8_t>{scale5(7), scale6(y * 9), scale5(x)};
                         }});
    }
    {
        DibFields s;
        s.width = w, s.height = h, s.bitCount = 24, s.clrUsed = 2,
        s.palette = colours; // optional table skipped
        // The table must shrink to the two entries that clrUsed announces. With all five written,
        // the pixels would begin 12 bytes later than the header says.
        s.palette.resize(2);
        s.pixels = packRows(w, h, 24, [](uint32_t x, uint32_t y) { return x | (y << 8) | (0x77u << 16); });
        cases.push_back({"TwentyFourBitsAfterAnOptionalTable", s, 3, [](uint32_t x, uint32_t y) {
                             return std::vector<uint8_t>{uint8_t(x), uint8_t(y), 0x77};
                         }});
    }
    {
        DibFields s;
        s.width = w, s.height = -int32_t(h), s.bitCount = 32;
        // The top byte holds 5 in each pixel, yet the expected type is 3: without an alpha mask
        // that byte is ignored.
        s.pixels = packRows(w, s.height, 32,
                            [](uint32_t x, uint32_t y) { return x | (y << 8) | (9u << 16) | (5u << 24); });
        cases.push_back({"ThirtyTwoBitsWithoutAlphaTopDown", s, 3, [](uint32_t x, uint32_t y) {
                             return std::vector<uint8_t>{uint8_t(x), uint8_t(y), 9};
                         }});
    }
    {
        DibFields s;
        s.headerSize = 124, s.width = w, s.height = h, s.bitCount = 32, s.compression = 3;
        // The non-zero fourth mask is what makes the derived type 5. At a header size of 124 the
        // masks lie in the header, and the pixels follow it directly.
        s.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
        s.pixels = packRows(
            w, h, 32, [](uint32_t x, uint32_t y) { return x | (y << 8) | (9u << 16) | ((x * 20) << 24); });
        cases.push_back({"ThirtyTwoBitsWithAlphaMask", s, 5, [](uint32_t x, uint32_t y) {
                             return std::vector<uint8_t>{uint8_t(x), uint8_t(y), 9, uint8_t(x * 20)};
                         }});
    }
    {
        DibFields s; // a V4 header with colour masks in another order and no alpha
        s.headerSize = 108, s.width = w, s.height = h, s.bitCount = 32, s.compression = 3;
        // Red is taken from the low byte here, so x is expected as red and the constant 9 as blue,
        // the reverse of the usual layout.
        s.masks = {0x000000FF, 0x0000FF00, 0x00FF0000, 0};
        s.pixels = packRows(w, h, 32, [](uint32_t x, uint32_t y) { return x | (y << 8) | (9u << 16); });
        cases.push_back({"ThirtyTwoBitsRedInTheLowByte", s, 3, [](uint32_t x, uint32_t y) {
                             return std::vector<uint8_t>{9, uint8_t(y), uint8_t(x)};
                         }});
    }
    {
        // 6 x 4, bottom-up: a run, an absolute run, an end of line, a delta and an end of picture.
        DibFields s;
        s.width = 6, s.height = 4, s.bitCount = 8, s.compression = 1, s.palette = greyRamp(256);
        // The delta starts from column 2 of the second row, just after the two 60s, and moves to
        // column 4 of the third, where the run of 70 fills the last two columns.
        s.pixels = {3, 50, 0, 3, 7, 8, 9, 0, // bottom row: 50 50 50 7 8 9 (absolute run padded)
                    0, 0,                    // end of line
                    2, 60, 0, 2, 2, 1,       // second row from the bottom: 60 60, then move 2 right, 1 up
                    2, 70, 0, 0,             // third row from the bottom: 70 70 at columns 4 and 5
                    6, 80, 0, 1};            // top row: 80 x 6, end of picture
        cases.push_back({"RunLengthEightBits", s, 2, [](uint32_t x, uint32_t y) {
                             // Listed from the top, while the data runs from the bottom. The
                             // pixels that the delta or an early end of line leaves unwritten are
                             // expected as index 0, which is black in the ramp.
                             const uint8_t rows[4][6] = {{80, 80, 80, 80, 80, 80},
                                                         {0, 0, 0, 0, 70, 70},
                                                         {60, 60, 0, 0, 0, 0},
                                                         {50, 50, 50, 7, 8, 9}};
                             return std::vector<uint8_t>{rows[y][x]};
                         }});
    }
    {
        // 5 x 2, bottom-up, 4 bits: a run alternating nibbles, an absolute run of 5 (3 bytes, padded).
        DibFields s;
        s.width = 5, s.height = 2, s.bitCount = 4, s.compression = 2, s.palette = colours;
        // clrUsed stays 0, which announces a full table of 16 entries, so the table is filled up
        // with black to put the data where the header says.
        s.palette.resize(16, Bgr{0, 0, 0});
        s.pixels = {5, 0x12, 0,    0,                // bottom row: 1 2 1 2 1, end of line
                    0, 5,    0x34, 0x50, 0x10, 0x00, // top row: 3 4 5 0 1, padded to 16 bits
                    0, 1};                           // end of picture
        cases.push_back({"RunLengthFourBits", s, 3, [colours](uint32_t x, uint32_t y) {
                             const uint32_t rows[2][5] = {{3, 4, 5, 0, 1}, {1, 2, 1, 2, 1}};
                             // Index 5 in the top row lies past the five colours and meets one of
                             // the black entries added above.
                             const Bgr c = rows[y][x] < colours.size() ? colours[rows[y][x]] : Bgr{0, 0, 0};
                             return std::vector<uint8_t>{c.blue, c.green, c.red};
                         }});
    }
    return cases;
}

class DibDecoding : public ::testing::TestWithParam<DecodeCase> {};

// Runs once for each case. Pixels are addressed by picture position, so bottom-up and top-down
// sources share the same expectation.
TEST_P(DibDecoding, GivesTheDerivedTypeAndThePicturesPixels) {
    const DecodeCase& c = GetParam();
    Image image = decode(buildDib(c.fields));
    // Has to be fatal, because the checks below read through the image.
    ASSERT_TRUE(image);
    const VLImageInfo info = infoOf(image.get());
    EXPECT_EQ(info.type, c.type);
    // decode passed origin 0, which is expected to give a top origin whichever way the DIB's rows
    // ran.
    EXPECT_EQ(info.origin, uint32_t(VLBASE_IMGORIGIN_TOP));
    EXPECT_EQ(info.width, uint32_t(c.fields.width));
    EXPECT_EQ(info.height, uint32_t(std::abs(c.fields.height)));
    for (uint32_t y = 0; y < info.height; ++y)
        for (uint32_t x = 0; x < info.width; ++x)
            ASSERT_EQ(pixelAt(image.get(), x, y), c.pixel(x, y)) << x << "," << y;
}

// The case name becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(EachBranch, DibDecoding, ::testing::ValuesIn(decodeCases()),
                         [](const ::testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

// Gives pixels that tell their own position: blue is x, green is y and red is 200, so a pixel read
// from the wrong place shows where it came from.
DibFields colourPicture(uint32_t width, uint32_t height) {
    DibFields s;
    s.width = int32_t(width), s.height = int32_t(height), s.bitCount = 24;
    // The fields are merged with OR, so past 255 they overlap: x = 300 stores blue 44 and sets bit
    // 0 of green. pictureRowBytes builds its values in the same way and must change together with
    // this.
    s.pixels =
        packRows(width, s.height, 24, [](uint32_t x, uint32_t y) { return x | (y << 8) | (200u << 16); });
    return s;
}

TEST(CreateImageFromDIB, ConvertsTheDrawnPictureToTheAskedType) {
    const std::vector<uint8_t> dib = buildDib(colourPicture(4, 3));
    Image rgb = decode(dib, VLBASE_IMGTYPE_RGB);
    // Red comes first in this type, so the pixel at (3, 2) reads 200, then y, then x.
    EXPECT_EQ(pixelAt(rgb.get(), 3, 2), (std::vector<uint8_t>{200, 2, 3}));
    Image bits = decode(dib, VLBASE_IMGTYPE_BINARY);
    // grey of (blue x, green y, red 200) is (76 * 200 + 150 * y + 30 * x) >> 8 = 59: black
    EXPECT_EQ(pixelAt(bits.get(), 3, 2), (std::vector<uint8_t>{0}));
    Image rgba = decode(dib, VLBASE_IMGTYPE_RGBA);
    // The 24-bit source has no alpha, so the pixel is expected to be fully opaque.
    EXPECT_EQ(pixelAt(rgba.get(), 1, 1), (std::vector<uint8_t>{200, 1, 1, 255}));
    Image grey = decode(buildDib(DecodeCase(decodeCases()[2]).fields), VLBASE_IMGTYPE_GRAY);
    EXPECT_EQ(pixelAt(grey.get(), 2, 1), (std::vector<uint8_t>{2 * 19 + 7}));
}

TEST(CreateImageFromDIB, KeepsThePictureUprightInBothOrigins) {
    const std::vector<uint8_t> dib = buildDib(colourPicture(3, 4));
    // The expected pixels are the same for both origins: the origin may change the order of the
    // rows in memory, but not what a picture position shows.
    for (uint32_t origin : {1u, 2u}) {
        Image image = decode(dib, 0, origin);
        EXPECT_EQ(infoOf(image.get()).origin, origin);
        EXPECT_EQ(pixelAt(image.get(), 2, 0), (std::vector<uint8_t>{2, 0, 200}));
        EXPECT_EQ(pixelAt(image.get(), 2, 3), (std::vector<uint8_t>{2, 3, 200}));
    }
}

TEST(CreateImageFromDIB, TakesTheRegionUnscaled) {
    const std::vector<uint8_t> dib = buildDib(colourPicture(120, 70));
    // Left, top, right and bottom, the last two exclusive: 110 - 10 = 100 columns and 60 - 10 = 50
    // rows. The final pixel (99, 49) therefore comes from (109, 59).
    const VLImageRoi roi{10, 10, 110, 60};
    Image image = decode(dib, 0, 0, &roi);
    EXPECT_EQ(infoOf(image.get()).width, 100u);
    EXPECT_EQ(infoOf(image.get()).height, 50u);
    EXPECT_EQ(pixelAt(image.get(), 0, 0), (std::vector<uint8_t>{10, 10, 200}));
    EXPECT_EQ(pixelAt(image.get(), 99, 49), (std::vector<uint8_t>{109, 59, 200}));

    Block block(dib);
    // One column too wide, one row too high, and a region of no width. They are refused rather
    // than clipped to the picture.
    const VLImageRoi refused[] = {{0, 0, 121, 70}, {0, 0, 120, 71}, {5, 0, 5, 70}};
    for (const VLImageRoi& bad : refused) {
        VLImage out = nullptr;
        EXPECT_EQ(VLBase_CreateImageFromDIB(block.handle, &bad, 0, 0, &out), VL_INVALID_ARG);
        EXPECT_EQ(out, nullptr);
    }
}

// Page-sized pixel memory is reused once an image is destroyed: a new image must not show what
// the last one left behind, neither in its pixels nor in its row padding.
struct ReusedMemoryCase {
    const char* name;
    // Called only after the dirty image has been destroyed, so that its allocation can pick up
    // that memory.
    std::function<Image(uint32_t width, uint32_t height)> make;
    // Expected bytes of picture row y (padding included) of a width x height image.
    std::function<std::vector<uint8_t>(uint32_t width, uint32_t y, uint32_t widthStep)> row;
};

void PrintTo(const ReusedMemoryCase& c, std::ostream* out) {
    *out << c.name;
}

std::vector<uint8_t> zeroRow(uint32_t, uint32_t, uint32_t widthStep) {
    return std::vector<uint8_t>(widthStep, 0);
}

std::vector<uint8_t> opaqueBlackRow(uint32_t, uint32_t, uint32_t widthStep) {
    std::vector<uint8_t> row(widthStep, 0);
    // Alpha is the fourth byte of each pixel, so a new image with alpha is expected to start
    // opaque, not fully zero.
    for (size_t i = 3; i < row.size(); i += 4)
        row[i] = 255;
    return row;
}

// The colour picture's row with the given bytes a pixel, zero padding.
std::vector<uint8_t> pictureRowBytes(uint32_t width, uint32_t y, uint32_t widthStep, uint32_t pixelBytes) {
    std::vector<uint8_t> row(widthStep, 0);
    for (uint32_t x = 0; x < width; ++x) {
        const uint32_t value = x | (y << 8) | (200u << 16); // as colourPicture stores it
        uint8_t* p = row.data() + size_t(x) * pixelBytes;
        // The casts cut the value into bytes as packRows does, which keeps the overlaps for x or y
        // above 255 identical to the stored ones.
        p[0] = uint8_t(value), p[1] = uint8_t(value >> 8), p[2] = uint8_t(value >> 16);
        if (pixelBytes == 4) p[3] = 255;
    }
    return row;
}

class ReusedPixelMemory : public ::testing::TestWithParam<ReusedMemoryCase> {};

TEST_P(ReusedPixelMemory, StartsCleanAfterADirtyImageOfTheSameSize) {
    // Odd width: BGR rows carry a byte of padding. Both types round to the same block size.
    constexpr uint32_t kWidth = 1001, kHeight = 800;
    // The second round uses another seed, so the leftovers differ and a match by chance is less
    // likely.
    for (int round = 0; round < 2; ++round) {
        Image dirty = makeImage(kWidth, kHeight, VLBASE_IMGTYPE_BGRA);
        fillRandom(dirty.get(), 7 + round);
        // Must come before the new image is made: while the dirty one is alive, its memory cannot
        // be handed out again.
        dirty.reset();
        Image image = GetParam().make(kWidth, kHeight);
        ASSERT_NE(image, nullptr);
        const VLImageInfo info = infoOf(image.get());
        for (uint32_t y = 0; y < kHeight; ++y) {
            const uint8_t* stored = pictureRow(image.get(), y);
            // The row is widthStep bytes long, not just width times the pixel size, so the
            // comparison also covers the padding.
            const std::vector<uint8_t> expected = GetParam().row(kWidth, y, info.widthStep);
            ASSERT_TRUE(std::equal(expected.begin(), expected.end(), stored)) << "row " << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    PageSized, ReusedPixelMemory,
    ::testing::Values(
        ReusedMemoryCase{"NewBgrImage",
                         [](uint32_t w, uint32_t h) { return makeImage(w, h, VLBASE_IMGTYPE_BGR); }, zeroRow},
        ReusedMemoryCase{"NewBgraImage",
                         [](uint32_t w, uint32_t h) { return makeImage(w, h, VLBASE_IMGTYPE_BGRA); },
                         opaqueBlackRow},
        ReusedMemoryCase{
            "BgrFromColourDib", [](uint32_t w, uint32_t h) { return decode(buildDib(colourPicture(w, h))); },
            [](uint32_t w, uint32_t y, uint32_t step) { return pictureRowBytes(w, y, step, 3); }},
        ReusedMemoryCase{
            "BgraFromColourDib",
            [](uint32_t w, uint32_t h) { return decode(buildDib(colourPicture(w, h)), VLBASE_IMGTYPE_BGRA); },
            [](uint32_t w, uint32_t y, uint32_t step) { return pictureRowBytes(w, y, step, 4); }},
        ReusedMemoryCase{
            "BottomUpBgrFromColourDib",
            [](uint32_t w, uint32_t h) {
                return decode(buildDib(colourPicture(w, h)), 0, VLBASE_IMGORIGIN_BOTTOM);
            },
            [](uint32_t w, uint32_t y, uint32_t step) { return pictureRowBytes(w, y, step, 3); }}),
    [](const ::testing::TestParamInfo<ReusedMemoryCase>& info) { return std::string(info.param.name); });

TEST(CreateImageFromDIB, ReadsTheResolutionRoundedToWholeDotsPerInch) {
    const struct {
        int32_t pelsPerMeter;
        uint32_t dpi;
    } cases[] = {{3780, 96}, {11811, 300}, {5905, 150}, {23622, 600}, {0, 0}, {-100, 0}};
    for (const auto& c : cases) {
        DibFields s = colourPicture(2, 2);
        s.xPelsPerMeter = c.pelsPerMeter;
        // Vertical resolution stays at 96 dpi while the horizontal one varies, so exchanged axes
        // would show.
        s.yPelsPerMeter = 3780;
        Image image = decode(buildDib(s));
        uint32_t x = 0, y = 0;
        ASSERT_EQ(VLBase_GetImageDpi(image.get(), &x, &y), VL_OK);
        EXPECT_EQ(x, c.dpi) << c.pelsPerMeter;
        EXPECT_EQ(y, 96u);
    }
}

TEST(CreateImageFromDIB, AcceptsABlockLargerThanTheDib) {
    // The picture's extent has to come from the header, with the 1000 trailing bytes ignored.
    Block block(buildDib(colourPicture(3, 3)), 1000);
    VLImage raw = nullptr;
    ASSERT_EQ(VLBase_CreateImageFromDIB(block.handle, nullptr, 0, 0, &raw), VL_OK);
    Image image(raw);
    EXPECT_EQ(pixelAt(image.get(), 1, 2), (std::vector<uint8_t>{1, 2, 200}));
}

// ---- Malformed, truncated and oversized blocks ----

struct BadCase {
    const char* what;
    std::function<std::vector<uint8_t>()> bytes;
};

// Takes the block by value, so the shared good DIB stays intact. It writes four bytes: at offset
// 14 the bit count is set together with the low half of the compression field, which is zero in
// these cases anyway.
std::vector<uint8_t> withU32(std::vector<uint8_t> dib, size_t at, uint32_t value) {
    putU32(dib, at, value);
    return dib;
}

// `bytes` must not exceed the size of the block, or the unsigned subtraction would wrap.
std::vector<uint8_t> cut(std::vector<uint8_t> dib, size_t bytes) {
    dib.resize(dib.size() - bytes);
    return dib;
}

// A picture of 4 x 2 pixels whose data is taken as it is, end marks included. The cases can thus
// break one rule of the encoding at a time.
DibFields runLength8(std::vector<uint8_t> data) {
    DibFields s;
    s.width = 4, s.height = 2, s.bitCount = 8, s.compression = 1, s.palette = greyRamp(256),
    s.pixels = std::move(data);
    return s;
}

TEST(CreateImageFromDIB, AnswersFailureForMalformedOrTruncatedBlocks) {
    // 5 pixels of 24 bits pad to 16 bytes a row, so the block has 40 + 48 = 88 bytes. The cases
    // that patch it change a field but not the length.
    const std::vector<uint8_t> good = buildDib(colourPicture(5, 3));
    DibFields palette8;
    palette8.width = 4, palette8.height = 2, palette8.bitCount = 8, palette8.palette = greyRamp(256);
    palette8.pixels = std::vector<uint8_t>(8, 1);
    // Shared by reference among the mask cases. Each lambda sets the masks before it builds, so
    // none depends on what an earlier one left.
    DibFields masks16;
    masks16.width = 2, masks16.height = 1, masks16.bitCount = 16, masks16.compression = 3;
    masks16.pixels = std::vector<uint8_t>(4, 0);
    const BadCase cases[] = {
        {"three bytes",
         [] {
             return std::vector<uint8_t>{40, 0, 0};
         }},
        {"core header size", [&] { return withU32(good, 0, 12); }},
        {"header longer than the block",
         [&] { return std::vector<uint8_t>(good.begin(), good.begin() + 39); }},
        {"zero width", [&] { return withU32(good, 4, 0); }},
        {"negative width", [&] { return withU32(good, 4, uint32_t(-5)); }},
        {"zero height", [&] { return withU32(good, 8, 0); }},
        {"seven bits a pixel", [&] { return withU32(good, 14, 7); }},
        {"run-length 24 bits", [&] { return withU32(good, 16, 1); }},
        {"unknown compression", [&] { return withU32(good, 16, 4); }},
        {"pixels one byte short", [&] { return cut(good, 1); }},
        {"palette cut short", [&] { return cut(buildDib(palette8), 8 + 4); }},
        {"more colours than 8 bits hold", [&] { return withU32(buildDib(palette8), 32, 257); }},
        {"huge colour table", [&] { return withU32(good, 32, 0x40000000); }},
        {"huge picture in a small block",
         [&] { return withU32(withU32(good, 4, 0x7FFFFFFF), 8, 0x7FFFFFFF); }},
        {"huge top-down picture", [&] { return withU32(good, 8, 0x80000001); }},
        {"masks cut off",
         [&] {
             // Two masks give a block of 40 + 8 + 4 = 52 bytes, where three masks and a row of
             // pixels need 56.
             masks16.masks = {0xF800, 0x07E0};
             return buildDib(masks16);
         }},
        {"mask with a gap",
         [&] {
             // Bit 0 of the red mask stands apart from bits 11 to 15. Blue gives up that bit, so
             // the gap is the only fault and not an overlap as well.
             masks16.masks = {0xF801, 0x07E0, 0x001E};
             return buildDib(masks16);
         }},
        {"mask beyond 16 bits",
         [&] {
             // Bits 16 to 20 do not exist in a 16-bit pixel.
             masks16.masks = {0x1F0000, 0x07E0, 0x001F};
             return buildDib(masks16);
         }},
        {"overlapping masks",
         [&] {
             // Red and green both claim bit 11, 0x0800.
             masks16.masks = {0xF800, 0x0FE0, 0x001F};
             return buildDib(masks16);
         }},
        {"run-length top-down",
         [] {
             DibFields s = runLength8({8, 1, 0, 1});
             s.height = -2;
             return buildDib(s);
         }},
        {"run past the row end",
         [] {
             // Five pixels in a row of four: a run may not wrap into the next row.
             return buildDib(runLength8({5, 1, 0, 1}));
         }},
        {"absolute run past the row end",
         [] {
             // The five literal bytes are padded to six, so the data is well formed apart from its
             // length.
             return buildDib(runLength8({0, 5, 1, 2, 3, 4, 5, 0, 0, 1}));
         }},
        {"absolute run cut short",
         [] {
             // Announces four literal bytes, but the block ends after two.
             return buildDib(runLength8({0, 4, 1, 2}));
         }},
        {"delta out of the picture",
         [] {
             // One column right but five rows up, in a picture of two rows.
             return buildDib(runLength8({0, 2, 1, 5, 0, 1}));
         }},
        {"run after the last row",
         [] {
             // Two ends of line use up both rows, which leaves the last run no row to go to.
             return buildDib(runLength8({0, 0, 0, 0, 1, 9, 0, 1}));
         }},
        {"run-length data ending mid-picture",
         [] {
             // Fills the bottom row and stops, with neither the second row nor an end of picture.
             return buildDib(runLength8({4, 1}));
         }},
        {"run-length picture too large to expand",
         [] {
             // The data is a bare end of picture and would be valid at a normal size. 100000 x
             // 100000 would expand to ten thousand million bytes, so the dimensions alone must
             // cause the refusal.
             return withU32(withU32(buildDib(runLength8({0, 1})), 4, 100000), 8, 100000);
         }},
    };
    for (const BadCase& c : cases) {
        Block block(c.bytes());
        // A marker that is only compared, never followed. Starting from null could not tell an
        // output left alone from one that was cleared.
        VLImage sentinel = reinterpret_cast<VLImage>(0x5678);
        VLImage out = sentinel;
        EXPECT_EQ(VLBase_CreateImageFromDIB(block.handle, nullptr, 0, 0, &out), VL_FAILURE) << c.what;
        EXPECT_EQ(out, sentinel) << c.what;
        EXPECT_EQ(vl::gmem::lockCount(block.handle), 0u) << c.what;
    }
}

TEST(CreateImageFromDIB, RefusesNullArgumentsAndForeignHandles) {
    Block block(buildDib(colourPicture(2, 2)));
    VLImage out = nullptr;
    EXPECT_EQ(VLBase_CreateImageFromDIB(nullptr, nullptr, 0, 0, &out), VL_INVALID_ARG);
    EXPECT_EQ(VLBase_CreateImageFromDIB(block.handle, nullptr, 0, 0, nullptr), VL_INVALID_ARG);
    // Not null, but memory that the allocator never handed out. This gives VL_FAILURE, while a
    // null handle counts as an invalid argument.
    uint64_t notABlock[8] = {};
    EXPECT_EQ(VLBase_CreateImageFromDIB(notABlock, nullptr, 0, 0, &out), VL_FAILURE);
    EXPECT_EQ(VLBase_CreateImageFromDIB(block.handle, nullptr, 9, 0, &out), VL_INVALID_ARG);
    EXPECT_EQ(out, nullptr);
}

// ---- Bitmap sections ----

Image fromBitmap(VLBitmap bitmap, uint32_t type, uint32_t origin, const VLImageRoi* roi = nullptr) {
    // The counterpart of decode for bitmaps: a failure is recorded and the image returned all the
    // same. The bitmap stays with the caller and is not released here.
    VLImage raw = nullptr;
    EXPECT_EQ(VLBase_CreateImageFromHBITMAP(bitmap, roi, type, origin, &raw), VL_OK);
    return Image(raw);
}

TEST(CreateImageFromHBITMAP, RoundTripsEveryImageWithASection) {
    for (uint32_t type : {1u, 2u, 3u, 5u})
        for (uint32_t origin : {1u, 2u})
            for (uint32_t backOrigin : {1u, 2u}) {
                // The combinations cover sources and results of equal and of opposite row order.
                // The odd width gives the narrower types padded rows.
                Image image = makeImage(21, 7, type, origin);
                fillRandom(image.get(), type * 10 + origin);
                VLBitmap bitmap = nullptr;
                ASSERT_EQ(VLBase_GetHBITMAPOfImage(image.get(), &bitmap), VL_OK);
                ASSERT_NE(bitmap, nullptr);
                // Type 0 makes the section itself tell the type, so the first image's type has to
                // survive in the bitmap.
                Image back = fromBitmap(bitmap, 0, backOrigin);
                ASSERT_TRUE(back);
                EXPECT_EQ(infoOf(back.get()).type, type);
                EXPECT_EQ(infoOf(back.get()).origin, backOrigin);
                // Compared as picture content, so the two must agree even where their origins
                // differ.
                EXPECT_EQ(roiPixels(back.get()), roiPixels(image.get())) << type << " " << origin;
            }
}

TEST(CreateImageFromHBITMAP, GivesRgbTypesWithRedAndBlueExchanged) {
    Image image = makeImage(2, 1, VLBASE_IMGTYPE_BGRA);
    uint8_t* p = pictureRow(image.get(), 0);
    p[0] = 1, p[1] = 2, p[2] = 3, p[3] = 4;
    VLBitmap bitmap = nullptr;
    ASSERT_EQ(VLBase_GetHBITMAPOfImage(image.get(), &bitmap), VL_OK);
    // Limits the image to the one pixel that was set above; the second column is not checked.
    const VLImageRoi first{0, 0, 1, 1};
    Image rgba = fromBitmap(bitmap, VLBASE_IMGTYPE_RGBA, 1, &first);
    EXPECT_EQ(infoOf(rgba.get()).width, 1u);
    // Blue 1 and red 3 change places while green and alpha stay. The RGB image below gives the
    // same order without alpha.
    EXPECT_EQ(pixelAt(rgba.get(), 0, 0), (std::vector<uint8_t>{3, 2, 1, 4}));
    Image rgb = fromBitmap(bitmap, VLBASE_IMGTYPE_RGB, 2, &first);
    EXPECT_EQ(pixelAt(rgb.get(), 0, 0), (std::vector<uint8_t>{3, 2, 1}));
}

// A hand-made section: 4 x 2 pixels of `bits` bits with the given colour table.
std::unique_ptr<VLBitmapRecord> makeSection(uint16_t bits, std::vector<vl::RgbQuad> colours,
                                            int32_t pelsPerMeter = 0) {
    auto section = std::make_unique<VLBitmapRecord>();
    section->header.width = 4;
    section->header.height = 2;
    section->header.bitCount = bits;
    section->header.xPelsPerMeter = pelsPerMeter;
    section->header.yPelsPerMeter = pelsPerMeter;
    // The table has a fixed size and the copy does not grow it, so `colours` must fit. colourCount
    // records how many entries count.
    std::copy(colours.begin(), colours.end(), section->colours.begin());
    section->colourCount = uint32_t(colours.size());
    // stride() follows from the width and the bit count, so both must be set before this. The 2 is
    // the height, and the rows start out as zeros.
    section->bits.assign(size_t(section->stride()) * 2, 0);
    return section;
}

TEST(CreateImageFromHBITMAP, DerivesTheTypeFromTheSection) {
    const std::vector<vl::RgbQuad> blackWhite = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    const std::vector<vl::RgbQuad> greys = {{0, 0, 0, 0}, {128, 128, 128, 0}};
    const std::vector<vl::RgbQuad> coloured = {{0, 0, 0, 0}, {1, 2, 3, 0}};
    const struct {
        uint16_t bits;
        std::vector<vl::RgbQuad> colours;
        uint32_t type;
    } cases[] = {{1, blackWhite, 1}, {4, greys, 2}, {8, coloured, 3}, {8, {}, 1},
                 {16, {}, 3},        {24, {}, 3},   {32, {}, 5}};
    for (const auto& c : cases) {
        // The stored pixels are all zero, so only the depth and the colour table can decide the
        // type. At 8 bits a coloured table gives 3 and an empty one 1.
        auto section = makeSection(c.bits, c.colours);
        Image image = fromBitmap(section.get(), 0, 1);
        ASSERT_TRUE(image);
        EXPECT_EQ(infoOf(image.get()).type, c.type) << c.bits;
    }
}

TEST(CreateImageFromHBITMAP, MatchesColoursToTheNearestPaletteEntry) {
    auto section = makeSection(24, {});
    uint8_t* row = section->bits.data() + section->stride(); // bottom-up: the top picture row
    const uint8_t top[4][3] = {{0, 0, 255}, {0, 200, 200}, {10, 20, 31}, {255, 255, 255}};
    for (int x = 0; x < 4; ++x)
        std::copy(top[x], top[x] + 3, row + 3 * x);
    Image grey = fromBitmap(section.get(), VLBASE_IMGTYPE_GRAY, 1);
    Image bits = fromBitmap(section.get(), VLBASE_IMGTYPE_BINARY, 1);
    // The nearest grey is the plain mean of the channels: 255 / 3 = 85, 400 / 3 = 133 and 61 / 3 =
    // 20. Weights by brightness would give pure red a different level.
    const uint8_t wantGrey[] = {85, 133, 20, 255};
    // Black or white, whichever is closer: a mean of 133 lies above the midpoint of 127.5 and
    // gives 1, while 85 gives 0.
    const uint8_t wantBit[] = {0, 1, 0, 1};
    for (uint32_t x = 0; x < 4; ++x) {
        EXPECT_EQ(pixelAt(grey.get(), x, 0), std::vector<uint8_t>{wantGrey[x]}) << x;
        EXPECT_EQ(pixelAt(bits.get(), x, 0), std::vector<uint8_t>{wantBit[x]}) << x;
    }
}

TEST(CreateImageFromHBITMAP, ReadsFourAndSixteenBitSections) {
    auto four = makeSection(4, {{0, 0, 0, 0}, {10, 20, 30, 0}, {40, 50, 60, 0}});
    // With the sign changed the first stored row is the top one, so bits[0] below is read back at
    // picture row 0. The high nibble is the left pixel.
    four->header.height = -2; // top-down
    four->bits[0] = 0x12;     // top row: entries 1 and 2
    Image image = fromBitmap(four.get(), 0, 1);
    EXPECT_EQ(pixelAt(image.get(), 0, 0), (std::vector<uint8_t>{10, 20, 30}));
    EXPECT_EQ(pixelAt(image.get(), 1, 0), (std::vector<uint8_t>{40, 50, 60}));

    auto sixteen = makeSection(16, {});
    sixteen->header.compression = vl::kBiBitfields;
    // These count only together with the bit-field compression set above; without it, 16 bits mean
    // 5-5-5.
    sixteen->masks = {0xF800, 0x07E0, 0x001F, 0};
    // The low byte of a little-endian pixel, giving 0x001F. The section is bottom-up with two
    // rows, so the pixel appears at picture row 1.
    sixteen->bits[0] = 0x1F; // bottom row, first pixel: full blue
    Image colour = fromBitmap(sixteen.get(), 0, 1);
    EXPECT_EQ(pixelAt(colour.get(), 0, 1), (std::vector<uint8_t>{255, 0, 0}));
}

TEST(CreateImageFromHBITMAP, ReadsTheResolutionRoundedToWholeDotsPerInch) {
    const struct {
        int32_t pelsPerMeter;
        uint32_t dpi;
    } cases[] = {{3780, 96}, {11811, 300}, {5905, 150}, {0, 0}};
    for (const auto& c : cases) {
        auto section = makeSection(24, {}, c.pelsPerMeter);
        Image image = fromBitmap(section.get(), 0, 1);
        // Starts at 1 so that the case without a resolution shows that zeros were really written.
        uint32_t x = 1, y = 1;
        ASSERT_EQ(VLBase_GetImageDpi(image.get(), &x, &y), VL_OK);
        EXPECT_EQ(x, c.dpi);
        EXPECT_EQ(y, c.dpi);
    }
}

TEST(CreateImageFromHBITMAP, AnswersTheDocumentedErrors) {
    auto section = makeSection(24, {});
    VLBitmapRecord deviceBitmap;
    deviceBitmap.kind = VLBitmapRecord::Kind::DeviceDependent;
    auto shortBits = makeSection(24, {});
    // A complete section needs two rows of 12 bytes, 24 in all, so ten do not even fill the first
    // row.
    shortBits->bits.resize(10);
    // One column past the width of 4, with a valid height.
    const VLImageRoi beyond{0, 0, 5, 2};
    const struct {
        const char* what;
        VLBitmap bitmap;
        const VLImageRoi* roi;
        // Origin 0 is refused for bitmaps, whereas VLBase_CreateImageFromDIB accepts it as a
        // default.
        uint32_t origin;
        int result;
    } cases[] = {
        {"no bitmap", nullptr, nullptr, 1, VL_INVALID_ARG},
        {"device-dependent bitmap", &deviceBitmap, nullptr, 1, VL_INVALID_DATA},
        {"section without its bits", shortBits.get(), nullptr, 1, VL_INVALID_DATA},
        {"roi beyond the bitmap", section.get(), &beyond, 1, VL_INVALID_ARG},
        {"origin 0", section.get(), nullptr, 0, VL_INVALID_ARG},
    };
    for (const auto& c : cases) {
        VLImage out = nullptr;
        EXPECT_EQ(VLBase_CreateImageFromHBITMAP(c.bitmap, c.roi, 0, c.origin, &out), c.result) << c.what;
        EXPECT_EQ(out, nullptr) << c.what;
    }
    // Kept out of the table because the loop always passes a valid output pointer.
    EXPECT_EQ(VLBase_CreateImageFromHBITMAP(section.get(), nullptr, 0, 1, nullptr), VL_INVALID_ARG);
}

} // namespace
