// Files whose headers claim a huge page that their data does not hold, and files cut short: each is
// refused with the library's error while the process's memory stays in proportion to the data. A PDF
// page that claims a huge size is rendered within a scanner's largest page. The
// files are built here byte by byte from the formats' own rules. Every case runs in a child process
// of its own, whose peak resident memory (getrusage) no other case can raise.
#include "ImgFmtTestSupport.h"
#include "LibjpegWriter.h"
#include "SanitizerFactor.h"

#include <jpeglib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <functional>

using namespace imgfmt_test;

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kClaimedSide = 20000;                    // 400 M pixels: within the library's size limit
constexpr long kPeakLimitKb = 64 * 1024 * kSanitizerFactor; // "well under 100 MB" without sanitizer

void put16le(Bytes& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void put32le(Bytes& out, uint32_t v) {
    put16le(out, v & 0xFFFF);
    put16le(out, v >> 16);
}
void put32be(Bytes& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}

// PNG: signature, IHDR claiming the size, one IDAT holding a single filtered row start, IEND.
void pngChunk(Bytes& out, const char* type, const Bytes& data) {
    put32be(out, uint32_t(data.size()));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    put32be(out, uint32_t(crc32(0, typed.data(), uInt(typed.size()))));
}

Bytes lyingPng(uint8_t interlace) {
    Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    put32be(header, kClaimedSide);
    put32be(header, kClaimedSide);
    header.insert(header.end(), {8, 2, 0, 0, interlace}); // 8-bit RGB
    pngChunk(png, "IHDR", header);
    const Bytes raw{0, 10, 20, 30, 40, 50, 60}; // filter byte and two pixels
    Bytes packed(compressBound(uLong(raw.size())));
    uLongf packedSize = uLongf(packed.size());
    compress(packed.data(), &packedSize, raw.data(), uLong(raw.size()));
    packed.resize(packedSize);
    pngChunk(png, "IDAT", packed);
    pngChunk(png, "IEND", {});
    return png;
}

// TIFF, little-endian, one IFD of SHORT/LONG entries and one strip of 16 bytes.
struct TiffEntry {
    uint16_t tag;
    uint16_t type; // 3 SHORT, 4 LONG
    uint32_t value;
};

Bytes lyingTiff(uint16_t compression, uint16_t bitsPerSample, uint32_t stripByteCount) {
    std::vector<TiffEntry> entries = {
        {256, 4, kClaimedSide},   // ImageWidth
        {257, 4, kClaimedSide},   // ImageLength
        {258, 3, bitsPerSample},  // BitsPerSample
        {259, 3, compression},    // Compression
        {262, 3, 1},              // PhotometricInterpretation: black is zero
        {273, 4, 0},              // StripOffsets, set below
        {277, 3, 1},              // SamplesPerPixel
        {278, 4, kClaimedSide},   // RowsPerStrip: one strip
        {279, 4, stripByteCount}, // StripByteCounts
    };
    const uint32_t dataOffset = 8 + 2 + uint32_t(entries.size()) * 12 + 4;
    entries[5].value = dataOffset;
    Bytes tiff{'I', 'I', 42, 0};
    put32le(tiff, 8);
    put16le(tiff, uint16_t(entries.size()));
    for (const TiffEntry& e : entries) {
        put16le(tiff, e.tag);
        put16le(tiff, e.type);
        put32le(tiff, 1);
        if (e.type == 3) {
            put16le(tiff, e.value);
            put16le(tiff, 0);
        } else {
            put32le(tiff, e.value);
        }
    }
    put32le(tiff, 0); // no next IFD
    for (int i = 0; i < 16; ++i)
        tiff.push_back(uint8_t(0x80 + i));
    return tiff;
}

// GIF89a: a screen and one frame that claim the size, two colours, and LZW data for a few pixels.
Bytes lyingGif() {
    Bytes gif{'G', 'I', 'F', '8', '9', 'a'};
    put16le(gif, kClaimedSide);
    put16le(gif, kClaimedSide);
    gif.insert(gif.end(), {0x80, 0, 0, 0, 0, 0, 255, 255, 255}); // global table of two colours
    gif.push_back(',');
    put16le(gif, 0);
    put16le(gif, 0);
    put16le(gif, kClaimedSide);
    put16le(gif, kClaimedSide);
    gif.push_back(0);
    gif.insert(gif.end(), {2, 3, 0x84, 0x8F, 0x01, 0, ';'}); // code size 2, one block of data
    return gif;
}

// BMP, RLE8, two colours, whose data ends the bitmap at once.
Bytes lyingRleBmp() {
    Bytes bmp{'B', 'M'};
    put32le(bmp, 14 + 40 + 8 + 2);
    put32le(bmp, 0);
    put32le(bmp, 14 + 40 + 8);
    put32le(bmp, 40);
    put32le(bmp, kClaimedSide);
    put32le(bmp, kClaimedSide);
    put16le(bmp, 1);
    put16le(bmp, 8);
    put32le(bmp, 1); // BI_RLE8
    put32le(bmp, 2);
    put32le(bmp, 0);
    put32le(bmp, 0);
    put32le(bmp, 2);
    put32le(bmp, 0);
    bmp.insert(bmp.end(), {0, 0, 0, 0, 255, 255, 255, 0, 0, 1});
    return bmp;
}

Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// A JPEG of the given size with noisy content, baseline or progressive, from libjpeg's encoder.
Bytes realJpeg(uint32_t width, uint32_t height, bool progressive) {
    LibjpegSettings settings;
    settings.width = width;
    settings.height = height;
    settings.progressive = progressive;
    Bytes row(size_t(width) * 3);
    uint32_t seed = 12345;
    const std::string file = libjpegFile(settings, [&](uint32_t) {
        for (uint8_t& b : row)
            b = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
        return row.data();
    });
    return Bytes(file.begin(), file.end());
}

// The JPEG with its frame header (SOF0 or SOF2) claiming the size.
Bytes withClaimedSize(Bytes jpeg) {
    for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] != 0xFF || (jpeg[i + 1] != 0xC0 && jpeg[i + 1] != 0xC2)) continue;
        jpeg[i + 5] = uint8_t(kClaimedSide >> 8);
        jpeg[i + 6] = uint8_t(kClaimedSide);
        jpeg[i + 7] = uint8_t(kClaimedSide >> 8);
        jpeg[i + 8] = uint8_t(kClaimedSide);
        return jpeg;
    }
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

Bytes cutAt(Bytes bytes, double fraction) {
    bytes.resize(size_t(double(bytes.size()) * fraction));
    return bytes;
}

struct ChildOutcome {
    int result = -1;
    long peakKb = 0;
    // What the child saw of a page it loaded.
    uint32_t width = 0, height = 0, xDpi = 0, yDpi = 0;
    int32_t firstDarkRow = -1, lastDarkRow = -1, darkRows = 0; // of the middle column
};

// Runs body in a child process; its result, what it noted of the page and the child's peak resident
// memory.
ChildOutcome inChild(const std::function<int(ChildOutcome&)>& body) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        ChildOutcome outcome;
        outcome.result = body(outcome);
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        outcome.peakKb = usage.ru_maxrss;
        const bool written = ::write(pipeEnds[1], &outcome, sizeof outcome) == ssize_t(sizeof outcome);
        ::_exit(written ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    ChildOutcome outcome;
    const bool read = ::read(pipeEnds[0], &outcome, sizeof outcome) == ssize_t(sizeof outcome);
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(read && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child did not finish";
    return outcome;
}

// Every way the scanning application and the text-recognition worker read a page; the first failure.
int loadEveryWay(const std::string& path) {
    VLImage image = nullptr;
    int result = VLImgFmt_LoadImage(path.c_str(), 0, nullptr, 0, 1, &image);
    if (image) VLBase_DestroyImage(image);
    VLImgFmtReader reader = nullptr;
    if (VLImgFmt_OpenImageReader(path.c_str(), 0, &reader) == 0) {
        image = nullptr;
        const int loaded = VLImgFmt_LoadImageFromReader(reader, 0, nullptr, 4, 1, &image);
        if (image) VLBase_DestroyImage(image);
        VLImgFmt_CloseImageReader(reader);
        if (result == 0) result = loaded;
    }
    VLImgFmtTiffReader tiff = nullptr;
    if (VLImgFmt_OpenTiffReader(path.c_str(), &tiff) == 0) {
        image = nullptr;
        const int loaded = VLImgFmt_LoadImageFromTiffReader(tiff, 0, nullptr, 0, 1, &image);
        if (image) VLBase_DestroyImage(image);
        VLImgFmt_CloseTiffReader(tiff);
        if (result == 0) result = loaded;
    }
    return result;
}

struct ClaimCase {
    const char* name;
    const char* suffix;
    std::function<Bytes()> file;
};

void PrintTo(const ClaimCase& c, std::ostream* out) {
    *out << c.name;
}

class ClaimedSize : public ::testing::TestWithParam<ClaimCase> {};

TEST_P(ClaimedSize, IsRefusedWithTheLibrarysErrorAndMemoryInProportionToTheData) {
    const Bytes bytes = GetParam().file();
    const std::string path = testFolder() + "page" + GetParam().suffix;
    writeFile(path, std::string(bytes.begin(), bytes.end()));
    const ChildOutcome outcome = inChild([&](ChildOutcome&) { return loadEveryWay(path); });
    EXPECT_EQ(outcome.result, 11) << bytes.size() << " bytes";
    EXPECT_GT(outcome.peakKb, 0);
    EXPECT_LT(outcome.peakKb, kPeakLimitKb) << "peak resident memory " << outcome.peakKb / 1024 << " MB";
}

INSTANTIATE_TEST_SUITE_P(
    Files, ClaimedSize,
    ::testing::Values(
        ClaimCase{"Png", ".png", [] { return lyingPng(0); }},
        ClaimCase{"InterlacedPng", ".png", [] { return lyingPng(1); }},
        ClaimCase{"TiffUncompressedStripClaimingThePage", ".tif",
                  [] { return lyingTiff(1, 8, kClaimedSide * kClaimedSide); }},
        ClaimCase{"TiffUncompressedStripOf16Bytes", ".tif", [] { return lyingTiff(1, 8, 16); }},
        ClaimCase{"TiffLzwStrip", ".tif", [] { return lyingTiff(5, 8, 16); }},
        ClaimCase{"Tiff16BitThroughTheRgbaReader", ".tif", [] { return lyingTiff(1, 16, 16); }},
        ClaimCase{"BaselineJpeg", ".jpg", [] { return withClaimedSize(realJpeg(64, 64, false)); }},
        ClaimCase{"ProgressiveJpeg", ".jpg", [] { return withClaimedSize(realJpeg(64, 64, true)); }},
        ClaimCase{"BaselineJpegCutShort", ".jpg", [] { return cutAt(realJpeg(3000, 3000, false), 0.3); }},
        ClaimCase{"ProgressiveJpegCutShort", ".jpg", [] { return cutAt(realJpeg(3000, 3000, true), 0.3); }},
        ClaimCase{"Gif", ".gif", lyingGif}, ClaimCase{"RunLengthBmp", ".bmp", lyingRleBmp},
        ClaimCase{"PlainPgm", ".pgm", [] { return text("P2\n20000 20000\n255\n0 1 2 3\n"); }},
        ClaimCase{"BinaryPpm", ".ppm", [] { return text("P6\n20000 20000\n255\n0123456789"); }}),
    [](const ::testing::TestParamInfo<ClaimCase>& info) { return std::string(info.param.name); });

// A PDF page may claim any size; rendered at the readers' 200 dpi this one would be 19444 pixels a side
// (over a gigabyte). It is rendered within the largest page a scanner makes (A3 at 600 dpi, about
// 70 megapixels) at a lower, whole resolution the image states, once into the page's own memory.
struct HugePdfCase {
    const char* name;
    int (*load)(const std::string& path, VLImage* image);
};

void PrintTo(const HugePdfCase& c, std::ostream* out) {
    *out << c.name;
}

class HugePdfPage : public ::testing::TestWithParam<HugePdfCase> {};

// The page image is 205 MB; with the rendering of a stripe the peak stays below 400 MB, which a second
// full copy of the page would pass.
constexpr long kHugePdfPeakLimitKb = 400 * 1024 * kSanitizerFactor;

TEST_P(HugePdfPage, IsRenderedWithinAScannersLargestPageAtALowerResolution) {
    const std::string path = testFolder() + "huge.pdf";
    writeFile(path, hugePagePdf());
    const ChildOutcome outcome = inChild([&](ChildOutcome& seen) {
        VLImage raw = nullptr;
        const int result = GetParam().load(path, &raw);
        if (result != 0) return result;
        Image page(raw);
        const VLImageInfo info = infoOf(page.get());
        seen.width = info.width;
        seen.height = info.height;
        VLBase_GetImageDpi(page.get(), &seen.xDpi, &seen.yDpi);
        for (uint32_t y = 0; y < info.height; ++y) {
            if (greyAt(page.get(), info.width / 2, y) >= 128) continue;
            if (seen.firstDarkRow < 0) seen.firstDarkRow = int32_t(y);
            seen.lastDarkRow = int32_t(y);
            ++seen.darkRows;
        }
        return 0;
    });
    ASSERT_EQ(outcome.result, 0);
    EXPECT_LT(outcome.peakKb, kHugePdfPeakLimitKb)
        << "peak resident memory " << outcome.peakKb / 1024 << " MB";
    // 200 dpi lowered to 85: 7000 pt are 8264 pixels, 68.3 megapixels.
    EXPECT_EQ(outcome.width, 8264u);
    EXPECT_EQ(outcome.height, 8264u);
    EXPECT_EQ(outcome.xDpi, 85u);
    EXPECT_EQ(outcome.yDpi, 85u);
    // The band, 3000 to 4000 pt below the top, is rows 3542 to 4722, dark without a gap where the
    // page's stripes meet.
    EXPECT_NEAR(outcome.firstDarkRow, 3542, 1);
    EXPECT_NEAR(outcome.lastDarkRow, 4722, 1);
    EXPECT_EQ(outcome.darkRows, outcome.lastDarkRow - outcome.firstDarkRow + 1);
}

INSTANTIATE_TEST_SUITE_P(Readers, HugePdfPage,
                         ::testing::Values(
                             // The worker's and the thumbnails' reader, at its 200 dpi.
                             HugePdfCase{"AnyFileReader",
                                         [](const std::string& path, VLImage* image) {
                                             return VLImgFmt_LoadImage(path.c_str(), 0, nullptr, 0, 1, image);
                                         }},
                             // The scanning application's page, asked at 200 dpi.
                             HugePdfCase{"PdfReaderAt200Dpi",
                                         [](const std::string& path, VLImage* image) {
                                             VLImgFmtPdfReader reader = nullptr;
                                             int result = VLImgFmt_OpenPdfReader(path.c_str(), &reader);
                                             if (result != 0) return result;
                                             result = VLImgFmt_LoadImageFromPdfReader(
                                                 reader, 0, 200.0f / 72, 200.0f / 72, 0, 1, image);
                                             VLImgFmt_ClosePdfReader(reader);
                                             return result;
                                         }}),
                         [](const ::testing::TestParamInfo<HugePdfCase>& info) {
                             return std::string(info.param.name);
                         });

// The same readers still give a page whose data is all there, through the same rows.
TEST(ClaimedSize, AWholeFileOfTheSameFormatsStillLoads) {
    const std::string folder = testFolder();
    const Bytes jpeg = realJpeg(300, 200, true);
    writeFile(folder + "whole.jpg", std::string(jpeg.begin(), jpeg.end()));
    VLImage image = nullptr;
    ASSERT_EQ(VLImgFmt_LoadImage((folder + "whole.jpg").c_str(), 0, nullptr, 0, 1, &image), 0);
    VLImageInfo info{};
    VLBase_GetImageInfo(image, &info);
    EXPECT_EQ(info.width, 300u);
    EXPECT_EQ(info.height, 200u);
    VLBase_DestroyImage(image);
}

} // namespace
