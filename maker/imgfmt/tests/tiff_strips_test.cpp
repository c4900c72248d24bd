// The strips of every TIFF the library writes (the TIFF writer, the generic writer, a journal, a
// single-page save): tens to hundreds of KB of rows each, so that LZW does not start its table anew
// every row, and every page read back equal by tiffinfo (a reader of its own) and by ours.
#include "ImgFmtTestSupport.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

using namespace imgfmt_test;

namespace {

// What tiffinfo -s -d tells of one directory: its size, rows per strip, how many strips, and the
// decoded bytes of every row.
struct ListedPage {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t rowsPerStrip = 0;
    uint32_t strips = 0;
    std::vector<uint8_t> rows;
};

// Runs tiffinfo on the file; *errors receives what it wrote on its error stream and *status its exit
// status.
std::vector<ListedPage> listedByTiffinfo(const std::string& path, std::string* errors, int* status) {
    const std::string errorFile = path + ".errors";
    const std::string command = "tiffinfo -s -d '" + path + "' 2>'" + errorFile + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    if (pipe) {
        char buffer[65536];
        for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            output.append(buffer, got);
        *status = ::pclose(pipe);
    } else {
        *status = -1;
    }
    *errors = readFile(errorFile);
    std::remove(errorFile.c_str());

    std::vector<ListedPage> pages;
    std::istringstream lines(output);
    bool inData = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("TIFF Directory at offset", 0) == 0) {
            pages.emplace_back();
            inData = false;
            continue;
        }
        if (pages.empty()) continue;
        ListedPage& page = pages.back();
        const auto startsWith = [&line](const char* prefix) { return line.rfind(prefix, 0) == 0; };
        unsigned a = 0, b = 0;
        if (startsWith("  Image Width:") &&
            std::sscanf(line.c_str(), "  Image Width: %u Image Length: %u", &a, &b) == 2) {
            page.width = a;
            page.height = b;
        } else if (startsWith("  Rows/Strip:") && std::sscanf(line.c_str(), "  Rows/Strip: %u", &a) == 1) {
            page.rowsPerStrip = a;
        } else if (line.size() > 9 && line.compare(line.size() - 8, 8, " Strips:") == 0 &&
                   std::sscanf(line.c_str(), "  %u", &a) == 1) {
            page.strips = a;
        } else if (line.rfind("Strip ", 0) == 0) {
            inData = true;
        } else if (inData && !line.empty() && line[0] == ' ' && std::isxdigit(uint8_t(line[1]))) {
            std::istringstream bytes(line);
            for (unsigned value; bytes >> std::hex >> value;)
                page.rows.push_back(uint8_t(value));
        } else if (!line.empty()) { // an empty line parts the rows of a strip
            inData = false;
        }
    }
    return pages;
}

// The rows of the image as a TIFF stores them: BGR as RGB, black-and-white under Group 4 with a set
// bit for black.
std::vector<uint8_t> storedRows(VLImage image, bool group4) {
    const VLImageInfo info = infoOf(image);
    std::vector<uint8_t> stored;
    for (uint32_t y = 0; y < info.height; ++y) {
        std::vector<uint8_t> row = rowOf(image, y);
        if (info.type == VLBASE_IMGTYPE_BGR)
            for (size_t x = 0; x + 2 < row.size(); x += 3)
                std::swap(row[x], row[x + 2]);
        if (group4)
            for (uint8_t& byte : row)
                byte = uint8_t(~byte);
        stored.insert(stored.end(), row.begin(), row.end());
    }
    return stored;
}

enum class Road { TiffWriter, ImageWriter, Journal, SingleSave };

struct StripCase {
    const char* name;
    Road road;
    uint32_t type;
    uint32_t compression; // VLIMGFMT_TIFF_*
    uint32_t width, height;
};

void PrintTo(const StripCase& c, std::ostream* out) {
    *out << c.name;
}

// Writes the pages by the case's road; answers false when a call failed.
bool writeTiff(const StripCase& c, const std::string& path, const std::vector<Image>& pages) {
    const VLImgFmtSaveInfo saveInfo{0, c.compression, 80};
    switch (c.road) {
    case Road::TiffWriter: {
        VLImgFmtTiffWriter writer = nullptr;
        if (VLImgFmt_OpenTiffWriter(path.c_str(), &writer) != 0) return false;
        const VLImgFmtTiffSaveInfo info{c.compression, 80, 2, 0, 300.0f, 300.0f};
        bool ok = true;
        for (const Image& page : pages)
            ok = VLImgFmt_SaveImageToTiffWriter(writer, page.get(), &info) == 0 && ok;
        return VLImgFmt_CloseTiffWriter(writer) == 0 && ok;
    }
    case Road::ImageWriter:
    case Road::Journal: {
        VLImgFmtWriter writer = nullptr;
        const int opened = c.road == Road::Journal
                               ? VLImgFmt_OpenTiffJournalWriter(path.c_str(), &writer)
                               : VLImgFmt_OpenImageWriter(path.c_str(), VLIMGFMT_TYPE_TIFF, &writer);
        if (opened != 0) return false;
        bool ok = true;
        for (const Image& page : pages)
            ok = VLImgFmt_SaveImageToWriter(writer, page.get(), &saveInfo) == 0 && ok;
        return VLImgFmt_CloseImageWriter(writer) == 0 && ok;
    }
    case Road::SingleSave:
        return pages.size() == 1 &&
               VLImgFmt_SaveImage(pages[0].get(), VLIMGFMT_TYPE_TIFF, &saveInfo, path.c_str()) == 0;
    }
    return false;
}

class TiffStrips : public ::testing::TestWithParam<StripCase> {};

TEST_P(TiffStrips, HoldTensToHundredsOfKbAndEveryPageReadsBackEqual) {
    const StripCase& c = GetParam();
    const std::string path = testFolder() + "pages.tif";
    const bool group4 = c.compression == VLIMGFMT_TIFF_CCITT_G4;
    const bool lossy = c.compression == VLIMGFMT_TIFF_JPEG;
    const auto make = [&](uint32_t width, uint32_t height) {
        return lossy ? makeGradient(c.type, width, height) : makeImage(c.type, width, height, 256, 300);
    };
    std::vector<Image> pages;
    pages.push_back(make(c.width, c.height));
    // A second, smaller page: each directory has strips of its own size.
    if (c.road != Road::SingleSave) pages.push_back(make(640, 90));
    ASSERT_TRUE(writeTiff(c, path, pages));

    std::string errors;
    int status = 0;
    const std::vector<ListedPage> listed = listedByTiffinfo(path, &errors, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(errors, "");
    ASSERT_EQ(listed.size(), pages.size());
    for (size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p));
        const VLImageInfo info = infoOf(pages[p].get());
        const ListedPage& page = listed[p];
        EXPECT_EQ(page.width, info.width);
        EXPECT_EQ(page.height, info.height);
        ASSERT_GE(page.rowsPerStrip, 1u);
        EXPECT_EQ(page.strips, (info.height + page.rowsPerStrip - 1) / page.rowsPerStrip);
        const size_t rowBytes = rowOf(pages[p].get(), 0).size();
        const size_t stripBytes = rowBytes * std::min(page.rowsPerStrip, info.height);
        if (group4) {
            EXPECT_EQ(page.strips, 1u); // Group 4 codes each row against the one above
        } else if (rowBytes * info.height <= (size_t(32) << 10)) {
            EXPECT_EQ(page.strips, 1u) << "a small page is one strip";
        } else {
            EXPECT_GE(stripBytes, size_t(32) << 10) << page.rowsPerStrip << " rows per strip";
            EXPECT_LE(stripBytes, size_t(512) << 10) << page.rowsPerStrip << " rows per strip";
        }
        if (!lossy) {
            const std::vector<uint8_t> stored = storedRows(pages[p].get(), group4);
            ASSERT_EQ(page.rows.size(), stored.size());
            EXPECT_TRUE(page.rows == stored)
                << "as tiffinfo decodes it: first difference at byte "
                << std::distance(stored.begin(),
                                 std::mismatch(stored.begin(), stored.end(), page.rows.begin()).first);
        }

        const Image loaded = load(path, info.type, uint32_t(p));
        ASSERT_TRUE(loaded);
        if (lossy)
            EXPECT_GT(psnr(pages[p].get(), loaded.get()), 30.0);
        else
            expectSamePixels(pages[p].get(), loaded.get());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Roads, TiffStrips,
    ::testing::Values(
        // A scanned colour page's width, as export and save write it.
        StripCase{"ColourLzwByTheTiffWriter", Road::TiffWriter, VLBASE_IMGTYPE_BGR, VLIMGFMT_TIFF_LZW, 2480,
                  150},
        StripCase{"RgbUncompressedByTheImageWriter", Road::ImageWriter, VLBASE_IMGTYPE_RGB,
                  VLIMGFMT_TIFF_NONE, 1240, 300},
        StripCase{"GreyLzwInAJournal", Road::Journal, VLBASE_IMGTYPE_GRAY, VLIMGFMT_TIFF_LZW, 3000, 200},
        StripCase{"ColourJpegInAJournal", Road::Journal, VLBASE_IMGTYPE_RGB, VLIMGFMT_TIFF_JPEG, 1240, 300},
        StripCase{"BlackAndWhiteGroup4Saved", Road::SingleSave, VLBASE_IMGTYPE_BINARY, VLIMGFMT_TIFF_CCITT_G4,
                  2480, 300},
        StripCase{"BlackAndWhiteLzwByTheTiffWriter", Road::TiffWriter, VLBASE_IMGTYPE_BINARY,
                  VLIMGFMT_TIFF_LZW, 2480, 3508},
        // Rows of about a strip's share each: a strip of one row.
        StripCase{"WideRowsSaved", Road::SingleSave, VLBASE_IMGTYPE_RGB, VLIMGFMT_TIFF_LZW, 60000, 6}),
    [](const ::testing::TestParamInfo<StripCase>& info) { return std::string(info.param.name); });

} // namespace
