// PDF reading lives in libVLImgFmtPdf.so beside the library (poppler and what it needs) and is loaded
// when the first PDF is read; OFD packages and PDF writing likewise in libraries of their own. This program
// links nothing of poppler itself, so it sees what a program that links the library loads: no poppler until a
// PDF is read, a page read as before once it is, and a clear result and log line instead of a crash when the
// renderer cannot be loaded.
#include "ImgFmtTestSupport.h"
#include "loaded_libraries.h"

#include <dlfcn.h>
#include <link.h>
#include <filesystem>
#include <fstream>

namespace {

using vl::testing::allLogText;
using vl::testing::isLoaded;
using vl::testing::loadCopyIn;
using vl::testing::loadedFile;
using vl::testing::plantBeside;

namespace fs = std::filesystem;
using namespace imgfmt_test;

constexpr const char* kPoppler = "libpoppler-cpp.so.0";
constexpr const char* kRendererFile = "libVLImgFmtPdf.so";

// A one-page PDF of a grey 300 x 200 page at 200 dpi (written by libharu, in the PDF writing library
// beside the library).
std::string writePdf(const std::string& folder) {
    const std::string path = folder + "page.pdf";
    Image page = makeImage(2, 300, 200);
    VLBase_SetImageDpi(page.get(), 200, 200);
    EXPECT_EQ(VLImgFmt_SaveImage(page.get(), 0, nullptr, path.c_str()), 0);
    return path;
}

TEST(PdfRenderer, IsLoadedWithTheFirstPdfReadAndThePageReadsAsBefore) {
    const std::string pdf = writePdf(testFolder());
    EXPECT_FALSE(isLoaded(kPoppler)) << "poppler came with the library or with writing a PDF";
    VLImage raw = nullptr;
    ASSERT_EQ(VLImgFmt_LoadImage(pdf.c_str(), 0, nullptr, 0, 1, &raw), 0);
    Image page(raw);
    EXPECT_TRUE(isLoaded(kPoppler));
    // Generic readers render PDF pages at 200 dpi: the page's own size.
    EXPECT_EQ(infoOf(page.get()).width, 300u);
    EXPECT_EQ(infoOf(page.get()).height, 200u);
    VLImgFmtReader reader = nullptr;
    ASSERT_EQ(VLImgFmt_OpenImageReader(pdf.c_str(), 0, &reader), 0);
    uint32_t pages = 0;
    EXPECT_EQ(VLImgFmt_GetImagePageCount(reader, &pages), 0);
    EXPECT_EQ(pages, 1u);
    VLImgFmt_CloseImageReader(reader);
}

// A copy of the library in a folder of its own, with the renderer beside it missing, not a library
// at all, or a library without the renderer's entry: reading a PDF answers 10 and the log names the
// file; the other formats read as ever.
TEST(PdfRenderer, ThatCannotBeLoadedMakesPdfReadingAnswerTenAndTheLogTellsWhy) {
    struct Case {
        const char* name;
        const char* renderer; // what lies beside the copy as the renderer: null nothing, "" garbage,
                              // else a copy of that library
    };
    const std::string zlib = loadedFile("libz.so.1"); // a harmless library of no entry of ours
    ASSERT_FALSE(zlib.empty());
    const Case cases[] = {{"missing", nullptr}, {"garbage", ""}, {"noentry", zlib.c_str()}};
    const std::string root = testFolder();
    const std::string pdf = writePdf(root);
    const std::string png = root + "page.png";
    ASSERT_EQ(VLImgFmt_SaveImage(makeImage(4, 20, 10).get(), 0, nullptr, png.c_str()), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = root + c.name + "/";
        fs::create_directories(folder);
        plantBeside(folder + kRendererFile, c.renderer);
        void* copy = loadCopyIn(folder, VLIMGFMT_LIBRARY);
        ASSERT_NE(copy, nullptr);
        const auto load = VL_TEST_EXPORT_OF(copy, VLImgFmt_LoadImage);
        const auto openPdf = VL_TEST_EXPORT_OF(copy, VLImgFmt_OpenPdfReader);
        ASSERT_TRUE(load && openPdf);

        VLImage raw = nullptr;
        EXPECT_EQ(load(pdf.c_str(), 0, nullptr, 0, 1, &raw), VL_LIBRARY_LOAD_FAILED);
        EXPECT_EQ(raw, nullptr);
        VLImgFmtPdfReader reader = nullptr;
        EXPECT_EQ(openPdf(pdf.c_str(), &reader), VL_LIBRARY_LOAD_FAILED);
        EXPECT_EQ(reader, nullptr);
        EXPECT_NE(allLogText().find(folder + kRendererFile), std::string::npos);

        ASSERT_EQ(load(png.c_str(), 0, nullptr, 0, 1, &raw), 0);
        Image other(raw);
        EXPECT_EQ(infoOf(other.get()).width, 20u);
        dlclose(copy);
    }
}

// OFD packages (libzip, pugixml and libcrypto through libzip) and PDF writing (libharu) live in
// libraries of their own beside the library, loaded with the first file of their format: a black-and-
// white page (PNG inside the package) reads back equal, and a PDF written then reads back.
TEST(FormatLibraries, AreLoadedWithTheFirstFileOfTheirFormatAndItsPagesReadBack) {
    const char* const packageLibraries[] = {"libzip.so.4", "libpugixml.so.1", "libcrypto.so.3"};
    for (const char* library : packageLibraries)
        EXPECT_FALSE(isLoaded(library)) << library << " came with the image file library";
    EXPECT_FALSE(isLoaded("libhpdf-2.3.0.so")) << "libharu came with the image file library";

    const std::string folder = testFolder();
    const Image page = makeImage(1, 64, 40);
    VLBase_SetImageDpi(page.get(), 300, 300);
    const std::string ofd = folder + "page.ofd";
    ASSERT_EQ(VLImgFmt_SaveImage(page.get(), 0, nullptr, ofd.c_str()), 0);
    for (const char* library : packageLibraries)
        EXPECT_TRUE(isLoaded(library)) << library;
    EXPECT_FALSE(isLoaded("libhpdf-2.3.0.so")) << "an OFD package needs no PDF writer";
    EXPECT_EQ(pageCountOf(ofd), 1u);
    const Image back = load(ofd);
    ASSERT_TRUE(back);
    expectSamePixels(page.get(), back.get());

    const std::string pdf = writePdf(folder);
    EXPECT_TRUE(isLoaded("libhpdf-2.3.0.so"));
    EXPECT_EQ(pageCountOf(pdf), 1u);

    // A failure inside a format library reaches the caller with its code, as one inside the library.
    for (const char* name : {"missing/page.ofd", "missing/page.pdf"})
        EXPECT_EQ(VLImgFmt_SaveImage(page.get(), 0, nullptr, (folder + name).c_str()), 15) << name;
    EXPECT_FALSE(fs::exists(folder + "missing"));
}

// A copy of the library alone in a folder: writing an OFD or a PDF answers 10, the user's file of
// that name and its neighbour stay byte for byte, nothing else is left in the folder, and the log
// names the library that is missing.
TEST(FormatLibraries, ThatAreMissingMakeTheirWritesAnswerTenAndLeaveTheFolderAsItWas) {
    const std::string folder = testFolder() + "alone/";
    void* copy = loadCopyIn(folder, VLIMGFMT_LIBRARY);
    ASSERT_NE(copy, nullptr);
    const auto save = VL_TEST_EXPORT_OF(copy, VLImgFmt_SaveImage);
    ASSERT_TRUE(save);
    const Image page = makeImage(4, 20, 10);
    for (const char* name : {"scan.ofd", "scan.pdf"}) {
        SCOPED_TRACE(name);
        const std::string target = folder + name, neighbour = folder + name + ".1";
        writeFile(target, "the user's own file\n");
        writeFile(neighbour, "a neighbour\n");
        EXPECT_EQ(save(page.get(), 0, nullptr, target.c_str()), VL_LIBRARY_LOAD_FAILED);
        EXPECT_EQ(readFile(target), "the user's own file\n");
        EXPECT_EQ(readFile(neighbour), "a neighbour\n");
    }
    size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 5u) << "the library copy and the two files of each name, nothing more";
    const std::string log = allLogText();
    EXPECT_NE(log.find(folder + "libVLImgFmtOfd.so"), std::string::npos);
    EXPECT_NE(log.find(folder + "libVLImgFmtPdfWriting.so"), std::string::npos);
    dlclose(copy);
}

} // namespace
