// The scanning application's start: from starting the program until its main window is shown and
// drawn, against a bare Qt main window of the same size started the same way (same platform,
// environment and probe). A probe preloaded into both (start_probe.cpp) reports the moment and the
// shared objects loaded then; the program ends there.
#include "fastest_run_reporter.h"
#include "scan_environment.h"
#include "start_report.h"

#include "child_process.h"

#include <benchmark/benchmark.h>

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kProbeDescriptor = 3;
constexpr int kReportWaitMs = 60000;

struct Start {
    double ms = 0;
    vlbench::StartReport report;
};

uint64_t monotonicNs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000000000u + uint64_t(now.tv_nsec);
}

// The built program, or the one VL_BENCH_START_PROGRAM names (another build's, to compare).
std::vector<std::string> applicationCommand() {
    const char* other = std::getenv("VL_BENCH_START_PROGRAM");
    return {other && *other ? std::string(other) : std::string(VL_PROGRAM_DIR) + "/VorlaScan2",
            "-language=english"};
}

std::vector<std::string> yardstickCommand(const vlbench::StartReport& application) {
    std::vector<std::string> command{BARE_WINDOW};
    if (application.width && application.height) {
        command.push_back(std::to_string(application.width));
        command.push_back(std::to_string(application.height));
    }
    return command;
}

// Starts the program with the probe and waits for its report; nothing when it ended or hung first.
std::optional<Start> startOnce(const std::vector<std::string>& command) {
    int probe[2];
    if (::pipe2(probe, O_CLOEXEC) != 0) return std::nullopt;
    const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    vl::ChildOptions options;
    options.arguments = command;
    options.handOver = {{probe[1], kProbeDescriptor}, {quiet, 1}, {quiet, 2}};
    options.nullInput = true;
    options.ownSession = true;
    const uint64_t started = monotonicNs();
    vl::ChildProcess child = vl::ChildProcess::start(options);
    ::close(probe[1]);
    ::close(quiet);
    std::optional<Start> result;
    pollfd wait{probe[0], POLLIN, 0};
    vlbench::StartReport report;
    if (child.started() && ::poll(&wait, 1, kReportWaitMs) == 1 &&
        ::read(probe[0], &report, sizeof report) == ssize_t(sizeof report) && report.shownAtNs > started)
        result = Start{double(report.shownAtNs - started) / 1e6, report};
    ::close(probe[0]);
    child.stop();
    return result;
}

vlbench::StartReport& applicationReport() {
    static vlbench::StartReport report;
    return report;
}

void measureStarts(benchmark::State& state, bool application) {
    const auto command = application ? applicationCommand() : yardstickCommand(applicationReport());
    uint32_t libraries = 0;
    for (auto _ : state) {
        const std::optional<Start> start = startOnce(command);
        if (!start) {
            state.SkipWithError("the program ended or hung before its window was shown");
            return;
        }
        state.SetIterationTime(start->ms / 1000.0);
        libraries = start->report.libraries;
    }
    state.counters["libraries"] = libraries;
}

void BM_StartScanningApplication(benchmark::State& state) {
    measureStarts(state, true);
}
void BM_StartBareWindow(benchmark::State& state) {
    measureStarts(state, false);
}
BENCHMARK(BM_StartScanningApplication)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8)
    ->Repetitions(5);
BENCHMARK(BM_StartBareWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8)->Repetitions(5);

// The two starts in turn, so that both see the same load: the medians of the rounds.
void printInterleavedRatio(int rounds) {
    std::vector<double> application, yardstick;
    uint32_t applicationLibraries = 0, yardstickLibraries = 0;
    for (int round = 0; round < rounds; ++round) {
        const auto a = startOnce(applicationCommand());
        const auto y = startOnce(yardstickCommand(applicationReport()));
        if (!a || !y) {
            std::printf("Interleaved: a program ended or hung before its window was shown\n");
            return;
        }
        application.push_back(a->ms);
        yardstick.push_back(y->ms);
        applicationLibraries = a->report.libraries;
        yardstickLibraries = y->report.libraries;
    }
    const double a = vlbench::FastestRunReporter::medianOf(application),
                 y = vlbench::FastestRunReporter::medianOf(yardstick);
    std::printf("Interleaved, median of %d rounds (shared objects loaded: %u against %u):\n", rounds,
                applicationLibraries, yardstickLibraries);
    vlbench::printRatio("Start until the window is drawn", "VorlaScan2", a, "bare Qt window", y, "ms", a / y,
                        "<= 1.3", a / y <= 1.3);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const std::filesystem::path root = vlbench::prepareScanEnvironment(1);
    if (root.empty()) {
        std::fprintf(stderr, "no temporary folder for the environment\n");
        return 1;
    }
    ::setenv("LD_PRELOAD", START_PROBE, 1);
    ::setenv("VL_START_PROBE_FD", std::to_string(kProbeDescriptor).c_str(), 1);
    vlbench::printYardstick("VorlaScan2 started until its main window is shown and drawn",
                            "a bare Qt main window of the same size, centred and shown, started the same way "
                            "(same platform, environment and probe)");
    // The first start writes the settings and the registry a later start finds; it also tells the
    // window's size for the yardstick.
    if (const auto first = startOnce(applicationCommand())) applicationReport() = first->report;
    startOnce(yardstickCommand(applicationReport()));
    vlbench::FastestRunReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double a = reporter.median("BM_StartScanningApplication"),
                 y = reporter.median("BM_StartBareWindow");
    if (a > 0 && y > 0) {
        std::printf("Google Benchmark, median of %zu repetitions:\n",
                    reporter.repetitions("BM_StartScanningApplication"));
        vlbench::printRatio("Start until the window is drawn", "VorlaScan2", a, "bare Qt window", y, "ms",
                            a / y, "<= 1.3", a / y <= 1.3);
    }
    printInterleavedRatio(15);
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    benchmark::Shutdown();
    return 0;
}
