// The worker program: arguments, the temporary document beside the file, and whole runs that replace
// a three-page file by its recognised document or leave the file as it was: when recognition fails,
// when the file changes meanwhile and when a signal ends the worker.
#include "ocr_worker.h"

#include "ImgProcTestSupport.h"
#include "SanitizerFactor.h"
#include "VLImgFmt.h"

#include <poppler-document.h>
#include <poppler-page.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>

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

// Starts the worker with the argument and the extra environment entries; its process id, 0 when it
// cannot start. The entries go to that worker alone: a test's settings never reach a later test's.
pid_t startWorker(const std::string& argument,
                  const std::vector<std::pair<std::string, std::string>>& settings = {}) {
    // A setting of the test comes before the default language, and a name's first entry counts.
    std::vector<std::pair<std::string, std::string>> extra = settings;
    extra.emplace_back("VLIMGPROC_OCR_LANGUAGES", "eng");
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        if (std::none_of(extra.begin(), extra.end(),
                         [&](const auto& setting) { return setting.first == name; }))
            entries.push_back(text);
    }
    for (const auto& [name, value] : extra)
        entries.push_back(name + "=" + value);
    std::vector<char*> environment;
    for (std::string& entry : entries)
        environment.push_back(entry.data());
    environment.push_back(nullptr);
    std::string program = VLOCR_PROGRAM;
    char* argv[] = {program.data(), const_cast<char*>(argument.c_str()), nullptr};
    pid_t pid = 0;
    return ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environment.data()) == 0 ? pid : 0;
}

struct WorkerEnd {
    int status = 0;  // as waitpid gives it
    long peakKb = 0; // the worker's peak resident memory
};

WorkerEnd waitForWorker(pid_t pid) {
    WorkerEnd end;
    rusage usage{};
    if (::wait4(pid, &end.status, 0, &usage) != pid) return {-1, 0};
    end.peakKb = usage.ru_maxrss;
    return end;
}

// Runs the worker to its end; its exit status.
int runWorker(const std::string& argument,
              const std::vector<std::pair<std::string, std::string>>& settings = {}) {
    const pid_t pid = startWorker(argument, settings);
    if (pid == 0) return -1000;
    const WorkerEnd end = waitForWorker(pid);
    return WIFEXITED(end.status) ? WEXITSTATUS(end.status) : -1001;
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

// Files of the user's beside the scan, which no run of the worker may touch.
const std::vector<std::pair<std::string, std::string>> kNeighbours = {
    {"batch 2.pdf", "the next scan of the batch"},
    {".batch 1.pdf.notes", "a hidden file of the user's"},
    {"notes.txt", "what the user wrote"},
};

void plantNeighbours(const std::string& folder) {
    for (const auto& [name, bytes] : kNeighbours)
        writeFile(folder + name, bytes);
}

void expectNeighboursUntouched(const std::string& folder) {
    for (const auto& [name, bytes] : kNeighbours)
        EXPECT_EQ(readFile(folder + name), bytes) << name;
}

// The neighbours and the scan, nothing else.
std::vector<std::string> plantedEntriesAnd(const std::string& scan) {
    std::vector<std::string> names{scan};
    for (const auto& neighbour : kNeighbours)
        names.push_back(neighbour.first);
    std::sort(names.begin(), names.end());
    return names;
}

// Waits until the worker recognises: its document and the engine's output are open in its folder
// beside the scan. False when the worker ended first or nothing happened for two minutes.
bool waitForRecognition(const std::string& folder, pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (std::chrono::steady_clock::now() < deadline) {
        for (const std::string& name : folderEntries(folder))
            if (name.compare(0, 7, ".vlocr.") == 0 && folderEntries(folder + name).size() >= 2) return true;
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// A 600-byte PDF whose page claims 97 inches a side is read within a scanner's largest page, so the
// worker's memory stays under a gigabyte.
TEST(Worker, RecognisesAHugePdfPageWithinAGigabyte) {
    const std::string folder = testFolder();
    const std::string path = folder + "huge.pdf";
    writeFile(path, imgfmt_test::hugePagePdf());
    const pid_t pid = startWorker("-filePath=" + path);
    ASSERT_NE(pid, 0);
    const WorkerEnd end = waitForWorker(pid);
    ASSERT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0) << "status " << end.status;
    EXPECT_LT(end.peakKb, 1024 * 1024 * kSanitizerFactor)
        << "peak resident memory " << end.peakKb / 1024 << " MB";

    std::unique_ptr<poppler::document> pdf(poppler::document::load_from_file(path));
    ASSERT_TRUE(pdf);
    ASSERT_EQ(pdf->pages(), 1);
    std::unique_ptr<poppler::page> page(pdf->create_page(0));
    const poppler::byte_array bytes = page->text().to_utf8();
    const std::string text = lower(std::string(bytes.begin(), bytes.end()));
    EXPECT_NE(text.find("huge page"), std::string::npos) << text;
    EXPECT_EQ(folderEntries(folder), std::vector<std::string>{"huge.pdf"});
}

// A page saved while the worker recognises the file (the user rotated it, say) is newer than the
// recognition: the worker leaves it and fails, whichever way the file was written.
struct ChangeCase {
    const char* name;
    void (*change)(const std::string& path, const std::string& bytes);
};

void PrintTo(const ChangeCase& c, std::ostream* out) {
    *out << c.name;
}

class FileChangedDuringRecognition : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(FileChangedDuringRecognition, StaysAsItIsAndTheWorkerEndsWithMinusOne) {
    const std::string folder = testFolder();
    plantNeighbours(folder);
    const std::string path = threePageScan(folder);
    const std::string saved = "the page as the user saved it meanwhile";

    const pid_t pid = startWorker("-filePath=" + path);
    ASSERT_NE(pid, 0);
    ASSERT_TRUE(waitForRecognition(folder, pid));
    // The worker holds still while the file changes, so that the change falls within recognition.
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, WUNTRACED), pid);
    GetParam().change(path, saved);
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    const WorkerEnd end = waitForWorker(pid);

    ASSERT_TRUE(WIFEXITED(end.status)) << "status " << end.status;
    EXPECT_EQ(WEXITSTATUS(end.status), 255);
    EXPECT_EQ(readFile(path), saved);
    expectNeighboursUntouched(folder);
    EXPECT_EQ(folderEntries(folder), plantedEntriesAnd("batch 1.pdf"));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, FileChangedDuringRecognition,
    ::testing::Values(
        // As the scanning application saves: a new file renamed over the old one.
        ChangeCase{"ReplacedByANewFile",
                   [](const std::string& path, const std::string& bytes) {
                       writeFile(path + ".new", bytes);
                       ASSERT_EQ(::rename((path + ".new").c_str(), path.c_str()), 0);
                   }},
        // The same file written over in place.
        ChangeCase{"RewrittenInPlace",
                   [](const std::string& path, const std::string& bytes) { writeFile(path, bytes); }}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

// A worker ended by a signal (other than SIGKILL, which cannot be caught) takes its temporary files
// with it: nothing is left beside the scan, which stays as it was.
class WorkerSignalled : public ::testing::TestWithParam<int> {};

TEST_P(WorkerSignalled, LeavesNothingBesideTheScan) {
    const std::string folder = testFolder();
    plantNeighbours(folder);
    const std::string path = threePageScan(folder);
    const std::string before = readFile(path);

    const pid_t pid = startWorker("-filePath=" + path);
    ASSERT_NE(pid, 0);
    ASSERT_TRUE(waitForRecognition(folder, pid));
    ASSERT_EQ(::kill(pid, GetParam()), 0);
    const WorkerEnd end = waitForWorker(pid);

    ASSERT_TRUE(WIFSIGNALED(end.status)) << "status " << end.status;
    EXPECT_EQ(WTERMSIG(end.status), GetParam());
    EXPECT_EQ(readFile(path), before);
    expectNeighboursUntouched(folder);
    EXPECT_EQ(folderEntries(folder), plantedEntriesAnd("batch 1.pdf"));
}

INSTANTIATE_TEST_SUITE_P(Signals, WorkerSignalled, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });

// "-timeLimit=": the last one wins; anything but whole seconds gives no limit.
TEST(TimeLimitArgument, IsTheLastOptionOfWholeSeconds) {
    struct Case {
        std::vector<std::string> arguments;
        unsigned int seconds;
    };
    const std::vector<Case> cases = {
        {{"VLOCR"}, 0},
        {{"VLOCR", "-filePath=/s/a.pdf", "-timeLimit=360"}, 360},
        {{"VLOCR", "-timeLimit=5", "-timeLimit=7"}, 7},
        {{"VLOCR", "-timeLimit="}, 0},
        {{"VLOCR", "-timeLimit=-3"}, 0},
        {{"VLOCR", "-timeLimit=12s"}, 0},
        {{"VLOCR", "-timeLimit=99999999999999999999"}, 0},
        {{"-timeLimit=5"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        EXPECT_EQ(vl::ocrworker::timeLimitArgument(c.arguments), c.seconds);
    }
}

// Past its own time limit the worker ends itself as a signal would end it, whoever looks after it
// (its host may be gone): the scan stays as it was, nothing is left beside it.
TEST(Worker, EndsItselfAtItsOwnTimeLimit) {
    const std::string folder = testFolder();
    plantNeighbours(folder);
    // Far more than a second's recognition.
    const std::string path = folder + "batch 1.pdf";
    VLImgFmtWriter writer = nullptr;
    ASSERT_EQ(VLImgFmt_OpenImageWriter(path.c_str(), VLIMGFMT_TYPE_TIFF, &writer), 0);
    for (int page = 0; page < 40; ++page) {
        Image text = textPage(1600, 1200, "A page of a long batch, number " + std::to_string(page + 1));
        ASSERT_EQ(VLImgFmt_SaveImageToWriter(writer, text.get(), nullptr), 0);
    }
    ASSERT_EQ(VLImgFmt_CloseImageWriter(writer), 0);
    const std::string before = readFile(path);

    ::setenv("VLIMGPROC_OCR_LANGUAGES", "eng", 1);
    std::string program = VLOCR_PROGRAM;
    std::string file = "-filePath=" + path;
    std::string limit = "-timeLimit=1";
    char* argv[] = {program.data(), file.data(), limit.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
    const WorkerEnd end = waitForWorker(pid);

    ASSERT_TRUE(WIFSIGNALED(end.status)) << "status " << end.status;
    EXPECT_EQ(WTERMSIG(end.status), SIGALRM);
    EXPECT_EQ(readFile(path), before);
    expectNeighboursUntouched(folder);
    EXPECT_EQ(folderEntries(folder), plantedEntriesAnd("batch 1.pdf"));
}

TEST(Worker, WithoutAFileCreatesNothing) {
    const std::string folder = testFolder();
    EXPECT_EQ(runWorker("-filePath=" + folder + "missing.pdf"), 255);
    EXPECT_EQ(runWorker("-other"), 255);
    EXPECT_TRUE(folderEntries(folder).empty());
}

} // namespace
