// The worker program: arguments, the temporary document beside the file, and whole runs that replace
// a three-page file by its recognised document or leave the file as it was.
#include "ocr_worker.h"

#include "ImgProcTestSupport.h"
#include "VLImgFmt.h"

#include <poppler-document.h>
#include <poppler-page.h>

#include <algorithm>
#include <dirent.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

using namespace imgproc_test;
using vl::ocrworker::filePathArgument;

namespace {

struct ArgumentCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string path;
};

void PrintTo(const ArgumentCase& c, std::ostream* out) {
    *out << c.name;
}

class FilePathArgument : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(FilePathArgument, IsTheLastOptionOfThatName) {
    EXPECT_EQ(filePathArgument(GetParam().arguments), GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FilePathArgument,
    ::testing::Values(
        ArgumentCase{"None", {"VLOCR"}, ""}, ArgumentCase{"One", {"VLOCR", "-filePath=/s/a.pdf"}, "/s/a.pdf"},
        ArgumentCase{"TheSecondOfTwo", {"VLOCR", "-filePath=/s/a.pdf", "-filePath=/s/b.ofd"}, "/s/b.ofd"},
        ArgumentCase{"OthersIgnored", {"VLOCR", "-x", "-filePath=/s/a b.rtf", "-y"}, "/s/a b.rtf"},
        ArgumentCase{"OptionInsideAnArgument", {"VLOCR", "x-filePath=/s/a.pdf"}, ""},
        ArgumentCase{"CaseMatters", {"VLOCR", "-filepath=/s/a.pdf"}, ""},
        ArgumentCase{"ProgramNameIgnored", {"-filePath=/s/a.pdf"}, ""},
        ArgumentCase{"EmptyPath", {"VLOCR", "-filePath="}, ""}),
    [](const ::testing::TestParamInfo<ArgumentCase>& info) { return std::string(info.param.name); });

// Runs the worker with the argument and the extra environment entries; its exit status.
int runWorker(const std::string& argument,
              const std::vector<std::pair<std::string, std::string>>& settings = {}) {
    ::setenv("VLIMGPROC_OCR_LANGUAGES", "eng", 1);
    for (const auto& [name, value] : settings)
        ::setenv(name.c_str(), value.c_str(), 1);
    std::string program = VLOCR_PROGRAM;
    char* argv[] = {program.data(), const_cast<char*>(argument.c_str()), nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return -1000;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1001;
    return WEXITSTATUS(status);
}

const char* const kOrdinals[] = {"first", "second", "third"};

// A three-page TIFF under a .pdf name, as a batch scan with text recognition writes it.
std::string threePageScan(const std::string& folder) {
    const std::string path = folder + "batch 1.pdf";
    VLImgFmtWriter writer = nullptr;
    EXPECT_EQ(VLImgFmt_OpenImageWriter(path.c_str(), VLIMGFMT_TYPE_TIFF, &writer), 0);
    for (const char* ordinal : kOrdinals) {
        Image page = textPage(800, 200, std::string("This is the ") + ordinal + " page");
        EXPECT_EQ(VLImgFmt_SaveImageToWriter(writer, page.get(), nullptr), 0);
    }
    EXPECT_EQ(VLImgFmt_CloseImageWriter(writer), 0);
    return path;
}

std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> names;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    while (dirent* entry = dir ? ::readdir(dir.get()) : nullptr)
        if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
            names.push_back(entry->d_name);
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Worker, ReplacesAThreePageScanByItsRecognisedDocument) {
    const std::string folder = testFolder();
    const std::string path = threePageScan(folder);
    ASSERT_EQ(runWorker("-filePath=" + path), 0);

    std::unique_ptr<poppler::document> pdf(poppler::document::load_from_file(path));
    ASSERT_TRUE(pdf);
    ASSERT_EQ(pdf->pages(), 3);
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<poppler::page> page(pdf->create_page(i));
        const poppler::byte_array bytes = page->text().to_utf8();
        const std::string text = lower(std::string(bytes.begin(), bytes.end()));
        EXPECT_NE(text.find(kOrdinals[i]), std::string::npos) << "page " << i << ": " << text;
    }
    EXPECT_EQ(folderEntries(folder), std::vector<std::string>{"batch 1.pdf"});
}

// Gives the page's directory a compression scheme no reader knows, read by the TIFF layout itself
// (header, chain of image file directories, 12-byte entries), so that the file still counts its
// pages but that one cannot be decoded.
void spoilPageCompression(std::string& tiff, int pageIndex) {
    ASSERT_GE(tiff.size(), 8u);
    const bool little = tiff.compare(0, 2, "II") == 0;
    auto get = [&](size_t at, int bytes) {
        uint32_t value = 0;
        for (int i = 0; i < bytes; ++i) {
            const uint32_t byte = static_cast<uint8_t>(tiff.at(at + i));
            value |= little ? byte << (8 * i) : byte << (8 * (bytes - 1 - i));
        }
        return value;
    };
    uint32_t directory = get(4, 4);
    for (int page = 0; page < pageIndex; ++page)
        directory = get(directory + 2 + 12 * get(directory, 2), 4);
    ASSERT_NE(directory, 0u) << "the file has no page " << pageIndex;
    const uint32_t entries = get(directory, 2);
    for (uint32_t i = 0; i < entries; ++i) {
        const size_t entry = directory + 2 + 12 * i;
        if (get(entry, 2) != 259) continue; // Compression, a SHORT held in the entry itself
        const uint16_t unknown = 12345;
        tiff[entry + 8] = static_cast<char>(little ? unknown & 0xff : unknown >> 8);
        tiff[entry + 9] = static_cast<char>(little ? unknown >> 8 : unknown & 0xff);
        return;
    }
    FAIL() << "no compression entry";
}

struct FailureCase {
    const char* name;
    const char* contents; // null: a three-page scan
    std::vector<std::pair<std::string, std::string>> settings;
    int spoiledPage = -1; // of the three-page scan: a page that cannot be decoded
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

class WorkerFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(WorkerFailure, LeavesTheFileByteForByteAndEndsWithMinusOne) {
    const std::string folder = testFolder();
    std::string path = folder + "batch 1.pdf";
    if (GetParam().contents)
        writeFile(path, GetParam().contents);
    else
        path = threePageScan(folder);
    if (GetParam().spoiledPage >= 0) {
        std::string bytes = readFile(path);
        spoilPageCompression(bytes, GetParam().spoiledPage);
        writeFile(path, bytes);
    }
    const std::string before = readFile(path);
    auto settings = GetParam().settings;
    for (auto& setting : settings)
        if (setting.second == "<empty folder>")
            setting.second = folder + "empty/", ::mkdir(setting.second.c_str(), 0700);

    EXPECT_EQ(runWorker("-filePath=" + path, settings), 255); // -1
    EXPECT_EQ(readFile(path), before);
    const std::vector<std::string> entries = folderEntries(folder);
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(), [](const std::string& n) { return n[0] == '.'; }),
              0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WorkerFailure,
    ::testing::Values(FailureCase{"UnreadableFile", "this is no image at all", {}},
                      FailureCase{"EmptyFile", "", {}},
                      FailureCase{"NoLanguageData", nullptr, {{"TESSDATA_PREFIX", "<empty folder>"}}},
                      FailureCase{
                          "LanguageNotInstalled", nullptr, {{"VLIMGPROC_OCR_LANGUAGES", "xx_nowhere"}}},
                      FailureCase{"SecondPageCannotBeDecoded", nullptr, {}, 1},
                      FailureCase{"LastPageCannotBeDecoded", nullptr, {}, 2}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST(Worker, WithoutAFileCreatesNothing) {
    const std::string folder = testFolder();
    EXPECT_EQ(runWorker("-filePath=" + folder + "missing.pdf"), 255);
    EXPECT_EQ(runWorker("-other"), 255);
    EXPECT_TRUE(folderEntries(folder).empty());
}

} // namespace
