// Batch road benchmark: one batch of A4 300-dpi colour pages (100 unless VL_BENCH_BATCH_PAGES says
// otherwise) scanned into one multi-page PDF and one multi-page TIFF through the scanning
// application's page writer, as a batch scan writes them: a transfer thread hands every page to the
// writer (which copies it and keeps it in the batch's journal on its writer thread), then ends the
// pages as the device's end of a scan does (the file is closed, synced and named there), and the GUI
// thread finishes the scan as the main window does. The default save parameters apply: PDF pages as
// JPEG of quality 80, TIFF pages LZW.
//
// The yardstick is the plain way with the same settings, sync and data: libjpeg-turbo encoding each
// page at quality 80 and libharu putting the JPEGs into one document saved to disk, or libtiff
// writing the pages LZW-compressed into one file, on one thread (the batch writes its pages one after
// the other on one writer thread), the file synced at the end as the batch's is.
//
// Figures: seconds for the whole batch, the bytes the process wrote (/proc/self/io's wchar) over the
// size of the file made, the most disk the batch's folder held at once (the blocks of everything in
// it, the journal included, looked at every 20 ms while the batch runs) beside the file's own
// blocks and one page, and the GUI thread's longest stall during the batch and at its end (a timer
// ticking every 5 ms on the GUI thread, and the window's end of the scan; on a loaded machine the
// gaps between ticks include the time the system gave the thread to others, so the longest time the
// batch's own work held the GUI thread is printed beside it). Goals: PDF time at most 1.0 times the
// yardstick's, bytes written at most 1.05 times the file, the most disk held at most the file and
// one page (the file's size over its pages); TIFF time at most 1.05 times, bytes written 1.00 times
// the file (to two places); the longest stall at most 50 ms (a budget). Runs in a private folder
// that it removes at the end.
#include "ScanPageWriter.h"

#include "fastest_run_reporter.h"
#include "plain_jpeg.h"
#include "plain_tiff.h"
#include "scanned_page.h"

#include "VLBase.h"
#include "vl_image_ptr.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <hpdf.h>
#include <tiffio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kWidth = vlbench::kA4Width, kHeight = vlbench::kA4Height;
constexpr int kJpegQuality = 80; // the default save parameters' PDF pages
fs::path root;
int pagesPerBatch = 100;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Bytes this process has handed to write() and its kin so far.
uint64_t bytesWritten() {
    std::ifstream io("/proc/self/io");
    std::string key;
    uint64_t value = 0;
    while (io >> key >> value)
        if (key == "wchar:") return value;
    return 0;
}

VLImage page() {
    return vlbench::scannedA4Page();
}

struct Figures {
    double seconds = 0;
    double bytesWritten = 0;
    double fileBytes = 0;
    double fileDiskBytes = 0; // the blocks the file made takes
    double mostDiskBytes = 0; // the most blocks the batch's folder took at once
    double longestStallMs = 0;
    double longestGuiWorkMs = 0; // of that, the longest the batch's own work held the GUI thread
};

// The only file a run left in its folder, or empty.
fs::path madeFile(const fs::path& folder) {
    fs::path found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file()) found = entry.path();
    return found;
}

// The blocks everything under the folder takes, in bytes (files that go while it looks are passed
// over).
double diskBytesUnder(const fs::path& folder) {
    double bytes = 0;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        struct stat info {};
        if (::lstat(it->path().c_str(), &info) == 0 && S_ISREG(info.st_mode))
            bytes += double(info.st_blocks) * 512;
    }
    return bytes;
}

// Looks at the disk the folder holds every 20 ms until stopped, and once more then, keeping the most
// (a batch's journal only grows until its file is made, so this sees the most it holds without
// taking time from the batch).
class DiskWatch {
public:
    explicit DiskWatch(fs::path folder)
        : folder_(std::move(folder)), thread_([this] {
              while (!stop_.load()) {
                  most_ = std::max(most_, diskBytesUnder(folder_));
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
              most_ = std::max(most_, diskBytesUnder(folder_));
          }) {}
    // The most it saw.
    double stop() {
        stop_ = true;
        thread_.join();
        return most_;
    }

private:
    fs::path folder_;
    std::atomic<bool> stop_{false};
    double most_ = 0; // the watching thread's until it is joined
    std::thread thread_;
};

void syncFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) std::abort();
    ::close(fd);
}

// The batch through the page writer, the GUI thread's event loop running meanwhile.
bool batchThroughWriter(const char* suffix, Figures& figures) {
    const fs::path folder = root / (std::string("batch-") + suffix);
    fs::remove_all(folder);
    fs::create_directories(folder);
    AquireIntoParam param;
    param.folder = QString::fromStdString(folder.string() + "/");
    param.namePrefix = QStringLiteral("Batch");
    param.suffix = QString::fromLatin1(suffix);
    param.multiFile = true;
    param.multiCustom = 0;

    ScanPageWriter writer;
    QObject window; // the GUI thread's receiver of the written files, as the scan session is
    int announced = 0;
    double longestWork = 0;
    QObject::connect(&writer, &ScanPageWriter::pageWritten, &window, [&](const QString&) {
        const Clock::time_point slot = Clock::now();
        ++announced;
        longestWork = std::max(longestWork, secondsSince(slot));
    });
    writer.startBatchScan(param);

    QEventLoop loop;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(5);
    Clock::time_point lastTick = Clock::now();
    double longestGap = 0;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        longestGap = std::max(longestGap, std::chrono::duration<double>(now - lastTick).count());
        lastTick = now;
    });

    DiskWatch disk(folder);
    const uint64_t writtenBefore = bytesWritten();
    const Clock::time_point start = Clock::now();
    lastTick = start;
    ticks.start();
    std::thread transfer([&] {
        for (int i = 0; i < pagesPerBatch; ++i)
            writer.writePage(page());
        writer.finishPages(); // the device's end of the scan, on the transfer thread
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    loop.exec();
    ticks.stop();
    // The window's end of the scan, on the GUI thread.
    const Clock::time_point ending = Clock::now();
    writer.finishScan();
    const double endStall = secondsSince(ending);
    figures.seconds = secondsSince(start);
    transfer.join();
    figures.bytesWritten = double(bytesWritten() - writtenBefore);
    figures.mostDiskBytes = disk.stop();
    QCoreApplication::processEvents();
    int lastError = 0;
    const int lost = writer.takeLostPages(&lastError);
    const fs::path file = madeFile(folder);
    if (lost != 0 || announced != 1 || file.empty()) {
        std::fprintf(stderr, "batch into %s: %d pages lost (result %d), %d files announced\n", suffix, lost,
                     lastError, announced);
        return false;
    }
    figures.fileBytes = double(fs::file_size(file));
    figures.fileDiskBytes = diskBytesUnder(folder);
    figures.longestStallMs = std::max(longestGap, endStall) * 1e3;
    figures.longestGuiWorkMs = std::max(longestWork, endStall) * 1e3;
    fs::remove_all(folder);
    return true;
}

// libjpeg-turbo and libharu used directly: each page encoded at the same quality into memory and put
// into one document, saved and synced.
bool plainPdf(Figures& figures) {
    const std::string path = (root / "plain.pdf").string();
    const uint64_t writtenBefore = bytesWritten();
    const Clock::time_point start = Clock::now();
    HPDF_Doc doc = HPDF_New(nullptr, nullptr);
    if (!doc) return false;
    HPDF_SetCompressionMode(doc, HPDF_COMP_ALL);
    bool ok = true;
    for (int i = 0; i < pagesPerBatch && ok; ++i) {
        unsigned char* jpeg = nullptr;
        unsigned long size = 0;
        vlbench::plainJpegEncode(page(), kJpegQuality, [&](jpeg_compress_struct& cinfo) {
            jpeg_mem_dest(&cinfo, &jpeg, &size);
            cinfo.density_unit = 1;
            cinfo.X_density = 300;
            cinfo.Y_density = 300;
        });
        HPDF_Image picture = HPDF_LoadJpegImageFromMem(doc, jpeg, HPDF_UINT(size));
        std::free(jpeg);
        HPDF_Page pdfPage = HPDF_AddPage(doc);
        const float width = float(kWidth) * 72.0f / 300.0f, height = float(kHeight) * 72.0f / 300.0f;
        HPDF_Page_SetWidth(pdfPage, width);
        HPDF_Page_SetHeight(pdfPage, height);
        ok = picture && HPDF_Page_DrawImage(pdfPage, picture, 0, 0, width, height) == HPDF_OK;
    }
    ok = ok && HPDF_SaveToFile(doc, path.c_str()) == HPDF_OK;
    HPDF_Free(doc);
    if (ok) syncFile(path);
    figures.seconds = secondsSince(start);
    figures.bytesWritten = double(bytesWritten() - writtenBefore);
    figures.fileBytes = ok ? double(fs::file_size(path)) : 0;
    fs::remove(path);
    return ok;
}

// libtiff used directly: every page LZW-compressed into one file (rows turned from BGR to RGB as the
// file holds them), closed and synced.
bool plainTiff(Figures& figures) {
    const std::string path = (root / "plain.tif").string();
    const uint64_t writtenBefore = bytesWritten();
    const Clock::time_point start = Clock::now();
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (!tiff) return false;
    const bool ok =
        vlbench::writePlainLzwPages(tiff, page(), pagesPerBatch, vlbench::libraryRowsPerStrip(kWidth));
    TIFFClose(tiff);
    if (ok) syncFile(path);
    figures.seconds = secondsSince(start);
    figures.bytesWritten = double(bytesWritten() - writtenBefore);
    figures.fileBytes = ok ? double(fs::file_size(path)) : 0;
    fs::remove(path);
    return ok;
}

void report(benchmark::State& state, const Figures& figures) {
    state.SetIterationTime(figures.seconds);
    state.counters["pages"] = pagesPerBatch;
    state.counters["seconds"] = figures.seconds;
    state.counters["file_bytes"] = figures.fileBytes;
    state.counters["bytes_written"] = figures.bytesWritten;
    state.counters["written_per_file_byte"] =
        figures.fileBytes > 0 ? figures.bytesWritten / figures.fileBytes : 0;
    state.counters["file_disk_bytes"] = figures.fileDiskBytes;
    state.counters["most_disk_bytes"] = figures.mostDiskBytes;
    state.counters["longest_gui_stall_ms"] = figures.longestStallMs;
    state.counters["longest_gui_work_ms"] = figures.longestGuiWorkMs;
}

void runBatch(benchmark::State& state, const char* suffix) {
    for (auto _ : state) {
        Figures figures;
        if (!batchThroughWriter(suffix, figures)) {
            state.SkipWithError("the batch lost pages or made no file");
            return;
        }
        report(state, figures);
    }
}

void runPlain(benchmark::State& state, bool pdf) {
    for (auto _ : state) {
        Figures figures;
        if (!(pdf ? plainPdf(figures) : plainTiff(figures))) {
            state.SkipWithError("the plain write failed");
            return;
        }
        report(state, figures);
    }
}

void BM_PdfPlain(benchmark::State& state) {
    runPlain(state, true);
}
void BM_PdfBatch(benchmark::State& state) {
    runBatch(state, "pdf");
}
void BM_TiffPlain(benchmark::State& state) {
    runPlain(state, false);
}
void BM_TiffBatch(benchmark::State& state) {
    runBatch(state, "tif");
}

BENCHMARK(BM_PdfPlain)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_PdfBatch)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_TiffPlain)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_TiffBatch)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string line;
    std::getline(in, line);
    return line + "\n";
}

// A private HOME, configuration folder (where journals are recorded) and TMPDIR under the root.
bool prepareFolders() {
    std::string pattern = (fs::temp_directory_path() / "vlbench-batch.XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return false;
    root = pattern;
    for (const char* sub : {"home", "data", "config", "tmp"})
        fs::create_directories(root / sub);
    ::setenv("HOME", (root / "home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    ::setenv("TMPDIR", ((root / "tmp").string() + "/").c_str(), 1);
    ::setenv("VORLA_REGISTRY", (root / "registry.ini").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return true;
}

void printVerdicts(const vlbench::FastestRunReporter& reporter, const char* format, const char* plain,
                   const char* batch, double timeGoal, double bytesGoal) {
    const double ours = reporter.medianCounter(batch, "seconds");
    const double yardstick = reporter.medianCounter(plain, "seconds");
    if (ours <= 0 || yardstick <= 0) return;
    const std::string what = std::to_string(pagesPerBatch) + " A4 300 dpi colour pages into one " + format;
    const double ratio = ours / yardstick;
    char goal[32];
    std::snprintf(goal, sizeof goal, "<= %.2f", timeGoal);
    vlbench::printRatio(what.c_str(), "the batch", ours, "the plain library", yardstick, "s", ratio, goal,
                        ratio <= timeGoal);
    const double written = reporter.medianCounter(batch, "written_per_file_byte");
    const double plainWritten = reporter.medianCounter(plain, "written_per_file_byte");
    std::snprintf(goal, sizeof goal, "<= %.2f", bytesGoal);
    std::printf(
        "%s: bytes written %.4g MB for a file of %.4g MB; ratio %.3f (the plain library %.3f; goal %s: "
        "%s)\n",
        what.c_str(), reporter.medianCounter(batch, "bytes_written") / 1e6,
        reporter.medianCounter(batch, "file_bytes") / 1e6, written, plainWritten, goal,
        written <= bytesGoal + 0.005 ? "met" : "MISSED");
    // The most disk held at once against the file's blocks and one page (the file's size over its
    // pages).
    const double most = reporter.medianCounter(batch, "most_disk_bytes");
    const double file = reporter.medianCounter(batch, "file_disk_bytes");
    const double onePage = reporter.medianCounter(batch, "file_bytes") / pagesPerBatch;
    std::printf("%s: the most disk held at once %.4g MB; the file takes %.4g MB, one page %.3g MB; (most - "
                "file) / one page = %.2f (goal <= 1: %s)\n",
                what.c_str(), most / 1e6, file / 1e6, onePage / 1e6, (most - file) / onePage,
                most <= file + onePage ? "met" : "MISSED");
    const double stall = reporter.medianCounter(batch, "longest_gui_stall_ms");
    std::printf("%s: the GUI thread's longest stall %.3g ms, the batch's own work on it at most %.3g ms (a "
                "budget; goal <= 50 ms: %s)\n",
                what.c_str(), stall, reporter.medianCounter(batch, "longest_gui_work_ms"),
                stall <= 50 ? "met" : "MISSED");
}

} // namespace

int main(int argc, char** argv) {
    if (const char* pages = std::getenv("VL_BENCH_BATCH_PAGES"); pages && std::atoi(pages) > 0)
        pagesPerBatch = std::atoi(pages);
    if (!prepareFolders()) return 1;
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    vlbench::printYardstick("a batch scan into one multi-page PDF and TIFF (page writer, journal, end of the "
                            "scan, GUI thread's stalls)",
                            "libjpeg-turbo with libharu, and libtiff, writing the same pages with the same "
                            "settings on one thread, the file synced at the end");
    vlbench::FastestRunReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("Medians of %zu repetitions:\n", reporter.repetitions("BM_PdfBatch"));
    std::printf("Machine load when the runs ended (1, 5, 15 minutes): %s", loadAverage().c_str());
    printVerdicts(reporter, "PDF", "BM_PdfPlain", "BM_PdfBatch", 1.0, 1.05);
    printVerdicts(reporter, "TIFF", "BM_TiffPlain", "BM_TiffBatch", 1.05, 1.00);
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}
