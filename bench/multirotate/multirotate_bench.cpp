// Rotates 20 A4 pages at 300 dpi, stored as JPEG files, by a quarter turn: once through
// Dialog_MultiRotateImageFile's worker thread (from the dialog's construction to its finish signal)
// and once by a plain loop of decode, VLBase quarter turn and encode of the same files, alternately in
// every iteration. Prints seconds per file of both and the ratio of the fastest runs. Goal: the worker
// takes at most 1.1 times the plain loop.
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

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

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

int plainQuarterTurn(const QString& path) {
    const QByteArray local = path.toUtf8();
    VLImage loaded = nullptr;
    int result = VLImgFmt_LoadImage(local.constData(), 0, nullptr, 0, VLBASE_IMGORIGIN_TOP, &loaded);
    if (result != 0) return result;
    VLImageInfo info{};
    VLBase_GetImageInfo(loaded, &info);
    VLImage turned = nullptr;
    result = VLBase_CreateImage(info.height, info.width, info.type, info.origin, &turned);
    if (result == 0) result = VLBase_ImageRotateRight(loaded, turned);
    if (result == 0) result = VLImgFmt_SaveImage(turned, 0, nullptr, local.constData());
    VLBase_DestroyImage(loaded);
    if (turned) VLBase_DestroyImage(turned);
    return result;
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

double fastestWorker = 1e300;
double fastestPlain = 1e300;

void BM_MultiRotateWorker(benchmark::State& state) {
    const QStringList files = pages().files;
    for (auto _ : state) {
        int result = 0;
        const double worker = secondsOf([&] { return runWorker(files); }, &result);
        if (result != 0) state.SkipWithError("the worker failed");
        const double plain = secondsOf(
            [&] {
                for (const QString& file : files)
                    if (int code = plainQuarterTurn(file)) return code;
                return 0;
            },
            &result);
        if (result != 0) state.SkipWithError("the plain loop failed");
        state.SetIterationTime(worker);
        fastestWorker = std::min(fastestWorker, worker);
        fastestPlain = std::min(fastestPlain, plain);
    }
    state.counters["worker_s_per_file"] = fastestWorker / kFiles;
    state.counters["plain_s_per_file"] = fastestPlain / kFiles;
    state.counters["ratio"] = fastestWorker / fastestPlain;
}
BENCHMARK(BM_MultiRotateWorker)->UseManualTime()->Iterations(4)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FakeUserPrompts prompts; // the result box answers at once
    benchmark::Initialize(&argc, argv);
    vlbench::FastestRunReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (fastestPlain < 1e300) {
        const double ratio = fastestWorker / fastestPlain;
        std::printf(
            "multiple rotation: worker %.3f s per file, plain decode + quarter turn + encode %.3f s per "
            "file, ratio %.2f (goal at most %.1f): %s\n",
            fastestWorker / kFiles, fastestPlain / kFiles, ratio, kGoal, ratio <= kGoal ? "met" : "MISSED");
    }
    benchmark::Shutdown();
    return 0;
}
