// Text recognition: the words of a rendered page are found again in every document format, page lists
// keep their order, and failures leave existing files alone. Pages are small and the language is
// narrowed to English to keep the tests quick.
#include "ImgProcTestSupport.h"

#include "ocr_engine.h"

#include <poppler-document.h>
#include <poppler-page.h>
#include <zip.h>

#include <algorithm>
#include <dirent.h>
#include <functional>
#include <memory>
#include <utility>

using namespace imgproc_test;

namespace {

const char* const kPageText = "Scanner quality report\nThe invoice total is ready";
// In lower case because documentText lowers everything it reads before the words are looked for.
const char* const kWords[] = {"quality", "report", "invoice", "total", "ready"};

// Lets a test leave early through an ASSERT without leaking its manager; unique_ptr does not call
// it for a null pointer.
struct ManagerDeleter {
    void operator()(VLImgProcOcrMgrRec* manager) const { VLImgProc_DestroyOCRMgr(manager); }
};
using Manager = std::unique_ptr<VLImgProcOcrMgrRec, ManagerDeleter>;

// Gives one lowered text per page, in page order. A file that does not load gives an empty list,
// so a caller's check of the page count fails instead of the test crashing.
std::vector<std::string> pdfPageTexts(const std::string& path) {
    std::vector<std::string> texts;
    std::unique_ptr<poppler::document> pdf(poppler::document::load_from_file(path));
    if (!pdf) return texts;
    for (int i = 0; i < pdf->pages(); ++i) {
        std::unique_ptr<poppler::page> page(pdf->create_page(i));
        // A page that cannot be created still adds an empty text, which keeps the index in the
        // list equal to the page number.
        const poppler::byte_array bytes = page ? page->text().to_utf8() : poppler::byte_array();
        texts.push_back(lower(std::string(bytes.begin(), bytes.end())));
    }
    return texts;
}

// The text of every page's content part of an OFD package, in page order.
std::string ofdContent(const std::string& path) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!archive) return {};
    std::string all;
    // The parts are numbered from 0 without a gap, so the first name that is not in the archive
    // ends the loop; the package's own page list is not read.
    for (int page = 0;; ++page) {
        const std::string name = "Doc_0/Pages/Page_" + std::to_string(page) + "/Content.xml";
        zip_stat_t stat;
        if (zip_stat(archive, name.c_str(), 0, &stat) != 0) break;
        // zip_stat tells the uncompressed size, so the buffer has room for the whole part.
        std::string text(size_t(stat.size), '\0');
        if (zip_file_t* file = zip_fopen(archive, name.c_str(), 0)) {
            zip_fread(file, text.data(), text.size());
            zip_fclose(file);
        }
        all += text;
    }
    // Closes the archive without writing anything back, which is enough as it was opened only for
    // reading.
    zip_discard(archive);
    return lower(all);
}

// Picks the reader by the last four characters, lowered so that "page.PDF" is read as a PDF too.
// The path must have at least four characters, since the subtraction would otherwise wrap around
// and substr would throw.
std::string documentText(const std::string& path) {
    const std::string suffix = lower(path.substr(path.size() - 4));
    if (suffix == ".pdf") {
        std::string all;
        for (const auto& page : pdfPageTexts(path))
            all += page;
        return all;
    }
    if (suffix == ".ofd") return ofdContent(path);
    // RTF is searched as raw file text: plain English letters stand in it unescaped, so the words
    // can be found without a parser.
    return lower(readFile(path));
}

class Recognition : public ::testing::Test {
protected:
    // Set anew before each test, because other tests in this program unset the variable or give it
    // other languages, and the environment belongs to the whole process.
    void SetUp() override { ::setenv("VLIMGPROC_OCR_LANGUAGES", "eng", 1); }
    // Uses EXPECT because an ASSERT cannot leave a function that returns a value. On failure the
    // result is an empty pointer, which is why each caller goes on only after ASSERT_TRUE.
    Manager manager() {
        VLImgProcOcrMgr raw = nullptr;
        EXPECT_EQ(VLImgProc_CreateOCRMgr(0, &raw), 0);
        return Manager(raw);
    }
};

struct DocumentCase {
    const char* name;
    const char* suffix;
    uint32_t type; // pixel type of the page
};

// Found by GoogleTest through the type's namespace, so it must stay beside the struct; failures
// then show the case's name instead of its raw bytes.
void PrintTo(const DocumentCase& c, std::ostream* out) {
    *out << c.name;
}

class RecognisedDocument : public Recognition, public ::testing::WithParamInterface<DocumentCase> {};

TEST_P(RecognisedDocument, HoldsTheWordsOfThePage) {
    Manager ocr = manager();
    ASSERT_TRUE(ocr);
    Image grey = textPage(1000, 300, kPageText);
    VLImage converted = nullptr;
    // The page is drawn once in grey and then cloned into the pixel type of the case, so every
    // case has to recognise the same words.
    ASSERT_EQ(VLBase_CloneImage(grey.get(), GetParam().type, 0, &converted), 0);
    Image page(converted);
    const std::string path = testFolder() + "page" + GetParam().suffix;
    ASSERT_EQ(VLImgProc_ImageOCRToFile(ocr.get(), page.get(), 0, path.c_str()), 0);
    const std::string text = documentText(path);
    // EXPECT lets one run report every word that was missed, and the text is cut to 2000
    // characters to keep the message readable.
    for (const char* word : kWords)
        EXPECT_NE(text.find(word), std::string::npos) << word << " in " << text.substr(0, 2000);
}

// The call is given no format besides the path, so the suffix has to select it. The last case
// holds that the suffix is matched without regard to case.
INSTANTIATE_TEST_SUITE_P(
    Formats, RecognisedDocument,
    ::testing::Values(DocumentCase{"PdfOfGrey", ".pdf", 2}, DocumentCase{"OfdOfGrey", ".ofd", 2},
                      DocumentCase{"RtfOfGrey", ".rtf", 2}, DocumentCase{"PdfOfBlackAndWhite", ".pdf", 1},
                      DocumentCase{"OfdOfBlackAndWhite", ".ofd", 1}, DocumentCase{"PdfOfColour", ".pdf", 3},
                      DocumentCase{"UpperCaseSuffix", ".PDF", 6}),
    [](const ::testing::TestParamInfo<DocumentCase>& info) { return std::string(info.param.name); });

TEST_F(Recognition, APageListMakesOneDocumentWithItsPagesInOrder) {
    Manager ocr = manager();
    ASSERT_TRUE(ocr);
    // Each page carries one word that the other two lack, so pages written in the wrong order are
    // noticed.
    const char* const ordinals[] = {"first", "second", "third"};
    for (const char* ordinal : ordinals) {
        Image page = textPage(800, 200, std::string("This is the ") + ordinal + " page");
        ASSERT_EQ(VLImgProc_AddToImageOCRList(ocr.get(), page.get()), 0);
    } // each image is destroyed right after it was queued
    const std::string path = testFolder() + "list.pdf";
    ASSERT_EQ(VLImgProc_ImageListOCRToFile(ocr.get(), 0, path.c_str(), nullptr, nullptr), 0);
    const std::vector<std::string> pages = pdfPageTexts(path);
    // Must be an ASSERT: the loop below indexes three entries.
    ASSERT_EQ(pages.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NE(pages[i].find(ordinals[i]), std::string::npos) << "page " << i << ": " << pages[i];
    // The list was used up.
    EXPECT_EQ(VLImgProc_ImageListOCRToFile(ocr.get(), 0, path.c_str(), nullptr, nullptr), 0x3003);
}

// What a progress function saw, and when it asks to stop.
struct ProgressLog {
    std::vector<std::pair<uint32_t, uint32_t>> calls; // (done, pages) of every call
    // Left empty it never asks to stop. The call number counts from 1 and includes the call being
    // answered.
    std::function<bool(uint32_t done, uint32_t pages, size_t call)> stopWhen;
    size_t firstStop = 0; // the call that first asked to stop, counted from 1; 0 for none

    // Static so that it can be passed as a plain C function pointer; the log itself travels in the
    // context argument. The call is recorded before stopWhen is asked, so the first call is seen
    // as number 1. An answer of 1 asks the recognition to stop, 0 lets it go on.
    static int report(uint32_t done, uint32_t pages, void* context) {
        auto* log = static_cast<ProgressLog*>(context);
        log->calls.emplace_back(done, pages);
        const bool stop = log->stopWhen && log->stopWhen(done, pages, log->calls.size());
        // Only the first request is kept, as some conditions go on asking to stop on later calls.
        if (stop && log->firstStop == 0) log->firstStop = log->calls.size();
        return stop ? 1 : 0;
    }
};

// Lists the names in a folder, which must exist, without "." and "..". They are sorted because
// readdir promises no order and the callers compare whole lists.
std::vector<std::string> folderEntries(const std::string& folder) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(dir.get()))
        if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
            names.push_back(entry->d_name);
    std::sort(names.begin(), names.end());
    return names;
}

// Several lines of words, for the tests that need the progress function to be called within a page
// as well as between pages.
const char* const kLongPageText = "The first line of the page holds words\nThe second line holds more words\n"
                                  "A third line ends the page";

TEST_F(Recognition, ProgressCountsThePagesAsTheyAreRecognised) {
    Manager ocr = manager();
    ASSERT_TRUE(ocr);
    for (int i = 0; i < 3; ++i) {
        Image page = textPage(700, 200, kLongPageText);
        ASSERT_EQ(VLImgProc_AddToImageOCRList(ocr.get(), page.get()), 0);
    }
    const std::string path = testFolder() + "counted.pdf";
    ProgressLog log;
    ASSERT_EQ(
        VLImgProc_ImageListOCRToFileWithProgress(ocr.get(), 0, path.c_str(), &ProgressLog::report, &log), 0);
    std::vector<uint32_t> done;
    for (const auto& [pagesDone, pages] : log.calls) {
        EXPECT_EQ(pages, 3u);
        // Runs of the same count are folded into one entry: calls with 0, 0, 1, 1, 2, 3 become 0,
        // 1, 2, 3. A count that was skipped or went backwards would still show in the comparison
        // below.
        if (done.empty() || done.back() != pagesDone) done.push_back(pagesDone);
    }
    EXPECT_EQ(done, (std::vector<uint32_t>{0, 1, 2, 3}));
    // Also asked within the pages, not only between them.
    EXPECT_GT(log.calls.size(), 4u);
    // Following the progress must not change the result: the document still has its three pages.
    EXPECT_EQ(pdfPageTexts(path).size(), 3u);
}

// A moment at which the user stops the recognition, given as a condition that is copied into the
// ProgressLog of the test.
struct StopCase {
    const char* name;
    std::function<bool(uint32_t done, uint32_t pages, size_t call)> stopWhen;
};

void PrintTo(const StopCase& c, std::ostream* out) {
    *out << c.name;
}

class RecognitionStop : public Recognition, public ::testing::WithParamInterface<StopCase> {};

TEST_P(RecognitionStop, WritesNothingAndLeavesTheUsersFile) {
    Manager ocr = manager();
    ASSERT_TRUE(ocr);
    for (int i = 0; i < 3; ++i) {
        Image page = textPage(700, 200, kLongPageText);
        ASSERT_EQ(VLImgProc_AddToImageOCRList(ocr.get(), page.get()), 0);
    }
    const std::string folder = testFolder();
    const std::string existing = folder + "report.pdf";
    // The target exists before the run, so the test can tell a stop that touched the file from one
    // that did not.
    writeFile(existing, "the user's report");
    ProgressLog log;
    log.stopWhen = GetParam().stopWhen;
    // A stop has a result of its own, 0x3004, apart from the 0x3003 that a failed or empty run
    // gives.
    EXPECT_EQ(
        VLImgProc_ImageListOCRToFileWithProgress(ocr.get(), 0, existing.c_str(), &ProgressLog::report, &log),
        0x3004);
    // Once told to stop it asks at most once more (to tell a stop from a failure): it went no further.
    ASSERT_GT(log.firstStop, 0u);
    // If the first request came at call 3, for example, at most 4 calls are allowed.
    EXPECT_LE(log.calls.size(), log.firstStop + 1);
    EXPECT_EQ(readFile(existing), "the user's report");
    // Also shows that no half-written or temporary file stays beside the target after a stop.
    EXPECT_EQ(folderEntries(folder), std::vector<std::string>{"report.pdf"});
    // The queue was used up.
    EXPECT_EQ(VLImgProc_ImageListOCRToFile(ocr.get(), 0, existing.c_str(), nullptr, nullptr), 0x3003);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecognitionStop,
    ::testing::Values(
        StopCase{"BeforeTheFirstPage", [](uint32_t, uint32_t, size_t) { return true; }},
        StopCase{"WithinTheFirstPage",
                 [](uint32_t done, uint32_t, size_t call) { return done == 0 && call >= 3; }},
        StopCase{"AfterTheSecondPage", [](uint32_t done, uint32_t, size_t) { return done >= 2; }},
        StopCase{"AfterTheLastPage", [](uint32_t done, uint32_t pages, size_t) { return done == pages; }}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

// Finding no words is a success and not a failure, whichever format is written.
TEST_F(Recognition, APageWithoutTextStillMakesADocumentInEveryFormat) {
    Manager ocr = manager();
    ASSERT_TRUE(ocr);
    Image page = solidImage(2, 400, 300, 250, 300);
    const std::string folder = testFolder();
    for (const char* suffix : {".pdf", ".ofd", ".rtf"}) {
        const std::string path = folder + "blank" + suffix;
        EXPECT_EQ(VLImgProc_ImageOCRToFile(ocr.get(), page.get(), 0, path.c_str()), 0) << suffix;
        EXPECT_FALSE(readFile(path).empty()) << suffix;
    }
    // The blank page is kept as a page and not dropped for having no text.
    EXPECT_EQ(pdfPageTexts(folder + "blank.pdf").size(), 1u);
    // The OFD page still holds its picture. The name is looked for in lower case because
    // ofdContent lowers the text.
    EXPECT_NE(ofdContent(folder + "blank.ofd").find("imageobject"), std::string::npos);
}

TEST_F(Recognition, FailuresLeaveTheTargetAsItWas) {
    Manager ocr = manager();
    ASSERT_TRUE(ocr);
    const std::string folder = testFolder();
    const std::string existing = folder + "kept.pdf";
    // Known contents to compare with at the end, after all the failing calls have run on the same
    // folder.
    writeFile(existing, "old contents");
    Image page = textPage(400, 120, "Hello");

    // No page queued.
    EXPECT_EQ(VLImgProc_ImageListOCRToFile(ocr.get(), 0, existing.c_str(), nullptr, nullptr), 0x3003);
    // A format it cannot write.
    EXPECT_EQ(VLImgProc_ImageOCRToFile(ocr.get(), page.get(), 0, (folder + "kept.txt").c_str()), 3);
    // A folder that does not exist.
    EXPECT_EQ(VLImgProc_ImageOCRToFile(ocr.get(), page.get(), 0, (folder + "none/page.pdf").c_str()), 0x3003);
    // A target that cannot be replaced: a folder of that name.
    ::mkdir((folder + "taken.rtf").c_str(), 0700);
    // The two failures on a path give the same 0x3003, while an unsupported suffix counts as a bad
    // argument and gives 3.
    EXPECT_EQ(VLImgProc_ImageOCRToFile(ocr.get(), page.get(), 0, (folder + "taken.rtf").c_str()), 0x3003);

    EXPECT_EQ(readFile(existing), "old contents");
    // Nothing but the two entries of the test is left in the folder.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(dir.get()))
        if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
            names.push_back(entry->d_name);
    std::sort(names.begin(), names.end());
    // The exact list shows that the failed calls left no temporary file, no "kept.txt" and no new
    // folder "none".
    EXPECT_EQ(names, (std::vector<std::string>{"kept.pdf", "taken.rtf"}));
}

struct StartCase {
    const char* name;
    const char* languages;
    // When set, Tesseract's data folder variable points at the test's own folder, which holds no
    // language data.
    bool emptyDataFolder;
};

void PrintTo(const StartCase& c, std::ostream* out) {
    *out << c.name;
}

// Not built on Recognition, whose SetUp fixes the language to English; here each case brings its
// own languages.
class RecognitionStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(RecognitionStart, AnswersThatRecognitionCannotStart) {
    ::setenv("VLIMGPROC_OCR_LANGUAGES", GetParam().languages, 1);
    if (GetParam().emptyDataFolder) ::setenv("TESSDATA_PREFIX", testFolder().c_str(), 1);
    VLImgProcOcrMgr manager = nullptr;
    EXPECT_EQ(VLImgProc_CreateOCRMgr(0, &manager), 0x3002);
    // A failed start must leave the caller's handle null, so that there is nothing to destroy.
    EXPECT_EQ(manager, nullptr);
}

// The last case holds that one missing language is enough to refuse the start, instead of going on
// with the one that is there.
INSTANTIATE_TEST_SUITE_P(Cases, RecognitionStart,
                         ::testing::Values(StartCase{"NoLanguageData", "eng", true},
                                           StartCase{"UnknownLanguage", "xx_nowhere", false},
                                           StartCase{"OneOfTwoLanguagesMissing", "eng+xx_nowhere", false}),
                         [](const ::testing::TestParamInfo<StartCase>& info) {
                             return std::string(info.param.name);
                         });

// The answer changes within one process, so the variable has to be read at each call and cannot be
// remembered from the first.
TEST(RecognitionLanguages, AreChineseAndEnglishUnlessNarrowed) {
    ::unsetenv("VLIMGPROC_OCR_LANGUAGES");
    EXPECT_EQ(vl::imgproc::ocrLanguages(), "chi_sim+eng");
    ::setenv("VLIMGPROC_OCR_LANGUAGES", "", 1);
    EXPECT_EQ(vl::imgproc::ocrLanguages(), "chi_sim+eng");
    ::setenv("VLIMGPROC_OCR_LANGUAGES", "eng", 1);
    EXPECT_EQ(vl::imgproc::ocrLanguages(), "eng");
}

TEST(RecognitionArguments, RefuseNullsAndFlags) {
    VLImgProcOcrMgr manager = nullptr;
    // The handle pointer is valid here, so only the flag can be what is refused; the next call has
    // good flags and a null pointer.
    EXPECT_EQ(VLImgProc_CreateOCRMgr(1, &manager), 3);
    EXPECT_EQ(VLImgProc_CreateOCRMgr(0, nullptr), 3);
    EXPECT_EQ(VLImgProc_ImageOCRToFile(nullptr, nullptr, 0, "x.pdf"), 3);
    EXPECT_EQ(VLImgProc_AddToImageOCRList(nullptr, nullptr), 3);
    EXPECT_EQ(VLImgProc_ImageListOCRToFile(nullptr, 0, "x.pdf", nullptr, nullptr), 3);
    // Destroying null succeeds, so callers may clean up without checking whether a manager was
    // made.
    EXPECT_EQ(VLImgProc_DestroyOCRMgr(nullptr), 0);
}

} // namespace
