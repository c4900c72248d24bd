// The library as its callers load it: the 24 calls of its interface, the OFD writer with
// recognised text that the text recognition uses, the two discards of unfinished writers and the
// five calls of a batch's journal (pages kept apart, a TIFF that is its own journal), by name, and
// nothing of its inner C++.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <memory>
#include <string>

namespace {

constexpr const char* kCalls[] = {
    "VLImgFmt_GetImgFmtTypeFromFileName",
    "VLImgFmt_LoadImage",
    "VLImgFmt_LoadImageReduced",
    "VLImgFmt_SaveImage",
    "VLImgFmt_SaveImageDirect",
    "VLImgFmt_GetImagePageCount",
    "VLImgFmt_OpenImageReader",
    "VLImgFmt_LoadImageFromReader",
    "VLImgFmt_CloseImageReader",
    "VLImgFmt_OpenPdfReader",
    "VLImgFmt_LoadImageFromPdfReader",
    "VLImgFmt_ClosePdfReader",
    "VLImgFmt_OpenTiffReader",
    "VLImgFmt_LoadImageFromTiffReader",
    "VLImgFmt_CloseTiffReader",
    "VLImgFmt_OpenTiffWriter",
    "VLImgFmt_SaveImageToTiffWriter",
    "VLImgFmt_CloseTiffWriter",
    "VLImgFmt_OpenImageWriter",
    "VLImgFmt_SaveImageToWriter",
    "VLImgFmt_CloseImageWriter",
    "VLImgFmt_OpenGifWriter",
    "VLImgFmt_SaveImageToGifWriter",
    "VLImgFmt_CloseGifWriter",
    "VLImgFmt_SaveImageToWriterWithText",
    "VLImgFmt_DiscardImageWriter",
    "VLImgFmt_DiscardGifWriter",
    "VLImgFmt_SaveEncodedPage",
    "VLImgFmt_CheckEncodedPage",
    "VLImgFmt_SaveEncodedPageToWriter",
    "VLImgFmt_OpenTiffJournalWriter",
    "VLImgFmt_CompleteTiffJournal",
    "VLImgFmt_OpenJournalWriter",
    "VLImgFmt_CompleteJournal",
};

TEST(ImgFmtExports, TheLibraryLoadedByNameOffersItsCallsAndHidesItsInternals) {
    static_assert(sizeof(kCalls) / sizeof(kCalls[0]) == 34);
    std::unique_ptr<void, int (*)(void*)> library(dlopen(VLIMGFMT_LIBRARY, RTLD_NOW | RTLD_LOCAL), dlclose);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const char* name : kCalls)
        EXPECT_NE(dlsym(library.get(), name), nullptr) << name;
    // A standard-library template instance the codecs use: a library it depends on may offer one, but
    // this library's own copy stays inside rather than being interposed across libraries.
    void* instance = dlsym(library.get(), "_ZNSt6vectorIhSaIhEE17_M_default_appendEm");
    Dl_info where{};
    if (instance && dladdr(instance, &where)) {
        EXPECT_EQ(std::string(where.dli_fname).find("libVLImgFmt"), std::string::npos) << where.dli_fname;
    }
}

} // namespace
