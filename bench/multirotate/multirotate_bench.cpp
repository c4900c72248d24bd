// Rotates 20 A4 pages at 300 dpi, stored as JPEG files, by a quarter turn: once through
// Dialog_MultiRotateImageFile's worker thread (from the dialog's construction to its finish signal)
// and once by the yardstick, the plain way on one thread: libjpeg-turbo decoding each file, a tiled
// quarter-turn loop and libjpeg encoding it back at the library's default quality (90), into buffers
// kept from file to file, the file synced as the worker's is; alternately in every iteration. Prints seconds
// per file of both and the ratio of the fastest runs of each repetition (the median over repetitions). Goal:
// the worker takes at most 1.1 times the yardstick.
#include "Dialog_MultiRotateImageFile.h"
#include "FakeUserPrompts.h"
#include "fastest_run_reporter.h"

#include <VLBase.h>
#include <VLImgFmt.h>

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <jpeglib.h>
#include <unistd.h>

namespace {

constexpr int kFiles = 20;
constexpr int kPageWidth = 2480;
constexpr int kPageHeight = 3508;
constexpr double kGoal = 1.1;

struct Pages {
    QTemporaryDir dir;
    QStringList files;
};

// A page with text-like bars, so that the JPEG files have the size of real scans.
Pages& pages() {
    static Pages made;
    if (!made.files.isEmpty()) return made;
    {
        Pages& pages = made;
        QImage drawn(kPageWidth, kPageHeight, QImage::Format_RGB888);
        drawn.fill(QColor(250, 250, 246));
        QPainter painter(&drawn);
        for (int y = 200; y < kPageHeight - 200; y += 70)
            for (int x = 200; x < kPageWidth - 300; x += 90)
                painter.fillRect(x, y, 30 + (x * 7 + y) % 50, 28, QColor(40, 40, 40));
        painter.end();
        VLImageInfo info{uint32_t(kPageWidth), uint32_t(kPageHeight), VLBASE_IMGTYPE_RGB,
                         uint32_t(drawn.bytesPerLine()), VLBASE_IMGORIGIN_TOP};
        VLImage page = nullptr;
        if (VLBase_CreateImageWithData(drawn.bits(), &info, &page) != 0) std::abort();
        VLBase_SetImageDpi(page, 300, 300);
        for (int index = 0; index < kFiles; ++index) {
            const QString path = pages.dir.filePath(QStringLiteral("page%1.jpg").arg(index));
            if (VLImgFmt_SaveImage(page, 0, nullptr, path.toUtf8().constData()) != 0) std::abort();
            pages.files << path;
        }
        VLBase_DestroyImage(page);
    }
    return made;
}

// The library's JPEG quality when none is asked, which the worker's save uses.
constexpr int kDefaultJpegQuality = 90;

// The pixels the yardstick keeps from file to file for the whole run, as a loop over many pages keeps
// its buffers (the library's images reuse their memory likewise); fresh memory would add the cost of
// its first touch to the yardstick alone.
struct PlainBuffers {
    std::vector<uint8_t> page;
    std::vector<uint8_t> turned;
};

// A quarter turn clockwise of packed RGB rows, in square tiles so that both sides stay in the cache.
void turnClockwise(const uint8_t* in, uint32_t width, uint32_t height, uint8_t* out) {
    constexpr uint32_t kTile = 64;
    const size_t inStride = size_t(width) * 3, outStride = size_t(height) * 3;
    for (uint32_t row0 = 0; row0 < width; row0 += kTile)
        for (uint32_t col0 = 0; col0 < height; col0 += kTile)
            for (uint32_t row = row0; row < std::min(row0 + kTile, width); ++row)
                for (uint32_t col = col0; col < std::min(col0 + kTile, height); ++col)
                    std::memcpy(out + row * outStride + size_t(col) * 3,
                                in + (height - 1 - col) * inStride + size_t(row) * 3, 3);
}

// The yardstick for one file: libjpeg-turbo decode, the quarter turn, libjpeg encode into the same
// file, synced.
int plainQuarterTurn(const QString& path, PlainBuffers& buffers) {
    const QByteArray local = path.toLocal8Bit();
    FILE* in = std::fopen(local.constData(), "rb");
    if (!in) return 1;
    jpeg_decompress_struct dinfo;
    jpeg_error_mgr errors;
    dinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&dinfo);
    jpeg_stdio_src(&dinfo, in);
    jpeg_read_header(&dinfo, TRUE);
    dinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&dinfo);
    const uint32_t width = dinfo.output_width, height = dinfo.output_height;
    const size_t stride = size_t(width) * 3;
    buffers.page.resize(stride * height);
    while (dinfo.output_scanline < dinfo.output_height) {
        JSAMPROW rows[16];
        const uint32_t first = dinfo.output_scanline;
        const uint32_t count = std::min<uint32_t>(16, dinfo.output_height - first);
        for (uint32_t i = 0; i < count; ++i)
            rows[i] = buffers.page.data() + (first + i) * stride;
        jpeg_read_scanlines(&dinfo, rows, count);
    }
    const uint8_t unit = dinfo.density_unit;
    const uint16_t xDensity = dinfo.X_density, yDensity = dinfo.Y_density;
    jpeg_finish_decompress(&dinfo);
    jpeg_destroy_decompress(&dinfo);
    std::fclose(in);

    buffers.turned.resize(buffers.page.size());
    turnClockwise(buffers.page.data(), width, height, buffers.turned.data());

    FILE* out = std::fopen(local.constData(), "wb");
    if (!out) return 1;
    jpeg_compress_struct cinfo;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = height; // turned a quarter: the sides swap
    cinfo.image_height = width;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, kDefaultJpegQuality, TRUE);
    cinfo.density_unit = unit;
    cinfo.X_density = yDensity;
    cinfo.Y_density = xDensity;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = buffers.turned.data() + size_t(cinfo.next_scanline) * height * 3;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    const bool synced = std::fflush(out) == 0 && ::fsync(fileno(out)) == 0;
    return std::fclose(out) == 0 && synced ? 0 : 1;
}

double secondsOf(const std::function<int()>& work, int* result) {
    const auto start = std::chrono::steady_clock::now();
    *result = work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int runWorker(const QStringList& files) {
    int finished = -1;
    QEventLoop loop;
    Dialog_MultiRotateImageFile dialog(files, RotateClockwise);
    QObject::connect(&dialog, &Dialog_MultiRotateImageFile::finish, &loop, [&](int result) {
        finished = result;
        loop.quit();
    });
    if (finished == -1) loop.exec();
    return finished;
}

void BM_MultiRotateWorker(benchmark::State& state) {
    const QStringList files = pages().files;
    double fastestWorker = 1e300;
    double fastestPlain = 1e300;
    static PlainBuffers buffers; // the whole run's, as the library's memory is
    for (auto _ : state) {
        int result = 0;
        const double worker = secondsOf([&] { return runWorker(files); }, &result);
        if (result != 0) state.SkipWithError("the worker failed");
        const double plain = secondsOf(
            [&] {
                for (const QString& file : files)
                    if (int code = plainQuarterTurn(file, buffers)) return code;
                return 0;
            },
            &result);
        if (result != 0) state.SkipWithError("the yardstick failed");
        state.SetIterationTime(worker);
        fastestWorker = std::min(fastestWorker, worker);
        fastestPlain = std::min(fastestPlain, plain);
    }
    state.counters["worker_s_per_file"] = fastestWorker / kFiles;
    state.counters["yardstick_s_per_file"] = fastestPlain / kFiles;
    state.counters["ratio"] = fastestWorker / fastestPlain;
}
BENCHMARK(BM_MultiRotateWorker)->UseManualTime()->Iterations(4)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FakeUserPrompts prompts; // the result box answers at once
    benchmark::Initialize(&argc, argv);
    const char* yardstick =
        "libjpeg-turbo decoding, a tiled quarter-turn loop and libjpeg encoding at quality 90, into buffers "
        "kept from file to file, on one thread";
    vlbench::printYardstick("the multiple rotation worker (one thread)", yardstick);
    vlbench::FastestRunReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ratio = reporter.medianCounter("BM_MultiRotateWorker", "ratio");
    if (ratio > 0) {
        std::printf("Medians of %zu repetitions:\n", reporter.repetitions("BM_MultiRotateWorker"));
        vlbench::printRatio("quarter turn of an A4 300 dpi JPEG file", "worker",
                            reporter.medianCounter("BM_MultiRotateWorker", "worker_s_per_file"), yardstick,
                            reporter.medianCounter("BM_MultiRotateWorker", "yardstick_s_per_file"),
                            "s per file", ratio, "<= 1.1", ratio <= kGoal);
    }
    benchmark::Shutdown();
    return 0;
}
