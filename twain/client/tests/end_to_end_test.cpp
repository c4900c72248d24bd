// The whole chain: this library, the manager, the maker's data source and the simulated scanner
// with the sample documents.
#include "ClientFixture.h"

#include "registry.h"
#include "sane_testing.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

const fs::path kSamplePages = fs::path(VL_SOURCE_DIR) / "data" / "pages";

// A sample page as grey levels, top row first: PBM (1 is black) or PGM with a maximum of 255.
struct GreyPage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> levels;
};

GreyPage readSamplePage(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    GreyPage page;
    in >> magic;
    auto skipComments = [&] {
        while (in >> std::ws && in.peek() == '#')
            in.ignore(1 << 20, '\n');
    };
    skipComments();
    in >> page.width;
    skipComments();
    in >> page.height;
    unsigned maximum = 1;
    if (magic == "P5") {
        skipComments();
        in >> maximum;
    }
    in.get();
    page.levels.resize(static_cast<std::size_t>(page.width) * page.height);
    if (magic == "P5") {
        in.read(reinterpret_cast<char*>(page.levels.data()),
                static_cast<std::streamsize>(page.levels.size()));
        return page;
    }
    const std::size_t rowBytes = (page.width + 7) / 8;
    std::vector<unsigned char> row(rowBytes);
    for (std::uint32_t y = 0; y < page.height; ++y) {
        in.read(reinterpret_cast<char*>(row.data()), static_cast<std::streamsize>(rowBytes));
        for (std::uint32_t x = 0; x < page.width; ++x)
            page.levels[y * page.width + x] = (row[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
    }
    return page;
}

// Pixels of the image that differ from the grey page, in picture order (B = G = R = grey).
// The delivered page is the sample stretched to the page's size: every sample pixel inside a flat
// patch (its neighbours alike) stands, within a rounding step, at the matching place of the page.
// Answers how many such pixels do not.
std::size_t differingPixels(VLImage image, const GreyPage& page) {
    VLImageInfo info{};
    std::uint8_t* pixels = nullptr;
    if (VLBase_GetImageInfo(image, &info) != VL_OK || VLBase_GetImageData(image, &pixels) != VL_OK)
        return page.levels.size();
    constexpr int kRounding = 8;
    const auto level = [&](std::uint32_t x, std::uint32_t y) { return page.levels[y * page.width + x]; };
    std::size_t differing = 0;
    for (std::uint32_t y = 1; y + 1 < page.height; ++y) {
        for (std::uint32_t x = 1; x + 1 < page.width; ++x) {
            const std::uint8_t grey = level(x, y);
            bool flat = true;
            for (int dy = -1; dy <= 1 && flat; ++dy)
                for (int dx = -1; dx <= 1 && flat; ++dx)
                    flat = level(x + dx, y + dy) == grey;
            if (!flat) continue;
            const auto px = static_cast<std::uint32_t>((x + 0.5) * info.width / page.width);
            const auto py = static_cast<std::uint32_t>((y + 0.5) * info.height / page.height);
            const std::uint32_t memoryRow = info.origin == VLBASE_IMGORIGIN_TOP ? py : info.height - 1 - py;
            const std::uint8_t* at = pixels + static_cast<std::size_t>(memoryRow) * info.widthStep + 3 * px;
            for (int channel = 0; channel < 3; ++channel)
                if (std::abs(at[channel] - grey) > kRounding) {
                    ++differing;
                    break;
                }
        }
    }
    return differing;
}

std::vector<fs::path> samplePages() {
    std::vector<fs::path> pages;
    for (const auto& entry : fs::directory_iterator(kSamplePages)) {
        const std::string suffix = entry.path().extension().string();
        if (suffix == ".pbm" || suffix == ".pgm" || suffix == ".ppm") pages.push_back(entry.path());
    }
    std::sort(pages.begin(), pages.end());
    return pages;
}

class EndToEnd : public RealChainTest {
protected:
    void SetUp() override {
        RealChainTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        const fs::path config = fs::path(std::getenv("TMPDIR")) / "vlsane.json";
        std::ofstream(config) << R"({"timing": {"pagesPerMinute": 0}, "devices": [{
            "name": "VORLASCAN R700", "deviceId": "0x6B1E0700", "model": "R700", "online": true,
            "pages": {"count": 3, "folder": ")"
                              << kSamplePages.string() << R"(", "resolution": 100, "bits": 24}}]})";
        ::setenv("VLSANE_CONFIG", config.c_str(), 1);
    }
};

// Sample pages of any size arrive as the paper the device is set to (A4) at its resolution.
TEST_F(EndToEnd, ThreeSamplePagesArriveAsColourA4PagesAtTheirResolution) {
    const std::vector<fs::path> samples = samplePages();
    ASSERT_EQ(samples.size(), 3u);
    connect();
    unsigned count = 0;
    ASSERT_EQ(VLTwain_GetDSCount(dsm_, &count), 0);
    ASSERT_EQ(count, 1u);
    VLTwainDS ds = nullptr;
    ASSERT_EQ(VLTwain_OpenDefaultDS(dsm_, &ds), 0);
    opened_.push_back(ds);
    char name[64];
    ASSERT_EQ(VLTwain_GetDSName(ds, name, sizeof(name)), 0);
    EXPECT_STREQ(name, "VORLASCAN R700 TWAIN");

    CallbackRecorder recorder;
    recorder.keepImages = true;
    recorder.afterEvent = [](VLTwainDS source, unsigned event) {
        if (event == VLTWAIN_DSEVENT_FINISH) VLTwain_DisableDS(source);
    };
    ASSERT_EQ(VLTwain_EnableDS(ds, 0, window_.get(), &CallbackRecorder::onEvent, &recorder,
                               &CallbackRecorder::onImage, &recorder),
              0);
    ASSERT_TRUE(pumpUntil([&] {
        const auto entries = recorder.entries();
        return !entries.empty() && entries.back().kind == CallbackRecorder::Entry::Finish;
    }));
    // The close waits for the transfer thread, which may still be inside the last callback.
    EXPECT_EQ(VLTwain_CloseDS(ds), 0);
    opened_.clear();
    std::vector<CallbackRecorder::Entry> images;
    for (const auto& entry : recorder.entries())
        if (entry.kind == CallbackRecorder::Entry::Image) images.push_back(entry);
    ASSERT_EQ(images.size(), 3u);
    const std::vector<VLImage> kept = recorder.keptImages();
    ASSERT_EQ(kept.size(), 3u);
    for (std::size_t page = 0; page < images.size(); ++page) {
        const GreyPage sample = readSamplePage(samples[page]);
        EXPECT_EQ(images[page].info.width, 827u) << samples[page]; // A4 at 100 dpi
        EXPECT_EQ(images[page].info.height, 1169u) << samples[page];
        EXPECT_EQ(images[page].info.type, static_cast<std::uint32_t>(VLBASE_IMGTYPE_BGR));
        EXPECT_EQ(images[page].xDpi, 100u);
        EXPECT_EQ(differingPixels(kept[page], sample), 0u)
            << "the page arrives upright, the sample stretched";
    }
}

TEST_F(EndToEnd, TheSettingsOfADeviceGoneOffLineAnswerDeviceOffline) {
    connect();
    VLTwainDS ds = nullptr;
    ASSERT_EQ(VLTwain_OpenDefaultDS(dsm_, &ds), 0);
    opened_.push_back(ds);
    ASSERT_EQ(vlsane_test_unplug("VORLASCAN R700"), 0);
    EXPECT_EQ(VLTwain_EnableDSUIOnly(ds, window_.get(), nullptr, nullptr), VLTWAIN_ERR_DEVICEOFFLINE);
    vlsane_test_plug("VORLASCAN R700");
}

} // namespace
