// An A4 colour page at 300 dpi saved as JPEG of quality 100 and loaded again, through the library
// and through the yardstick, libjpeg-turbo used directly (its decode into a buffer kept from page to
// page). The library replaces a file atomically and durably, so the yardstick's save does too: it
// encodes into a temporary file beside the target, syncs it to the disk and renames it over the
// target. Goal: the library takes at most 1.1 times as long each way.
//
// Multi-page TIFF: 8 and 100 scanned A4 colour pages (BGR as the scanner delivers them) written LZW
// through the library's TIFF writer, beside libtiff used directly with the same strips, rows turned
// to RGB one at a time, the file as durable (temporary file, fsync, rename). Printed: the file's
// bytes (goal for 8 pages: at most 30 MB) and the time against the yardstick (goal at most 1.1), and
// for comparison libtiff's default strips (8 KiB: one row of such a page), which the library wrote
// before its strips grew (bytes and time).
#include "VLImgFmt.h"
#include "fastest_run_reporter.h"
#include "plain_jpeg.h"
#include "plain_tiff.h"
#include "scanned_page.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <jpeglib.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint32_t kWidth = 2480, kHeight = 3508; // A4 at 300 dpi

std::string benchFolder() {
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/imgfmt-bench.XXXXXX";
        if (!::mkdtemp(pattern.data())) std::abort();
        return pattern + "/";
    }();
    return folder;
}

// A page with smooth areas and fine detail, as a scan has.
VLImage makePage() {
    VLImage image = nullptr;
    if (VLBase_CreateImage(kWidth, kHeight, VLBASE_IMGTYPE_RGB, VLBASE_IMGORIGIN_TOP, &image) != 0)
        std::abort();
    uint8_t* data = nullptr;
    VLImageInfo info{};
    VLBase_GetImageData(image, &data);
    VLBase_GetImageInfo(image, &info);
    uint32_t noise = 1;
    for (uint32_t y = 0; y < kHeight; ++y) {
        uint8_t* row = data + size_t(y) * info.widthStep;
        for (uint32_t x = 0; x < kWidth; ++x) {
            noise = noise * 1664525 + 1013904223;
            const bool text = (y / 40) % 3 == 0 && (x / 7 + y / 11) % 5 < 2;
            const uint8_t jitter = uint8_t(noise >> 28);
            row[3 * x] = text ? 20 : uint8_t(200 + x * 40 / kWidth + jitter);
            row[3 * x + 1] = text ? 20 : uint8_t(190 + y * 50 / kHeight + jitter);
            row[3 * x + 2] = text ? 30 : uint8_t(180 + jitter);
        }
    }
    VLBase_SetImageDpi(image, 300, 300);
    return image;
}

VLImage page() {
    static VLImage image = makePage();
    return image;
}

// As durable as the library's save: a temporary file, synced, renamed over the target.
void encodeDirectly(const std::string& path) {
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) std::abort();
    FILE* out = ::fdopen(fd, "wb");
    vlbench::plainJpegEncode(page(), 100,
                             [out](jpeg_compress_struct& cinfo) { jpeg_stdio_dest(&cinfo, out); });
    if (std::fflush(out) != 0 || ::fsync(fd) != 0 || std::fclose(out) != 0 ||
        std::rename(temporary.c_str(), path.c_str()) != 0)
        std::abort();
}

// The yardstick decodes into one buffer that lives on from page to page, as a program that loads
// page after page keeps it (the library's images reuse their memory likewise); fresh memory would add
// the cost of its first touch to the yardstick alone.
void decodeDirectly(const std::string& path) {
    static std::vector<uint8_t> pixels;
    FILE* in = std::fopen(path.c_str(), "rb");
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, in);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    const size_t stride = (size_t(cinfo.output_width) * 3 + 3) & ~size_t(3);
    pixels.resize(stride * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[16];
        const uint32_t first = cinfo.output_scanline;
        const uint32_t count = std::min<uint32_t>(16, cinfo.output_height - first);
        for (uint32_t i = 0; i < count; ++i)
            rows[i] = pixels.data() + (first + i) * stride;
        jpeg_read_scanlines(&cinfo, rows, count);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(in);
    benchmark::DoNotOptimize(pixels.data());
}

void BM_SaveJpegDirect(benchmark::State& state) {
    const std::string path = benchFolder() + "direct.jpg";
    for (auto _ : state)
        encodeDirectly(path);
}

void BM_SaveJpegLibrary(benchmark::State& state) {
    const std::string path = benchFolder() + "library.jpg";
    const VLImgFmtSaveInfo info{100, 0, 0};
    for (auto _ : state)
        if (VLImgFmt_SaveImage(page(), 0, &info, path.c_str()) != 0) state.SkipWithError("save failed");
}

void BM_LoadJpegDirect(benchmark::State& state) {
    const std::string path = benchFolder() + "direct.jpg";
    encodeDirectly(path);
    for (auto _ : state)
        decodeDirectly(path);
}

void BM_LoadJpegLibrary(benchmark::State& state) {
    const std::string path = benchFolder() + "direct.jpg";
    encodeDirectly(path);
    for (auto _ : state) {
        VLImage image = nullptr;
        if (VLImgFmt_LoadImage(path.c_str(), 0, nullptr, 0, 1, &image) != 0)
            state.SkipWithError("load failed");
        VLBase_DestroyImage(image);
    }
}

// ---- multi-page TIFF ----

int64_t fileBytes(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? int64_t(st.st_size) : -1;
}

// libtiff used directly: the pages LZW-compressed into a temporary file in strips of rowsPerStrip
// rows (0: libtiff's default), synced and renamed over the target.
void tiffDirectly(const std::string& path, int pages, uint32_t rowsPerStrip) {
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) std::abort();
    TIFF* tiff = TIFFFdOpen(fd, temporary.c_str(), "w");
    if (!tiff) std::abort();
    if (!vlbench::writePlainLzwPages(tiff, vlbench::scannedA4Page(), pages, rowsPerStrip)) std::abort();
    TIFFClose(tiff); // closes fd
    const int synced = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
    if (synced < 0 || ::fsync(synced) != 0 || ::close(synced) != 0 ||
        std::rename(temporary.c_str(), path.c_str()) != 0)
        std::abort();
}

bool tiffThroughLibrary(const std::string& path, int pages) {
    VLImgFmtTiffWriter writer = nullptr;
    if (VLImgFmt_OpenTiffWriter(path.c_str(), &writer) != 0) return false;
    const VLImgFmtTiffSaveInfo info{VLIMGFMT_TIFF_LZW, 80, 2, 0, 300.0f, 300.0f};
    bool ok = true;
    for (int page = 0; page < pages && ok; ++page)
        ok = VLImgFmt_SaveImageToTiffWriter(writer, vlbench::scannedA4Page(), &info) == 0;
    return VLImgFmt_CloseTiffWriter(writer) == 0 && ok;
}

// The TIFF runs, each a name of its own (the reporter keeps runs by name): 8 pages three times, 100
// pages once (a run of 100 pages writes and syncs about 400 MB).
void registerTiffBenchmarks() {
    for (const int pages : {8, 100}) {
        const int repetitions = pages == 8 ? 3 : 1;
        const std::string count = std::to_string(pages);
        benchmark::RegisterBenchmark(("BM_TiffDirect/" + count).c_str(),
                                     [pages](benchmark::State& state) {
                                         const std::string path = benchFolder() + "direct.tif";
                                         for (auto _ : state)
                                             tiffDirectly(path, pages,
                                                          vlbench::libraryRowsPerStrip(vlbench::kA4Width));
                                         state.counters["file_bytes"] = double(fileBytes(path));
                                         std::remove(path.c_str());
                                     })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->Repetitions(repetitions);
        benchmark::RegisterBenchmark(("BM_TiffLibrary/" + count).c_str(),
                                     [pages](benchmark::State& state) {
                                         const std::string path = benchFolder() + "library.tif";
                                         for (auto _ : state)
                                             if (!tiffThroughLibrary(path, pages))
                                                 state.SkipWithError("the TIFF writer failed");
                                         state.counters["file_bytes"] = double(fileBytes(path));
                                         std::remove(path.c_str());
                                     })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->Repetitions(repetitions);
        benchmark::RegisterBenchmark(("BM_TiffDirectDefaultStrips/" + count).c_str(),
                                     [pages](benchmark::State& state) {
                                         const std::string path = benchFolder() + "default.tif";
                                         for (auto _ : state)
                                             tiffDirectly(path, pages, 0);
                                         state.counters["file_bytes"] = double(fileBytes(path));
                                         std::remove(path.c_str());
                                     })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->Repetitions(repetitions);
    }
}

BENCHMARK(BM_SaveJpegDirect)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(6);
BENCHMARK(BM_SaveJpegLibrary)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(6);
BENCHMARK(BM_LoadJpegDirect)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(6);
BENCHMARK(BM_LoadJpegLibrary)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(6);

// The two ways timed in turn, so that both meet the same load on a shared machine; the fastest round of
// each counts.
double fastestMs(const std::function<void()>& work, std::vector<double>& rounds) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    rounds.push_back(ms);
    return *std::min_element(rounds.begin(), rounds.end());
}

void printInterleavedRatios() {
    const std::string directPath = benchFolder() + "pair-direct.jpg",
                      libraryPath = benchFolder() + "pair-library.jpg";
    const VLImgFmtSaveInfo info{100, 0, 0};
    std::vector<double> saveDirect, saveLibrary, loadDirect, loadLibrary;
    double sd = 0, sl = 0, ld = 0, ll = 0;
    for (int round = 0; round < 20; ++round) {
        sd = fastestMs([&] { encodeDirectly(directPath); }, saveDirect);
        sl = fastestMs([&] { VLImgFmt_SaveImage(page(), 0, &info, libraryPath.c_str()); }, saveLibrary);
        ld = fastestMs([&] { decodeDirectly(directPath); }, loadDirect);
        ll = fastestMs(
            [&] {
                VLImage image = nullptr;
                VLImgFmt_LoadImage(directPath.c_str(), 0, nullptr, 0, 1, &image);
                VLBase_DestroyImage(image);
            },
            loadLibrary);
    }
    std::printf("Interleaved, fastest of 20 rounds:\n");
    std::printf(
        "A4 300 dpi colour JPEG q100 save: library %.1f ms, yardstick (libjpeg-turbo directly) %.1f ms, "
        "ratio %.3f (goal <= 1.10)\n",
        sl, sd, sl / sd);
    std::printf(
        "A4 300 dpi colour JPEG q100 load: library %.1f ms, yardstick (libjpeg-turbo directly) %.1f ms, "
        "ratio %.3f (goal <= 1.10)\n",
        ll, ld, ll / ld);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    registerTiffBenchmarks();
    vlbench::printYardstick("VLImgFmt saving and loading a JPEG page, and writing multi-page LZW TIFF files",
                            "libjpeg-turbo, and libtiff with the same strips, used directly on the same "
                            "pages, file and thread; saves as durable as the library's (temporary file, "
                            "fsync, rename)");
    vlbench::FastestRunReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char* what, const char* library, const char* direct) {
        const double l = reporter.median(library), d = reporter.median(direct);
        if (l > 0 && d > 0)
            std::printf("Google Benchmark, median of %zu repetitions:\n%s: library %.1f ms, yardstick "
                        "(libjpeg-turbo directly) %.1f ms, ratio %.3f (goal <= 1.10: %s)\n",
                        reporter.repetitions(library), what, l, d, l / d, l / d <= 1.10 ? "met" : "MISSED");
    };
    ratio("A4 300 dpi colour JPEG q100 save", "BM_SaveJpegLibrary", "BM_SaveJpegDirect");
    ratio("A4 300 dpi colour JPEG q100 load", "BM_LoadJpegLibrary", "BM_LoadJpegDirect");
    printInterleavedRatios();
    for (const char* pages : {"8", "100"}) {
        const std::string library = std::string("BM_TiffLibrary/") + pages;
        const std::string direct = std::string("BM_TiffDirect/") + pages;
        const std::string before = std::string("BM_TiffDirectDefaultStrips/") + pages;
        const double l = reporter.median(library), d = reporter.median(direct), b = reporter.median(before);
        if (l <= 0 || d <= 0) continue;
        const double bytes = reporter.medianCounter(library, "file_bytes");
        std::printf(
            "%s A4 300 dpi colour pages into one LZW TIFF: library %.0f ms, %.1f MB; yardstick (libtiff "
            "directly, same strips) %.0f ms, %.1f MB; ratio %.3f (goal <= 1.10: %s)\n",
            pages, l, bytes / 1e6, d, reporter.medianCounter(direct, "file_bytes") / 1e6, l / d,
            l / d <= 1.10 ? "met" : "MISSED");
        const bool eight = std::string(pages) == "8";
        std::printf("%s pages with libtiff's default strips (one row, as the library wrote before): %.0f ms, "
                    "%.1f MB; the library's file is %.3f of that%s, its time %.3f of that\n",
                    pages, b, reporter.medianCounter(before, "file_bytes") / 1e6,
                    bytes / reporter.medianCounter(before, "file_bytes"),
                    eight ? (bytes <= 30e6 ? " (goal at most 30 MB: met)" : " (goal at most 30 MB: MISSED)")
                          : "",
                    b > 0 ? l / b : 0);
    }
    for (const char* name : {"direct.jpg", "library.jpg", "pair-direct.jpg", "pair-library.jpg",
                             "library.tif", "direct.tif", "default.tif"})
        std::remove((benchFolder() + name).c_str());
    ::rmdir(benchFolder().c_str());
    benchmark::Shutdown();
    return 0;
}
