// Cost of a native transfer of an A4 300-dpi colour page through DS_Entry, measured against the
// yardstick: a plain memcpy of the same number of bytes into memory touched before the timing (a warm
// copy, as a good programmer's reused buffer gets it). The goal: the transfer costs at most 3 such
// copies in the steady state, the transfers after the first. The first transfer of the run pays for
// what is made once a process (the simulated driver's page, the first touch of the memory the
// transfers then reuse) and is reported apart, beside a copy into fresh memory (allocated, touched by
// the copy, freed) to show what a first touch costs. The transfer's time includes whatever the
// simulated driver does to hand the page's BMP out.
#include "VLQueueWindow.h"
#include "fastest_run_reporter.h"
#include "globalmem.h"
#include "registry.h"
#include "sane_testing.h"
#include "twaindsm.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string kProgramDir = VL_PROGRAM_DIR;
// A4 at 300 dpi, 24-bit: 2480 x 3508 pixels.
constexpr const char* kPageConfig =
    R"({"timing": {"pagesPerMinute": 0}, "devices": [{"name": "VORLASCAN R700", "deviceId": "0x6B1E0700",)"
    R"( "model": "R700", "pages": {"count": 1, "widthMm": 210, "heightMm": 297, "resolution": 300, "bits": 24}}]})";

std::size_t g_pageBytes = 0;

// A private environment: registry, driver configuration, source folder and state under one folder.
void prepareEnvironment() {
    char pattern[] = "/tmp/vlbench.XXXXXX";
    const std::string root = ::mkdtemp(pattern);
    namespace fs = std::filesystem;
    fs::create_directories(root + "/sources");
    fs::create_symlink(kProgramDir + "/twain/vorlantwain700.ds", root + "/sources/vorlantwain700.ds");
    std::ofstream(root + "/vlsane.json") << kPageConfig;
    ::setenv("VORLA_REGISTRY", (root + "/registry.ini").c_str(), 1);
    ::setenv("VLSANE_CONFIG", (root + "/vlsane.json").c_str(), 1);
    ::setenv(kTwainDsPathVariable, (root + "/sources").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    ::setenv("TMPDIR", (root + "/").c_str(), 1);
    vl::registry::Value folder;
    folder.text = kProgramDir;
    vl::registry::Registry().write(vl::registry::localMachineKey("Software\\VORLAScan"), "DriverPath64",
                                   folder);
}

class Application {
public:
    Application() {
        m_manager = ::dlopen((kProgramDir + "/" + kTwainDsmLibraryName).c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!m_manager) return;
        m_entry = reinterpret_cast<DSMENTRYPROC>(::dlsym(m_manager, "DSM_Entry"));
        m_identity.ProtocolMajor = 2;
        m_identity.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
        std::strcpy(m_identity.ProductName, "Benchmark");
        m_windowHandle = &m_window;
        m_entry(&m_identity, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &m_windowHandle);
        std::strcpy(m_source.ProductName, "VORLASCAN R700 TWAIN");
        m_open =
            m_entry(&m_identity, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &m_source) == TWRC_SUCCESS;
    }
    ~Application() {
        if (m_open) m_entry(&m_identity, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &m_source);
        if (m_entry) m_entry(&m_identity, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &m_windowHandle);
        if (m_manager) ::dlclose(m_manager);
    }
    bool open() const { return m_open; }
    TW_UINT16 call(TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, void* data) {
        return m_entry(&m_identity, &m_source, group, dat, msg, data);
    }
    // Enabled, the page scanned and queued, the source in state 6.
    bool scanOnePage() {
        TW_USERINTERFACE ui{};
        if (call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui) != TWRC_SUCCESS) return false;
        m_window.pump();
        VLWindowMessage message{};
        TW_EVENT event{&message, MSG_NULL};
        if (call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event) != TWRC_DSEVENT) return false;
        return event.TWMessage == MSG_XFERREADY && vlsane_test_wait_idle(60000) == 0;
    }
    void finishScan() {
        TW_PENDINGXFERS pending{};
        call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
        TW_USERINTERFACE ui{};
        call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
    }

private:
    void* m_manager = nullptr;
    DSMENTRYPROC m_entry = nullptr;
    VLQueueWindow m_window;
    VLWindow* m_windowHandle = nullptr;
    TW_IDENTITY m_identity{};
    TW_IDENTITY m_source{};
    bool m_open = false;
};

void NativeTransfer_A4Colour300(benchmark::State& state) {
    Application app;
    if (!app.open()) {
        state.SkipWithError("the source did not open");
        return;
    }
    double seconds = 0;
    double firstSeconds = -1;
    for (auto _ : state) {
        state.PauseTiming();
        if (!app.scanOnePage()) {
            state.SkipWithError("no page");
            break;
        }
        TW_HANDLE handle = nullptr;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const TW_UINT16 rc = app.call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle);
        const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (firstSeconds < 0) {
            firstSeconds = spent;
        } else {
            seconds += spent;
        }
        state.PauseTiming();
        if (rc != TWRC_XFERDONE) state.SkipWithError("transfer failed");
        g_pageBytes = vl::gmem::size(handle);
        vl::gmem::free(handle);
        app.finishScan();
        state.ResumeTiming();
    }
    if (state.iterations() > 1) state.counters["seconds_per_page"] = seconds / double(state.iterations() - 1);
    if (firstSeconds >= 0) state.counters["first_seconds"] = firstSeconds;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(g_pageBytes));
}

// A copy of the page's bytes into fresh memory (allocated, first touched by the copy, freed): what a
// first touch costs, reported beside the first transfer.
void MemcpyFresh_A4Colour300(benchmark::State& state) {
    const std::size_t bytes = g_pageBytes ? g_pageBytes : std::size_t(2480) * 3508 * 3 + 54;
    std::vector<std::uint8_t> source(bytes, 0x5A);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<std::uint8_t[]> target(new std::uint8_t[bytes]);
        std::memcpy(target.get(), source.data(), bytes);
        benchmark::ClobberMemory();
        benchmark::DoNotOptimize(target.get());
        target.reset();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (state.iterations() > 0) state.counters["seconds_per_page"] = seconds / double(state.iterations());
}

// The yardstick: one copy of the page's bytes into a buffer that was touched before the timing.
void Memcpy_A4Colour300(benchmark::State& state) {
    const std::size_t bytes = g_pageBytes ? g_pageBytes : std::size_t(2480) * 3508 * 3 + 54;
    std::vector<std::uint8_t> source(bytes, 0x5A);
    std::vector<std::uint8_t> target(bytes, 0);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::memcpy(target.data(), source.data(), bytes);
        benchmark::ClobberMemory();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(target.data());
    }
    if (state.iterations() > 0) state.counters["seconds_per_page"] = seconds / double(state.iterations());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

BENCHMARK(NativeTransfer_A4Colour300)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(Memcpy_A4Colour300)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(MemcpyFresh_A4Colour300)->Unit(benchmark::kMillisecond)->Iterations(10);

constexpr const char* kYardstick = "a plain memcpy of the page's bytes into memory touched before (warm)";

} // namespace

int main(int argc, char** argv) {
    prepareEnvironment();
    benchmark::Initialize(&argc, argv);
    vlbench::printYardstick(
        "a native transfer of an A4 300 dpi colour page through DS_Entry, steady state (after the first)",
        kYardstick);
    vlbench::FastestRunReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double native = reporter.medianCounter("NativeTransfer_A4Colour300", "seconds_per_page");
    const double copy = reporter.medianCounter("Memcpy_A4Colour300", "seconds_per_page");
    if (native > 0 && copy > 0) {
        std::printf("Medians of %zu repetitions:\n", reporter.repetitions("NativeTransfer_A4Colour300"));
        const std::string what = "native transfer of " + std::to_string(g_pageBytes) + " bytes";
        vlbench::printRatio(what.c_str(), "transfer", native * 1e3, kYardstick, copy * 1e3, "ms",
                            native / copy, "<= 3 copies", native / copy <= 3);
        const double first = reporter.medianCounter("NativeTransfer_A4Colour300", "first_seconds");
        const double fresh = reporter.medianCounter("MemcpyFresh_A4Colour300", "seconds_per_page");
        if (first > 0 && fresh > 0)
            std::printf("  apart: the first transfer %.1f ms (%.2f warm copies); a copy into fresh memory "
                        "%.1f ms (%.2f warm copies)\n",
                        first * 1e3, first / copy, fresh * 1e3, fresh / copy);
    }
    return 0;
}
