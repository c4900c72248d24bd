// Text recognition lives in libVLImgProcOcr.so beside the library (Tesseract and what it needs) and is
// loaded when the first recognition manager is created. This program links nothing of Tesseract
// itself, so it sees what a program that links the library loads: no Tesseract for the other
// operations, a page recognised as before once a manager is made, and a clear result and log line
// instead of a crash when the recognition library cannot be loaded.
#include "ImgProcTestSupport.h"
#include "loaded_libraries.h"

#include <dlfcn.h>
#include <filesystem>
#include <link.h>

using namespace imgproc_test;

namespace {

using vl::testing::allLogText;
using vl::testing::isLoaded;
using vl::testing::loadedFile;

namespace fs = std::filesystem;

constexpr const char* kTesseract = "libtesseract.so.5";
constexpr const char* kRecognitionFile = "libVLImgProcOcr.so";

TEST(RecognitionLibrary, IsLoadedWithTheFirstManagerAndRecognisesAPageAsBefore) {
    ::setenv("VLIMGPROC_OCR_LANGUAGES", "eng", 1);
    Image page = textPage(1000, 300, "Scanner quality report");
    int blank = -1;
    ASSERT_EQ(VLImgProc_ImageBlankCheck(page.get(), nullptr, &blank), 0);
    EXPECT_EQ(blank, 0);
    EXPECT_FALSE(isLoaded(kTesseract)) << "Tesseract came with the library or its other operations";

    VLImgProcOcrMgr manager = nullptr;
    ASSERT_EQ(VLImgProc_CreateOCRMgr(0, &manager), 0);
    EXPECT_TRUE(isLoaded(kTesseract));
    const std::string path = testFolder() + "page.rtf";
    EXPECT_EQ(VLImgProc_ImageOCRToFile(manager, page.get(), 0, path.c_str()), 0);
    EXPECT_EQ(VLImgProc_DestroyOCRMgr(manager), 0);
    const std::string text = lower(readFile(path));
    for (const char* word : {"quality", "report"})
        EXPECT_NE(text.find(word), std::string::npos) << word << " in " << text;
}

// A copy of the library in a folder of its own (with the image operations' library beside it), with
// the recognition library beside it missing, not a library at all, or a library without its entry:
// creating a manager answers 0x3002 (the engine cannot start) and the log names the file; the other
// operations work as ever.
TEST(RecognitionLibrary, ThatCannotBeLoadedMakesTheEngineAnswerItCannotStartAndTheLogTellsWhy) {
    struct Case {
        const char* name;
        const char* library; // what lies beside the copy: null nothing, "" garbage, else a copy of it
    };
    const std::string zlib = loadedFile("libz.so.1"); // a harmless library of no entry of ours
    ASSERT_FALSE(zlib.empty());
    const Case cases[] = {{"missing", nullptr}, {"garbage", ""}, {"noentry", zlib.c_str()}};
    const std::string root = testFolder();
    Image page = textPage(400, 100, "Scanner");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = root + c.name + "/";
        fs::create_directories(folder);
        fs::copy_file(fs::path(VLIMGPROC_LIBRARY).parent_path() / "libVLImgProcImage.so",
                      folder + "libVLImgProcImage.so");
        vl::testing::plantBeside(folder + kRecognitionFile, c.library);
        void* copy = vl::testing::loadCopyIn(folder, VLIMGPROC_LIBRARY);
        ASSERT_NE(copy, nullptr);
        const auto create = VL_TEST_EXPORT_OF(copy, VLImgProc_CreateOCRMgr);
        const auto destroy = VL_TEST_EXPORT_OF(copy, VLImgProc_DestroyOCRMgr);
        const auto blankCheck = VL_TEST_EXPORT_OF(copy, VLImgProc_ImageBlankCheck);
        ASSERT_TRUE(create && destroy && blankCheck);

        VLImgProcOcrMgr manager = nullptr;
        EXPECT_EQ(create(0, &manager), 0x3002);
        EXPECT_EQ(manager, nullptr);
        EXPECT_EQ(destroy(nullptr), 0);
        EXPECT_NE(allLogText().find(folder + kRecognitionFile), std::string::npos);
        int blank = -1;
        EXPECT_EQ(blankCheck(page.get(), nullptr, &blank), 0);
        EXPECT_EQ(blank, 0);
        dlclose(copy);
    }
}

} // namespace
