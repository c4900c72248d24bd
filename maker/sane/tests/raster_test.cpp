// The simulated scanner's readers of BMP files and sample pages, on files that claim more than they
// hold. This program counts the largest allocation it makes, so that a test can tell what a reader
// took from a header's claim alone.
#include <gtest/gtest.h>
#include <private_user_folders.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "Raster.h"

namespace {

std::atomic<std::size_t> g_largestAllocation{0};

void* counted(std::size_t size) {
    std::size_t largest = g_largestAllocation.load();
    while (size > largest && !g_largestAllocation.compare_exchange_weak(largest, size)) {
    }
    if (void* block = std::malloc(size ? size : 1)) return block;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) {
    return counted(size);
}
void* operator new[](std::size_t size) {
    return counted(size);
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}

namespace vlsane {
namespace {

std::vector<uint8_t> hexBytes(const std::string& hex) {
    std::vector<uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::string temporaryFile(const std::string& name, const std::string& bytes) {
    const char* folder = std::getenv("TMPDIR");
    std::string path = std::string(folder && *folder ? folder : "/tmp") + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// A one-pixel BMP stating 0x90000000 pixels per metre, written again: the resolution is kept within
// what every written format carries, and nothing overflows on the way.
TEST(BmpReader, ClampsAResolutionPastWhatAFileCanCarry) {
    const std::vector<uint8_t> bmp = hexBytes(
        "424d3a00000000000000360000002800000001000000010000000100180000000000040000000000900000009000000000"
        "000000000000000000");
    ASSERT_EQ(bmp.size(), 58u);
    Raster raster;
    ASSERT_TRUE(decodeBmp(bmp.data(), bmp.size(), raster));
    EXPECT_EQ(raster.dpi, 65535);
    const std::vector<uint8_t> written = encodeBmp(raster);
    Raster again;
    ASSERT_TRUE(decodeBmp(written.data(), written.size(), again));
    EXPECT_EQ(again.dpi, 65535);
    EXPECT_EQ(again.rows, raster.rows);
}

TEST(BmpReader, KeepsAnOrdinaryResolutionAndGivesATinyOneOneDot) {
    Raster page = makeRaster(3, 2, 24, 300);
    std::vector<uint8_t> bmp = encodeBmp(page);
    Raster read;
    ASSERT_TRUE(decodeBmp(bmp.data(), bmp.size(), read));
    EXPECT_EQ(read.dpi, 300);
    bmp[38] = 1; // one pixel per metre
    bmp[39] = bmp[40] = bmp[41] = 0;
    ASSERT_TRUE(decodeBmp(bmp.data(), bmp.size(), read));
    EXPECT_EQ(read.dpi, 1);
}

struct PnmCase {
    const char* name;
    std::string bytes;
    bool loads;
};

void PrintTo(const PnmCase& c, std::ostream* out) {
    *out << c.name;
}

class SamplePage : public PrivateFoldersTestWithParam<PnmCase> {};

// A header's size is believed only once the file holds the pixels: a 20-byte file that claims
// 20000 x 20000 colour pixels costs no more memory than a small one.
TEST_P(SamplePage, IsReadOnlyWhenTheFileHoldsItsPixels) {
    const std::string path = temporaryFile("sample.pnm", GetParam().bytes);
    Raster raster;
    g_largestAllocation = 0;
    EXPECT_EQ(loadPnm(path, raster), GetParam().loads);
    EXPECT_LT(g_largestAllocation.load(), std::size_t(1) << 20);
    if (GetParam().loads) {
        EXPECT_EQ(raster.rows.size(), raster.rowBytes() * static_cast<std::size_t>(raster.height));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, SamplePage,
    ::testing::Values(
        PnmCase{"ColourClaimingTwentyThousandSquare", std::string("P6\n20000 20000\n255\n\x80", 20), false},
        PnmCase{"GreyOneByteShort", std::string("P5\n3 2\n255\n") + std::string(5, '\x10'), false},
        PnmCase{"BilevelWhole", std::string("P4\n9 2\n") + std::string(4, '\x0F'), true},
        PnmCase{"GreyWhole", std::string("P5\n3 2\n255\n") + std::string(6, '\x10'), true},
        PnmCase{"ColourWithTrailingBytes", std::string("P6\n1 1\n255\n") + std::string(5, '\x7F'), true}),
    [](const ::testing::TestParamInfo<PnmCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace vlsane

namespace {

// A black-and-white page stretched to twice its size and thresholded again keeps its black and
// white areas, in grey as in colour, and its resolution tag.
TEST(ScaleRaster, StretchesAPageAndKeepsWhatIsBlackAndWhite) {
    vlsane::Raster page = vlsane::makeRaster(8, 4, 1, 100); // white
    for (int y = 0; y < 4; ++y)
        page.rows[static_cast<size_t>(y) * page.rowBytes()] = 0x0F; // the left half black
    for (int bits : {8, 24}) {
        SCOPED_TRACE(bits);
        vlsane::Raster stretched = vlsane::scaleRaster(page, 16, 8);
        ASSERT_EQ(stretched.width, 16);
        ASSERT_EQ(stretched.height, 8);
        EXPECT_EQ(stretched.dpi, 100);
        stretched = vlsane::convertBits(stretched, bits);
        for (int y = 0; y < 8; ++y) {
            for (int x : {0, 1, 2, 5, 6})
                EXPECT_LT(stretched.grayAt(x, y), 128) << x << "," << y;
            for (int x : {9, 10, 13, 14, 15})
                EXPECT_GE(stretched.grayAt(x, y), 128) << x << "," << y;
        }
    }
    const vlsane::Raster same = vlsane::scaleRaster(vlsane::convertBits(page, 8), 8, 4);
    EXPECT_EQ(same.rows, vlsane::convertBits(page, 8).rows) << "the same size is a copy";
}

} // namespace
