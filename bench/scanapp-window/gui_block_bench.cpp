// GUI-thread blocking and memory during a scan into the cache folder: every iteration scans one batch
// of A4 300-dpi colour pages (50, then 200) from the simulated scanner (no pacing) through the real
// main window (offscreen): the device layer, the page writer on the transfer thread, the listing in
// the page list, its thumbnails and the end of the scan. A timer of 5 ms on the GUI thread measures
// every gap between two of its ticks beyond its period. The longest gap is set by a single preemption
// of the thread as often as by the code (one run of the same code gave 15 to 77 ms), so the goal is
// stated for a high percentile of the gaps over all batches: p99_gui_block_ms (goal: at most 50), with
// p99.9 and the longest gap (max_gui_block_ms, goal for 200 pages: at most 100) beside it.
// seconds_per_page is the whole scan per page.
//
// Memory: once a batch has ended and every listed page has its thumbnail, the process's resident
// memory (resident_mb) with the batch's pages listed. Goal: 200 listed pages at most 300 MB, and the
// pages from 50 to 200 at most 0.5 MB each (what a listed page costs is its thumbnail). Runs in a
// private folder that it removes at the end.
#include "MainWindow.h"
#include "ui_MainWindow.h"

#include <FakeUserPrompts.h>
#include <VLImgThumb.h>
#include <scan_environment.h>
#include <fastest_run_reporter.h>

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kProbePeriodMs = 5;
fs::path root;
double emptyResidentMb = 0; // the first window open, nothing listed yet

int listedPages(MainWindow& window) {
    return window.pageList()->pages().count();
}

// The value below which the given share of the sorted values lies (nearest rank).
double percentile(const std::vector<double>& sorted, double share) {
    if (sorted.empty()) return 0;
    const size_t rank = static_cast<size_t>(std::ceil(share * static_cast<double>(sorted.size())));
    return sorted[std::min(sorted.size(), std::max<size_t>(rank, 1)) - 1];
}

double residentMb() {
    long pages = 0, resident = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return 0;
    const int read = std::fscanf(statm, "%ld %ld", &pages, &resident);
    std::fclose(statm);
    return read == 2 ? double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// The scanner's batch: the environment's configuration with another page count. The driver reads it
// when it starts, that is when the window opens the device.
void scannerBatchOf(int pages) {
    std::ofstream(root / "vlsane.json")
        << "{\"timing\": {\"pagesPerMinute\": 0}, \"devices\": [{"
        << "\"name\": \"VORLASCAN R700\", \"deviceId\": \"0x6B1E0700\", \"model\": \"R700\", "
        << "\"online\": true, \"pages\": {\"count\": " << pages
        << ", \"widthMm\": 210, \"heightMm\": 297, \"resolution\": 300, \"bits\": 24}}]}";
}

void BM_GuiThreadDuringScan(benchmark::State& state) {
    const int pagesPerBatch = int(state.range(0));
    scannerBatchOf(pagesPerBatch);
    FakeUserPrompts prompts;
    prompts.answerYes = false; // no second scan, no clearing question matters
    MainWindow window(QStringLiteral("english"));
    if (!window.currentDevice()) {
        state.SkipWithError("no device opened");
        return;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    if (emptyResidentMb == 0) emptyResidentMb = residentMb();
    double worstBlockMs = 0;
    std::vector<double> gaps; // every tick's gap beyond the period, over all batches
    double seconds = 0;
    double resident = 0;
    int pages = 0;
    int longestAtPage = 0; // pages listed when the longest gap ended
    for (auto _ : state) {
        window.pageList()->removeAllItems();
        prompts.questions.clear();
        QElapsedTimer sinceTick;
        QElapsedTimer scan;
        scan.start();
        double blockMs = 0;
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const double gap = std::max(0.0, sinceTick.nsecsElapsed() / 1e6 - kProbePeriodMs);
            if (gap > worstBlockMs && gap > blockMs) longestAtPage = listedPages(window);
            blockMs = std::max(blockMs, gap);
            gaps.push_back(gap);
            sinceTick.restart();
        });
        sinceTick.start();
        probe.start(kProbePeriodMs);
        window.form()->act_acquire->trigger();
        while (prompts.questions.empty() || window.isScanning())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        probe.stop();
        seconds += scan.nsecsElapsed() / 1e9;
        pages += listedPages(window);
        worstBlockMs = std::max(worstBlockMs, blockMs);
        // Every listed page with its thumbnail, then what the process holds once the loader, done,
        // has given back what the scan freed.
        QElapsedTimer loading;
        loading.start();
        const auto allLoaded = [&] {
            VLImgThumb& list = *window.pageList();
            if (list.pendingLoadCount() > 0) return false;
            for (int i = 0; i < listedPages(window); ++i) {
                int width = 0, height = 0;
                QSize thumbnail;
                if (!list.itemImageInfo(i, &width, &height, &thumbnail) || thumbnail.isEmpty()) return false;
            }
            return true;
        };
        while (!allLoaded() && loading.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QElapsedTimer settling;
        settling.start();
        while (settling.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        resident = residentMb();
    }
    std::sort(gaps.begin(), gaps.end());
    state.counters["p99_gui_block_ms"] = percentile(gaps, 0.99);
    state.counters["p999_gui_block_ms"] = percentile(gaps, 0.999);
    state.counters["max_gui_block_ms"] = worstBlockMs;
    state.counters["longest_at_page"] = longestAtPage;
    state.counters["ticks"] = static_cast<double>(gaps.size());
    state.counters["seconds_per_page"] = pages ? seconds / pages : 0;
    state.counters["pages"] = pages;
    state.counters["resident_mb"] = resident; // after the last batch, its pages listed
}
// Each size a function of its own: the reporter keeps the runs by function name.
void BM_GuiThreadDuringScanOf50(benchmark::State& state) {
    BM_GuiThreadDuringScan(state);
}
void BM_GuiThreadDuringScanOf200(benchmark::State& state) {
    BM_GuiThreadDuringScan(state);
}
BENCHMARK(BM_GuiThreadDuringScanOf50)->Arg(50)->Iterations(2)->Unit(benchmark::kSecond);
BENCHMARK(BM_GuiThreadDuringScanOf200)->Arg(200)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    if (!fs::exists(vlbench::dataSourcePath())) return 1;
    root = vlbench::prepareScanEnvironment(50);
    if (root.empty()) return 1;
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    vlbench::printYardstick("the GUI thread's blocks during a scan into the cache (99th percentile of a 5 ms "
                            "timer's gaps) and the memory of the listed pages",
                            "its 50 ms budget and 100 ms for the longest block, 300 MB for 200 listed pages "
                            "and 0.5 MB a page (absolute goals: no library path to compare)");
    vlbench::FastestRunReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* name : {"BM_GuiThreadDuringScanOf50", "BM_GuiThreadDuringScanOf200"}) {
        if (reporter.repetitions(name) == 0) continue;
        const double block = reporter.medianCounter(name, "p99_gui_block_ms");
        const double rare = reporter.medianCounter(name, "p999_gui_block_ms");
        const double longest = reporter.medianCounter(name, "max_gui_block_ms");
        const bool large = std::string(name).find("Of200") != std::string::npos;
        const double at = reporter.medianCounter(name, "longest_at_page");
        std::printf(
            "%s, median of %zu repetitions: GUI block at the 99th percentile %.1f ms, ratio to the 50 "
            "ms budget %.2f (goal <= 1: %s); 99.9th percentile %.1f ms; longest %.1f ms, ended with %.0f "
            "pages "
            "listed%s\n",
            name, reporter.repetitions(name), block, block / 50, block <= 50 ? "met" : "MISSED", rare,
            longest, at,
            large ? (longest <= 100 ? " (goal <= 100 ms: met)" : " (goal <= 100 ms: MISSED)") : "");
    }
    const double at50 = reporter.medianCounter("BM_GuiThreadDuringScanOf50", "resident_mb");
    const double at200 = reporter.medianCounter("BM_GuiThreadDuringScanOf200", "resident_mb");
    if (at50 > 0 && at200 > 0) {
        const double perPage = (at200 - at50) / 150;
        std::printf(
            "Resident memory: %.0f MB with the window open and nothing listed; %.0f MB after a scan of 50 "
            "pages, %.0f MB after one of 200 (goal <= 300 MB: %s); %.2f MB a page from 50 to 200 (goal "
            "<= 0.5: %s)\n",
            emptyResidentMb, at50, at200, at200 <= 300 ? "met" : "MISSED", perPage,
            perPage <= 0.5 ? "met" : "MISSED");
    }
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}
