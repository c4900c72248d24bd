// Pages kept apart until their file is put together, each encoded once: a document made from kept
// pages shows what one written page by page shows; a kept page cut short or damaged is refused; a TIFF
// that is its own journal keeps every whole page whatever byte its writer was stopped at.
#include "ImgFmtTestSupport.h"
#include "independent_readers.h"

#include <fcntl.h>
#include <unistd.h>

using namespace imgfmt_test;

namespace {

// Pages told apart by size and kind, at 200 dpi so PDF pages render at their own size.
const uint32_t kSizes[][2] = {{64, 40}, {48, 80}, {96, 24}};
const uint32_t kTypes[] = {3, 1, 2};

struct KeptFormat {
    const char* suffix;
    uint32_t fileType;
};

void PrintTo(const KeptFormat& format, std::ostream* out) {
    *out << format.suffix;
}

class KeptPages : public ::testing::TestWithParam<KeptFormat> {};

// The same three pages written straight and put together from kept pages read back alike, page by
// page; no page file is written over a file that is there.
TEST_P(KeptPages, ADocumentOfKeptPagesShowsWhatOneWrittenStraightShows) {
    const std::string folder = testFolder();
    const KeptFormat format = GetParam();
    const std::string straight = folder + "straight" + format.suffix;
    const std::string kept = folder + "kept" + format.suffix;
    VLImgFmtWriter direct = nullptr, assembled = nullptr;
    ASSERT_EQ(VLImgFmt_OpenImageWriter(straight.c_str(), 0, &direct), 0);
    ASSERT_EQ(VLImgFmt_OpenImageWriter(kept.c_str(), 0, &assembled), 0);
    const VLImgFmtSaveInfo info{75, 0, 0};
    for (int i = 0; i < 3; ++i) {
        Image page = makeImage(kTypes[i], kSizes[i][0], kSizes[i][1], 256, 200);
        ASSERT_EQ(VLImgFmt_SaveImageToWriter(direct, page.get(), &info), 0);
        const std::string pageFile = folder + "page-" + std::to_string(i);
        ASSERT_EQ(VLImgFmt_SaveEncodedPage(page.get(), format.fileType, &info, pageFile.c_str()), 0);
        EXPECT_EQ(VLImgFmt_CheckEncodedPage(pageFile.c_str()), 0);
        ASSERT_EQ(VLImgFmt_SaveEncodedPageToWriter(assembled, pageFile.c_str()), 0);
    }
    ASSERT_EQ(VLImgFmt_CloseImageWriter(direct), 0);
    ASSERT_EQ(VLImgFmt_CloseImageWriter(assembled), 0);
    ASSERT_EQ(pageCountOf(kept), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        Image expected = load(straight, 0, i), actual = load(kept, 0, i);
        ASSERT_TRUE(expected && actual) << "page " << i;
        expectSamePixels(expected.get(), actual.get());
    }
}

TEST_P(KeptPages, APageFileIsNeverWrittenOverAFileThatIsThere) {
    const std::string path = testFolder() + "page-1";
    writeFile(path, "the user's own bytes");
    Image page = makeImage(2, 32, 32, 256, 200);
    EXPECT_NE(VLImgFmt_SaveEncodedPage(page.get(), GetParam().fileType, nullptr, path.c_str()), 0);
    EXPECT_EQ(readFile(path), "the user's own bytes");
}

INSTANTIATE_TEST_SUITE_P(Formats, KeptPages,
                         ::testing::Values(KeptFormat{".pdf", VLIMGFMT_TYPE_PDF},
                                           KeptFormat{".ofd", VLIMGFMT_TYPE_OFD},
                                           KeptFormat{".gif", VLIMGFMT_TYPE_GIF}),
                         [](const auto& info) { return std::string(info.param.suffix + 1); });

// A kept page cut short anywhere, or with one byte changed, is told from a whole one and never goes
// into a document; a missing one is told as missing.
TEST(KeptPage, ACutOrDamagedPageIsRefused) {
    const std::string folder = testFolder();
    const std::string whole = folder + "whole";
    Image page = makeImage(4, 40, 30, 256, 200);
    ASSERT_EQ(VLImgFmt_SaveEncodedPage(page.get(), VLIMGFMT_TYPE_PDF, nullptr, whole.c_str()), 0);
    const std::string bytes = readFile(whole);
    ASSERT_GT(bytes.size(), 64u);
    struct Damaged {
        const char* what;
        std::string bytes;
    };
    std::string flipped = bytes;
    flipped[bytes.size() / 2] = char(flipped[bytes.size() / 2] ^ 0x10);
    std::string flippedHeader = bytes;
    flippedHeader[9] = char(flippedHeader[9] ^ 0x01);
    const std::vector<Damaged> cases = {{"empty", ""},
                                        {"header cut", bytes.substr(0, 20)},
                                        {"header only", bytes.substr(0, 40)},
                                        {"payload cut", bytes.substr(0, bytes.size() / 2)},
                                        {"last byte missing", bytes.substr(0, bytes.size() - 1)},
                                        {"a byte too many", bytes + '\0'},
                                        {"payload byte changed", flipped},
                                        {"header byte changed", flippedHeader}};
    for (const Damaged& damaged : cases) {
        const std::string path = folder + "damaged";
        writeFile(path, damaged.bytes);
        EXPECT_EQ(VLImgFmt_CheckEncodedPage(path.c_str()), 11) << damaged.what;
        VLImgFmtWriter writer = nullptr;
        ASSERT_EQ(VLImgFmt_OpenImageWriter((folder + "out.pdf").c_str(), 0, &writer), 0);
        EXPECT_EQ(VLImgFmt_SaveEncodedPageToWriter(writer, path.c_str()), 11) << damaged.what;
        VLImgFmt_DiscardImageWriter(writer);
    }
    EXPECT_EQ(VLImgFmt_CheckEncodedPage((folder + "missing").c_str()), 9);
    EXPECT_EQ(VLImgFmt_CheckEncodedPage(whole.c_str()), 0);
    // A page kept for another format is refused by a writer that cannot embed it as it is.
    VLImgFmtWriter tiff = nullptr;
    ASSERT_EQ(VLImgFmt_OpenImageWriter((folder + "out.tif").c_str(), 0, &tiff), 0);
    EXPECT_EQ(VLImgFmt_SaveEncodedPageToWriter(tiff, whole.c_str()), VLIMGFMT_FORMAT_ERROR);
    VLImgFmt_DiscardImageWriter(tiff);
}

// The pages of a TIFF journal, of three kinds, and the journal's size after each.
struct TiffJournal {
    std::string path;
    std::vector<Image> pages;
    std::vector<off_t> sizes;
};

// Colour, grey (LZW, whose damaged data the decoder tells) and black-and-white.
const uint32_t kJournalTypes[] = {3, 2, 1};

TiffJournal writeTiffJournal(const std::string& path) {
    TiffJournal journal{path, {}, {}};
    VLImgFmtWriter writer = nullptr;
    EXPECT_EQ(VLImgFmt_OpenTiffJournalWriter(path.c_str(), &writer), 0);
    for (int i = 0; i < 3; ++i) {
        const uint32_t type = kJournalTypes[i];
        journal.pages.push_back(makeImage(type, kSizes[i][0] * 4, kSizes[i][1] * 4, 256, 200));
        const VLImgFmtSaveInfo info{0, type == 1 ? 4u : 5u, 0};
        EXPECT_EQ(VLImgFmt_SaveImageToWriter(writer, journal.pages.back().get(), &info), 0);
        struct stat st {};
        ::stat(path.c_str(), &st);
        journal.sizes.push_back(st.st_size);
    }
    // Left as a killed writer leaves it: no close.
    VLImgFmt_DiscardImageWriter(writer);
    return journal;
}

// The writer of a TIFF journal stopped at any byte of its last page (the file cut there, as a
// killed process leaves it): completing it keeps the whole pages, pixel for pixel, names the page
// that was being written, and leaves a file every reader reads; a journal whose writer ended after a
// page keeps them all. An existing file is never taken as a journal.
TEST(TiffJournal, ItsWholePagesSurviveAWriterStoppedAtAnyByte) {
    const std::string folder = testFolder();
    writeFile(folder + "taken.tif", "the user's file");
    VLImgFmtWriter none = nullptr;
    EXPECT_NE(VLImgFmt_OpenTiffJournalWriter((folder + "taken.tif").c_str(), &none), 0);
    EXPECT_EQ(readFile(folder + "taken.tif"), "the user's file");

    const TiffJournal journal = writeTiffJournal(folder + "journal.tif");
    const std::string bytes = readFile(journal.path);
    ASSERT_EQ(off_t(bytes.size()), journal.sizes[2]);
    struct Cut {
        off_t at;
        uint32_t pages;
        std::vector<uint32_t> lost;
    };
    const off_t third = journal.sizes[2] - journal.sizes[1];
    // Cut inside the last page's pixels, at its first byte, right after the page before (whose link
    // to it was written first), inside the second page, and inside the file's first page.
    const std::vector<Cut> cuts = {{journal.sizes[2], 3, {}},      {journal.sizes[1] + third / 4, 2, {2}},
                                   {journal.sizes[1] + 1, 2, {2}}, {journal.sizes[1], 2, {2}},
                                   {journal.sizes[0] + 5, 1, {1}}, {12, 0, {0}}};
    for (const Cut& cut : cuts) {
        const std::string path = folder + "cut.tif";
        writeFile(path, bytes.substr(0, size_t(cut.at)));
        uint32_t pages = 99, lostCount = 99;
        uint32_t lost[4] = {};
        ASSERT_EQ(VLImgFmt_CompleteTiffJournal(path.c_str(), &pages, lost, 4, &lostCount), 0) << cut.at;
        EXPECT_EQ(pages, cut.pages) << "cut at " << cut.at;
        EXPECT_EQ(std::vector<uint32_t>(lost, lost + std::min(lostCount, 4u)), cut.lost)
            << "cut at " << cut.at;
        if (cut.pages == 0) continue;
        EXPECT_EQ(vl::testing::tiffPages(path), int(cut.pages)) << "cut at " << cut.at;
        ASSERT_EQ(pageCountOf(path), cut.pages) << "cut at " << cut.at;
        for (uint32_t i = 0; i < cut.pages; ++i) {
            Image page = load(path, kJournalTypes[i], i);
            ASSERT_TRUE(page) << "cut at " << cut.at << ", page " << i;
            expectSamePixels(journal.pages[i].get(), page.get());
        }
    }
    EXPECT_EQ(VLImgFmt_CompleteTiffJournal((folder + "missing.tif").c_str(), nullptr, nullptr, 0, nullptr),
              3);
    uint32_t pages = 0, lostCount = 0;
    EXPECT_EQ(VLImgFmt_CompleteTiffJournal((folder + "missing.tif").c_str(), &pages, nullptr, 0, &lostCount),
              9);
}

// A damaged page between whole ones goes alone: the pages after it stay, in order.
TEST(TiffJournal, ADamagedPageBetweenWholeOnesGoesAlone) {
    const std::string folder = testFolder();
    const TiffJournal journal = writeTiffJournal(folder + "journal.tif");
    // The second page's pixel data begins right after the first page's end: overwrite it.
    std::string bytes = readFile(journal.path);
    for (off_t at = journal.sizes[0]; at < journal.sizes[0] + 24; ++at)
        bytes[size_t(at)] = char(0xFF);
    writeFile(journal.path, bytes);
    uint32_t pages = 0, lostCount = 0;
    uint32_t lost[4] = {};
    ASSERT_EQ(VLImgFmt_CompleteTiffJournal(journal.path.c_str(), &pages, lost, 4, &lostCount), 0);
    ASSERT_EQ(lostCount, 1u);
    EXPECT_EQ(lost[0], 1u);
    EXPECT_EQ(pages, 2u);
    ASSERT_EQ(pageCountOf(journal.path), 2u);
    expectSamePixels(journal.pages[0].get(), load(journal.path, kJournalTypes[0], 0).get());
    expectSamePixels(journal.pages[2].get(), load(journal.path, kJournalTypes[2], 1).get());
    EXPECT_EQ(vl::testing::tiffPages(journal.path), 2);
}

} // namespace
