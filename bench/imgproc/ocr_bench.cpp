// One A4 text page at 300 dpi recognised into a searchable PDF, through VLImgProc_ImageOCRToFile (with
// the manager made and destroyed as the scanning application does for every save) and through the
// `tesseract` command on the same page and languages. Goal: the library takes at most 1.1 times as
// long as the command. The languages are the library's (VLIMGPROC_OCR_LANGUAGES, else chi_sim+eng).
#include "VLImgProc.h"
#include "fastest_run_reporter.h"

#include <benchmark/benchmark.h>
#include <leptonica/allheaders.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Handed to posix_spawnp below, so the command runs with this process's own environment.
extern char** environ;

namespace {

constexpr int kWidth = 2480, kHeight = 3508, kDpi = 300; // A4

// The static makes the folder once, on the first call, and later calls return the same path.
// mkdtemp replaces the X's inside pattern itself, so the string must be writable. The trailing
// slash lets callers append a bare file name. An empty TMPDIR counts as unset.
std::string benchFolder() {
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/imgproc-bench.XXXXXX";
        if (!::mkdtemp(pattern.data())) std::abort();
        return pattern + "/";
    }();
    return folder;
}

// This string reaches only the command line and the printed reports. The library is not handed it,
// so a default changed here alone would have the two ways read different languages.
std::string languages() {
    const char* chosen = std::getenv("VLIMGPROC_OCR_LANGUAGES");
    return chosen && *chosen ? chosen : "chi_sim+eng";
}

const char* const kParagraph =
    "The scanner feeds each sheet past two camera lines and delivers both sides of the page at once. "
    "Pages are straightened, cropped to the paper and checked for blank backs before they are saved. "
    "Recognised text is laid under the page image so that the document can be searched and copied. ";

// A page of grey text in Leptonica's built-in font, wrapped over the whole page.
PIX* makePagePix() {
    std::string text;
    for (int i = 0; i < 18; ++i)
        text += kParagraph;
    L_BMF* font = bmfCreate(nullptr, 10);
    // At 8 bits a pixel, pixSetAll gives 255, white, and the text is then drawn with value 0,
    // black.
    PIX* pix = pixCreate(kWidth, kHeight, 8);
    pixSetAll(pix);
    l_int32 overflow = 0;
    // Text starts at x = 150 and wraps at 2480 - 300 = 2180 pixels, which leaves 150 pixels free
    // on the right as well.
    pixSetTextblock(pix, font, text.c_str(), 0x00000000, 150, 200, kWidth - 300, 1, &overflow);
    bmfDestroy(&font);
    pixSetResolution(pix, kDpi, kDpi);
    return pix;
}

// Drawn once and kept until exit. Both the library's image and the command's PNG come from it, so
// the two ways read the same pixels.
PIX* pagePix() {
    static PIX* pix = makePagePix();
    return pix;
}

VLImage makePageImage() {
    PIX* pix = pagePix();
    VLImage image = nullptr;
    if (VLBase_CreateImage(kWidth, kHeight, VLBASE_IMGTYPE_GRAY, VLBASE_IMGORIGIN_TOP, &image) != 0)
        std::abort();
    uint8_t* data = nullptr;
    VLImageInfo info{};
    VLBase_GetImageData(image, &data);
    VLBase_GetImageInfo(image, &info);
    for (int y = 0; y < kHeight; ++y) {
        // Leptonica counts a row's length in 32-bit words, here 2480 / 4 = 620, and orders the
        // bytes within each word from the most significant down. On a little-endian machine a
        // plain row copy would swap pixels in groups of four, hence GET_DATA_BYTE. The target rows
        // advance by widthStep, which may differ from the width.
        const l_uint32* line = pixGetData(pix) + size_t(y) * pixGetWpl(pix);
        for (int x = 0; x < kWidth; ++x)
            data[size_t(y) * info.widthStep + x] = uint8_t(GET_DATA_BYTE(line, x));
    }
    VLBase_SetImageDpi(image, kDpi, kDpi);
    return image;
}

VLImage pageImage() {
    static VLImage image = makePageImage();
    return image;
}

// The page as the command reads it: a PNG file with the resolution.
const std::string& pageFile() {
    static const std::string path = [] {
        const std::string file = benchFolder() + "page.png";
        if (pixWrite(file.c_str(), pagePix(), IFF_PNG) != 0) std::abort();
        return file;
    }();
    return path;
}

bool recogniseWithLibrary() {
    VLImgProcOcrMgr manager = nullptr;
    if (VLImgProc_CreateOCRMgr(0, &manager) != 0) return false;
    // The result is kept until the manager is destroyed, so a failed recognition releases it too.
    const std::string target = benchFolder() + "library.pdf";
    const int result = VLImgProc_ImageOCRToFile(manager, pageImage(), 0, target.c_str());
    VLImgProc_DestroyOCRMgr(manager);
    return result == 0;
}

bool recogniseWithCommand() {
    const std::string output = benchFolder() + "command"; // the command adds ".pdf"
    // argv takes pointers to writable characters, so each argument is a named string that lives
    // until the spawn has returned.
    std::string program = "tesseract", input = pageFile(), lang = "-l", langs = languages(), pdf = "pdf";
    char* argv[] = {program.data(), input.data(), const_cast<char*>(output.c_str()),
                    lang.data(),    langs.data(), pdf.data(),
                    nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only the child's stderr is redirected; this process keeps its own.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // Looks the program up in PATH and returns an error number instead of setting errno.
    const int spawned = ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    // Waits for the command to end, so its start-up and exit are part of the measured time. A
    // command killed by a signal counts as failed, as does a nonzero exit code.
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_RecogniseA4ToPdfLibrary(benchmark::State& state) {
    // Builds the page before the loop, so that drawing it is not timed.
    pageImage();
    for (auto _ : state)
        if (!recogniseWithLibrary()) state.SkipWithError("recognition failed");
}

void BM_RecogniseA4ToPdfCommand(benchmark::State& state) {
    pageFile();
    for (auto _ : state)
        if (!recogniseWithCommand()) state.SkipWithError("tesseract command failed");
}

BENCHMARK(BM_RecogniseA4ToPdfLibrary)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_RecogniseA4ToPdfCommand)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// Returns -1 on failure, which no real duration can be, as steady_clock never runs backwards.
double timedMs(const std::function<bool()>& work) {
    const auto start = std::chrono::steady_clock::now();
    if (!work()) return -1;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The two ways timed in turn, so that both meet the same load on a shared machine; the fastest round
// of each counts.
void printInterleavedRatio() {
    double library = 0, command = 0;
    for (int round = 0; round < 3; ++round) {
        // If a benchmark filter skipped the runs above, round 0 also pays for building the page or
        // its PNG; later rounds do not, and the minimum drops that cost.
        const double l = timedMs(recogniseWithLibrary), c = timedMs(recogniseWithCommand);
        if (l < 0 || c < 0) {
            std::printf("Interleaved rounds: recognition failed\n");
            return;
        }
        // Round 0 assigns because the initial 0 would win every minimum: 900, 850 and 870 ms give
        // 900, 850, 850.
        library = round == 0 ? l : std::min(library, l);
        command = round == 0 ? c : std::min(command, c);
    }
    std::printf("Interleaved, fastest of 3 rounds, languages %s:\n", languages().c_str());
    std::printf(
        "A4 300 dpi text page to searchable PDF: library %.0f ms, yardstick (tesseract command) %.0f ms, "
        "ratio %.3f "
        "(goal <= 1.10)\n",
        library, command, library / command);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    vlbench::printYardstick("text recognition through VLImgProc",
                            "the engine's own `tesseract` command on the same page and languages");
    vlbench::FastestRunReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double library = reporter.median("BM_RecogniseA4ToPdfLibrary"),
                 command = reporter.median("BM_RecogniseA4ToPdfCommand");
    // Both medians must be above zero before one divides the other. A ratio of 1.08 prints "met",
    // 1.12 "MISSED"; the exit code is 0 either way.
    if (library > 0 && command > 0)
        std::printf(
            "Google Benchmark, median of %zu repetitions, languages %s:\nA4 300 dpi text page to searchable "
            "PDF: library %.0f ms, yardstick (tesseract command) %.0f ms, ratio %.3f (goal <= 1.10: %s)\n",
            reporter.repetitions("BM_RecogniseA4ToPdfLibrary"), languages().c_str(), library, command,
            library / command, library / command <= 1.10 ? "met" : "MISSED");
    printInterleavedRatio();
    // rmdir removes only an empty folder, so any new output file must be added to this list. Names
    // that were never written are passed over, as remove's result is ignored.
    for (const char* name : {"page.png", "library.pdf", "command.pdf"})
        std::remove((benchFolder() + name).c_str());
    ::rmdir(benchFolder().c_str());
    benchmark::Shutdown();
    return 0;
}
