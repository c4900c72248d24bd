// 100 A4 grey pages at 300 dpi (JPEG files, as pages lie in the cache folder) exported into one
// multi-page PDF and one multi-page TIFF: through the export worker and through the image file
// library's reader and writer driven directly with the same save record. Goal: the worker takes at
// most 1.1 times as long.
#include "ExportWorker.h"
#include "SaveRecord.h"
#include "fastest_run_reporter.h"

#include <VLImgFmt.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

constexpr uint32_t kWidth = 2480, kHeight = 3508; // A4 at 300 dpi
constexpr int kPages = 100;

std::string benchFolder() {
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/export-bench.XXXXXX";
        if (!::mkdtemp(pattern.data())) std::abort();
        return pattern + "/";
    }();
    return folder;
}

// The page files: one scanned-looking page, written once and listed kPages times.
QStringList pageFiles() {
    static const QStringList files = [] {
        VLImage image = nullptr;
        if (VLBase_CreateImage(kWidth, kHeight, VLBASE_IMGTYPE_GRAY, VLBASE_IMGORIGIN_TOP, &image) != 0)
            std::abort();
        uint8_t* data = nullptr;
        VLImageInfo info{};
        VLBase_GetImageData(image, &data);
        VLBase_GetImageInfo(image, &info);
        uint32_t noise = 1;
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x) {
                noise = noise * 1664525 + 1013904223;
                const bool text = (y / 40) % 3 == 0 && (x / 7 + y / 11) % 5 < 2;
                data[size_t(y) * info.widthStep + x] = text ? 25 : uint8_t(215 + (noise >> 29));
            }
        VLBase_SetImageDpi(image, 300, 300);
        const std::string path = benchFolder() + "page.jpg";
        const VLImgFmtSaveInfo record{100, 0, 0};
        if (VLImgFmt_SaveImage(image, 0, &record, path.c_str()) != 0) std::abort();
        VLBase_DestroyImage(image);
        QStringList list;
        for (int i = 0; i < kPages; ++i)
            list << QString::fromStdString(path);
        return list;
    }();
    return files;
}

void exportThroughWorker(benchmark::State& state, const char* suffix) {
    ExportJob job;
    job.savePath = QString::fromStdString(benchFolder());
    job.saveName = QStringLiteral("worker");
    job.suffix = QString::fromLatin1(suffix);
    job.saveAsMulti = true;
    job.files = pageFiles();
    const std::atomic<bool> stop{false};
    // The worker never replaces a file, so each repetition starts without the last one's output.
    const std::string target = benchFolder() + "worker" + suffix;
    for (auto _ : state) {
        state.PauseTiming();
        std::remove(target.c_str());
        state.ResumeTiming();
        if (runExport(job, stop, [](int) {}) != 0) state.SkipWithError("export failed");
    }
}

void exportDirectly(benchmark::State& state, const char* suffix) {
    const std::string target = benchFolder() + "direct" + suffix;
    const QStringList files = pageFiles();
    const VLImgFmtSaveInfo record = saveRecordFor(VLBASE_IMGTYPE_GRAY, SaveParams{});
    for (auto _ : state) {
        VLImgFmtWriter writer = nullptr;
        if (VLImgFmt_OpenImageWriter(target.c_str(), 0, &writer) != 0) state.SkipWithError("open failed");
        for (const QString& file : files) {
            VLImgFmtReader reader = nullptr;
            VLImgFmt_OpenImageReader(file.toStdString().c_str(), 0, &reader);
            VLImage image = nullptr;
            VLImgFmt_LoadImageFromReader(reader, 0, nullptr, 0, 1, &image);
            VLImgFmt_SaveImageToWriter(writer, image, &record);
            VLBase_DestroyImage(image);
            VLImgFmt_CloseImageReader(reader);
        }
        if (VLImgFmt_CloseImageWriter(writer) != 0) state.SkipWithError("close failed");
    }
}

void BM_PdfWorker(benchmark::State& state) {
    exportThroughWorker(state, ".pdf");
}
void BM_PdfDirect(benchmark::State& state) {
    exportDirectly(state, ".pdf");
}
void BM_TiffWorker(benchmark::State& state) {
    exportThroughWorker(state, ".tif");
}
void BM_TiffDirect(benchmark::State& state) {
    exportDirectly(state, ".tif");
}

BENCHMARK(BM_PdfDirect)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_PdfWorker)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_TiffDirect)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_TiffWorker)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    vlbench::FastestRunReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char* what, const char* worker, const char* direct) {
        const double w = reporter.fastest(worker), d = reporter.fastest(direct);
        if (w > 0 && d > 0)
            std::printf("%s: worker %.2f s, library directly %.2f s, ratio %.3f (goal <= 1.10)\n", what, w, d,
                        w / d);
    };
    ratio("100 A4 300 dpi pages to one PDF", "BM_PdfWorker", "BM_PdfDirect");
    ratio("100 A4 300 dpi pages to one TIFF", "BM_TiffWorker", "BM_TiffDirect");
    std::string command = "rm -rf '" + benchFolder() + "'";
    return std::system(command.c_str()) == 0 ? 0 : 1;
}
