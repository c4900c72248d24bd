// TIFF specifics: the compression a page was written with, and TIFF data found by content.
#include "ImgFmtTestSupport.h"
#include "tiff_file.h"

#include <tiffio.h>

#include <algorithm>
#include <type_traits>

using namespace imgfmt_test;

namespace {

// Each owns a TIFF handle, the writer also its temporary file: a copy would close them twice.
static_assert(!std::is_copy_constructible_v<vl::imgfmt::TiffReader> &&
              !std::is_copy_assignable_v<vl::imgfmt::TiffReader>);
static_assert(!std::is_copy_constructible_v<vl::imgfmt::TiffWriter> &&
              !std::is_copy_assignable_v<vl::imgfmt::TiffWriter>);

// `asked` and `stored` are TIFF compression tag values: 1 none, 4 CCITT Group 4, 5 LZW, 7 JPEG.
// They differ where the pixel type cannot be held by the compression asked for, and the writer
// then picks another instead of failing.
struct CompressionCase {
    uint32_t pixelType;
    uint32_t asked;
    uint16_t stored;
};

void PrintTo(const CompressionCase& c, std::ostream* out) {
    *out << c.pixelType << "/" << c.asked;
}

class TiffCompression : public ::testing::TestWithParam<CompressionCase> {};

// Writes one page, closes the writer so that the file is complete, then reads back the page's
// record and, separately, its image.
TEST_P(TiffCompression, IsReadBackFromTheFirstPage) {
    const CompressionCase& c = GetParam();
    const std::string path = testFolder() + "page.tif";
    Image image = makeImage(c.pixelType, 64, 32);
    VLImgFmtTiffWriter writer = nullptr;
    ASSERT_EQ(VLImgFmt_OpenTiffWriter(path.c_str(), &writer), 0);
    const VLImgFmtTiffSaveInfo info{c.asked, 80, 2, 0, 300.0f, 300.0f};
    ASSERT_EQ(VLImgFmt_SaveImageToTiffWriter(writer, image.get(), &info), 0);
    ASSERT_EQ(VLImgFmt_CloseTiffWriter(writer), 0);

    VLImgFmtTiffReader reader = nullptr;
    ASSERT_EQ(VLImgFmt_OpenTiffReader(path.c_str(), &reader), 0);
    VLImgFmtTiffPageInfo page{};
    // With no place for an image, the call fills just the page record.
    ASSERT_EQ(VLImgFmt_LoadImageFromTiffReader(reader, 0, &page, 0, 0, nullptr), 0);
    VLImgFmt_CloseTiffReader(reader);
    uint16_t atOffset12 = 0;
    // Reads the compression by its byte offset and not by a field name, so the test also pins the
    // binary layout of the record: moving the field breaks callers that rely on offset 12. memcpy
    // avoids an access through a pointer of the wrong type.
    std::memcpy(&atOffset12, reinterpret_cast<const uint8_t*>(&page) + 12, 2);
    EXPECT_EQ(atOffset12, c.stored);
    EXPECT_EQ(page.width, 64u);
    EXPECT_FLOAT_EQ(page.xResolution, 300.0f);

    // The rewrite keeps the resolution the record gave, in inches.
    Image loaded = load(path);
    ASSERT_TRUE(loaded);
    uint32_t x = 0, y = 0;
    VLBase_GetImageDpi(loaded.get(), &x, &y);
    EXPECT_EQ(x, 300u);
}

INSTANTIATE_TEST_SUITE_P(Compressions, TiffCompression,
                         ::testing::Values(CompressionCase{1, 1, 1}, CompressionCase{1, 4, 4},
                                           CompressionCase{1, 5, 5}, CompressionCase{4, 1, 1},
                                           CompressionCase{4, 5, 5}, CompressionCase{4, 7, 7},
                                           CompressionCase{2, 7, 7}, CompressionCase{3, 5, 5},
                                           // JPEG cannot hold one bit, CCITT cannot hold colour
                                           CompressionCase{1, 7, 4}, CompressionCase{4, 4, 5}),
                         [](const auto& info) {
                             // The name is built from the pixel type and the asked compression, so
                             // that pair must be unique in the list: {1, 7, 4} becomes
                             // "Type1Asked7".
                             return "Type" + std::to_string(info.param.pixelType) + "Asked" +
                                    std::to_string(info.param.asked);
                         });

TEST(TiffWriter, WritesEveryImageAsTheNextPage) {
    const std::string path = testFolder() + "pages.tif";
    VLImgFmtTiffWriter writer = nullptr;
    ASSERT_EQ(VLImgFmt_OpenTiffWriter(path.c_str(), &writer), 0);
    // The pages differ in both type and size, so a writer that overwrote the first page or reused
    // its settings would be noticed.
    Image a = makeImage(2, 10, 10), b = makeImage(1, 20, 5);
    ASSERT_EQ(VLImgFmt_SaveImageToTiffWriter(writer, a.get(), nullptr), 0);
    ASSERT_EQ(VLImgFmt_SaveImageToTiffWriter(writer, b.get(), nullptr), 0);
    ASSERT_EQ(VLImgFmt_CloseTiffWriter(writer), 0);
    EXPECT_EQ(pageCountOf(path), 2u);
    // Page indexes start at 0, so this is the second page; type 0 asks for no conversion.
    Image second = load(path, 0, 1);
    ASSERT_TRUE(second);
    expectSamePixels(b.get(), second.get());
}

TEST(ContentDetection, OpensTiffDataUnderAPdfOrOfdName) {
    for (const char* name : {"scan.pdf", "scan.ofd", "scan.jpg"}) {
        SCOPED_TRACE(name);
        const std::string path = testFolder() + name;
        Image image = makeImage(1, 50, 40);
        // Type 4 forces TIFF whatever the suffix says.
        ASSERT_EQ(VLImgFmt_SaveImage(image.get(), 4, nullptr, path.c_str()), 0);
        // "II" is the byte order mark that opens a little-endian TIFF.
        EXPECT_EQ(readFile(path).substr(0, 2), "II");

        uint32_t type = 0;
        ASSERT_EQ(VLImgFmt_GetImgFmtTypeFromFileName(path.c_str(), &type), 0);
        EXPECT_EQ(type, 4u);
        VLImgFmtPdfReader pdf = nullptr;
        // The PDF reader must refuse the file in spite of its name and must not hand out a handle.
        EXPECT_NE(VLImgFmt_OpenPdfReader(path.c_str(), &pdf), 0);
        EXPECT_EQ(pdf, nullptr);
        Image loaded = load(path, 1);
        ASSERT_TRUE(loaded);
        expectSamePixels(image.get(), loaded.get());
    }
}

// Each file is saved under its true suffix and then renamed to a misleading one, so the right
// answer can come only from the content. A file with unknown content and a file that does not
// exist are both answered with success, and the type tells them apart.
TEST(ContentDetection, TellsFormatsByContentAndUnknownFilesNotReadable) {
    const std::string folder = testFolder();
    Image image = makeImage(4, 8, 8);
    const struct {
        const char* saved;
        const char* renamed;
        uint32_t type;
    } cases[] = {{"a.png", "a.bmp", 3}, {"b.jpg", "b.png", 1}, {"c.bmp", "c.gif", 2}, {"d.gif", "d.tif", 5},
                 {"e.pdf", "e.jpg", 6}, {"f.ofd", "f.pdf", 7}, {"g.ppm", "g.jpg", 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        ASSERT_EQ(VLImgFmt_SaveImage(image.get(), 0, nullptr, (folder + c.saved).c_str()), 0);
        ASSERT_EQ(std::rename((folder + c.saved).c_str(), (folder + c.renamed).c_str()), 0);
        // 99 is none of the expected codes, so a call that succeeds without setting the type fails
        // the check.
        uint32_t type = 99;
        ASSERT_EQ(VLImgFmt_GetImgFmtTypeFromFileName((folder + c.renamed).c_str(), &type), 0);
        EXPECT_EQ(type, c.type);
    }
    writeFile(folder + "notes.png", "just some text, not a picture");
    uint32_t type = 99;
    ASSERT_EQ(VLImgFmt_GetImgFmtTypeFromFileName((folder + "notes.png").c_str(), &type), 0);
    EXPECT_EQ(type, 0u);
    // `type` still holds 0 from the text file, so the 4 below proves that this call set it.
    ASSERT_EQ(VLImgFmt_GetImgFmtTypeFromFileName((folder + "absent.tiff").c_str(), &type), 0);
    EXPECT_EQ(type, 4u); // a file yet to be written goes by its suffix
}

// A page written by libtiff itself in the fax sense (a set bit is black), uncompressed.
TEST(TiffReader, ReadsAMinIsWhitePageWithBlackAsBlack) {
    const std::string path = testFolder() + "fax.tif";
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 8);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 1);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    // 0xF0 is 11110000, and under min-is-white a set bit is black. Loaded as grey, the first four
    // pixels must be 0 and the rest 255; a reader that ignored the photometric tag would give the
    // reverse.
    uint8_t row = 0xF0; // four black pixels, then four white
    TIFFWriteScanline(tiff, &row, 0, 0);
    // Closing writes the directory, so it has to come before the load.
    TIFFClose(tiff);

    Image loaded = load(path, 2);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(rowOf(loaded.get(), 0), (std::vector<uint8_t>{0, 0, 0, 0, 255, 255, 255, 255}));
}

} // namespace

namespace {

// Layouts other programs write, read through libtiff's general reader: every pixel is (10, 20, 30).
enum class Layout { Grey16, Palette, PlanarRgb, TiledRgb };

// Returns void because a fatal GoogleTest assertion can be used only in a function that returns
// nothing. The tags are set before any pixels are written, since libtiff works out row and tile
// sizes from them.
void writeLayout(const std::string& path, Layout layout) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    const uint32_t size = 16;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, size);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, size);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    std::vector<uint8_t> row;
    switch (layout) {
    case Layout::Grey16: {
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 16);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        // Multiplying by 257 spreads an 8-bit level over 16 bits: 20 x 257 = 5140 = 0x1414. Both
        // bytes are 20, so dividing by 257 and taking the high byte give the same level. Grey has
        // one sample, so this layout reads back as 20 in each channel and not as (10, 20, 30).
        std::vector<uint16_t> grey(size, uint16_t(20 * 257));
        for (uint32_t y = 0; y < size; ++y)
            TIFFWriteScanline(tiff, grey.data(), y, 0);
        break;
    }
    case Layout::Palette: {
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
        std::vector<uint16_t> red(256, 0), green(256, 0), blue(256, 0);
        // Colour map entries are 16 bits wide, hence the 257. All other entries stay black, so a
        // wrong index or a map that was not applied cannot pass for the expected colour.
        red[7] = 10 * 257, green[7] = 20 * 257, blue[7] = 30 * 257;
        TIFFSetField(tiff, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
        row.assign(size, 7);
        for (uint32_t y = 0; y < size; ++y)
            TIFFWriteScanline(tiff, row.data(), y, 0);
        break;
    }
    case Layout::PlanarRgb:
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_SEPARATE);
        // With separate planes the file holds all rows of one channel before the next; the last
        // argument of the write selects the plane. Planes 0, 1 and 2 are filled with 10, 20 and
        // 30.
        for (uint16_t plane = 0; plane < 3; ++plane) {
            row.assign(size, uint8_t(10 * (plane + 1)));
            for (uint32_t y = 0; y < size; ++y)
                TIFFWriteScanline(tiff, row.data(), y, plane);
        }
        break;
    case Layout::TiledRgb: {
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        // TIFF tile sides must be multiples of 16, so the 16 x 16 picture is exactly one tile.
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, 16);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, 16);
        std::vector<uint8_t> tile(16 * 16 * 3);
        for (size_t i = 0; i < tile.size(); i += 3)
            tile[i] = 10, tile[i + 1] = 20, tile[i + 2] = 30;
        TIFFWriteTile(tiff, tile.data(), 0, 0, 0, 0);
        break;
    }
    }
    TIFFClose(tiff);
}

class ForeignTiffLayout : public ::testing::TestWithParam<Layout> {};

// The record is fetched once without an image and once with it, and both must agree on type and
// row size, because a caller may allocate or choose a path from the first.
TEST_P(ForeignTiffLayout, IsReadAsColourWithTheRecordMatchingThePage) {
    const std::string path = testFolder() + "foreign.tif";
    writeLayout(path, GetParam());
    VLImgFmtReader reader = nullptr;
    ASSERT_EQ(VLImgFmt_OpenImageReader(path.c_str(), 0, &reader), 0);
    VLImageInfo described{}, loadedInfo{};
    VLImage raw = nullptr;
    ASSERT_EQ(VLImgFmt_LoadImageFromReader(reader, 0, &described, 0, 1, nullptr), 0);
    ASSERT_EQ(VLImgFmt_LoadImageFromReader(reader, 0, &loadedInfo, 0, 1, &raw), 0);
    VLImgFmt_CloseImageReader(reader);
    Image image(raw);
    EXPECT_EQ(described.type, loadedInfo.type);
    EXPECT_EQ(described.widthStep, loadedInfo.widthStep);
    Image rgb = load(path, 4);
    ASSERT_TRUE(rgb);
    // The last pixel of the last row is checked: an error in row or tile stepping would show
    // there, at bytes 45 to 47.
    const auto row = rowOf(rgb.get(), 15);
    const bool grey = GetParam() == Layout::Grey16;
    EXPECT_EQ(row[3 * 15], grey ? 20 : 10);
    EXPECT_EQ(row[3 * 15 + 1], 20);
    EXPECT_EQ(row[3 * 15 + 2], grey ? 20 : 30);
}

std::string layoutName(const ::testing::TestParamInfo<Layout>& info) {
    // Indexed by the value of the enum, so the order must follow that of Layout.
    static const char* const kNames[] = {"Grey16", "Palette", "PlanarRgb", "TiledRgb"};
    return kNames[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Layouts, ForeignTiffLayout,
                         ::testing::Values(Layout::Grey16, Layout::Palette, Layout::PlanarRgb,
                                           Layout::TiledRgb),
                         layoutName);

// Tall pages read in parts (a row at a time from a large strip, bands through the RGBA reader, rows
// of tiles) come back with every row in its place: row y is grey level y % 251.
enum class TallLayout { LargeGreyStrip, LargeGrey16Strip, TiledGrey };

// 251 is a prime just under 256, so the pattern does not line up with tiles or power-of-two bands:
// row 256 has level 5, not 0 again. Rows a multiple of 251 apart do look alike.
uint8_t levelOfRow(uint32_t y) {
    return uint8_t(y % 251);
}

// Writes a picture whose rows each have one level, either as 16 x 16 tiles or as a single strip
// with as many rows as the picture.
void writeTall(const std::string& path, TallLayout layout, uint32_t width, uint32_t height) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    const bool wide = layout == TallLayout::LargeGrey16Strip;
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, wide ? 16 : 8);
    if (layout == TallLayout::TiledGrey) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, 16);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, 16);
        std::vector<uint8_t> tile(16 * 16);
        for (uint32_t ty = 0; ty < height; ty += 16)
            for (uint32_t tx = 0; tx < width; tx += 16) {
                // Each tile row takes the level of its row in the picture, `ty + r`, not of its
                // row in the tile. A 64 x 160 picture takes 4 x 10 = 40 tiles.
                for (uint32_t r = 0; r < 16; ++r)
                    std::fill_n(tile.begin() + r * 16, 16, levelOfRow(ty + r));
                TIFFWriteTile(tiff, tile.data(), tx, ty, 0, 0);
            }
    } else {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height); // one strip
        std::vector<uint16_t> row16(width);
        std::vector<uint8_t> row8(width);
        for (uint32_t y = 0; y < height; ++y) {
            std::fill(row16.begin(), row16.end(), uint16_t(levelOfRow(y) * 257));
            std::fill(row8.begin(), row8.end(), levelOfRow(y));
            // The cast gives both branches a common type; pointers to 16-bit and 8-bit samples
            // have none of their own.
            TIFFWriteScanline(tiff, wide ? static_cast<void*>(row16.data()) : row8.data(), y, 0);
        }
    }
    TIFFClose(tiff);
}

struct TallCase {
    TallLayout layout;
    uint32_t width, height;
    const char* name;
};

class TallTiff : public ::testing::TestWithParam<TallCase> {};

TEST_P(TallTiff, ReadInPartsKeepsEveryRowInItsPlace) {
    const std::string path = testFolder() + "tall.tif";
    writeTall(path, GetParam().layout, GetParam().width, GetParam().height);
    Image image = load(path, 2);
    ASSERT_TRUE(image);
    VLImageInfo info{};
    VLBase_GetImageInfo(image.get(), &info);
    ASSERT_EQ(info.height, GetParam().height);
    // Steps of 7 keep the large pages quick to check. As 7 shares no factor with 16, the 23 rows
    // looked at in the 160-row tiled page still cover all 16 row positions within a tile.
    for (uint32_t y = 0; y < info.height; y += 7) {
        const auto row = rowOf(image.get(), y);
        ASSERT_EQ(row[0], levelOfRow(y)) << "row " << y;
        // First and last columns together cover the first and last tile of a row.
        ASSERT_EQ(row[info.width - 1], levelOfRow(y)) << "row " << y;
    }
}

// The grey strip is 4200 x 4100 = 17,220,000 bytes. The 16-bit one is 8,601,600 bytes in the file
// but 17,203,200 once expanded to four bytes per pixel. Shrinking these sizes may let a page be
// read in one go, and the test would then pass without reaching the code that reads in parts.
INSTANTIATE_TEST_SUITE_P(
    Layouts, TallTiff,
    ::testing::Values(TallCase{TallLayout::LargeGreyStrip, 4200, 4100, "StripAboveTheStripBuffer"},
                      TallCase{TallLayout::LargeGrey16Strip, 2048, 2100, "Grey16InTwoBands"},
                      TallCase{TallLayout::TiledGrey, 64, 160, "TiledGrey"}),
    [](const ::testing::TestParamInfo<TallCase>& info) { return std::string(info.param.name); });

} // namespace
