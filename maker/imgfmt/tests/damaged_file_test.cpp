// Damaged, truncated and foreign files answer an error code; none crashes the library.
#include "ImgFmtTestSupport.h"

using namespace imgfmt_test;

namespace {

// Good files are made by the library's own save, then cut, overwritten or altered at chosen bytes,
// and loaded again through the one-call load and the page reader. The parameterised tests run once
// for each format in the table and share a fixture that makes the file and gathers the first
// error. The later tests use single files built for one purpose: text, an empty file, a folder, a
// zip with other names inside and a GIF with a huge frame. Beyond the code, they check that a
// refused call leaves its output pointer null.
struct DamageCase {
    const char* suffix;
    uint32_t pixelType;
    bool tailRepairable; // the format's reader may rebuild what a lost end held
};

// GoogleTest finds this by the argument's namespace and prints the suffix in its messages instead
// of the raw bytes of the struct.
void PrintTo(const DamageCase& c, std::ostream* out) {
    *out << c.suffix;
}

class DamagedFile : public ::testing::TestWithParam<DamageCase> {
protected:
    // A valid file of the format, as bytes.
    std::string validFile(const std::string& path) {
        Image image = makeImage(GetParam().pixelType, 120, 90, 256, 150);
        // EXPECT is needed here, since ASSERT returns without a value and this function returns a
        // string.
        EXPECT_EQ(VLImgFmt_SaveImage(image.get(), 0, nullptr, path.c_str()), 0);
        return readFile(path);
    }

    // Loads every page through every entry point; answers the first failure, 0 when all loaded.
    static int loadEverything(const std::string& path) {
        VLImage image = nullptr;
        int result = VLImgFmt_LoadImage(path.c_str(), 0, nullptr, 4, 1, &image);
        if (image) VLBase_DestroyImage(image);
        VLImgFmtReader reader = nullptr;
        const int opened = VLImgFmt_OpenImageReader(path.c_str(), 0, &reader);
        // An earlier failure of the one-call load takes precedence over the open's code.
        if (opened != 0) {
            EXPECT_EQ(reader, nullptr);
            return result ? result : opened;
        }
        uint32_t count = 0;
        VLImgFmt_GetImagePageCount(reader, &count);
        for (uint32_t page = 0; page < count; ++page) {
            VLImage loaded = nullptr;
            const int r = VLImgFmt_LoadImageFromReader(reader, page, nullptr, 0, 1, &loaded);
            if (loaded) VLBase_DestroyImage(loaded);
            // Only the first failure is kept, but the remaining pages are still loaded so that
            // each one meets the damage.
            if (r && !result) result = r;
        }
        VLImgFmt_CloseImageReader(reader);
        return result;
    }
};

TEST_P(DamagedFile, CutShortAnswersAnError) {
    const std::string path = testFolder() + "page" + GetParam().suffix;
    const std::string bytes = validFile(path);
    // For a file of 900 bytes the cuts keep 0, 8, 300, 600 and 870 bytes. Eight bytes are just a
    // PNG's signature with nothing behind it. The last size is an unsigned subtraction, so a file
    // must be longer than 30 bytes.
    for (size_t keep : {size_t(0), size_t(8), bytes.size() / 3, bytes.size() * 2 / 3, bytes.size() - 30}) {
        SCOPED_TRACE(keep);
        // Only the smallest loss is excused for a repairable format; the deeper cuts must fail
        // there too.
        if (GetParam().tailRepairable && keep == bytes.size() - 30) continue;
        writeFile(path, bytes.substr(0, keep));
        const int result = loadEverything(path);
        EXPECT_NE(result, 0);
        EXPECT_TRUE(result == 11 || result == 0x2001) << result;
    }
}

TEST_P(DamagedFile, OverwrittenBytesNeverCrash) {
    const std::string path = testFolder() + "page" + GetParam().suffix;
    const std::string bytes = validFile(path);
    // The fixed seed draws the same positions and values on each run for a file of the same
    // length, so a failing round can be repeated.
    uint32_t seed = 12345;
    for (int round = 0; round < 40; ++round) {
        // Each round starts from the good bytes, so damage does not pile up and at most 8 bytes
        // differ.
        std::string damaged = bytes;
        for (int i = 0; i < 8; ++i) {
            seed = seed * 1103515245 + 12345;
            // The unsigned product wraps, and the higher bits are used because the low ones of
            // such a generator repeat quickly. The first step turns 12345 into 0xD3DC167E: the
            // value is 0xD3 and the position 0xD3DC16 modulo the file's length.
            damaged[(seed >> 8) % damaged.size()] = char(seed >> 24);
        }
        writeFile(path, damaged);
        loadEverything(path); // an image or an error, either is fine; a crash is not
    }
    SUCCEED();
}

// The name function skips the suffix's dot, because test names may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Formats, DamagedFile,
                         ::testing::Values(DamageCase{".jpg", 4, false}, DamageCase{".png", 4, false},
                                           DamageCase{".bmp", 3, false}, DamageCase{".ppm", 4, false},
                                           DamageCase{".pgm", 2, false}, DamageCase{".pbm", 1, false},
                                           DamageCase{".tif", 4, false}, DamageCase{".gif", 2, false},
                                           // poppler rebuilds a lost cross-reference table and trailer
                                           DamageCase{".pdf", 4, true}, DamageCase{".ofd", 4, false}),
                         [](const auto& info) { return std::string(info.param.suffix + 1); });

TEST(ForeignFile, AnswersFileDataErrorOrMissingFile) {
    const std::string folder = testFolder();
    writeFile(folder + "text.jpg", "plain text that is not an image at all");
    writeFile(folder + "empty.png", "");
    const struct {
        std::string path;
        int expected;
    } cases[] = {
        {folder + "text.jpg", 11}, {folder + "empty.png", 11}, {folder + "absent.tif", 9}, {folder, 11}};
    // The last case is the folder itself: it exists, so the expected code is that of unreadable
    // data (11), not that of a missing file (9).
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        VLImage image = nullptr;
        EXPECT_EQ(VLImgFmt_LoadImage(c.path.c_str(), 0, nullptr, 0, 0, &image), c.expected);
        EXPECT_EQ(image, nullptr);
        VLImgFmtReader reader = nullptr;
        EXPECT_EQ(VLImgFmt_OpenImageReader(c.path.c_str(), 0, &reader), c.expected);
        EXPECT_EQ(reader, nullptr);
        VLImgFmtTiffReader tiff = nullptr;
        // The TIFF reader is held only to failing, not to a particular code.
        EXPECT_NE(VLImgFmt_OpenTiffReader(c.path.c_str(), &tiff), 0);
        EXPECT_EQ(tiff, nullptr);
    }
    VLImgFmtPdfReader pdf = nullptr;
    EXPECT_EQ(VLImgFmt_OpenPdfReader((folder + "absent.pdf").c_str(), &pdf), 9);
    EXPECT_EQ(VLImgFmt_OpenPdfReader((folder + "text.jpg").c_str(), &pdf), 11);
    EXPECT_EQ(pdf, nullptr);
}

TEST(ForeignFile, AZipThatIsNoOfdPackageIsNotReadable) {
    const std::string folder = testFolder();
    Image image = makeImage(4, 10, 10);
    ASSERT_EQ(VLImgFmt_SaveImage(image.get(), 0, nullptr, (folder + "a.ofd").c_str()), 0);
    // Rename the package's root part: still a zip, no longer an OFD package.
    std::string bytes = readFile(folder + "a.ofd");
    // A zip stores an entry's name in its local header and again in the central directory, so
    // every occurrence is replaced. The new name is also 7 bytes long, which keeps the stored
    // offsets and lengths valid.
    for (size_t at = bytes.find("OFD.xml"); at != std::string::npos; at = bytes.find("OFD.xml", at + 1))
        bytes.replace(at, 7, "XYZ.xml");
    writeFile(folder + "b.ofd", bytes);
    // The start value 99 shows that the 0 checked below was written by the call, which succeeds
    // even though it finds no known format.
    uint32_t type = 99;
    ASSERT_EQ(VLImgFmt_GetImgFmtTypeFromFileName((folder + "b.ofd").c_str(), &type), 0);
    EXPECT_EQ(type, 0u);
    VLImgFmtReader reader = nullptr;
    EXPECT_EQ(VLImgFmt_OpenImageReader((folder + "b.ofd").c_str(), 0, &reader), 11);
}

} // namespace

namespace {

TEST(ForeignFile, AGifFrameClaimingAGiantSizeAnswersFileDataError) {
    const std::string path = testFolder() + "giant.gif";
    Image image = makeImage(2, 16, 16);
    ASSERT_EQ(VLImgFmt_SaveImage(image.get(), 0, nullptr, path.c_str()), 0);
    std::string bytes = readFile(path);
    // The frame's descriptor: separator, left and top 0, then width and height.
    const size_t at = bytes.find(std::string("\x2C\0\0\0\0\x10\0\x10\0", 9));
    // The search string was given its length, 9, because it contains zero bytes. It holds 16 x 16
    // as two little-endian pairs, 10 00 each.
    ASSERT_NE(at, std::string::npos);
    // Low bytes go to offsets 5 and 7, high bytes to 6 and 8: 0xEA60 is 234 * 256 + 96 = 60000.
    // The frame now claims 3.6 billion pixels while its data still describes 256.
    bytes[at + 5] = bytes[at + 7] = char(0x60);
    bytes[at + 6] = bytes[at + 8] = char(0xEA); // 60000 x 60000
    writeFile(path, bytes);
    VLImage loaded = nullptr;
    EXPECT_EQ(VLImgFmt_LoadImage(path.c_str(), 0, nullptr, 0, 1, &loaded), 11);
    EXPECT_EQ(loaded, nullptr);
}

} // namespace
