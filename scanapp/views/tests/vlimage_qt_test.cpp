// Pictures made VLImages again: the pixel type each QImage format becomes, rows of any stride and
// odd widths, and the colours read back through the VLImage.
#include "VLImageQt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <vector>

namespace {

// Feeds copyQImage pictures with computed contents and compares the resulting VLImage with its
// source, pixel by pixel. This function is the base of the colour patterns: each channel has its
// own step in x and y and its own offset, cut to 0..255, so swapped channels or shifted rows show
// up as wrong values. Pixel (1, 2) gives 59, 189 and 63, the last from 319 & 255. The builders
// below turn it, or small index patterns, into one QImage format each, and the case table pairs
// each picture with the type expected.
int channel(int x, int y, int k) {
    return (x * (37 + k * 20) + y * (11 + k * 30) + k * 50) & 255;
}

QRgb colourAt(int x, int y) {
    return qRgb(channel(x, y, 0), channel(x, y, 1), channel(x, y, 2));
}

QImage colourPicture(int width, int height, QImage::Format format) {
    QImage picture(width, height, format);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, colourAt(x, y));
    return picture;
}

QImage monoPicture(int width, int height, QImage::Format format, const QVector<QRgb>& table) {
    QImage picture(width, height, format);
    // The table gives the indexes their colours. Index 1 is set where (3x + y) % 5 is 0: columns
    // 0, 5 and 10 in row 0, then 3 and 8 in row 1, so a row read at the wrong offset does not
    // match.
    picture.setColorTable(table);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, (x * 3 + y) % 5 == 0 ? 1 : 0);
    return picture;
}

QImage greyPicture(int width, int height) {
    QImage picture(width, height, QImage::Format_Grayscale8);
    // Writes the bytes directly, so the stored grey is exactly the computed value with no colour
    // conversion between.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.scanLine(y)[x] = uchar(channel(x, y, 1));
    return picture;
}

QImage indexedPicture(int width, int height) {
    QImage picture(width, height, QImage::Format_Indexed8);
    // The table must be set before the pixels, because setPixel refuses an index that the table
    // does not hold.
    picture.setColorTable({qRgb(10, 20, 30), qRgb(200, 100, 0), qRgb(0, 255, 128)});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, uint((x + 2 * y) % 3));
    return picture;
}

// RGB888 rows over memory of the caller's stride; the bytes beyond each row are noise.
QImage strideRgbPicture(int width, int height, int stride, std::vector<uchar>* memory) {
    memory->assign(size_t(stride) * height, 0xA5);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < 3; ++k)
                (*memory)[size_t(y) * stride + 3 * x + k] = uchar(channel(x, y, k));
    return QImage(memory->data(), width, height, stride, QImage::Format_RGB888);
}

// Alpha is 40 + x, never opaque, so a lost alpha shows. The format is not premultiplied, so the
// colours stay exact.
QImage translucentRgba(int width, int height) {
    QImage picture(width, height, QImage::Format_RGBA8888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgba(channel(x, y, 0), channel(x, y, 1), channel(x, y, 2), 40 + x));
    return picture;
}

// The two tables differ in which index is black. With Format_Mono, black at index 0 is expected to
// give a binary image, and the reverse order to give RGB.
const QVector<QRgb> kBlackWhite{qRgb(0, 0, 0), qRgb(255, 255, 255)};
const QVector<QRgb> kWhiteBlack{qRgb(255, 255, 255), qRgb(0, 0, 0)};

struct CopyCase {
    const char* label;
    // A plain function pointer, so the lambdas in the table cannot capture; a case that needs
    // pixel storage gets it through memory.
    QImage (*make)(std::vector<uchar>* memory);
    uint32_t type;
};

// Googletest finds this by argument lookup and prints the label in failure messages instead of the
// raw bytes of the struct.
void PrintTo(const CopyCase& c, std::ostream* os) {
    *os << c.label;
}

class CopyQImage : public testing::TestWithParam<CopyCase> {};

TEST_P(CopyQImage, GivesTheTypeAndEveryPixelOfThePicture) {
    // Declared before the picture so that it is destroyed after it, since some pictures point into
    // this memory.
    std::vector<uchar> memory;
    const QImage picture = GetParam().make(&memory);
    ASSERT_FALSE(picture.isNull());
    const vl::ImagePtr image = copyQImage(picture);
    ASSERT_TRUE(image);
    VLImageInfo info{};
    ASSERT_EQ(VLBase_GetImageInfo(image.get(), &info), VL_OK);
    EXPECT_EQ(info.type, GetParam().type);
    EXPECT_EQ(info.width, uint32_t(picture.width()));
    EXPECT_EQ(info.height, uint32_t(picture.height()));
    EXPECT_EQ(info.origin, uint32_t(VLBASE_IMGORIGIN_TOP));
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            QRgb read = 0;
            ASSERT_TRUE(readVLImagePixel(image.get(), x, y, &read));
            // Rebuilding the colour with qRgb makes it opaque: the pixel read back carries no
            // source alpha, even for the RGBA case.
            ASSERT_EQ(read, qRgb(qRed(picture.pixel(x, y)), qGreen(picture.pixel(x, y)),
                                 qBlue(picture.pixel(x, y))))
                << "x " << x << " y " << y;
        }
}

// Odd widths leave partly used bytes or unaligned rows: 13 one-bit pixels fill 2 bytes with 3 bits
// spare, and 5 RGB pixels take 15 bytes. The labels become test names, so they must be unique and
// keep to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Formats, CopyQImage,
    testing::Values(
        CopyCase{"mono_black_white_odd_width",
                 [](std::vector<uchar>*) { return monoPicture(13, 4, QImage::Format_Mono, kBlackWhite); },
                 VLBASE_IMGTYPE_BINARY},
        CopyCase{"mono_white_black_becomes_rgb",
                 [](std::vector<uchar>*) { return monoPicture(13, 4, QImage::Format_Mono, kWhiteBlack); },
                 VLBASE_IMGTYPE_RGB},
        CopyCase{"mono_lsb_becomes_rgb",
                 [](std::vector<uchar>*) { return monoPicture(9, 3, QImage::Format_MonoLSB, kBlackWhite); },
                 VLBASE_IMGTYPE_RGB},
        CopyCase{"grey_odd_width", [](std::vector<uchar>*) { return greyPicture(7, 5); },
                 VLBASE_IMGTYPE_GRAY},
        CopyCase{"rgb_tight_rows", [](std::vector<uchar>* m) { return strideRgbPicture(5, 4, 15, m); },
                 VLBASE_IMGTYPE_RGB},
        CopyCase{"rgb_wide_rows", [](std::vector<uchar>* m) { return strideRgbPicture(5, 4, 24, m); },
                 VLBASE_IMGTYPE_RGB},
        CopyCase{"rgba_odd_width", [](std::vector<uchar>*) { return translucentRgba(3, 3); },
                 VLBASE_IMGTYPE_RGBA},
        CopyCase{"rgb32_becomes_rgb",
                 [](std::vector<uchar>*) { return colourPicture(3, 2, QImage::Format_RGB32); },
                 VLBASE_IMGTYPE_RGB},
        CopyCase{"indexed_becomes_rgb", [](std::vector<uchar>*) { return indexedPicture(9, 2); },
                 VLBASE_IMGTYPE_RGB}),
    [](const testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.label); });

// Reads the raw bytes because readVLImagePixel answers opaque colours. Rows are stepped by
// widthStep, which may exceed 4 × width, and alpha is the fourth byte of a pixel: 40, 41 and 42
// along a row.
TEST(CopyQImage, KeepsTheAlphaOfRgbaPixels) {
    const QImage picture = translucentRgba(3, 2);
    const vl::ImagePtr image = copyQImage(picture);
    ASSERT_TRUE(image);
    VLImageInfo info{};
    uint8_t* data = nullptr;
    ASSERT_EQ(VLBase_GetImageInfo(image.get(), &info), VL_OK);
    ASSERT_EQ(VLBase_GetImageData(image.get(), &data), VL_OK);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(data[size_t(y) * info.widthStep + 4 * x + 3], 40 + x) << x << "," << y;
}

// A null picture gives an empty pointer, so callers must test the result before using it.
TEST(CopyQImage, GivesNothingForANullPicture) {
    EXPECT_FALSE(copyQImage(QImage()));
}

} // namespace
