// Transforms and grey conversion of an A4 page at 300 dpi (2480 x 3508, BGR). Every iteration
// runs the operation and copies the page's bytes with memcpy, both from cold caches, so the two are
// measured side by side under the same load; the ratio of the fastest operation to the fastest memcpy is
// reported. Goals: a quarter turn takes at most 4 times the memcpy, flip, mirror and half turn at most 2
// times.
#include "VLBase.h"
#include "globalmem.h"
#include "fastest_run_reporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kPageWidth = 2480;
constexpr uint32_t kPageHeight = 3508;
// Runs per operation; the fastest counts, which shields the ratios from other load on the machine.
constexpr int kIterations = 15;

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

Page& bgrPage() {
    static Page page(kPageWidth, kPageHeight, VLBASE_IMGTYPE_BGR);
    return page;
}

Page& copyTarget() {
    static Page page(kPageWidth, kPageHeight, VLBASE_IMGTYPE_BGR);
    return page;
}

struct Result {
    double fastestMs;
    double fastestMemcpyMs;
    double goal; // 0: none
};
std::map<std::string, Result>& results() {
    static std::map<std::string, Result> all;
    return all;
}

double millisecondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Pushes the pages out of the caches, so that every measured run starts from memory as it would
// on a freshly scanned page.
void evictCaches() {
    static std::vector<uint8_t> scratch(size_t(256) << 20, 1);
    static uint8_t value = 0;
    ++value;
    for (size_t i = 0; i < scratch.size(); i += 64)
        scratch[i] = value;
    benchmark::ClobberMemory();
}

// Runs `operation` and a memcpy of the bytes it reads (`source`, a BGR page) in every iteration,
// each starting with cold caches.
void measure(benchmark::State& state, const std::string& name, double goal, const Page& source,
             const std::function<int()>& operation) {
    Page& target = copyTarget();
    double fastest = 1e300, fastestMemcpy = 1e300;
    for (auto _ : state) {
        state.PauseTiming();
        evictCaches();
        state.ResumeTiming();
        int result = VL_OK;
        const double operationMs = millisecondsOf([&] {
            result = operation();
            benchmark::ClobberMemory();
        });
        state.PauseTiming();
        evictCaches();
        state.ResumeTiming();
        const double copyMs = millisecondsOf([&] {
            std::memcpy(target.data, source.data, source.bytes);
            benchmark::ClobberMemory();
        });
        if (result != VL_OK) state.SkipWithError("the operation failed");
        state.SetIterationTime(operationMs / 1000);
        fastest = std::min(fastest, operationMs);
        fastestMemcpy = std::min(fastestMemcpy, copyMs);
    }
    state.counters["memcpy_ms"] = fastestMemcpy;
    state.counters["ratio"] = fastest / fastestMemcpy;
    results()[name] = Result{fastest, fastestMemcpy, goal};
}

using TransformFn = int (*)(VLImage, VLImage);

// A transform of the page into a second page (quarter turns: of swapped size).
void into(benchmark::State& state, const char* name, TransformFn run, bool swapped, double goal) {
    static Page wide(kPageWidth, kPageHeight, VLBASE_IMGTYPE_BGR);
    static Page tall(kPageHeight, kPageWidth, VLBASE_IMGTYPE_BGR);
    VLImage dst = swapped ? tall.image : wide.image;
    measure(state, name, goal, bgrPage(), [&] { return run(bgrPage().image, dst); });
}

void inPlace(benchmark::State& state, const char* name, TransformFn run, double goal) {
    static Page page(kPageWidth, kPageHeight, VLBASE_IMGTYPE_BGR);
    measure(state, name, goal, page, [&] { return run(page.image, nullptr); });
}

void convertTo(benchmark::State& state, const char* name, uint32_t type) {
    static std::map<uint32_t, Page*> pages;
    Page*& dst = pages[type];
    if (!dst) dst = new Page(kPageWidth, kPageHeight, type); // kept for the whole run
    measure(state, name, 0, bgrPage(), [&] { return VLBase_CopyImage(bgrPage().image, dst->image); });
}

void convertFromGrey(benchmark::State& state) {
    static Page grey(kPageWidth, kPageHeight, VLBASE_IMGTYPE_GRAY);
    // Measured beside a memcpy of the 24-bit page it writes.
    measure(state, "ConvertGreyToBgr", 0, bgrPage(),
            [&] { return VLBase_CopyImage(grey.image, bgrPage().image); });
}

// A scanned colour page as the TWAIN client library receives it: a bottom-up 24-bit packed DIB in a
// global memory block, wrapped into an image.
void imageFromDib(benchmark::State& state) {
    Page& page = bgrPage();
    const size_t header = 40;
    void* block = vl::gmem::alloc(header + page.bytes, vl::gmem::ZeroInit);
    auto* bytes = static_cast<uint8_t*>(vl::gmem::lock(block));
    const uint32_t fields[] = {
        40, kPageWidth, kPageHeight, 1u | (24u << 16), 0, uint32_t(page.bytes), 11811, 11811, 0, 0};
    std::memcpy(bytes, fields, sizeof fields);
    std::memcpy(bytes + header, page.data, page.bytes);
    vl::gmem::unlock(block);
    measure(state, "CreateImageFromDIB", 0, page, [&] {
        VLImage image = nullptr;
        const int result = VLBase_CreateImageFromDIB(block, nullptr, 0, 0, &image);
        VLBase_DestroyImage(image);
        return result;
    });
    vl::gmem::free(block);
}

void registerAll() {
    const struct {
        const char* name;
        TransformFn run;
        bool swapped;
        double goal;
    } transforms[] = {
        {"Flip", VLBase_ImageFlip, false, 2},
        {"Mirror", VLBase_ImageMirror, false, 2},
        {"Rotate180", VLBase_ImageRotate180, false, 2},
        {"RotateLeft", VLBase_ImageRotateLeft, true, 4},
        {"RotateRight", VLBase_ImageRotateRight, true, 4},
        {"RotateLeftMirror", VLBase_ImageRotateLeftMirror, true, 4},
        {"RotateRightMirror", VLBase_ImageRotateRightMirror, true, 4},
        {"Grayscale", VLBase_ImageGrayscale, false, 0},
        {"Reverse", VLBase_ReverseImage, false, 0},
    };
    for (const auto& t : transforms)
        benchmark::RegisterBenchmark(t.name,
                                     [t](benchmark::State& s) { into(s, t.name, t.run, t.swapped, t.goal); })
            ->UseManualTime()
            ->Iterations(kIterations)
            ->Unit(benchmark::kMillisecond);
    for (const auto& t : transforms) {
        if (t.swapped) continue;
        const std::string name = std::string(t.name) + "InPlace";
        benchmark::RegisterBenchmark(
            name.c_str(), [t, name](benchmark::State& s) { inPlace(s, name.c_str(), t.run, t.goal); })
            ->UseManualTime()
            ->Iterations(kIterations)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark(
        "ConvertBgrToGrey",
        [](benchmark::State& s) { convertTo(s, "ConvertBgrToGrey", VLBASE_IMGTYPE_GRAY); })
        ->UseManualTime()
        ->Iterations(kIterations)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("CreateImageFromDIB", imageFromDib)
        ->UseManualTime()
        ->Iterations(kIterations)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ConvertGreyToBgr", convertFromGrey)
        ->UseManualTime()
        ->Iterations(kIterations)
        ->Unit(benchmark::kMillisecond);
}

void printRatios() {
    std::printf("\nFastest time over fastest memcpy of the A4 BGR page (%zu bytes) in the same iterations:\n",
                bgrPage().bytes);
    for (const auto& [name, r] : results()) {
        const double ratio = r.fastestMs / r.fastestMemcpyMs;
        std::printf("  %-20s %7.2f ms  memcpy %6.2f ms  ratio %5.2f", name.c_str(), r.fastestMs,
                    r.fastestMemcpyMs, ratio);
        if (r.goal > 0) std::printf("  (goal <= %.0f: %s)", r.goal, ratio <= r.goal ? "met" : "MISSED");
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    vlbench::printYardstick(
        "VLBase's transforms and grey conversion of an A4 page",
        "a plain memcpy of the page's bytes in the same iterations, from the same cold caches");
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    printRatios();
    benchmark::Shutdown();
    return 0;
}
