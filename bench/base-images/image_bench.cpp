// Transforms and grey conversion of an A4 page at 300 dpi (2480 x 3508, BGR), each measured beside
// a plain memcpy of the page's bytes in the same run. Goals: a quarter turn takes at most 4 times
// the memcpy, flip, mirror and half turn at most 2 times. Prints each ratio at the end.
#include "VLBase.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kPageWidth = 2480;
constexpr uint32_t kPageHeight = 3508;

struct Page {
    Page(uint32_t width, uint32_t height, uint32_t type) {
        if (VLBase_CreateImage(width, height, type, VLBASE_IMGORIGIN_TOP, &image) != VL_OK) std::abort();
        VLImageInfo info{};
        VLBase_GetImageInfo(image, &info);
        VLBase_GetImageData(image, &data);
        bytes = size_t(info.widthStep) * info.height;
        std::mt19937 generator(42);
        for (size_t i = 0; i < bytes; ++i)
            data[i] = uint8_t(generator());
    }
    ~Page() { VLBase_DestroyImage(image); }
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    VLImage image = nullptr;
    uint8_t* data = nullptr;
    size_t bytes = 0;
};

Page& bgrSource() {
    static Page page(kPageWidth, kPageHeight, VLBASE_IMGTYPE_BGR);
    return page;
}

void BM_Memcpy(benchmark::State& state) {
    Page& src = bgrSource();
    static Page dst(kPageWidth, kPageHeight, VLBASE_IMGTYPE_BGR);
    for (auto _ : state) {
        std::memcpy(dst.data, src.data, src.bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.bytes));
}

using TransformFn = int (*)(VLImage, VLImage);

// A transform into a second page (quarter turns: of swapped size).
template <TransformFn Run, bool Swapped>
void BM_Into(benchmark::State& state) {
    Page& src = bgrSource();
    static Page dst(Swapped ? kPageHeight : kPageWidth, Swapped ? kPageWidth : kPageHeight,
                    VLBASE_IMGTYPE_BGR);
    for (auto _ : state) {
        if (Run(src.image, dst.image) != VL_OK) state.SkipWithError("transform failed");
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.bytes));
}

template <TransformFn Run>
void BM_InPlace(benchmark::State& state) {
    static Page page(kPageWidth, kPageHeight, VLBASE_IMGTYPE_BGR);
    for (auto _ : state) {
        if (Run(page.image, nullptr) != VL_OK) state.SkipWithError("transform failed");
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.bytes));
}

void BM_ConvertBgrToGrey(benchmark::State& state) {
    Page& src = bgrSource();
    static Page grey(kPageWidth, kPageHeight, VLBASE_IMGTYPE_GRAY);
    for (auto _ : state) {
        VLBase_CopyImage(src.image, grey.image);
        benchmark::ClobberMemory();
    }
}

void BM_ConvertGreyToBgr(benchmark::State& state) {
    static Page grey(kPageWidth, kPageHeight, VLBASE_IMGTYPE_GRAY);
    static Page dst(kPageWidth, kPageHeight, VLBASE_IMGTYPE_BGR);
    for (auto _ : state) {
        VLBase_CopyImage(grey.image, dst.image);
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Into<VLBase_ImageFlip, false>)->Name("Flip")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Into<VLBase_ImageMirror, false>)->Name("Mirror")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Into<VLBase_ImageRotate180, false>)
    ->Name("Rotate180")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_InPlace<VLBase_ImageFlip>)->Name("FlipInPlace")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InPlace<VLBase_ImageMirror>)
    ->Name("MirrorInPlace")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_InPlace<VLBase_ImageRotate180>)
    ->Name("Rotate180InPlace")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Into<VLBase_ImageRotateLeft, true>)
    ->Name("RotateLeft")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Into<VLBase_ImageRotateRight, true>)
    ->Name("RotateRight")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Into<VLBase_ImageRotateLeftMirror, true>)
    ->Name("RotateLeftMirror")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Into<VLBase_ImageRotateRightMirror, true>)
    ->Name("RotateRightMirror")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Into<VLBase_ImageGrayscale, false>)
    ->Name("Grayscale")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Into<VLBase_ReverseImage, false>)->Name("Reverse")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConvertBgrToGrey)->Name("ConvertBgrToGrey")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConvertGreyToBgr)->Name("ConvertGreyToBgr")->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps each benchmark's real time per iteration so the ratios to memcpy can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                nanoseconds_[run.benchmark_name()] = run.GetAdjustedRealTime() * 1e6; // reported in ms
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatios() const {
        const auto memcpyTime = nanoseconds_.find("BM_Memcpy/real_time");
        if (memcpyTime == nanoseconds_.end()) return;
        const std::map<std::string, double> goals = {{"Flip", 2},
                                                     {"Mirror", 2},
                                                     {"Rotate180", 2},
                                                     {"FlipInPlace", 2},
                                                     {"MirrorInPlace", 2},
                                                     {"Rotate180InPlace", 2},
                                                     {"RotateLeft", 4},
                                                     {"RotateRight", 4},
                                                     {"RotateLeftMirror", 4},
                                                     {"RotateRightMirror", 4}};
        std::printf("\nRatio to memcpy of the A4 BGR page (%.2f ms):\n", memcpyTime->second / 1e6);
        for (const auto& [name, time] : nanoseconds_) {
            if (name == memcpyTime->first) continue;
            const std::string bare = name.substr(0, name.find('/'));
            const double ratio = time / memcpyTime->second;
            const auto goal = goals.find(bare);
            if (goal == goals.end())
                std::printf("  %-20s %6.2f\n", bare.c_str(), ratio);
            else
                std::printf("  %-20s %6.2f  (goal <= %.0f: %s)\n", bare.c_str(), ratio, goal->second,
                            ratio <= goal->second ? "met" : "MISSED");
        }
    }

private:
    std::map<std::string, double> nanoseconds_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
