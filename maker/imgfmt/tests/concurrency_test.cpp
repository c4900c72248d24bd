// Different readers and writers work on different threads at the same time.
#include "ImgFmtTestSupport.h"

#include <atomic>
#include <thread>

using namespace imgfmt_test;

namespace {

// Six threads share one PDF and one TIFF that they only read, while each saves to a file of its
// own and loads it back. The shared files are complete before the first thread starts, and the
// workers report through one atomic counter that is judged after the joins. The second test stays
// on one thread and hands null pointers, null handles and unusable values to the C calls,
// expecting code 3 from each.
TEST(Concurrency, ReadersAndWritersOnSeveralThreadsAllSucceed) {
    const std::string folder = testFolder();
    Image page = makeImage(4, 120, 80, 256, 100);
    ASSERT_EQ(VLImgFmt_SaveImage(page.get(), 0, nullptr, (folder + "shared.pdf").c_str()), 0);
    ASSERT_EQ(VLImgFmt_SaveImage(page.get(), 0, nullptr, (folder + "shared.tif").c_str()), 0);

    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        // The thread number is captured by value because the loop changes t while the threads run.
        // Everything else is captured by reference, which holds because the joins come before
        // those locals end.
        threads.emplace_back([&, t] {
            // One suffix for each thread, indexed by t, so the list and the thread count of 6 must
            // change together. No two threads write the same file.
            const char* suffixes[] = {".jpg", ".png", ".tif", ".pdf", ".ofd", ".gif"};
            const std::string own = folder + "own" + std::to_string(t) + suffixes[t];
            for (int round = 0; round < 4; ++round) {
                VLImgFmtPdfReader pdf = nullptr;
                VLImage rendered = nullptr;
                // A failed open skips the load, so rendered stays null and the checks further down
                // must allow for that.
                if (VLImgFmt_OpenPdfReader((folder + "shared.pdf").c_str(), &pdf) != 0 ||
                    VLImgFmt_LoadImageFromPdfReader(pdf, 0, 200.0f / 72, 200.0f / 72, 0, 1, &rendered) != 0)
                    ++failures;
                VLImgFmt_ClosePdfReader(pdf);
                Image tiff = load(folder + "shared.tif");
                // One bad round can raise the counter several times, so its value is no count of
                // bad rounds; only zero has a meaning.
                if (!tiff || !rendered || VLImgFmt_SaveImage(rendered, 0, nullptr, own.c_str()) != 0)
                    ++failures;
                if (rendered) VLBase_DestroyImage(rendered);
                Image back = load(own);
                // The width follows from the scale: 120 pixels at 100 per inch are 86.4 points,
                // and 86.4 * 200 / 72 is 240.
                if (!back || infoOf(back.get()).width != 240) ++failures;
            }
        });
    }
    // A thread object destroyed before its join would end the process, and the counter is final
    // only once all have finished.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST(Arguments, NullPointersAnswerInvalidArgument) {
    const std::string path = testFolder() + "a.tif";
    Image image = makeImage(2, 8, 8);
    ASSERT_EQ(VLImgFmt_SaveImage(image.get(), 0, nullptr, path.c_str()), 0);
    VLImage out = nullptr;
    uint32_t value = 0;
    EXPECT_EQ(VLImgFmt_GetImgFmtTypeFromFileName(nullptr, &value), 3);
    EXPECT_EQ(VLImgFmt_GetImgFmtTypeFromFileName(path.c_str(), nullptr), 3);
    EXPECT_EQ(VLImgFmt_LoadImage(nullptr, 0, nullptr, 0, 0, &out), 3);
    EXPECT_EQ(VLImgFmt_LoadImage(path.c_str(), 0, nullptr, 0, 0, nullptr), 3);
    // From here the path is good and the output pointer is set, so the 7, the 3 and the 1 are each
    // the sole reason for a refusal.
    EXPECT_EQ(VLImgFmt_LoadImage(path.c_str(), 0, nullptr, 7, 0, &out), 3);
    EXPECT_EQ(VLImgFmt_LoadImage(path.c_str(), 0, nullptr, 0, 3, &out), 3);
    EXPECT_EQ(VLImgFmt_LoadImage(path.c_str(), 1, nullptr, 0, 0, &out), 3);
    // The refused loads above were given this pointer and must not have stored anything in it.
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(VLImgFmt_OpenImageReader(nullptr, 0, nullptr), 3);
    EXPECT_EQ(VLImgFmt_CloseImageReader(nullptr), 3);
    EXPECT_EQ(VLImgFmt_GetImagePageCount(nullptr, &value), 3);
    EXPECT_EQ(VLImgFmt_LoadImageFromReader(nullptr, 0, nullptr, 0, 0, &out), 3);
    EXPECT_EQ(VLImgFmt_OpenPdfReader(nullptr, nullptr), 3);
    EXPECT_EQ(VLImgFmt_ClosePdfReader(nullptr), 3);
    EXPECT_EQ(VLImgFmt_LoadImageFromPdfReader(nullptr, 0, 1, 1, 0, 0, &out), 3);
    EXPECT_EQ(VLImgFmt_OpenTiffReader(nullptr, nullptr), 3);
    EXPECT_EQ(VLImgFmt_CloseTiffReader(nullptr), 3);
    EXPECT_EQ(VLImgFmt_LoadImageFromTiffReader(nullptr, 0, nullptr, 0, 0, nullptr), 3);
    EXPECT_EQ(VLImgFmt_OpenTiffWriter(nullptr, nullptr), 3);
    // The image is valid, which leaves the null writer as the cause.
    EXPECT_EQ(VLImgFmt_SaveImageToTiffWriter(nullptr, image.get(), nullptr), 3);
    EXPECT_EQ(VLImgFmt_CloseTiffWriter(nullptr), 3);
    EXPECT_EQ(VLImgFmt_OpenImageWriter(nullptr, 0, nullptr), 3);
    EXPECT_EQ(VLImgFmt_SaveImageToWriter(nullptr, image.get(), nullptr), 3);
    EXPECT_EQ(VLImgFmt_CloseImageWriter(nullptr), 3);
    EXPECT_EQ(VLImgFmt_OpenGifWriter(path.c_str(), nullptr, nullptr), 3);
    EXPECT_EQ(VLImgFmt_SaveImageToGifWriter(nullptr, 200, 0xFFFFFFFF, image.get()), 3);
    EXPECT_EQ(VLImgFmt_CloseGifWriter(nullptr), 3);
    // A canvas with one side of zero is refused at the open, although the other side is usable,
    // and no handle comes back.
    const VLImgFmtGifInfo empty{0, 10};
    VLImgFmtGifWriter gif = nullptr;
    EXPECT_EQ(VLImgFmt_OpenGifWriter((path + ".gif").c_str(), &empty, &gif), 3);
    EXPECT_EQ(gif, nullptr);
}

} // namespace
