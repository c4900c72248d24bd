// The whole chain: this library, the manager, the maker's data source and the simulated scanner
// with the sample documents.
#include "ClientFixture.h"

#include "registry.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

const fs::path kDataSource = fs::path(VL_PROGRAM_DIR) / "twain" / "vorlantwain700.ds";
const fs::path kSamplePages = fs::path(VL_SOURCE_DIR) / "data" / "pages";

struct PageSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Width and height from the header of a binary PBM/PGM/PPM file.
PageSize pnmSize(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    PageSize size;
    in >> magic;
    while (in >> std::ws && in.peek() == '#')
        in.ignore(1 << 20, '\n');
    in >> size.width >> size.height;
    return size;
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

class EndToEnd : public ClientTest {
protected:
    void SetUp() override {
        if (!fs::exists(kDataSource)) GTEST_SKIP() << "data source missing: " << kDataSource;
        ClientTest::SetUp();
        fs::create_symlink(kDataSource, fs::path(sourceFolder_) / kDataSource.filename());
        ASSERT_TRUE(vl::registry::writeString(vl::registry::localMachineKey("Software\\VORLAScan"),
                                              "DriverPath64", VL_PROGRAM_DIR));
        const fs::path config = fs::path(std::getenv("TMPDIR")) / "vlsane.json";
        std::ofstream(config) << R"({"timing": {"pagesPerMinute": 0}, "devices": [{
            "name": "VORLASCAN R700", "deviceId": "0x6B1E0700", "model": "R700", "online": true,
            "pages": {"count": 3, "folder": ")"
                              << kSamplePages.string() << R"(", "resolution": 300, "bits": 24}}]})";
        ::setenv("VLSANE_CONFIG", config.c_str(), 1);
    }
};

TEST_F(EndToEnd, ThreeSamplePagesArriveAsColourImagesOfTheirSize) {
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
    std::vector<CallbackRecorder::Entry> images;
    for (const auto& entry : recorder.entries())
        if (entry.kind == CallbackRecorder::Entry::Image) images.push_back(entry);
    ASSERT_EQ(images.size(), 3u);
    for (std::size_t page = 0; page < images.size(); ++page) {
        const PageSize size = pnmSize(samples[page]);
        EXPECT_EQ(images[page].info.width, size.width) << samples[page];
        EXPECT_EQ(images[page].info.height, size.height) << samples[page];
        EXPECT_EQ(images[page].info.type, static_cast<std::uint32_t>(VLBASE_IMGTYPE_BGR));
        EXPECT_EQ(images[page].xDpi, 300u);
    }
}

} // namespace
