// The simulated scanner through the data source's face: pages, images, events, statuses.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "sane_driver.h"
#include "test_support.h"

namespace vlsane::test {
namespace {

// Drives a simulated scanner from configuration to finished pages and checks the images, events
// and statuses on the way. deviceConfig builds the JSON for a single R700; the fixture's open()
// loads it, starts the driver and records events, scanToEnd() scans until the driver is idle, and
// takeBytes() pulls the front page off the queue. Taking an image leaves its page queued until
// removeImage is called, which several tests use to read one page in two forms. Some tests with
// several cases call TearDown() by hand and then clear scanner_ and initialized_, because the
// framework calls it once more at the end.
std::string deviceConfig(const std::string& pages, const std::string& extra = "",
                         const std::string& timing = "{}") {
    return R"({"timing": )" + timing + R"(, "devices": [{"name": "VORLASCAN R700", "deviceId": "0x6B1E0700",
        "firmware": "R7393B0500", "serial": "R7T1", "pages": )" +
           pages + (extra.empty() ? "" : ", " + extra) + "}]}";
}

class DriverFace : public FreshState {
protected:
    // Puts the configuration in place before the driver starts. initialized_ is set as soon as
    // initialize succeeds, so TearDown stops the driver even when opening the scanner fails
    // afterwards.
    void open(const std::string& config) {
        useConfigText(config);
        ASSERT_EQ(initialize(0), 0);
        initialized_ = true;
        ASSERT_EQ(open_scanner(DeviceIdR700, &scanner_, false), 0);
        ASSERT_NE(scanner_, nullptr);
        scanner_->setEventCallback(recordEvent, &events_);
    }
    // Undoes open() in reverse. The callback is detached first, so that events_ gets nothing while
    // the scanner is released, and the driver stops last. The two guards let it run after a
    // partial open() and after a test has called it and cleared both members.
    void TearDown() override {
        if (scanner_) {
            scanner_->setEventCallback(nullptr, nullptr);
            scanner_->release();
        }
        if (initialized_) uninitialize(0);
    }
    // Starts a scan and waits for its end (normal or fault); waitMs only guards against a hang.
    void scanToEnd(int waitMs = 10000) {
        ASSERT_EQ(scanner_->startScan(), 0);
        ASSERT_EQ(vlsane_test_wait_idle(waitMs), 0);
    }
    // Reads the front page whole and takes it off the queue. chunkAt may give less than was asked
    // for: length goes in as the bytes still wanted and comes back as the bytes given, so the loop
    // advances by what it got. removeImage drops the page from the queue, and release gives up the
    // caller's own hold on the image. The result is empty when there was no image.
    std::vector<uint8_t> takeBytes(int32_t kind) {
        ScannedImage* image = scanner_->takeImage(kind);
        EXPECT_NE(image, nullptr);
        if (!image) return {};
        std::vector<uint8_t> bytes(image->totalSize());
        uint32_t offset = 0;
        while (offset < bytes.size()) {
            uint32_t length = static_cast<uint32_t>(bytes.size()) - offset;
            const uint8_t* chunk = image->chunkAt(offset, &length);
            // A null chunk ends the loop early, and the check of offset below reports the
            // shortfall. Without it the rest of the buffer would pass on as zeros.
            if (!chunk) break;
            std::memcpy(bytes.data() + offset, chunk, length);
            offset += length;
        }
        EXPECT_EQ(offset, bytes.size());
        scanner_->removeImage(image);
        image->release();
        return bytes;
    }

    ScannerInterface* scanner_ = nullptr;
    EventLog events_;
    bool initialized_ = false;
};

// One scan profile and what has to come out of it. The length of marks is also the expected number
// of images, so a duplex profile lists two entries a sheet and a blank page still takes one.
struct PageCase {
    const char* name;
    const char* pages;
    int bits;
    int width;
    int height;
    std::vector<std::pair<int, int>> marks; // page, side; (0, 0) for an unmarked page
};

// The test framework finds this through the argument's namespace and prints the case by name
// instead of dumping the bytes of the struct.
void PrintTo(const PageCase& c, std::ostream* out) {
    *out << c.name;
}

class PagesComeOutInOrder : public DriverFace, public ::testing::WithParamInterface<PageCase> {};

// Checks each page twice, by the parameters the driver reports and by the BMP it delivers, so the
// two cannot drift apart. The sizes in the table follow from millimetres and resolution: 50.8 mm
// is 2 inches, which at 100 dpi makes 200 pixels.
TEST_P(PagesComeOutInOrder, WithTheConfiguredTypeAndSizeAsValidBmps) {
    const PageCase& c = GetParam();
    open(deviceConfig(c.pages));
    scanToEnd();
    ASSERT_EQ(scanner_->imageCount(0), static_cast<int32_t>(c.marks.size()));
    for (const auto& [page, side] : c.marks) {
        ImageParams params{};
        size_t size = 0;
        int32_t dpi = 0;
        // This describes the page at the front of the queue, the same one takeBytes removes
        // further down, so each pass of the loop sees the next page.
        ASSERT_TRUE(scanner_->imageParams(&params, &size, &dpi));
        EXPECT_EQ(params.pixelsPerLine, c.width);
        EXPECT_EQ(params.lines, c.height);
        // Colour is reported as format 1 with 8 bits a sample, not 24 a pixel. Grey and black and
        // white are format 0 with their own depth.
        EXPECT_EQ(params.format, c.bits == 24 ? 1 : 0);
        EXPECT_EQ(params.bitDepth, c.bits == 24 ? 8 : c.bits);
        EXPECT_EQ(size, static_cast<size_t>(params.bytesPerLine) * params.lines);
        EXPECT_EQ(dpi, 100);
        const std::vector<uint8_t> bmp = takeBytes(KindNative);
        BmpInfo info;
        ASSERT_TRUE(readBmpInfo(bmp.data(), bmp.size(), info));
        EXPECT_EQ(info.fileSize, bmp.size());
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
        EXPECT_EQ(info.bits, c.bits);
        // BMP rows are padded to a multiple of 4 bytes. For 200 pixels of 1 bit, (200 + 31) / 32
        // is 7, times 4 is 28 bytes, of which 25 hold pixels. At 24 bits the result is 600, with
        // no padding.
        const size_t stride = (static_cast<size_t>(c.width) * c.bits + 31) / 32 * 4;
        EXPECT_EQ(bmp.size(), info.pixelOffset + stride * c.height);
        int markPage = 0;
        int markSide = 0;
        // The mark on a generated page tells its sheet and side, so it proves the order of the
        // pages and not just their number. The call answers 0 when it finds a mark.
        const int read = vlsane_test_read_page_mark(bmp.data(), bmp.size(), &markPage, &markSide);
        if (page == 0) {
            EXPECT_NE(read, 0) << "a blank page carries no mark";
            continue;
        }
        ASSERT_EQ(read, 0);
        EXPECT_EQ(markPage, page);
        EXPECT_EQ(markSide, side);
    }
    EXPECT_EQ(scanner_->imageCount(0), 0);
    // An empty queue gives no image, and the reason has to be asked for through lastError.
    EXPECT_EQ(scanner_->takeImage(KindNative), nullptr);
    EXPECT_EQ(scanner_->lastError(), StatusNoDocuments);
    const std::vector<int> seen = events_.events();
    ASSERT_FALSE(seen.empty());
    // The end has to be the last event, since a page queued after it would be missed by a caller
    // that stops listening there.
    EXPECT_EQ(seen.back(), EventScanEnded);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), EventPageQueued), static_cast<long>(c.marks.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, PagesComeOutInOrder,
    ::testing::Values(
        PageCase{"colour",
                 R"({"count": 3, "widthMm": 50.8, "heightMm": 76.2, "resolution": 100, "bits": 24})",
                 24,
                 200,
                 300,
                 {{1, 0}, {2, 0}, {3, 0}}},
        PageCase{
            "greyDuplex",
            R"({"count": 2, "widthMm": 50.8, "heightMm": 25.4, "resolution": 100, "bits": 8, "duplex": true})",
            8,
            200,
            100,
            {{1, 0}, {1, 1}, {2, 0}, {2, 1}}},
        PageCase{
            "blackWhiteWithBlank",
            R"({"count": 3, "widthMm": 50.8, "heightMm": 25.4, "resolution": 100, "bits": 1, "blankPages": [2]})",
            1,
            200,
            100,
            {{1, 0}, {0, 0}, {3, 0}}}),
    [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

// Reads one page in both forms. The memory image is released but not removed, so the same page is
// still at the front when takeBytes asks for the BMP.
TEST_F(DriverFace, MemoryRowsAreTheBmpRowsTopDown) {
    open(deviceConfig(R"({"count": 1, "widthMm": 25.4, "heightMm": 25.4, "resolution": 50, "bits": 24})"));
    scanToEnd();
    ScannedImage* memory = scanner_->takeImage(KindMemory);
    ASSERT_NE(memory, nullptr);
    ImageParams params{};
    memory->storeParams(&params);
    // 25.4 mm at 50 dpi is 50 pixels, so a memory row is 150 bytes. The BMP row of the same pixels
    // is padded to 152.
    ASSERT_EQ(params.bytesPerLine, 50 * 3);
    EXPECT_EQ(memory->bytesPerLine(), params.bytesPerLine);
    EXPECT_EQ(memory->totalSize(), static_cast<uint32_t>(params.bytesPerLine * params.lines));
    EXPECT_EQ(memory->dataOffset(), 0u);
    std::vector<uint8_t> firstRow(params.bytesPerLine);
    size_t length = firstRow.size();
    ASSERT_EQ(memory->copyTo(firstRow.data(), &length, 0), 0);
    EXPECT_EQ(length, firstRow.size());
    // This is the room offered, 10 bytes. What has to be refused is the offset, one past the total
    // size.
    size_t tooFar = 10;
    EXPECT_NE(memory->copyTo(firstRow.data(), &tooFar, memory->totalSize() + 1), 0);
    memory->release();
    const std::vector<uint8_t> bmp = takeBytes(KindNative);
    BmpInfo info;
    ASSERT_TRUE(readBmpInfo(bmp.data(), bmp.size(), info));
    const size_t stride = (50 * 3 + 3) / 4 * 4;
    // BMP rows are stored bottom up, so the top row of the page is the last one in the file.
    const uint8_t* lastStored = bmp.data() + info.pixelOffset + stride * (info.height - 1);
    for (int x = 0; x < 50; ++x) { // BMP stores B, G, R; memory rows R, G, B
        EXPECT_EQ(firstRow[x * 3], lastStored[x * 3 + 2]);
        EXPECT_EQ(firstRow[x * 3 + 2], lastStored[x * 3]);
    }
}

// Every page of a scan handed out as memory rows and as a BMP shows the same pixels both ways, in
// each colour mode, on both sides, with rows padded or not, and when the marks of a short page share
// rows.
struct PageFormsCase {
    const char* name;
    const char* pages;
    int bits;
};

void PrintTo(const PageFormsCase& c, std::ostream* out) {
    *out << c.name;
}

class PageForms : public DriverFace, public ::testing::WithParamInterface<PageFormsCase> {};

// Compares every stored byte of each page. takeBytes removes the page that the memory image of the
// same pass was made from, and that is what brings the loop to its end.
TEST_P(PageForms, MemoryRowsAndBmpHoldTheSamePixels) {
    const PageFormsCase& c = GetParam();
    open(deviceConfig(c.pages));
    scanToEnd();
    ASSERT_GT(scanner_->imageCount(0), 0);
    std::vector<std::vector<uint8_t>> bmps;
    while (scanner_->imageCount(0) > 0) {
        ScannedImage* memory = scanner_->takeImage(KindMemory);
        ASSERT_NE(memory, nullptr);
        ImageParams params{};
        memory->storeParams(&params);
        std::vector<uint8_t> rows(memory->totalSize());
        size_t length = rows.size();
        ASSERT_EQ(memory->copyTo(rows.data(), &length, 0), 0);
        ASSERT_EQ(length, rows.size());
        memory->release();

        const std::vector<uint8_t> bmp = takeBytes(KindNative);
        BmpInfo info;
        ASSERT_TRUE(readBmpInfo(bmp.data(), bmp.size(), info));
        ASSERT_EQ(info.bits, c.bits);
        const size_t rowBytes = static_cast<size_t>(params.bytesPerLine);
        // At 100 dpi 51.05 mm rounds to 201 pixels: 603 bytes in a row of 604 at 24 bits, 201 in
        // 204 at 8 bits and 26 in 28 at 1 bit.
        const size_t stride = (static_cast<size_t>(info.width) * c.bits + 31) / 32 * 4;
        ASSERT_EQ(bmp.size(), info.pixelOffset + stride * info.height);
        for (int y = 0; y < info.height; ++y) {
            // y counts from the top, so row 0 of the memory image is matched with the last row
            // stored.
            const uint8_t* stored = bmp.data() + info.pixelOffset + stride * (info.height - 1 - y);
            const uint8_t* row = rows.data() + rowBytes * y;
            // In colour the first and third byte of each pixel trade places: stored byte 3 is
            // compared with row byte 5, 4 with 4 and 5 with 3. The other depths compare byte for
            // byte.
            for (size_t i = 0; i < rowBytes; ++i) {
                // BMP pixels are B, G, R; memory rows R, G, B.
                const size_t from = c.bits == 24 ? i - i % 3 + (2 - i % 3) : i;
                ASSERT_EQ(stored[i], row[from]) << "row " << y << " byte " << i;
            }
            // Stray bytes in the padding would also make neighbouring pages differ in the last
            // check for the wrong reason.
            for (size_t i = rowBytes; i < stride; ++i)
                ASSERT_EQ(stored[i], 0) << "padding of row " << y;
        }
        bmps.push_back(bmp);
    }
    // Without this, one page handed out again and again would pass everything above. In a duplex
    // scan the neighbours are the two sides of a sheet, or the back of one sheet and the front of
    // the next.
    for (size_t i = 1; i < bmps.size(); ++i)
        EXPECT_NE(bmps[i], bmps[i - 1]) << "pages " << i << " and " << i + 1 << " differ";
}

// 16.256 mm at 100 dpi is 64 pixels, and their 192 bytes in colour are a multiple of 4, so that
// case has no padding. The 7.62 mm page is just 30 rows high.
INSTANTIATE_TEST_SUITE_P(
    Modes, PageForms,
    ::testing::Values(
        PageFormsCase{"colourDuplex",
                      R"({"count": 2, "widthMm": 51.05, "heightMm": 76.2, "resolution": 100, "bits": 24,)"
                      R"( "duplex": true})",
                      24},
        PageFormsCase{"colourRowsWithoutPadding",
                      R"({"count": 2, "widthMm": 16.256, "heightMm": 76.2, "resolution": 100, "bits": 24})",
                      24},
        PageFormsCase{"grey",
                      R"({"count": 2, "widthMm": 51.05, "heightMm": 76.2, "resolution": 100, "bits": 8})", 8},
        PageFormsCase{"blackAndWhite",
                      R"({"count": 2, "widthMm": 51.05, "heightMm": 76.2, "resolution": 100, "bits": 1})", 1},
        PageFormsCase{"marksShareRows",
                      R"({"count": 2, "widthMm": 51.05, "heightMm": 7.62, "resolution": 100, "bits": 24})",
                      24}),
    [](const ::testing::TestParamInfo<PageFormsCase>& info) { return std::string(info.param.name); });

// Decodes Group 4 data of one strip through libtiff, into top-down 1-bit rows (1 = white).
std::vector<uint8_t> decodeGroup4(const std::vector<uint8_t>& data, int width, int height) {
    // Wraps the raw data in a TIFF file, so that libtiff and not the driver says what the bytes
    // mean. The tags are set before the strip is written, since the decoder needs the size and the
    // compression to read it back. With as many rows per strip as the image has, there is exactly
    // one strip.
    const std::string path = std::string(std::getenv("TMPDIR")) + "/strip.tif";
    TIFF* out = TIFFOpen(path.c_str(), "w");
    TIFFSetField(out, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(out, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(out, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, height);
    // Stores the bytes just as they are. The encoding variant of this call would compress them a
    // second time.
    TIFFWriteRawStrip(out, 0, const_cast<uint8_t*>(data.data()), static_cast<tmsize_t>(data.size()));
    TIFFClose(out);
    TIFF* in = TIFFOpen(path.c_str(), "r");
    const size_t rowBytes = (width + 7) / 8;
    // A row of 200 pixels takes 25 bytes. The rows stay zero when the file cannot be opened again,
    // which then shows in the caller's comparison.
    std::vector<uint8_t> rows(rowBytes * height);
    for (int y = 0; in && y < height; ++y)
        TIFFReadScanline(in, rows.data() + rowBytes * y, y, 0);
    if (in) TIFFClose(in);
    return rows;
}

// Takes the page plain first and keeps its rows, 100 of 25 bytes, as the reference for the
// compressed form. The plain image is not removed, so the second takeImage gives the same page
// under the new setting.
TEST_F(DriverFace, CompressedMemoryImagesAreGroup4OfTheBlackAndWhitePage) {
    open(deviceConfig(R"({"count": 1, "widthMm": 50.8, "heightMm": 25.4, "resolution": 100, "bits": 1})"));
    scanToEnd();
    ScannedImage* plain = scanner_->takeImage(KindMemory);
    ASSERT_NE(plain, nullptr);
    std::vector<uint8_t> rows(plain->totalSize());
    size_t length = rows.size();
    ASSERT_EQ(plain->copyTo(rows.data(), &length, 0), 0);
    plain->release();

    scanner_->setCompression(5, 0);
    ImageParams params{};
    size_t size = 0;
    // With compression on, the size reported is that of the compressed data, while bytesPerLine
    // stays that of an unpacked row.
    ASSERT_TRUE(scanner_->imageParams(&params, &size, nullptr));
    EXPECT_EQ(params.format, 0);
    EXPECT_EQ(params.bitDepth, 1);
    EXPECT_EQ(params.bytesPerLine, 25);
    ScannedImage* compressed = scanner_->takeImage(KindMemory);
    ASSERT_NE(compressed, nullptr);
    ASSERT_EQ(compressed->totalSize(), size);
    EXPECT_LT(size, rows.size());
    std::vector<uint8_t> data(size);
    length = size;
    ASSERT_EQ(compressed->copyTo(data.data(), &length, 0), 0);
    compressed->release();
    EXPECT_EQ(decodeGroup4(data, 200, 100), rows);
}

// Runs the same steps on two pages, first letting the file go and then keeping it. The file has to
// exist after prepareFile in both passes; it is looked for again only after the release, when the
// choice made through keepFile must show.
TEST_F(DriverFace, FileImagesAreDriverFilesThatGoUnlessKept) {
    open(deviceConfig(R"({"count": 2, "widthMm": 25.4, "heightMm": 25.4, "resolution": 50, "bits": 8})",
                      R"("fileImages": "file")"));
    scanToEnd();
    std::vector<std::string> paths;
    for (bool keep : {false, true}) {
        ScannedImage* image = scanner_->takeImage(KindFile);
        ASSERT_NE(image, nullptr);
        image->prepareFile();
        const std::string path = image->filePath();
        ASSERT_FALSE(path.empty());
        std::ifstream in(path, std::ios::binary);
        // A BMP file starts with the letter B, so this shows that the file exists and already has
        // content.
        EXPECT_EQ(in.get(), 'B');
        image->keepFile(keep);
        scanner_->removeImage(image);
        image->release();
        struct stat status {};
        // Being able to stat the file must agree with keep. The test deletes a kept file itself.
        EXPECT_EQ(::stat(path.c_str(), &status) == 0, keep) << path;
        ::unlink(path.c_str());
    }
    EXPECT_EQ(scanner_->imageCount(0), 0);
}

// Pages fed before the fault stay in the queue: one for jamAfter 1 and two for doubleFeedAfter 2,
// out of four. Both faults end with the same event, and lastError tells them apart.
TEST_F(DriverFace, FaultsStopTheScanWithTheirEventAndStatus) {
    struct Case {
        const char* pages;
        int32_t status;
    };
    for (const Case& c :
         {Case{R"({"count": 4, "widthMm": 20, "heightMm": 20, "resolution": 50, "jamAfter": 1})",
               StatusPaperJam},
          Case{R"({"count": 4, "widthMm": 20, "heightMm": 20, "resolution": 50, "doubleFeedAfter": 2})",
               StatusDoubleFeed}}) {
        open(deviceConfig(c.pages));
        scanToEnd();
        EXPECT_EQ(scanner_->imageCount(0), c.status == StatusPaperJam ? 1 : 2);
        EXPECT_EQ(events_.events().back(), EventScanFault);
        EXPECT_EQ(scanner_->lastError(), c.status);
        // Closes this case so that open() can start the next one. Both members must be cleared, or
        // the TearDown the framework runs at the end would release the scanner and stop the driver
        // a second time. The log is emptied so that no case sees the events of the one before.
        TearDown();
        scanner_ = nullptr;
        initialized_ = false;
        events_.clear();
    }
}

// 600 pages a minute is one every 100 ms, so 50 pages need about 5 seconds and a stop after the
// first page falls well inside the scan.
TEST_F(DriverFace, StopScanStopsFeedingAndKeepsTheQueue) {
    open(deviceConfig(R"({"count": 50, "widthMm": 20, "heightMm": 20, "resolution": 50})", "",
                      R"({"pagesPerMinute": 600})"));
    ASSERT_EQ(scanner_->startScan(), 0);
    ASSERT_EQ(scanner_->imageCount(-1), 1) << "waits for the first page";
    scanner_->stopScan();
    // The test waits for the event and then for an idle driver before it counts, so the number can
    // no longer grow. How many pages got through depends on timing, hence a range and not an exact
    // count.
    ASSERT_TRUE(events_.waitFor(EventScanStopped));
    ASSERT_EQ(vlsane_test_wait_idle(5000), 0);
    const int32_t queued = scanner_->imageCount(-1);
    EXPECT_GE(queued, 1);
    EXPECT_LT(queued, 50);
    EXPECT_EQ(events_.events().back(), EventScanStopped);
}

// Images a stopped scan left in the queue belong to that scan: the next scan starts with an empty
// queue and its own first page, and an image handed out before still reads whole.
TEST_F(DriverFace, ANewScanStartsWithAnEmptyQueue) {
    open(deviceConfig(R"({"count": 3, "widthMm": 20, "heightMm": 20, "resolution": 50})"));
    scanToEnd();
    ASSERT_EQ(scanner_->imageCount(0), 3);
    takeBytes(KindNative);
    // Page 1 is already gone, so this is page 2. It is taken but not removed, which is why two
    // pages are still counted after the stop.
    ScannedImage* lent = scanner_->takeImage(KindNative);
    ASSERT_NE(lent, nullptr);
    scanner_->stopScan();
    ASSERT_EQ(scanner_->imageCount(0), 2) << "stopping keeps the queue";

    scanToEnd();
    ASSERT_EQ(scanner_->imageCount(0), 3) << "the new scan's pages alone";
    // The marks have to run 1, 2, 3. A page left over from the first scan would break that
    // sequence even if the count were right.
    for (int expected = 1; expected <= 3; ++expected) {
        const std::vector<uint8_t> bmp = takeBytes(KindNative);
        int page = 0;
        int side = 0;
        ASSERT_EQ(vlsane_test_read_page_mark(bmp.data(), bmp.size(), &page, &side), 0);
        EXPECT_EQ(page, expected);
    }
    // The lent image has to outlive the queue it came from: the new scan emptied that queue, but
    // the caller's hold lasts until release.
    std::vector<uint8_t> bytes(lent->totalSize());
    size_t length = bytes.size();
    EXPECT_EQ(lent->copyTo(bytes.data(), &length, 0), 0);
    int page = 0;
    int side = 0;
    ASSERT_EQ(vlsane_test_read_page_mark(bytes.data(), length, &page, &side), 0);
    EXPECT_EQ(page, 2) << "the image lent before the new scan";
    lent->release();
}

// A status can be set ahead for a number of coming calls. The three set here are used up by the
// three attempts, and the fourth open succeeds.
TEST_F(DriverFace, ConfiguredStatusesAnswerTheNextCalls) {
    useConfigText(deviceConfig(R"({"count": 1})"));
    ASSERT_EQ(initialize(0), 0);
    initialized_ = true;
    ASSERT_EQ(vlsane_test_set_status("open_scanner", StatusNotReady, 3), 0);
    for (int attempt = 0; attempt < 3; ++attempt) {
        // lastTry is true on the third attempt alone, and that is the call the journal check looks
        // for. A refused open must leave the pointer null.
        EXPECT_EQ(open_scanner(DeviceIdR700, &scanner_, attempt == 2), StatusNotReady);
        EXPECT_EQ(scanner_, nullptr);
    }
    ASSERT_EQ(open_scanner(DeviceIdR700, &scanner_, false), 0);
    ASSERT_EQ(vlsane_test_set_status("startScan", StatusDeviceBusy, 1), 0);
    EXPECT_EQ(scanner_->startScan(), StatusDeviceBusy);
    EXPECT_EQ(scanner_->lastError(), StatusDeviceBusy);
    // The journal records a call with its arguments and its status in decimal: 56832 is
    // StatusNotReady, and 275 in the next check is StatusDeviceBusy.
    EXPECT_TRUE(journalHas("open_scanner(device=0x6B1E0700, lastTry=true) -> 56832")) << journal();
    EXPECT_TRUE(journalHas("startScan() -> 275"));
    EXPECT_EQ(open_scanner(0x6B1E0600u, &scanner_, false) == StatusNotReady, true) << "unknown device";
    scanner_ = nullptr;
}

// Most of these calls have no plain status to hand back, so a configured failure shows in each
// one's own way: a null image, false, or a null chunk with length 0. Each failure is set for one
// call, and the repeated takeImage, copyTo, chunkAt and totalSize show that it is used up.
TEST_F(DriverFace, ConfiguredFailuresOfCallsWithoutStatusMakeThemFail) {
    open(deviceConfig(R"({"count": 1, "widthMm": 20, "heightMm": 20, "resolution": 50})",
                      R"("customData": "abc")"));
    scanToEnd();
    for (const char* operation : {"takeImage", "imageParams", "copyTo", "writeOptionString", "getCustomData"})
        ASSERT_EQ(vlsane_test_set_status(operation, StatusIoError, 1), 0);
    EXPECT_EQ(scanner_->takeImage(KindMemory), nullptr);
    EXPECT_FALSE(scanner_->imageParams(nullptr, nullptr, nullptr));
    ScannedImage* image = scanner_->takeImage(KindMemory);
    ASSERT_NE(image, nullptr);
    uint8_t row[64];
    size_t length = sizeof row;
    // copyTo answers StatusInvalid although StatusIoError was configured, while getCustomData at
    // the end of the test passes the configured status on.
    EXPECT_EQ(image->copyTo(row, &length, 0), StatusInvalid);
    EXPECT_EQ(image->copyTo(row, &length, 0), 0) << "only the next call fails";
    image->release();
    ScannedImage* native = scanner_->takeImage(KindNative);
    ASSERT_NE(native, nullptr);
    // The real size is read before totalSize gets a configured answer, so there is something to
    // compare with once the call is back to normal.
    const uint32_t size = native->totalSize();
    ASSERT_EQ(vlsane_test_set_status("chunkAt", StatusIoError, 1), 0);
    // For totalSize the number set is the answer itself and not an error, so the next call says
    // 10.
    ASSERT_EQ(vlsane_test_set_status("totalSize", 10, 1), 0);
    uint32_t chunkLength = size;
    EXPECT_EQ(native->chunkAt(0, &chunkLength), nullptr);
    EXPECT_EQ(chunkLength, 0u);
    EXPECT_EQ(native->totalSize(), 10u) << "the configured size";
    chunkLength = size;
    EXPECT_NE(native->chunkAt(0, &chunkLength), nullptr) << "only the next call fails";
    EXPECT_EQ(native->totalSize(), size);
    native->release();
    const std::string path = std::string(std::getenv("TMPDIR")) + "/driver.log";
    int32_t pathLength = static_cast<int32_t>(path.size());
    EXPECT_FALSE(scanner_->writeOptionString(OptionDriverLog, path.c_str(), &pathLength));
    uint32_t dataLength = 0;
    EXPECT_EQ(scanner_->getCustomData(nullptr, &dataLength), StatusIoError);
    // Images were taken and released above but never removed, and failed calls must not cost a
    // page either.
    EXPECT_EQ(scanner_->imageCount(0), 1) << "the page is still queued";
}

// At 100 ms a page the 50 pages are far from done when the device is pulled, so the loss meets a
// running scan.
TEST_F(DriverFace, UnpluggingStopsTheScanAndTakesTheDeviceOffline) {
    open(deviceConfig(R"({"count": 50, "widthMm": 20, "heightMm": 20, "resolution": 50})", "",
                      R"({"pagesPerMinute": 600})"));
    ASSERT_EQ(scanner_->startScan(), 0);
    ASSERT_EQ(scanner_->imageCount(-1), 1);
    ASSERT_EQ(vlsane_test_unplug("VORLASCAN R700"), 0);
    ASSERT_TRUE(events_.waitFor(EventDeviceLost));
    EXPECT_FALSE(scanner_->isOnline());
    EXPECT_EQ(is_scanner_online(DeviceIdR700), 0);
    EXPECT_EQ(scanner_->lastError(), StatusNotReady);
    // A pointer of its own, so that the refused open leaves scanner_ naming the scanner that
    // TearDown has to release.
    ScannerInterface* second = nullptr;
    EXPECT_EQ(open_scanner(DeviceIdR700, &second, true), StatusNotReady);
    ASSERT_EQ(vlsane_test_plug("VORLASCAN R700"), 0);
    EXPECT_EQ(is_scanner_online(DeviceIdR700), 1);
}

// Pairs the configured action with the caller's permission to scan. A scan action where mayScan is
// false is reported as a plain close. With show set to false the call itself answers false and no
// event follows, which the 0 in the table stands for.
TEST_F(DriverFace, SettingsInterfaceActsAsConfigured) {
    struct Case {
        const char* ui;
        bool mayScan;
        bool shown;
        int event;
    };
    const Case cases[] = {{R"({"action": "scan", "delayMs": 5})", true, true, EventSettingsScan},
                          {R"({"action": "scan", "delayMs": 5})", false, true, EventSettingsClosed},
                          {R"({"action": "cancel", "delayMs": 5})", true, true, EventSettingsClosed},
                          {R"({"show": false})", true, false, 0}};
    for (const Case& c : cases) {
        open(deviceConfig(R"({"count": 1})", std::string(R"("settingsUi": )") + c.ui));
        EXPECT_EQ(scanner_->showSettingsUi(nullptr, c.mayScan, true), c.shown) << c.ui;
        // The answer comes delayMs after the call has returned, so the log is read only once the
        // driver is idle.
        ASSERT_EQ(vlsane_test_wait_idle(5000), 0);
        const std::vector<int> seen = events_.events();
        if (c.event)
            EXPECT_EQ(seen, std::vector<int>{c.event}) << c.ui;
        else
            EXPECT_TRUE(seen.empty());
        TearDown();
        scanner_ = nullptr;
        initialized_ = false;
        events_.clear();
    }
}

TEST_F(DriverFace, ClosingTheSettingsInterfaceCancelsItsPendingAction) {
    open(deviceConfig(R"({"count": 1})", R"("settingsUi": {"action": "scan", "delayMs": 200})"));
    // The configured scan is due after 200 ms, so the close right after this finds it still
    // pending. Waiting until idle and then finding no event shows that it was dropped and not just
    // late.
    ASSERT_TRUE(scanner_->showSettingsUi(nullptr, true, true));
    scanner_->closeUi();
    ASSERT_EQ(vlsane_test_wait_idle(5000), 0);
    EXPECT_TRUE(events_.events().empty());
}

// The settings window: vlsane-settings (offscreen in tests) with a scripted user's answer.
class SettingsWindowFace : public DriverFace {
protected:
    // Adds a display name and Qt's offscreen platform to the fresh state, so that the window
    // program can run without a screen.
    void SetUp() override {
        DriverFace::SetUp();
        folders.set("DISPLAY", ":vlsane-test");
        folders.set("QT_QPA_PLATFORM", "offscreen");
    }
    // A scripted answer left in the environment would also answer the windows of later tests, one
    // of which needs a window that stays silent.
    void TearDown() override {
        DriverFace::TearDown();
        ::unsetenv("VLSANE_SETTINGS_ANSWER");
    }
    // Four features point to their options by id. The current values, 200 dpi, colour mode 2 and
    // paper size 1, are what a scan uses when the window is cancelled: a colour A4 page at 200
    // dpi.
    static std::string config(const std::string& ui = R"({"delayMs": 5})") {
        return deviceConfig(R"({"count": 1})", R"("settingsUi": )" + ui + R"(,
            "features": {"resolution": "0x8801", "colorMode": "0x8802", "duplex": "0x8803",
                         "paperSize": "0x8805"},
            "options": [
                {"id": "0x8801", "type": "int", "constraint": "range", "min": 100, "max": 600,
                 "step": 50, "current": 200, "default": 200},
                {"id": "0x8802", "type": "int", "constraint": "list", "list": [0, 1, 2], "current": 2,
                 "default": 2},
                {"id": "0x8803", "type": "bool", "current": false, "default": false},
                {"id": "0x8805", "type": "int", "constraint": "list", "list": [1, 3, 5], "current": 1,
                 "default": 1}])");
    }
};

// Each case scripts what the user does in the window, scans one sheet and looks at the first
// image. accept and scan both apply the choices, scan asks for a scan as well, and cancel leaves
// the options as configured.
TEST_F(SettingsWindowFace, ChoicesInTheWindowShapeTheNextScan) {
    struct Case {
        const char* answer;
        bool mayScan;
        int event;
        int images; // of the scan that follows (one sheet)
        // Format, bit depth, width and lines are compared. The row lengths follow from them: 1654
        // pixels take 207 bytes at 1 bit and 4962 in colour.
        ImageParams params;
        int dpi;
    };
    // Generated pages: A4 at 200 dpi is 1654 x 2339, A5 at 300 dpi 1748 x 2480.
    const Case cases[] = {
        {"colorMode=1 resolution=300 paperSize=5 accept",
         false,
         EventSettingsClosed,
         1,
         {0, 1, 1748, 1748, 2480, 8},
         300},
        {"colorMode=0 duplex=1 scan", true, EventSettingsScan, 2, {0, 1, 207, 1654, 2339, 1}, 200},
        // No Scan button where scanning is not allowed: the script cannot press it and the window cancels.
        {"colorMode=1 resolution=300 scan", false, EventSettingsClosed, 1, {1, 1, 4962, 1654, 2339, 8}, 200},
        {"colorMode=0 resolution=600 cancel", true, EventSettingsClosed, 1, {1, 1, 4962, 1654, 2339, 8}, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        ::setenv("VLSANE_SETTINGS_ANSWER", c.answer, 1);
        open(config());
        ASSERT_TRUE(scanner_->showSettingsUi(nullptr, c.mayScan, true));
        ASSERT_TRUE(events_.waitFor(c.event));
        EXPECT_TRUE(journalHas("settings window shown"));
        // EventSettingsScan only asks the caller to scan, so the test has to start the scan itself
        // in every case.
        scanToEnd();
        ASSERT_EQ(scanner_->imageCount(0), c.images);
        ImageParams params{};
        int32_t dpi = 0;
        ASSERT_TRUE(scanner_->imageParams(&params, nullptr, &dpi));
        EXPECT_EQ(params.format, c.params.format);
        EXPECT_EQ(params.bitDepth, c.params.bitDepth);
        EXPECT_EQ(params.pixelsPerLine, c.params.pixelsPerLine);
        EXPECT_EQ(params.lines, c.params.lines);
        EXPECT_EQ(dpi, c.dpi);
        // SetUp runs again too, so that each case begins from a fresh state. The third case
        // expects colour on one side although the second chose black and white on both.
        TearDown();
        SetUp();
        scanner_ = nullptr;
        initialized_ = false;
        events_.clear();
    }
}

TEST_F(SettingsWindowFace, ClosingTheInterfaceClosesTheWindowWithoutAnAnswer) {
    open(config()); // no scripted answer: the window waits for its user
    ASSERT_TRUE(scanner_->showSettingsUi(nullptr, true, true));
    // Gives the window program time to start, so that the close meets a window that is already up.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    scanner_->closeUi();
    ASSERT_EQ(vlsane_test_wait_idle(5000), 0);
    EXPECT_TRUE(events_.events().empty());
    // Shown again, it answers as before.
    ::setenv("VLSANE_SETTINGS_ANSWER", "accept", 1);
    ASSERT_TRUE(scanner_->showSettingsUi(nullptr, true, true));
    EXPECT_TRUE(events_.waitFor(EventSettingsClosed));
}

// A window program that answers what the test says, whatever the driver offered.
std::string answeringProgram(const std::string& name, const std::string& body) {
    // Writes a shell script to run in place of the window program. It reads its input to the end,
    // so whoever writes to it does not meet a closed pipe, and then runs body, which can answer on
    // file descriptor 3 as the next test does. The stream is a temporary, so the file is complete
    // and closed before it is made executable.
    const char* tmp = std::getenv("TMPDIR");
    const std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name;
    std::ofstream(path) << "#!/bin/sh\ncat >/dev/null\n" << body << "\n";
    ::chmod(path.c_str(), 0755);
    return path;
}

TEST_F(SettingsWindowFace, OnlyOfferedSettingsAreWrittenEachByItsOwnType) {
    // Colour mode behind a text option and resolution behind a float one: the window is offered
    // neither, and an answer naming them must not write an integer's bytes into them.
    open(deviceConfig(R"({"count": 1})", R"("settingsUi": {"delayMs": 5},
            "features": {"resolution": "0x8801", "colorMode": "0x8802", "duplex": "0x8803",
                         "paperSize": "0x8805", "brightness": "0x8806"},
            "options": [
                {"id": "0x8801", "type": "float", "constraint": "range", "min": 100, "max": 600,
                 "step": 50, "current": 200, "default": 200},
                {"id": "0x8802", "type": "string", "current": "colour", "default": "colour"},
                {"id": "0x8803", "type": "bool", "current": false, "default": false},
                {"id": "0x8805", "type": "int", "constraint": "list", "list": [1, 3, 5], "current": 1,
                 "default": 1},
                {"id": "0x8806", "type": "int", "constraint": "range", "min": 0, "max": 10,
                 "step": 1, "current": 5, "default": 5}])"));
    ::setenv("VLSANE_SETTINGS_PROGRAM",
             answeringProgram("offered-window",
                              "printf 'set colorMode 1\\nset resolution 300\\nset duplex 1\\n"
                              "set paperSize 4\\nset paperSize 5\\nset brightness 9\\n"
                              "set duplex 0\\naccept\\n' >&3")
                 .c_str(),
             1);
    // The script's answers are turned down in different ways: a setting not offered, a value
    // outside the list, a setting named twice. A refused value does not use up the name, so
    // paperSize 5 is taken after paperSize 4 was refused, while duplex 0 is refused because duplex
    // 1 was taken.
    ASSERT_TRUE(scanner_->showSettingsUi(nullptr, true, true));
    ASSERT_TRUE(events_.waitFor(EventSettingsClosed));
    ::unsetenv("VLSANE_SETTINGS_PROGRAM");
    struct Line {
        const char* text;
        bool present;
    };
    // The figure after the arrow is the status of the write, so "duplex = 1 -> 0" says that
    // setting duplex to 1 went through. The last two lines must be absent, since they would show a
    // write to an option that was not offered. Brightness 9 lies within its range and is refused
    // all the same.
    const Line lines[] = {
        {"settings window: colorMode = 1: not offered, not taken", true},
        {"settings window: resolution = 300: not offered, not taken", true},
        {"settings window: brightness = 9: not offered, not taken", true},
        {"settings window: paperSize = 4: not a value offered, not taken", true},
        {"settings window: duplex = 0: named twice, not taken", true},
        {"settings window: duplex = 1 -> 0", true},
        {"settings window: paperSize = 5 -> 0", true},
        {"settings window: colorMode = 1 ->", false},
        {"settings window: resolution = 300 ->", false},
    };
    for (const Line& line : lines)
        EXPECT_EQ(journalHas(line.text), line.present) << line.text << "\n" << journal();
    // The options the window was not offered keep their values.
    struct Current {
        float number = 0;
        std::string text;
    };
    // Reads an option's current value back from the driver. The callback gets a single untyped
    // pointer, so the result and the text flag travel in a two-element array. Both are locals of
    // this call, so they are valid only while the enumeration runs inside it. The flag must match
    // the option's type, since it decides how the value's memory is read.
    const auto currentOf = [this](int32_t option, bool text) {
        Current current;
        void* context[2] = {&current, &text};
        scanner_->enumerateOptionValues(
            option,
            [](const void* value, int32_t roles, int32_t, void* raw) {
                void** context = static_cast<void**>(raw);
                Current& found = *static_cast<Current*>(context[0]);
                // One option can report several values, each with its roles, and those without the
                // current role are passed over.
                if (!(roles & RoleCurrent)) return true;
                if (*static_cast<bool*>(context[1]))
                    found.text = *static_cast<const std::string*>(value); // the driver's own representation
                else
                    std::memcpy(&found.number, value, sizeof(float));
                return true;
            },
            context);
        return current;
    };
    // The configured values have to be there still, not the 1 and the 300 that the script named.
    EXPECT_EQ(currentOf(0x8802, true).text, "colour");
    EXPECT_EQ(currentOf(0x8801, false).number, 200.0f);
}

// The processes whose command line names `program` (a script: the shell running it).
int runningCopies(const std::string& program) {
    // Searches the arguments of every process for the path. Entries in /proc that are not
    // processes have no cmdline to read, so they give an empty string and are not counted. The
    // result is -1 when /proc cannot be opened, which also fails the callers' checks for 0.
    int copies = 0;
    DIR* processes = ::opendir("/proc");
    if (!processes) return -1;
    while (dirent* entry = ::readdir(processes)) {
        std::ifstream in(std::string("/proc/") + entry->d_name + "/cmdline");
        const std::string command((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (command.find(program) != std::string::npos) ++copies;
    }
    ::closedir(processes);
    return copies;
}

TEST_F(SettingsWindowFace, AWindowOpenedWhileTheInterfaceClosesIsNotLeftBehind) {
    // The script loops for ever and never answers, so it goes away only when it is ended from
    // outside. A copy still running is therefore a window left behind.
    const std::string program = answeringProgram("waiting-window", "while :; do sleep 0.05; done");
    ::setenv("VLSANE_SETTINGS_PROGRAM", program.c_str(), 1);
    open(config());
    // The interface closed at every moment of the window's start.
    for (int round = 0; round < 12; ++round) {
        // Emptied each round, so that the first closeUi and showSettingsUi found in the journal
        // are this round's.
        vlsane_test_clear_journal();
        // The delay grows by 300 microseconds a round, from 0 to 3300, which moves the close step
        // by step across the start of the window.
        std::thread closer([&] {
            std::this_thread::sleep_for(std::chrono::microseconds(300 * round));
            scanner_->closeUi();
        });
        ASSERT_TRUE(scanner_->showSettingsUi(nullptr, true, true));
        closer.join();
        // A close that came after the showing began leaves no window; one before it does not count.
        const std::string calls = journal();
        // The order in the journal tells which call came first. Only a close that came second has
        // to leave no window; in the other order the window is rightly open, and the closeUi below
        // ends it before the next round.
        if (calls.find("closeUi()") > calls.find("showSettingsUi(")) {
            EXPECT_EQ(runningCopies(program), 0) << "round " << round << ": the window stayed\n" << calls;
        }
        scanner_->closeUi();
    }
    ::unsetenv("VLSANE_SETTINGS_PROGRAM");
    EXPECT_EQ(runningCopies(program), 0) << "a window still runs after the interface was closed";
    ASSERT_EQ(vlsane_test_wait_idle(5000), 0);
    EXPECT_TRUE(events_.events().empty()) << "a closed interface answers nothing";
}

TEST_F(SettingsWindowFace, WithoutTheWindowTheConfiguredAnswerStands) {
    ::setenv("VLSANE_SETTINGS_ANSWER", "colorMode=0 accept", 1);
    // The scripted answer asks for black and white, but with the window turned off nothing takes
    // it up: the configured scan action is reported and the scan stays in colour.
    open(config(R"({"window": false, "action": "scan", "delayMs": 5})"));
    ASSERT_TRUE(scanner_->showSettingsUi(nullptr, true, true));
    ASSERT_TRUE(events_.waitFor(EventSettingsScan));
    EXPECT_FALSE(journalHas("settings window shown"));
    scanToEnd();
    ImageParams params{};
    ASSERT_TRUE(scanner_->imageParams(&params, nullptr, nullptr));
    EXPECT_EQ(params.format, 1) << "colour, as configured";
}

TEST_F(DriverFace, NoCallbackRunsAfterItIsClearedOrTheDriverStops) {
    open(deviceConfig(R"({"count": 200, "widthMm": 5, "heightMm": 5, "resolution": 50})"));
    std::atomic<bool> firing{true};
    // This thread fires events without a pause for the whole test, so that clearing the callback
    // and stopping the driver are likely to fall in the middle of a delivery.
    std::thread pump([&] {
        while (firing)
            vlsane_test_fire_event(0, 0x42, nullptr);
    });
    ASSERT_EQ(scanner_->startScan(), 0);
    ASSERT_TRUE(events_.waitFor(0x42, 5));
    scanner_->setEventCallback(nullptr, nullptr);
    // A delivery still under way when setEventCallback returns could raise the count after this
    // line. The 50 ms that follow give such a late event time to show.
    const int seen = events_.count();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(events_.count(), seen);

    scanner_->setEventCallback(recordEvent, &events_);
    ASSERT_TRUE(events_.waitFor(0x42, 10));
    uninitialize(0);
    // The driver is stopped already, so TearDown must not stop it again.
    initialized_ = false;
    const int afterStop = events_.count();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The thread goes on firing until after the pause, so events are still being offered to the
    // stopped driver while the test watches for one to get through. The count is compared once the
    // thread has ended.
    firing = false;
    pump.join();
    EXPECT_EQ(events_.count(), afterStop);
}

TEST_F(DriverFace, ConvertImageWritesTheRequestedFormat) {
    open(deviceConfig(R"({"count": 1, "widthMm": 25.4, "heightMm": 25.4, "resolution": 50, "bits": 1})"));
    scanToEnd();
    const std::vector<uint8_t> bmp = takeBytes(KindNative);
    const std::string folder = std::getenv("TMPDIR");
    const std::string source = folder + "/page.bmp.src";
    // The stream is a temporary that closes at the end of this statement, so the BMP is whole on
    // disk before it is converted.
    std::ofstream(source, std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()), bmp.size());
    struct Case {
        int32_t format;
        int32_t compression;
        int32_t status;
        std::string magic;
    };
    // The first bytes tell which format was written: FF D8 for JPEG, II* for a little-endian TIFF
    // and BM for a BMP. Format 9 is refused as unsupported, so no file is looked at for it.
    for (const Case& c : {Case{4, 0, 0, "\xFF\xD8"}, Case{0, 5, 0, "II*"}, Case{0, 0, 0, "II*"},
                          Case{2, 0, 0, "BM"}, Case{9, 0, StatusUnsupported, ""}}) {
        // Format and compression are both part of the name, so the two TIFF cases do not write
        // over each other and each check reads its own case's file.
        const std::string target =
            folder + "/page" + std::to_string(c.format) + "-" + std::to_string(c.compression);
        // The record refers to both paths by pointer and length, so the strings have to stay alive
        // and unchanged until convertImage has returned.
        ConvertRecord record{2,
                             0,
                             0,
                             0,
                             1,
                             source.c_str(),
                             static_cast<uint32_t>(source.size()),
                             c.format,
                             80,
                             c.compression,
                             0,
                             1,
                             target.c_str(),
                             static_cast<uint32_t>(target.size())};
        EXPECT_EQ(scanner_->convertImage(&record), c.status);
        if (c.status != 0) continue;
        std::ifstream in(target, std::ios::binary);
        std::string head(c.magic.size(), '\0');
        in.read(head.data(), head.size());
        EXPECT_EQ(head, c.magic) << c.format;
    }
    // The same conversion with a source that does not exist, to tell a failed read from an
    // unsupported format.
    const std::string missing = folder + "/missing.src";
    const std::string target = folder + "/never";
    ConvertRecord broken{2, 0,  0, 0, 1, missing.c_str(), static_cast<uint32_t>(missing.size()),
                         4, 80, 0, 0, 1, target.c_str(),  static_cast<uint32_t>(target.size())};
    EXPECT_EQ(scanner_->convertImage(&broken), StatusIoError);
}

TEST_F(DriverFace, CustomDataIsAskedForInTwoSteps) {
    open(deviceConfig(R"({"count": 1})", R"("customData": "abc")"));
    // The first call brings no buffer and a length of 0, and learns that 3 bytes are needed
    // together with the status for too little room. The second call passes that length back with a
    // buffer to match.
    uint32_t length = 0;
    EXPECT_EQ(scanner_->getCustomData(nullptr, &length), StatusCustomDataTooSmall);
    EXPECT_EQ(length, 3u);
    char buffer[3];
    EXPECT_EQ(scanner_->getCustomData(buffer, &length), 0);
    // The 3 bytes fill the buffer with no terminating zero, so the string is built from an
    // explicit length.
    EXPECT_EQ(std::string(buffer, 3), "abc");
    EXPECT_EQ(scanner_->setCustomData("", 0), 0);
    // The 7 is there to be overwritten: with the data now empty, asking without a buffer succeeds
    // and the length becomes 0.
    length = 7;
    EXPECT_EQ(scanner_->getCustomData(nullptr, &length), 0);
    EXPECT_EQ(length, 0u);
}

TEST_F(DriverFace, ADeviceHeldByAnotherProcessIsBusy) {
    // Set before the fork, so that both processes see the same device. Of the two pipes, ready
    // brings the child's outcome to the parent and release tells the child to go.
    useConfigText(deviceConfig(R"({"count": 1})"));
    int ready[2];
    int release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) { // holds the device through the backend until told to go
        vlsane_handle handle = nullptr;
        char byte = sane_vlsane_init_ex(nullptr, nullptr, nullptr) == 0 &&
                            sane_vlsane_open("VORLASCAN R700", &handle) == 0
                        ? 'y'
                        : 'n';
        (void)!write(ready[1], &byte, 1);
        (void)!read(release[0], &byte, 1);
        // Ends the child at once, without the exit handlers and the test reporting that belong to
        // the parent.
        _exit(0);
    }
    char byte = 0;
    // Blocks until the child has tried to open, so the parent's own attempt cannot come first.
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 'y');
    ASSERT_EQ(initialize(0), 0);
    initialized_ = true;
    EXPECT_EQ(open_scanner(DeviceIdR700, &scanner_, false), StatusDeviceBusy);
    EXPECT_EQ(scanner_, nullptr);
    ASSERT_EQ(write(release[1], &byte, 1), 1);
    int status = 0;
    // The hold ends with the child, so its exit has to be waited for. An open straight after the
    // write above could still find the device busy.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(open_scanner(DeviceIdR700, &scanner_, false), 0);
    // The backend is started and opened while the data source still has the scanner open. Being
    // busy applies between processes, not between two users within one.
    vlsane_handle handle = nullptr;
    ASSERT_EQ(sane_vlsane_init_ex(nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(sane_vlsane_open("VORLASCAN R700", &handle), 0) << "one process shares its device";
    sane_vlsane_close(handle);
    sane_vlsane_exit();
}

TEST_F(DriverFace, SamplePagesComeFromTheConfiguredFolder) {
    const std::string pages =
        std::string(R"({"count": 4, "bits": 8, "folder": ")") + VL_SOURCE_DIR + R"(/data/pages"})";
    open(deviceConfig(pages));
    scanToEnd();
    ASSERT_EQ(scanner_->imageCount(0), 4);
    std::vector<std::vector<uint8_t>> pagesSeen;
    for (int i = 0; i < 4; ++i) {
        ImageParams params{};
        ASSERT_TRUE(scanner_->imageParams(&params, nullptr, nullptr));
        // Every sample (827 x 1169 and 414 x 585) is stretched to A4 at 200 dpi.
        EXPECT_EQ(params.pixelsPerLine, 1654);
        EXPECT_EQ(params.lines, 2339);
        // Whole BMPs are kept for the comparisons after the loop. As all samples are scaled to one
        // size, a difference between two of them comes from their content.
        pagesSeen.push_back(takeBytes(KindNative));
        BmpInfo info;
        ASSERT_TRUE(readBmpInfo(pagesSeen.back().data(), pagesSeen.back().size(), info));
        EXPECT_EQ(info.bits, 8);
    }
    // The three samples in name order, then the first again.
    EXPECT_NE(pagesSeen[0], pagesSeen[1]);
    EXPECT_NE(pagesSeen[1], pagesSeen[2]);
    EXPECT_NE(pagesSeen[0], pagesSeen[2]);
    EXPECT_EQ(pagesSeen[3], pagesSeen[0]);
}

long residentMb() {
    long pages = 0;
    long resident = 0;
    // The counts are in memory pages, and the second one is what is resident. With pages of 4096
    // bytes, 25600 of them make 100 MB. Fractions of a megabyte are dropped, and a failure gives
    // -1.
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return -1;
    const int read = std::fscanf(statm, "%ld %ld", &pages, &resident);
    std::fclose(statm);
    return read == 2 ? resident * ::sysconf(_SC_PAGESIZE) / (1024 * 1024) : -1;
}

// What the queued pages of a scan hold of their own: one row of each mark of a colour page, whole rows
// of marks where pixels of 1 bit share bytes with the page every page is drawn from. Rows are kept
// for the pages that follow only while the scan runs: once it has ended and its pages are taken, the
// process holds no more than that page, also when the pages go after the end.
TEST_F(DriverFace, TheMemoryOfAScanGoesBackOnceItEndsAndItsPagesGo) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's allocator keeps freed memory resident (its quarantine), so resident "
                    "memory cannot show what the driver gives back";
#endif
    struct Case {
        const char* name;
        const char* pages;
        int count;
        long pageMb;        // the page every page is drawn from
        long queuedLeastMb; // what the queued pages hold at least (0: no more than the slack)
    };
    // Room for memory the process takes or keeps for other reasons, so that the limits react to
    // whole pages and not to small allocations.
    const long slackMb = 16;
    constexpr int kHeavyScanWaitMs = 180000;
    // Rounded down, the colour page of 2480 x 3508 is 24 MB and the 1-bit page of 9921 x 14031 is
    // 16 MB. Forty full copies of either would be hundreds of megabytes, far beyond the limit for
    // colour. The black and white pages have to hold more than 32 MB, which also shows that the
    // measurement sees queued rows at all.
    const Case cases[] = {
        {"colour, one row a mark",
         R"({"count": 40, "widthMm": 210, "heightMm": 297, "resolution": 300, "bits": 24})", 40,
         2480L * 3508 * 3 / (1024 * 1024), 0},
        {"black and white, whole rows",
         R"({"count": 40, "widthMm": 210, "heightMm": 297, "resolution": 1200, "bits": 1})", 40,
         9921L * 14031 / 8 / (1024 * 1024), 2 * slackMb},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Closes the case before this one. On the first pass nothing is open yet and the call does
        // nothing.
        TearDown();
        scanner_ = nullptr;
        initialized_ = false;
        open(deviceConfig(c.pages, "", R"({"pagesPerMinute": 0})"));
        // Two scans tell a one-time cost from steady growth: the first may add the page every page
        // is drawn from, while the second finds it there and may grow by no more than the slack.
        for (int scan = 0; scan < 2; ++scan) {
            SCOPED_TRACE("scan " + std::to_string(scan + 1));
            const long before = residentMb();
            // Forty pages of 17 MB take long where the program runs emulated and checked: the wait
            // only guards against a hang.
            scanToEnd(kHeavyScanWaitMs);
            ASSERT_EQ(scanner_->imageCount(0), c.count);
            const long during = residentMb();
            for (int page = 0; page < c.count; ++page) {
                // The pages are taken and let go without being read, since reading them would add
                // the test's own copies to the figures.
                ScannedImage* image = scanner_->takeImage(KindNative);
                ASSERT_NE(image, nullptr);
                scanner_->removeImage(image);
                image->release();
            }
            const long after = residentMb();
            if (c.queuedLeastMb > 0) {
                EXPECT_GT(during, before + c.queuedLeastMb) << "the queued pages' own rows";
            } else {
                // In colour the first scan may add 24 + 16 = 40 MB and the second 16.
                EXPECT_LE(during, before + (scan == 0 ? c.pageMb : 0) + slackMb) << "a few KB a queued page";
            }
            EXPECT_LE(after, before + (scan == 0 ? c.pageMb : 0) + slackMb)
                << "during the scan " << during << " MB";
        }
    }
}

// A page delivered for A4 measures A4 at the resolution it is tagged with, sample pages included.
TEST_F(DriverFace, APageForA4MeasuresA4AtItsResolution) {
    struct Case {
        int dpi;
        int width;
        int height;
        uint32_t pixelsPerMetre;
    };
    // Pixels per metre follow from the resolution: 200 / 0.0254 rounds to 7874 and 300 / 0.0254 to
    // 11811. The pixel sizes follow from the paper: 210 mm at 200 dpi is 1653.5, rounded to 1654.
    for (const Case& c : {Case{200, 1654, 2339, 7874}, Case{300, 2480, 3508, 11811}}) {
        SCOPED_TRACE(c.dpi);
        const std::string pages =
            std::string(R"({"count": 1, "bits": 8, "folder": ")") + VL_SOURCE_DIR + R"(/data/pages"})";
        // The scan takes its resolution from the option the feature points to, so that option's
        // current value is all that changes between the two cases.
        open(deviceConfig(pages, R"("features": {"resolution": "0x8801", "paperSize": "0x8805"},
            "options": [{"id": "0x8801", "type": "int", "constraint": "range", "min": 100, "max": 600,
                         "step": 50, "current": )" +
                                     std::to_string(c.dpi) + R"(},
                        {"id": "0x8805", "type": "int", "constraint": "list", "list": [1, 3, 5], "current": 1}])"));
        scanToEnd();
        ImageParams params{};
        int32_t dpi = 0;
        ASSERT_TRUE(scanner_->imageParams(&params, nullptr, &dpi));
        EXPECT_EQ(params.pixelsPerLine, c.width);
        EXPECT_EQ(params.lines, c.height);
        EXPECT_EQ(dpi, c.dpi);
        const std::vector<uint8_t> bmp = takeBytes(KindNative);
        BmpInfo info;
        ASSERT_TRUE(readBmpInfo(bmp.data(), bmp.size(), info));
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
        // Both fields are copied out because their offsets in the file are not multiples of 4, so
        // reading them in place would be a misaligned access.
        uint32_t horizontal = 0;
        uint32_t vertical = 0;
        std::memcpy(&horizontal, bmp.data() + 38, 4); // the info header's pixels per metre
        std::memcpy(&vertical, bmp.data() + 42, 4);
        EXPECT_EQ(horizontal, c.pixelsPerMetre);
        EXPECT_EQ(vertical, c.pixelsPerMetre);
        // Millimetres across and down, as a reader of the file computes them.
        EXPECT_NEAR(info.width * 1000.0 / horizontal, 210.0, 0.5);
        // 2339 x 1000 / 7874 is 297.05, so rounding to whole pixels and whole pixels per metre
        // stays well within half a millimetre.
        EXPECT_NEAR(info.height * 1000.0 / vertical, 297.0, 0.5);
        TearDown();
        scanner_ = nullptr;
        initialized_ = false;
        events_.clear();
    }
}

} // namespace
} // namespace vlsane::test
