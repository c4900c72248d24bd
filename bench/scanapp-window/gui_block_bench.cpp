// GUI-thread blocking during a scan: every iteration scans one batch of 50 A4 300-dpi colour pages
// from the simulated scanner (no pacing) through the real main window (offscreen): the device layer,
// the page writer on the transfer thread, the listing in the page list and the end of the scan. A
// timer of 5 ms on the GUI thread measures the longest gap between two of its ticks beyond its
// period: max_gui_block_ms (goal: at most 50). seconds_per_page is the whole scan per page.
// Runs in a private folder that it removes at the end.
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
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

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

void BM_GuiThreadDuringScan(benchmark::State& state) {
    FakeUserPrompts prompts;
    prompts.answerYes = false; // no second scan, no clearing question matters
    MainWindow window(QStringLiteral("english"));
    if (!window.currentDevice()) {
        state.SkipWithError("no device opened");
        return;
    }
    double worstBlockMs = 0;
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
            const double gap = sinceTick.nsecsElapsed() / 1e6 - kProbePeriodMs;
            blockMs = std::max(blockMs, gap);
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
    state.counters["max_gui_block_ms"] = worstBlockMs;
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
    vlbench::printYardstick("the GUI thread's longest block during a scan",
                            "its 50 ms budget (an absolute goal: no library path to compare)");
    vlbench::FastestRunReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double block = reporter.medianCounter("BM_GuiThreadDuringScan", "max_gui_block_ms");
    if (block > 0)
        std::printf("Median of %zu repetitions: longest GUI block %.1f ms, ratio to the 50 ms budget %.2f "
                    "(goal <= 1: %s)\n",
                    reporter.repetitions("BM_GuiThreadDuringScan"), block, block / 50,
                    block <= 50 ? "met" : "MISSED");
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}
