// Multi-page PDF, OFD and GIF files that are their own journals: after every page the file is whole,
// as readers written by others see it (poppler's pdfinfo and qpdf --check for PDF, Info-ZIP's unzip
// -t for the OFD's package, ImageMagick's identify for GIF); a writer stopped at any byte (the file cut
// there, as a killed process leaves it) is completed to its whole pages, the black-and-white ones black on
// white as they were; a page that fails on a full disk leaves the pages before it whole; no file that is
// there is ever taken as a journal.
#include "ImgFmtTestSupport.h"
#include "independent_readers.h"

#include <small_file_system.h>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

using namespace imgfmt_test;
using vl::testing::commandOutput;
using vl::testing::gifFrames;
using vl::testing::pdfPages;

namespace {

struct JournalFormat {
    const char* suffix;
    uint32_t fileType;
};

void PrintTo(const JournalFormat& format, std::ostream* out) {
    *out << format.suffix;
}

// The pages readers of others find: for a PDF pdfinfo's count, once qpdf --check finds nothing wrong
// (no warning either: a reader that has to mend the file does not count); for a GIF the frames
// identify lists. -1 when a reader refuses the file.
int independentPages(const std::string& path) {
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".gif") == 0) return gifFrames(path);
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".ofd") == 0) {
        // The package's every entry whole for unzip; the pages are the library's count.
        int status = 0;
        commandOutput("unzip -tq '" + path + "'", &status);
        return status != 0 ? -1 : int(pageCountOf(path));
    }
    return pdfPages(path);
}

// The canvas identify finds for a GIF ("width height" of its first frame).
std::string gifCanvas(const std::string& path) {
    int status = 0;
    const std::string frames = commandOutput("identify -format '%W %H\\n' '" + path + "'", &status);
    return frames.substr(0, frames.find('\n'));
}

// Three pages of three kinds (colour, black-and-white, grey) and sizes, at 200 dpi, and the file as it
// stood after each.
struct WrittenJournal {
    std::vector<Image> pages;
    std::vector<std::string> states;
};

constexpr uint32_t kTypes[] = {3, 1, 2};
constexpr uint32_t kSizes[][2] = {{160, 100}, {200, 240}, {120, 90}};

// A page of the type at 200 dpi that survives the format's own coding and a reader's rendering: a
// smooth picture for grey and colour, squares of 16 pixels for black-and-white.
Image makeJournalPage(uint32_t type, uint32_t width, uint32_t height) {
    Image page = type == 1 ? makeImage(1, width, height) : makeGradient(type, width, height);
    if (type == 1) {
        uint8_t* data = nullptr;
        VLBase_GetImageData(page.get(), &data);
        const VLImageInfo info = infoOf(page.get());
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                uint8_t& byte = data[size_t(y) * info.widthStep + x / 8];
                const uint8_t bit = uint8_t(0x80 >> (x % 8));
                byte = (x / 16 + y / 16) % 2 ? uint8_t(byte | bit) : uint8_t(byte & ~bit);
            }
    }
    VLBase_SetImageDpi(page.get(), 200, 200);
    return page;
}

// The share of a black-and-white page's pixels that a loaded page shows alike (a reader that renders
// a page may move its edges by a pixel, one in 16 of these pixels; black and white turned over shows
// almost none alike).
double alike(VLImage expected, VLImage actual) {
    const VLImageInfo a = infoOf(expected), b = infoOf(actual);
    if (a.width != b.width || a.height != b.height || a.type != 1 || b.type != 1) return 0;
    size_t same = 0;
    for (uint32_t y = 0; y < a.height; ++y) {
        const auto ra = rowOf(expected, y), rb = rowOf(actual, y);
        for (uint32_t x = 0; x < a.width; ++x)
            same += ((ra[x / 8] ^ rb[x / 8]) & (0x80 >> (x % 8))) == 0;
    }
    return double(same) / (double(a.width) * a.height);
}

WrittenJournal writeJournal(const std::string& path, uint32_t fileType) {
    WrittenJournal journal;
    ::unlink(path.c_str()); // left by an earlier run of the test
    VLImgFmtWriter writer = nullptr;
    EXPECT_EQ(VLImgFmt_OpenJournalWriter(path.c_str(), fileType, &writer), 0);
    if (!writer) return journal;
    for (int i = 0; i < 3; ++i) {
        journal.pages.push_back(makeJournalPage(kTypes[i], kSizes[i][0], kSizes[i][1]));
        const VLImgFmtSaveInfo info{85, 0, 0};
        EXPECT_EQ(VLImgFmt_SaveImageToWriter(writer, journal.pages.back().get(), &info), 0);
        journal.states.push_back(readFile(path));
    }
    // Left as a killed writer leaves it: no close.
    VLImgFmt_DiscardImageWriter(writer);
    return journal;
}

// The bytes after a whole file's pages that the next page writes over: a GIF's trailer, an OFD's
// central directory and its end record (whose size that record states).
size_t trailerLength(const std::string& file, uint32_t fileType) {
    if (fileType == VLIMGFMT_TYPE_GIF) return 1;
    if (fileType != VLIMGFMT_TYPE_OFD || file.size() < 22) return 0;
    const auto* end = reinterpret_cast<const uint8_t*>(file.data() + file.size() - 22);
    return 22 + (size_t(end[12]) | size_t(end[13]) << 8 | size_t(end[14]) << 16 | size_t(end[15]) << 24);
}

class DocumentJournal : public ::testing::TestWithParam<JournalFormat> {
protected:
    std::string journalPath(const std::string& folder, const char* name) const {
        return folder + name + "." + GetParam().suffix;
    }
};

// Every state of the file is a whole file of the pages so far, the black-and-white page lossless;
// the close syncs it as it stands. A file that is there is never written as a journal.
TEST_P(DocumentJournal, AfterEveryPageTheFileIsWhole) {
    const std::string folder = testFolder();
    const std::string taken = journalPath(folder, "taken");
    writeFile(taken, "the user's file");
    VLImgFmtWriter none = nullptr;
    EXPECT_EQ(VLImgFmt_OpenJournalWriter(taken.c_str(), GetParam().fileType, &none), 4);
    EXPECT_EQ(readFile(taken), "the user's file");

    const std::string path = journalPath(folder, "journal");
    const WrittenJournal journal = writeJournal(path, GetParam().fileType);
    ASSERT_EQ(journal.states.size(), 3u);
    const bool gif = GetParam().fileType == VLIMGFMT_TYPE_GIF;
    const char* const canvases[] = {"160 100", "200 240", "200 240"};
    for (size_t i = 0; i < journal.states.size(); ++i) {
        const std::string state = journalPath(folder, "state");
        writeFile(state, journal.states[i]);
        EXPECT_EQ(independentPages(state), int(i + 1)) << "after page " << i + 1;
        ASSERT_EQ(pageCountOf(state), i + 1) << "after page " << i + 1;
        if (gif) {
            EXPECT_EQ(gifCanvas(state), canvases[i]) << "the canvas grows with a larger frame";
        }
        if (i >= 1) {
            EXPECT_GT(alike(journal.pages[1].get(), load(state, 1, 1).get()), 0.85);
        }
        if (i >= 1 && i < journal.states.size() - 1) {
            const size_t pages =
                journal.states[i].size() - trailerLength(journal.states[i], GetParam().fileType);
            EXPECT_EQ(journal.states[i + 1].compare(0, pages, journal.states[i], 0, pages), 0)
                << "a page only appends (over a GIF's trailer, an OFD's central directory)";
        }
    }
    // The colour and grey pages as the format keeps them (JPEG in a PDF or OFD, a palette in a GIF).
    for (uint32_t i : {0u, 2u}) {
        Image page = load(path, kTypes[i], i);
        ASSERT_TRUE(page);
        if (!gif) {
            EXPECT_GT(psnr(journal.pages[i].get(), page.get()), 30.0) << "page " << i;
        }
    }
}

// A writer stopped at any byte of the file (the file cut there): the completion keeps every whole
// page and names the page begun after them; the file completed is whole for every reader, its
// black-and-white page as it was.
TEST_P(DocumentJournal, AWriterStoppedAtAnyByteLeavesItsWholePages) {
    const std::string folder = testFolder();
    const WrittenJournal journal = writeJournal(journalPath(folder, "journal"), GetParam().fileType);
    ASSERT_EQ(journal.states.size(), 3u);
    const bool gif = GetParam().fileType == VLIMGFMT_TYPE_GIF;
    // Where each page ends (what follows it the next page writes over).
    std::vector<size_t> ends;
    for (const std::string& state : journal.states)
        ends.push_back(state.size() - trailerLength(state, GetParam().fileType));
    const std::string& bytes = journal.states[2];
    struct Cut {
        size_t at;
        uint32_t pages;
        std::vector<uint32_t> lost;
    };
    const std::vector<Cut> cuts = {
        {bytes.size(), 3, {}},                       // after the last page
        {ends[2] - 1, 2, {2}},                       // inside the last page's end
        {ends[1] + (ends[2] - ends[1]) / 2, 2, {2}}, // in the middle of the last page
        {ends[1] + 1, 2, {2}},                       // at the last page's first byte
        {ends[1], 2, {}},                            // just after the second page
        {ends[0] + (ends[1] - ends[0]) / 3, 1, {1}}, // in the second page's data
        {ends[0] / 2, 0, {0}},                       // in the first page
        {3, 0, {0}},                                 // in the file's header
        {0, 0, {}},                                  // nothing written
    };
    for (const Cut& cut : cuts) {
        const std::string path = journalPath(folder, "cut");
        writeFile(path, bytes.substr(0, cut.at));
        uint32_t pages = 99, lostCount = 99;
        uint32_t lost[4] = {};
        ASSERT_EQ(VLImgFmt_CompleteJournal(path.c_str(), GetParam().fileType, &pages, lost, 4, &lostCount), 0)
            << "cut at " << cut.at;
        EXPECT_EQ(pages, cut.pages) << "cut at " << cut.at;
        EXPECT_EQ(std::vector<uint32_t>(lost, lost + std::min(lostCount, 4u)), cut.lost)
            << "cut at " << cut.at;
        if (cut.pages == 0) {
            EXPECT_EQ(readFile(path), "") << "cut at " << cut.at;
            continue;
        }
        // As the file stood after that page (but the canvas a GIF's later frame grew in its header).
        EXPECT_EQ(readFile(path).substr(gif ? 10 : 0), journal.states[cut.pages - 1].substr(gif ? 10 : 0))
            << "cut at " << cut.at;
        EXPECT_EQ(independentPages(path), int(cut.pages)) << "cut at " << cut.at;
        ASSERT_EQ(pageCountOf(path), cut.pages) << "cut at " << cut.at;
        if (cut.pages >= 2) {
            EXPECT_GT(alike(journal.pages[1].get(), load(path, 1, 1).get()), 0.85);
        }
    }
    uint32_t pages = 0, lostCount = 0;
    EXPECT_EQ(VLImgFmt_CompleteJournal(journalPath(folder, "missing").c_str(), GetParam().fileType, &pages,
                                       nullptr, 0, &lostCount),
              9);
}

// On a disk that fills up, the page that does not fit fails with the full disk as its reason and
// leaves the file whole with the pages before it; nothing more is written, and the close keeps it.
TEST_P(DocumentJournal, APageThatDoesNotFitLeavesThePagesBeforeItWhole) {
    const std::string folder = testFolder() + "disk/";
    ::mkdir(folder.c_str(), 0700);
    const uint32_t fileType = GetParam().fileType;
    const std::string suffix = GetParam().suffix;
    const int result = vl::testing::runOnSmallFileSystem(folder, 1 << 20, [&]() -> int {
        const std::string path = folder + "journal." + suffix;
        VLImgFmtWriter writer = nullptr;
        if (VLImgFmt_OpenJournalWriter(path.c_str(), fileType, &writer) != 0) return 10;
        // Noise hardly compresses: 300 x 300 colour pages of about 100 KB (JPEG) to 90 KB (GIF).
        Image page = makeImage(3, 300, 300, 256, 200);
        uint8_t* data = nullptr;
        VLBase_GetImageData(page.get(), &data);
        uint32_t noise = 5;
        for (size_t i = 0; i < size_t(infoOf(page.get()).widthStep) * 300; ++i) {
            noise = noise * 1664525 + 1013904223;
            data[i] = uint8_t(noise >> 24);
        }
        const VLImgFmtSaveInfo info{95, 0, 0};
        int added = 0;
        int failed = 0;
        while (added < 40 && (failed = VLImgFmt_SaveImageToWriter(writer, page.get(), &info)) == 0)
            ++added;
        std::fprintf(stderr, "%d pages added, then %d\n", added, failed);
        if (added == 0 || added == 40) return 11;
        if (failed != 12) return 12;
        if (VLImgFmt_SaveImageToWriter(writer, page.get(), &info) == 0) return 13;
        if (VLImgFmt_CloseImageWriter(writer) != 0) return 14;
        if (pageCountOf(path) != uint32_t(added)) return 15;
        uint32_t pages = 0, lostCount = 9;
        if (VLImgFmt_CompleteJournal(path.c_str(), fileType, &pages, nullptr, 0, &lostCount) != 0) return 16;
        if (pages != uint32_t(added) || lostCount != 0) return 17;
        return independentPages(path) == added ? 0 : 18;
    });
    if (result == vl::testing::kNoSmallFileSystem) GTEST_SKIP() << "no small file system can be made here";
    EXPECT_EQ(result, 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, DocumentJournal,
                         ::testing::Values(JournalFormat{"pdf", VLIMGFMT_TYPE_PDF},
                                           JournalFormat{"ofd", VLIMGFMT_TYPE_OFD},
                                           JournalFormat{"gif", VLIMGFMT_TYPE_GIF}),
                         [](const ::testing::TestParamInfo<JournalFormat>& info) {
                             return std::string(info.param.suffix);
                         });

// Only the formats whose files can be their own journals are taken.
TEST(DocumentJournalFormats, OtherFormatsAreRefused) {
    const std::string folder = testFolder();
    for (const char* name : {"a.bmp", "a.jpg", "a.png"}) {
        VLImgFmtWriter writer = nullptr;
        EXPECT_EQ(VLImgFmt_OpenJournalWriter((folder + name).c_str(), 0, &writer), VLIMGFMT_FORMAT_ERROR)
            << name;
        EXPECT_NE(::access((folder + name).c_str(), F_OK), 0) << name;
    }
}

} // namespace
