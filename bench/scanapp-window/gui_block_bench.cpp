// GUI-thread blocking during a scan: every iteration scans one batch of 50 A4 300-dpi colour pages
// from the simulated scanner (no pacing) through the real main window (offscreen): the device layer,
// the page writer on the transfer thread, the listing in the page list and the end of the scan. A
// timer of 5 ms on the GUI thread measures every gap between two of its ticks beyond its period. The
// longest gap is set by a single preemption of the thread as often as by the code (one run of the same
// code gave 15 to 77 ms), so the goal is stated for a high percentile of the gaps over all batches:
// p99_gui_block_ms (goal: at most 50), with p99.9 and the longest gap (max_gui_block_ms) beside it.
// seconds_per_page is the whole scan per page. Runs in a private folder that it removes at the end.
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
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kPagesPerBatch = 50;
constexpr int kProbePeriodMs = 5;
fs::path root;

int listedPages(MainWindow& window) {
    int count = 0;
    count = window.pageList()->pages().count();
    return count;
}

// The value below which the given share of the sorted values lies (nearest rank).
double percentile(const std::vector<double>& sorted, double share) {
    if (sorted.empty()) return 0;
    const size_t rank = static_cast<size_t>(std::ceil(share * static_cast<double>(sorted.size())));
    return sorted[std::min(sorted.size(), std::max<size_t>(rank, 1)) - 1];
}

void BM_GuiThreadDuringScan(benchmark::State& state) {
    FakeUserPrompts prompts;
    prompts.answerYes = false; // no second scan, no clearing question matters
    MainWindow window(QStringLiteral("english"));
    if (!window.currentDevice()) {
        state.SkipWithError("no device opened");
        return;
    }
    double worstBlockMs = 0;
    std::vector<double> gaps; // every tick's gap beyond the period, over all batches
    double seconds = 0;
    int pages = 0;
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
    }
    std::sort(gaps.begin(), gaps.end());
    state.counters["p99_gui_block_ms"] = percentile(gaps, 0.99);
    state.counters["p999_gui_block_ms"] = percentile(gaps, 0.999);
    state.counters["max_gui_block_ms"] = worstBlockMs;
    state.counters["ticks"] = static_cast<double>(gaps.size());
    state.counters["seconds_per_page"] = pages ? seconds / pages : 0;
    state.counters["pages"] = pages;
}
BENCHMARK(BM_GuiThreadDuringScan)->Iterations(2)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    if (!fs::exists(vlbench::dataSourcePath())) return 1;
    root = vlbench::prepareScanEnvironment(kPagesPerBatch);
    if (root.empty()) return 1;
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    vlbench::printYardstick("the GUI thread's blocks during a scan (99th percentile of a 5 ms timer's gaps)",
                            "its 50 ms budget (an absolute goal: no library path to compare)");
    vlbench::FastestRunReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double block = reporter.medianCounter("BM_GuiThreadDuringScan", "p99_gui_block_ms");
    const double rare = reporter.medianCounter("BM_GuiThreadDuringScan", "p999_gui_block_ms");
    const double longest = reporter.medianCounter("BM_GuiThreadDuringScan", "max_gui_block_ms");
    if (reporter.repetitions("BM_GuiThreadDuringScan") > 0)
        std::printf("Median of %zu repetitions: GUI block at the 99th percentile %.1f ms, ratio to the 50 ms "
                    "budget %.2f (goal <= 1: %s); 99.9th percentile %.1f ms; longest %.1f ms\n",
                    reporter.repetitions("BM_GuiThreadDuringScan"), block, block / 50,
                    block <= 50 ? "met" : "MISSED", rare, longest);
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}
