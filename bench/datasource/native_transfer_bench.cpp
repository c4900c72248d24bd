// Cost of a native transfer of an A4 300-dpi colour page through DS_Entry, measured against the
// yardstick: a plain memcpy of the same number of bytes into memory touched before (a warm copy, as a
// good programmer's reused buffer gets it), timed right after each transfer so that both see the same
// load. The goal: the transfer costs at most 3 such copies in the steady state, the transfers after
// the first three. Those first ones pay for what is made once a process (the simulated driver's page,
// the heap growing to hold a page, memory touched for the first time) and are reported one by one,
// apart. The transfer's time includes whatever the simulated driver does to hand the page's BMP out.
#include "VLQueueWindow.h"
#include "fastest_run_reporter.h"
#include "globalmem.h"
#include "registry.h"
#include "sane_testing.h"
#include "twaindsm.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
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

// Transfers of the run that are made on memory still new to the process (the driver's page, the heap
// growing to its size): reported one by one, apart from the steady state.
constexpr int kFirstTransfers = 3;
constexpr int kTransfers = 16;

// The yardstick: one copy of the page's bytes into a buffer that was touched before.
class WarmCopy {
public:
    explicit WarmCopy(std::size_t bytes) : source_(bytes, 0x5A), target_(bytes, 0) {}
    double seconds() {
        const auto start = std::chrono::steady_clock::now();
        std::memcpy(target_.data(), source_.data(), source_.size());
        benchmark::ClobberMemory();
        const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(target_.data());
        return spent;
    }

private:
    std::vector<std::uint8_t> source_, target_;
};

double medianOf(std::vector<double> values) {
    return vlbench::FastestRunReporter::medianOf(std::move(values));
}

// Every transfer of the run is timed, and after each one the yardstick's copy, so that the two see
// the same load of the machine. The steady state is the transfers after the first kFirstTransfers:
// the median of their times over the median of the copies taken beside them.
void NativeTransfer_A4Colour300(benchmark::State& state) {
    Application app;
    if (!app.open()) {
        state.SkipWithError("the source did not open");
        return;
    }
    std::unique_ptr<WarmCopy> copy;
    std::vector<double> transfers, copies;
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
        transfers.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        state.PauseTiming();
        if (rc != TWRC_XFERDONE) {
            state.SkipWithError("transfer failed");
            break;
        }
        g_pageBytes = vl::gmem::size(handle);
        vl::gmem::free(handle);
        app.finishScan();
        if (!copy) copy = std::make_unique<WarmCopy>(g_pageBytes);
        copies.push_back(copy->seconds());
        state.ResumeTiming();
    }
    if (transfers.size() <= std::size_t(kFirstTransfers)) return;
    for (int i = 0; i < kFirstTransfers; ++i)
        state.counters["transfer" + std::to_string(i + 1) + "_copies"] = transfers[i] / copies[i];
    const std::vector<double> steadyTransfers(transfers.begin() + kFirstTransfers, transfers.end());
    const std::vector<double> steadyCopies(copies.begin() + kFirstTransfers, copies.end());
    state.counters["steady_transfer_ms"] = medianOf(steadyTransfers) * 1e3;
    state.counters["steady_copy_ms"] = medianOf(steadyCopies) * 1e3;
    state.counters["steady_copies"] = medianOf(steadyTransfers) / medianOf(steadyCopies);
    state.counters["slowest_steady_copies"] =
        *std::max_element(steadyTransfers.begin(), steadyTransfers.end()) / medianOf(steadyCopies);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(g_pageBytes));
}

BENCHMARK(NativeTransfer_A4Colour300)->Unit(benchmark::kMillisecond)->Iterations(kTransfers);

constexpr const char* kYardstick =
    "a plain memcpy of the page's bytes into memory touched before (warm), timed after each transfer";

} // namespace

int main(int argc, char** argv) {
    prepareEnvironment();
    benchmark::Initialize(&argc, argv);
    vlbench::printYardstick("a native transfer of an A4 300 dpi colour page through DS_Entry, steady state "
                            "(the transfers after the first three)",
                            kYardstick);
    vlbench::FastestRunReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const std::string name = "NativeTransfer_A4Colour300";
    const double copies = reporter.medianCounter(name, "steady_copies");
    if (copies > 0) {
        std::printf("Medians of %zu repetitions:\n", reporter.repetitions(name));
        const std::string what = "native transfer of " + std::to_string(g_pageBytes) + " bytes, steady state";
        vlbench::printRatio(what.c_str(), "transfer", reporter.medianCounter(name, "steady_transfer_ms"),
                            kYardstick, reporter.medianCounter(name, "steady_copy_ms"), "ms", copies,
                            "<= 3 copies", copies <= 3);
        std::printf("  the slowest steady transfer: %.2f copies\n",
                    reporter.medianCounter(name, "slowest_steady_copies"));
        std::printf("  apart, the first transfers (the driver's page made, the heap growing to the page's "
                    "size):");
        for (int i = 0; i < kFirstTransfers; ++i)
            std::printf(" %.2f",
                        reporter.medianCounter(name, "transfer" + std::to_string(i + 1) + "_copies"));
        std::printf(" copies\n");
    }
    return 0;
}
