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
#include <registry.h>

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
const fs::path kDataSource = fs::path(VL_PROGRAM_DIR) / "twain" / "vorlantwain700.ds";

fs::path root;

bool prepareEnvironment() {
    std::string pattern = (fs::temp_directory_path() / "vlbench.XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return false;
    root = pattern;
    for (const char* sub : {"home", "data", "config", "tmp", "sources"})
        fs::create_directories(root / sub);
    ::setenv("HOME", (root / "home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    ::setenv("TMPDIR", ((root / "tmp").string() + "/").c_str(), 1);
    ::setenv("VORLA_REGISTRY", (root / "registry.ini").c_str(), 1);
    ::setenv("VL_TWAIN_DS_PATH", (root / "sources").c_str(), 1);
    ::setenv("VLVERSION_SERVER", "http://127.0.0.1:9", 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    fs::create_symlink(kDataSource, root / "sources" / kDataSource.filename());
    vl::registry::writeString(vl::registry::localMachineKey("Software\\VORLAScan"), "DriverPath64",
                              VL_PROGRAM_DIR);
    const fs::path config = root / "vlsane.json";
    std::ofstream(config)
        << "{\"timing\": {\"pagesPerMinute\": 0}, \"devices\": [{"
        << "\"name\": \"VORLASCAN R700\", \"deviceId\": \"0x6B1E0700\", \"model\": \"R700\", "
        << "\"online\": true, \"pages\": {\"count\": " << kPagesPerBatch
        << ", \"widthMm\": 210, \"heightMm\": 297, \"resolution\": 300, \"bits\": 24}}]}";
    ::setenv("VLSANE_CONFIG", config.c_str(), 1);
    return true;
}

int listedPages(MainWindow& window) {
    int count = 0;
    window.pageList()->getItemCount(&count);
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
        window.pageList()->removeAllItems(0);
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
    if (!fs::exists(kDataSource) || !prepareEnvironment()) return 1;
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}
