// Cache road benchmark: every iteration scans one batch of 50 A4 300-dpi colour pages from the
// simulated scanner (no pacing) through the whole road of a normal scan: the bridge window, the
// device layer and the page writer, which copies each page on the transfer thread and writes it on
// its two threads as a JPEG of quality 100 into the cache folder. Every batch counts, the first one
// too (it pays for what a process makes once, as a user's first scan does), less the copy of its
// first page that the benchmark keeps for the yardstick.
//
// The yardstick is the plain way with the same threads, data and durability: libjpeg itself
// compressing the same page (one the scanner delivered) at quality 100 with its defaults into a file
// of the cache folder, on as many threads as the writer has (two pages at once, each thread its own
// copy of the page in its own memory, as the writer's threads have: two threads reading the same
// memory would share what the processor caches of it), each file written to a temporary name, synced
// once and renamed to its own name as a cache page is; timed between the batches under the same load;
// its time per page is the wall time over the pages.
// cpu_ratio_to_yardstick sets the processor time the process spends on a page of the road against
// that of a page of the yardstick: the work the road adds, which load on the machine changes less
// than it changes wall times.
// library_save_seconds is one page written exactly as the road writes a cache page (the image file
// library encoding into the claim's temporary file, one sync and one rename: one page's write, which
// overlaps the transfer and the other writer's page); writer_seconds_per_page is the time the page
// writer holds the transfer thread per page. Runs in a private folder that it removes at the end.
#include "DeviceUser.h"
#include "DeviceUserMgr.h"
#include "ScanPageWriter.h"
#include "VLWindowBridge.h"
#include "atomic_file.h"
#include "vl_image_ptr.h"

#include "fastest_run_reporter.h"
#include "plain_jpeg.h"
#include "scan_environment.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <time.h>
#include <QEventLoop>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kPagesPerBatch = 50;
fs::path root;

// Processor seconds the calling thread has spent.
double threadSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// One page as the scanner delivered it, kept for the yardstick. The copy is made on the transfer
// thread during the first batch, which is not the road's work: its wall and processor time are
// taken off that batch's.
struct KeptPage {
    std::mutex mutex;
    vl::ImagePtr image;
    double seconds = 0;    // under mutex
    double cpuSeconds = 0; // under mutex
    void keep(VLImage page) {
        std::lock_guard<std::mutex> lock(mutex);
        if (image) return;
        const double cpuStart = threadSeconds();
        const auto start = std::chrono::steady_clock::now();
        VLImage copy = nullptr;
        if (VLBase_CloneImage(page, 0, 0, &copy) == VL_OK) image.reset(copy);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpuSeconds = threadSeconds() - cpuStart;
    }
};

// Processor seconds the process has spent, on every thread.
double processSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The page writer's threads on this machine (ScanPageWriter.cpp: two where there is more than one
// core).
unsigned int writerThreads() {
    return std::thread::hardware_concurrency() > 1 ? 2 : 1;
}

// libjpeg at quality 100 with its defaults, on as many threads as the writer has, each compressing
// its own copy of the page into a file of the cache folder as durably as a cache page is written (a
// temporary name, one sync, a rename): the wall time over the pages, what writing a page cannot go
// below with those threads. Adds the processor time to *cpuSeconds.
double plainEncodeSecondsPerPage(const std::vector<vl::ImagePtr>& pages, const QString& cache,
                                 double* cpuSeconds) {
    const unsigned int threads = static_cast<unsigned int>(pages.size());
    const std::string folder = cache.toStdString();
    std::vector<std::string> written(threads);
    std::atomic<bool> failed{false};
    const double cpuStart = processSeconds();
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> encoders;
    for (unsigned int t = 0; t < threads; ++t)
        encoders.emplace_back([&, t] {
            std::string temporary = folder + ".plain.XXXXXX";
            const int fd = ::mkstemp(temporary.data());
            FILE* out = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
            if (!out) {
                failed = true;
                return;
            }
            vlbench::plainJpegEncode(pages[t].get(), 100,
                                     [&](jpeg_compress_struct& cinfo) { jpeg_stdio_dest(&cinfo, out); });
            written[t] = folder + "plain" + std::to_string(t) + ".jpg";
            if (std::fflush(out) != 0 || ::fsync(fd) != 0 || std::fclose(out) != 0 ||
                std::rename(temporary.c_str(), written[t].c_str()) != 0)
                failed = true;
        });
    for (std::thread& encoder : encoders)
        encoder.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    *cpuSeconds += processSeconds() - cpuStart;
    for (const std::string& file : written)
        if (!file.empty()) std::remove(file.c_str());
    if (failed) std::abort();
    return seconds / threads;
}

// The library's own share: the same page written as the road writes a cache page (JPEG of quality
// 100 encoded into the claim's temporary file, which one sync and one rename give its name).
double librarySaveSeconds(VLImage page, const QString& cache) {
    const std::string path = (cache + QStringLiteral("yardstick.jpg")).toStdString();
    const VLImgFmtSaveInfo info{100, VLIMGFMT_TIFF_LZW, 0};
    const auto start = std::chrono::steady_clock::now();
    vl::AtomicFile file(path, {true, -1});
    if (!file.ok() || VLImgFmt_SaveImageDirect(page, 0, &info, file.tempPath().c_str()) != VL_OK ||
        !file.claim(path))
        std::abort();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::remove(path.c_str());
    return seconds;
}

// Scans one batch into the cache folder; answers the pages written and the seconds it took.
bool scanBatch(DeviceUser& device, ScanPageWriter& writer, const QString& cache, int& pages, double& seconds,
               double& cpuSeconds) {
    int written = 0;
    QEventLoop loop;
    QMetaObject::Connection counting =
        QObject::connect(&writer, &ScanPageWriter::pageWritten, [&](const QString&) { ++written; });
    QMetaObject::Connection ending = QObject::connect(&device, &DeviceUser::scanFinishEvent, &loop,
                                                      &QEventLoop::quit, Qt::QueuedConnection);
    writer.startCacheScan(cache);
    const double cpuStart = processSeconds();
    const auto start = std::chrono::steady_clock::now();
    const bool enabled = device.startScan() == 0;
    if (enabled) loop.exec();
    writer.finishScan(); // the last page, as the main window finishes a scan
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpuSeconds = processSeconds() - cpuStart;
    QObject::disconnect(counting);
    QObject::disconnect(ending);
    pages = written;
    return enabled;
}

void removeCachePages(const QString& cache) {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(cache.toStdString(), ignored))
        fs::remove(entry.path(), ignored);
}

void BM_CacheRoad(benchmark::State& state) {
    VLWindowBridge bridge;
    DeviceUserMgr manager(QString(), bridge.window());
    std::unique_ptr<DeviceUser> device(manager.openDefaultDevice());
    if (!device) {
        state.SkipWithError("the data source cannot be opened");
        return;
    }
    ScanPageWriter writer;
    KeptPage kept;
    std::atomic<double> writerSeconds{0};
    QObject::connect(
        device.get(), &DeviceUser::newImage, device.get(),
        [&](void* image) {
            const auto start = std::chrono::steady_clock::now();
            writer.writePage(static_cast<VLImage>(image));
            writerSeconds.store(
                writerSeconds.load() +
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            kept.keep(static_cast<VLImage>(image));
        },
        Qt::DirectConnection);
    QObject::connect(device.get(), &DeviceUser::scanFinishEvent, &writer, &ScanPageWriter::waitUntilWritten,
                     Qt::DirectConnection);
    const QString cache = QString::fromStdString((root / "cache").string() + "/");

    // The first batch counts like every other, with one yardstick round of its own.
    int pages = 0;
    double seconds = 0;
    double cpuSeconds = 0;
    if (!scanBatch(*device, writer, cache, pages, seconds, cpuSeconds) || pages == 0 || !kept.image) {
        state.SkipWithError("the scan was refused or wrote nothing");
        return;
    }
    {
        std::lock_guard<std::mutex> lock(kept.mutex);
        seconds -= kept.seconds;
        cpuSeconds -= kept.cpuSeconds;
    }
    removeCachePages(cache);
    // The yardstick's pages, one a thread, made once and read by every round.
    std::vector<vl::ImagePtr> plainPages;
    for (unsigned int t = 0; t < writerThreads(); ++t) {
        VLImage copy = nullptr;
        if (VLBase_CloneImage(kept.image.get(), 0, 0, &copy) != VL_OK) {
            state.SkipWithError("no memory for the yardstick's pages");
            return;
        }
        plainPages.emplace_back(copy);
    }
    long totalPages = pages;
    double totalSeconds = seconds;
    double totalCpuSeconds = cpuSeconds;
    double encodeCpuSeconds = 0;
    double encodeSeconds = plainEncodeSecondsPerPage(plainPages, cache, &encodeCpuSeconds);
    double saveSeconds = librarySaveSeconds(kept.image.get(), cache);
    int encodes = 1;
    for (auto _ : state) {
        if (!scanBatch(*device, writer, cache, pages, seconds, cpuSeconds)) {
            state.SkipWithError("the scan was refused");
            break;
        }
        totalPages += pages;
        totalSeconds += seconds;
        totalCpuSeconds += cpuSeconds;
        state.PauseTiming();
        removeCachePages(cache);
        for (int round = 0; round < 3; ++round, ++encodes) {
            encodeSeconds += plainEncodeSecondsPerPage(plainPages, cache, &encodeCpuSeconds);
            saveSeconds += librarySaveSeconds(kept.image.get(), cache);
        }
        state.ResumeTiming();
    }
    if (totalPages == 0 || encodes == 0) return;
    const double perPage = totalSeconds / static_cast<double>(totalPages);
    const double perEncode = encodeSeconds / encodes;
    int lastError = 0;
    state.counters["pages_lost"] = writer.takeLostPages(&lastError);
    state.counters["seconds_per_page"] = perPage;
    state.counters["yardstick_seconds_per_page"] = perEncode;
    state.counters["yardstick_threads"] = writerThreads();
    state.counters["library_save_seconds"] = saveSeconds / encodes;
    state.counters["writer_seconds_per_page"] = writerSeconds.load() / static_cast<double>(totalPages);
    state.counters["ratio_to_yardstick"] = perPage / perEncode;
    const double cpuPerPage = totalCpuSeconds / static_cast<double>(totalPages);
    const double cpuPerEncode = encodeCpuSeconds / (static_cast<double>(encodes) * writerThreads());
    state.counters["cpu_seconds_per_page"] = cpuPerPage;
    state.counters["yardstick_cpu_seconds_per_page"] = cpuPerEncode;
    state.counters["cpu_ratio_to_yardstick"] = cpuPerPage / cpuPerEncode;
    state.counters["goal_ratio"] = 1.15;
}
BENCHMARK(BM_CacheRoad)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    root = vlbench::prepareScanEnvironment(kPagesPerBatch);
    if (root.empty()) return 1;
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const std::string yardstick = "libjpeg compressing the same page at quality 100 into files of the cache "
                                  "folder (a temporary name, one fsync, a rename) on " +
                                  std::to_string(writerThreads()) +
                                  " threads, as many as the writer has, each its own copy of the page";
    vlbench::printYardstick("the cache road (every batch, the first one too)", yardstick.c_str());
    vlbench::FastestRunReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double ratio = reporter.medianCounter("BM_CacheRoad", "ratio_to_yardstick");
    if (ratio > 0) {
        std::printf("Medians of %zu repetitions:\n", reporter.repetitions("BM_CacheRoad"));
        vlbench::printRatio("A4 300 dpi colour page into the cache folder", "the road",
                            reporter.medianCounter("BM_CacheRoad", "seconds_per_page") * 1e3,
                            yardstick.c_str(),
                            reporter.medianCounter("BM_CacheRoad", "yardstick_seconds_per_page") * 1e3,
                            "ms a page", ratio, "<= 1.15", ratio <= 1.15);
        std::printf("Processor time a page: the road %.1f ms, the yardstick %.1f ms; ratio %.3f (the work "
                    "the road adds, less moved by load than wall times)\n",
                    reporter.medianCounter("BM_CacheRoad", "cpu_seconds_per_page") * 1e3,
                    reporter.medianCounter("BM_CacheRoad", "yardstick_cpu_seconds_per_page") * 1e3,
                    reporter.medianCounter("BM_CacheRoad", "cpu_ratio_to_yardstick"));
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}
