// Black stays black and white stays white through every format that holds black-and-white pages.
#include "ImgFmtTestSupport.h"

using namespace imgfmt_test;

namespace {

// White page with a black square at columns 10..19, rows 4..13: off centre, so that a page turned
// upside down or mirrored shows.
Image pageWithBlackSquare() {
    VLImage raw = nullptr;
    EXPECT_EQ(VLBase_CreateImage(40, 30, 1, 1, &raw), 0);
    uint8_t* data = nullptr;
    VLBase_GetImageData(raw, &data);
    const VLImageInfo info = infoOf(raw);
    std::memset(data, 0xFF, size_t(info.widthStep) * info.height);
    for (uint32_t y = 4; y < 14; ++y)
        for (uint32_t x = 10; x < 20; ++x)
            data[size_t(y) * info.widthStep + x / 8] &= uint8_t(~(0x80 >> (x % 8)));
    VLBase_SetImageDpi(raw, 72, 72);
    return Image(raw);
}

struct PolarityCase {
    const char* suffix;
    uint32_t tiffCompression;
};

void PrintTo(const PolarityCase& c, std::ostream* out) {
    *out << c.suffix << " " << c.tiffCompression;
}

class BlackAndWhitePolarity : public ::testing::TestWithParam<PolarityCase> {};

TEST_P(BlackAndWhitePolarity, IsKept) {
    const std::string path = testFolder() + "page" + GetParam().suffix;
    Image page = pageWithBlackSquare();
    const VLImgFmtSaveInfo info{90, GetParam().tiffCompression, 80};
    ASSERT_EQ(VLImgFmt_SaveImage(page.get(), 0, &info, path.c_str()), 0);

    Image loaded = load(path, 2);
    ASSERT_TRUE(loaded);
    // A PDF is rendered at 200 dpi: scale the probe points from the 72-dpi page.
    const double scale = double(infoOf(loaded.get()).width) / 40.0;
    auto at = [&](uint32_t x, uint32_t y) {
        return greyAt(loaded.get(), uint32_t(x * scale), uint32_t(y * scale));
    };
    EXPECT_LT(at(15, 8), 40) << "inside the square";
    EXPECT_GT(at(3, 8), 215) << "left of the square";
    EXPECT_GT(at(28, 8), 215) << "right of the square";
    EXPECT_GT(at(15, 22), 215) << "below the square";
}

INSTANTIATE_TEST_SUITE_P(Formats, BlackAndWhitePolarity,
                         ::testing::Values(PolarityCase{".pbm", 0}, PolarityCase{".tif", 4},
                                           PolarityCase{".tif", 1}, PolarityCase{".tif", 5},
                                           PolarityCase{".png", 0}, PolarityCase{".bmp", 0},
                                           PolarityCase{".gif", 0}, PolarityCase{".pdf", 0},
                                           PolarityCase{".ofd", 0}, PolarityCase{".jpg", 0}),
                         [](const auto& info) {
                             return std::string(info.param.suffix + 1) +
                                    std::to_string(info.param.tiffCompression);
                         });

TEST(PortableBitmap, StoresBlackAsASetBit) {
    const std::string folder = testFolder();
    // Plain PBM written by hand: 1 is black.
    writeFile(folder + "plain.pbm", "P1\n# a comment\n4 1\n1 0 1 1\n");
    Image plain = load(folder + "plain.pbm", 2);
    ASSERT_TRUE(plain);
    EXPECT_EQ(rowOf(plain.get(), 0), (std::vector<uint8_t>{0, 255, 0, 0}));

    Image page = pageWithBlackSquare();
    ASSERT_EQ(VLImgFmt_SaveImage(page.get(), 0, nullptr, (folder + "square.pbm").c_str()), 0);
    const std::string bytes = readFile(folder + "square.pbm");
    const size_t pixels = bytes.size() - 5 * 30;         // 40 pixels take 5 bytes a row
    EXPECT_EQ(uint8_t(bytes[pixels]), 0x00);             // top row: all white
    EXPECT_EQ(uint8_t(bytes[pixels + 8 * 5 + 1]), 0x3F); // row 8, pixels 8..15: 10..15 black
}

TEST(BitmapFile, ReadsAWhiteFirstPaletteTheRightWayRound) {
    const std::string folder = testFolder();
    Image page = pageWithBlackSquare();
    ASSERT_EQ(VLImgFmt_SaveImage(page.get(), 0, nullptr, (folder + "square.bmp").c_str()), 0);
    std::string bytes = readFile(folder + "square.bmp");
    // Swap the palette to white, black and invert every pixel bit: the same picture.
    const size_t palette = 54, pixels = 62;
    for (size_t i = 0; i < 3; ++i)
        std::swap(bytes[palette + i], bytes[palette + 4 + i]);
    for (size_t i = pixels; i < bytes.size(); ++i)
        bytes[i] = char(~uint8_t(bytes[i]));
    writeFile(folder + "inverted.bmp", bytes);
    Image loaded = load(folder + "inverted.bmp", 1);
    ASSERT_TRUE(loaded);
    expectSamePixels(page.get(), loaded.get());
}

} // namespace
