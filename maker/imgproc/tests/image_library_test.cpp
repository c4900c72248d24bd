// The image operations live in libVLImgProcImage.so beside the library (Leptonica, and through it
// OpenJPEG and WebP) and are loaded when the first one runs. This program links nothing of Leptonica
// itself, so it sees what a program that links the library loads: no Leptonica until an operation
// runs, the operations' results as before once one has, and a clear result and log line instead of a
// crash when their library cannot be loaded.
#include "ImgFmtTestSupport.h"
#include "loaded_libraries.h"
#include "VLImgProc.h"

#include <dlfcn.h>
#include <filesystem>
#include <link.h>

namespace {

using vl::testing::allLogText;
using vl::testing::isLoaded;

namespace fs = std::filesystem;
using namespace imgfmt_test;

constexpr const char* kLeptonica = "liblept.so.5";
constexpr const char* kOperationsFile = "libVLImgProcImage.so";

// A grey page of one level.
Image greyPage(uint8_t level) {
    VLImage raw = nullptr;
    EXPECT_EQ(VLBase_CreateImage(200, 100, 2, 1, &raw), 0);
    VLImageInfo info{};
    uint8_t* data = nullptr;
    VLBase_GetImageInfo(raw, &info);
    VLBase_GetImageData(raw, &data);
    std::fill(data, data + size_t(info.widthStep) * info.height, level);
    VLBase_SetImageDpi(raw, 200, 200);
    return Image(raw);
}

TEST(ImageOperationsLibrary, IsLoadedWithTheFirstOperationAndAnswersAsBefore) {
    EXPECT_FALSE(isLoaded(kLeptonica)) << "Leptonica came with the library";
    const Image white = greyPage(255);
    int blank = -1;
    ASSERT_EQ(VLImgProc_ImageBlankCheck(white.get(), nullptr, &blank), 0);
    EXPECT_EQ(blank, 1);
    EXPECT_TRUE(isLoaded(kLeptonica));

    // A brighter page: every pixel of a mid grey goes up.
    const Image grey = greyPage(100), brighter = greyPage(0);
    ASSERT_EQ(VLImgProc_ImageAdjustColors(grey.get(), brighter.get(), 50, 0, 1.0f), 0);
    uint8_t* data = nullptr;
    VLBase_GetImageData(brighter.get(), &data);
    EXPECT_GT(data[0], 100);
    // The checks before the library are the library's own: a bad argument is told without it.
    EXPECT_EQ(VLImgProc_ImageBlankCheck(nullptr, nullptr, &blank), 3);
}

// A copy of the library alone in a folder: every operation answers 0x3001 (the processing failed),
// the bad arguments still 3, and the log names the missing library.
TEST(ImageOperationsLibrary, ThatIsMissingMakesTheOperationsAnswerTheyFailedAndTheLogTellsWhy) {
    const std::string folder = testFolder() + "alone/";
    void* copy = vl::testing::loadCopyIn(folder, VLIMGPROC_LIBRARY);
    ASSERT_NE(copy, nullptr);
    const auto blankCheck = VL_TEST_EXPORT_OF(copy, VLImgProc_ImageBlankCheck);
    const auto adjust = VL_TEST_EXPORT_OF(copy, VLImgProc_ImageAdjustColors);
    const auto binarize = VL_TEST_EXPORT_OF(copy, VLImgProc_ImageBinarization);
    const auto autoCrop = VL_TEST_EXPORT_OF(copy, VLImgProc_ImageAutoCrop);
    ASSERT_TRUE(blankCheck && adjust && binarize && autoCrop);

    const Image page = greyPage(200), other = greyPage(0);
    int blank = -1;
    EXPECT_EQ(blankCheck(page.get(), nullptr, &blank), 0x3001);
    EXPECT_EQ(blank, -1);
    EXPECT_EQ(adjust(page.get(), other.get(), 10, 10, 1.0f), 0x3001);
    EXPECT_EQ(binarize(page.get(), page.get(), 0, 128, 0, 0), 0x3001);
    VLImgProcAutoCropParam param{};
    VLImage cropped = nullptr;
    EXPECT_EQ(autoCrop(page.get(), 1, 0, 0, &param, 200, 100, 2, 0, &cropped), 0x3001);
    EXPECT_EQ(cropped, nullptr);
    EXPECT_EQ(blankCheck(nullptr, nullptr, &blank), 3);
    EXPECT_NE(allLogText().find(folder + kOperationsFile), std::string::npos);
    dlclose(copy);
}

} // namespace
