// The page widgets on A4 pages at 300 dpi (2480 x 3508, colour), offscreen:
// - the viewer's repaint at the fit size and at 100 % while the picture is panned; goal: at most
//   16 ms a frame;
// - the page list's loader making thumbnails of 200 A4 JPEG pages, beside a plain loop that decodes
//   the same files whole and averages them down in one straightforward pass (the list's former way)
//   in the same run; reported as thumbnails per second and their ratio; goal: at least 2.5 times the
//   plain loop's rate. Also the loop with today's scaleToFit, to show what the reduced decode adds;
// - one page's thumbnail beside its decode; goal: at most 1.25 times the decode.
#include "ScaleToFit.h"
#include "VLImageQt.h"
#include "VLImgThumb.h"
#include "VLImgView.h"
#include "fastest_run_reporter.h"
#include "page_file.h"

#include <VLBase.h>
#include <VLImgFmt.h>
#include <vl_image_ptr.h>

#include <QApplication>
#include <QMouseEvent>
#include <QSize>
#include <QTemporaryDir>
#include <QWindow>
#include <QThread>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t kPageWidth = 2480;
constexpr uint32_t kPageHeight = 3508;
constexpr int kPageCount = 200;
constexpr int kViewWidth = 1280;
constexpr int kViewHeight = 960;
constexpr double kFrameGoalMs = 16.0;
constexpr int kItemSize = 120;
constexpr int kThumbWidth = int(kPageWidth * kItemSize / kPageHeight); // 84
constexpr double kThumbnailGoal = 2.5; // the loader's rate over the plain loop's
constexpr double kDecodeGoal = 1.25;   // a thumbnail's time over its decode's

using ImagePtr = vl::ImagePtr;

// A colour page with smooth gradients and some detail, as a scanned page would have.
ImagePtr makePage() {
    VLImage image = nullptr;
    if (VLBase_CreateImage(kPageWidth, kPageHeight, VLBASE_IMGTYPE_RGB, VLBASE_IMGORIGIN_TOP, &image) != 0)
        std::abort();
    VLImageInfo info{};
    uint8_t* data = nullptr;
    VLBase_GetImageInfo(image, &info);
    VLBase_GetImageData(image, &data);
    for (uint32_t y = 0; y < kPageHeight; ++y) {
        uint8_t* row = data + size_t(y) * info.widthStep;
        for (uint32_t x = 0; x < kPageWidth; ++x) {
            const bool ink = (x / 24 + y / 48) % 7 == 0;
            row[3 * x] = ink ? 20 : uint8_t(200 + x % 50);
            row[3 * x + 1] = ink ? 20 : uint8_t(220 + y % 30);
            row[3 * x + 2] = ink ? 40 : 235;
        }
    }
    return ImagePtr(image);
}

VLImgView& viewer() {
    static VLImgView* view = [] {
        auto* created = new VLImgView;
        created->resize(kViewWidth, kViewHeight);
        created->setScrollBarEnabled(true);
        created->show();
        // Repainting draws only once the window is exposed.
        while (!created->windowHandle() || !created->windowHandle()->isExposed()) {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
        ImagePtr page = makePage();
        created->setImage(page.get());
        return created;
    }();
    return *view;
}

void BM_RepaintFit(benchmark::State& state) {
    VLImgView& view = viewer();
    view.fitWndSize();
    view.repaint(); // the first frame at a new zoom makes the scaled picture
    for (auto _ : state)
        view.repaint();
}
BENCHMARK(BM_RepaintFit)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FirstFrameAtNewZoom(benchmark::State& state) {
    VLImgView& view = viewer();
    view.fitWndSize();
    for (auto _ : state) {
        view.zoomIn();
        view.zoomOut();
    }
    state.SetLabel("zoom in and out: two frames, each scaling the page");
}
BENCHMARK(BM_FirstFrameAtNewZoom)->Unit(benchmark::kMillisecond)->UseRealTime();

void send(QWidget& widget, QEvent::Type type, const QPoint& pos, Qt::MouseButton button,
          Qt::MouseButtons held) {
    QMouseEvent event(type, pos, widget.mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

// One frame is one mouse step of a pan at real size zoomed in by the given steps: the picture
// moves and is drawn at once.
void panFrames(benchmark::State& state, int zoomSteps) {
    VLImgView& view = viewer();
    view.realSize();
    for (int step = 0; step < zoomSteps; ++step)
        view.zoomIn();
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&view, &enter);
    QPoint at(kViewWidth / 2, kViewHeight / 2);
    send(view, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    int step = 7;
    for (auto _ : state) {
        if (view.pictureRect().left >= 0 || view.pictureRect().right <= kViewWidth - 20) step = -step;
        at += QPoint(step, step / 2);
        send(view, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
    }
    send(view, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

void BM_RepaintRealSizePanning(benchmark::State& state) {
    panFrames(state, 0);
}
BENCHMARK(BM_RepaintRealSizePanning)->Unit(benchmark::kMillisecond)->UseRealTime();

// Four steps: about 207 %.
void BM_RepaintZoomedPanning(benchmark::State& state) {
    panFrames(state, 4);
}
BENCHMARK(BM_RepaintZoomedPanning)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- thumbnails ----

QTemporaryDir& pageFolder() {
    static QTemporaryDir folder;
    return folder;
}

const QStringList& jpegPages() {
    static const QStringList pages = [] {
        QStringList written;
        ImagePtr page = makePage();
        VLBase_SetImageDpi(page.get(), 300, 300);
        for (int i = 0; i < kPageCount; ++i) {
            const QString path = pageFolder().filePath(QString::asprintf("page%03d.jpg", i));
            if (VLImgFmt_SaveImage(page.get(), 0, nullptr, path.toLocal8Bit().constData()) != 0) std::abort();
            written << path;
        }
        return written;
    }();
    return pages;
}

bool allThumbnailsMade(VLImgThumb& list) {
    for (int i = 0; i < kPageCount; ++i) {
        int width = 0;
        int height = 0;
        QSize size;
        if (!list.itemImageInfo(i, &width, &height, &size) || !size.isValid()) return false;
    }
    return true;
}

void BM_LoaderThumbnails(benchmark::State& state) {
    const QStringList& pages = jpegPages();
    for (auto _ : state) {
        VLImgThumb list;
        list.resize(400, 800);
        const auto start = std::chrono::steady_clock::now();
        list.addItems(pages, false);
        while (!allThumbnailsMade(list)) {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["thumbnails/s"] =
        benchmark::Counter(double(kPageCount) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoaderThumbnails)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(2);

// The yardstick's scaling, the straightforward one-pass average the page list used before: every
// source pixel is read as red, green, blue and alpha and added into the 64-bit sums of the target
// pixel its column and row fall on.
QImage plainAverage(const QImage& image, int width, int height) {
    const int sourceWidth = image.width();
    const int sourceHeight = image.height();
    QImage result(width, height, QImage::Format_RGB32);
    std::vector<int> column(static_cast<size_t>(sourceWidth));
    for (int x = 0; x < sourceWidth; ++x)
        column[size_t(x)] = int(int64_t(x) * width / sourceWidth);
    std::vector<uint64_t> sums(size_t(width) * 4);
    std::vector<uint32_t> counts(static_cast<size_t>(width));
    int targetRow = 0;
    auto flush = [&](int row) {
        QRgb* out = reinterpret_cast<QRgb*>(result.scanLine(row));
        for (int x = 0; x < width; ++x) {
            const uint64_t n = counts[size_t(x)];
            const uint64_t* sum = &sums[size_t(x) * 4];
            out[x] = n == 0 ? 0
                            : qRgba(int((sum[0] + n / 2) / n), int((sum[1] + n / 2) / n),
                                    int((sum[2] + n / 2) / n), int((sum[3] + n / 2) / n));
        }
        std::fill(sums.begin(), sums.end(), 0);
        std::fill(counts.begin(), counts.end(), 0);
    };
    for (int y = 0; y < sourceHeight; ++y) {
        const int row = int(int64_t(y) * height / sourceHeight);
        if (row != targetRow) {
            flush(targetRow);
            targetRow = row;
        }
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < sourceWidth; ++x) {
            uint64_t* sum = &sums[size_t(column[size_t(x)]) * 4];
            sum[0] += line[3 * x];
            sum[1] += line[3 * x + 1];
            sum[2] += line[3 * x + 2];
            sum[3] += 255;
            ++counts[size_t(column[size_t(x)])];
        }
    }
    flush(targetRow);
    return result;
}

// A loop over the pages on the calling thread: each decoded whole and scaled to the item size.
template <typename Scale>
void decodeWholeAndScale(benchmark::State& state, Scale scale) {
    const QStringList& pages = jpegPages();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const QString& path : pages) {
            VLImage image = nullptr;
            if (VLImgFmt_LoadImage(path.toLocal8Bit().constData(), 0, nullptr, VLBASE_IMGTYPE_RGB,
                                   VLBASE_IMGORIGIN_TOP, &image) != 0)
                std::abort();
            const ImagePtr page(image);
            const QImage wrapper = wrapVLImage(page.get());
            const QImage thumbnail = scale(wrapper);
            benchmark::DoNotOptimize(thumbnail.constBits());
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["thumbnails/s"] =
        benchmark::Counter(double(kPageCount) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The yardstick: the plain decode-and-smooth-scale loop, with the plain average above.
void BM_PlainDecodeAndScale(benchmark::State& state) {
    decodeWholeAndScale(state, [](const QImage& page) { return plainAverage(page, kThumbWidth, kItemSize); });
}
BENCHMARK(BM_PlainDecodeAndScale)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(2);

// The same loop with today's scaleToFit: what the loader would give without the reduced decode.
void BM_WholeDecodeAndScaleToFit(benchmark::State& state) {
    decodeWholeAndScale(state, [](const QImage& page) { return *scaleToFit(&page, kItemSize); });
}
BENCHMARK(BM_WholeDecodeAndScaleToFit)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(2);

// Where the time of one thumbnail goes, one page at a time: the loader's work without the list, the
// decode it makes (reduced) and the whole decode, the scaling of a whole page as a file that is not
// JPEG needs it, and Qt's smooth scaling of a whole page in one step.
void BM_ThumbnailOnePage(benchmark::State& state) {
    const QString path = jpegPages().front();
    for (auto _ : state) {
        QSize page;
        std::unique_ptr<QImage> thumbnail = loadThumbnail(path, kItemSize, &page);
        if (!thumbnail) std::abort();
        benchmark::DoNotOptimize(thumbnail.get());
    }
}
BENCHMARK(BM_ThumbnailOnePage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReducedDecodeOnePage(benchmark::State& state) {
    const QByteArray path = jpegPages().front().toLocal8Bit();
    for (auto _ : state) {
        VLImage image = nullptr;
        if (VLImgFmt_LoadImageReduced(path.constData(), uint32_t(state.range(0)), VLBASE_IMGTYPE_RGB,
                                      VLBASE_IMGORIGIN_TOP, nullptr, nullptr, &image) != 0)
            std::abort();
        VLBase_DestroyImage(image);
    }
}
// At least 120 pixels: 1/8 of the page; 480: 1/4; 1000: 1/2.
BENCHMARK(BM_ReducedDecodeOnePage)
    ->Arg(120)
    ->Arg(480)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_DecodeOnePage(benchmark::State& state) {
    const QByteArray path = jpegPages().front().toLocal8Bit();
    for (auto _ : state) {
        VLImage image = nullptr;
        if (VLImgFmt_LoadImage(path.constData(), 0, nullptr, VLBASE_IMGTYPE_RGB, VLBASE_IMGORIGIN_TOP,
                               &image) != 0)
            std::abort();
        VLBase_DestroyImage(image);
    }
}
BENCHMARK(BM_DecodeOnePage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScaleOnePage(benchmark::State& state) {
    ImagePtr page = makePage();
    const QImage wrapper = wrapVLImage(page.get());
    for (auto _ : state) {
        std::unique_ptr<QImage> thumbnail = scaleToFit(&wrapper, kItemSize);
        benchmark::DoNotOptimize(thumbnail.get());
    }
}
BENCHMARK(BM_ScaleOnePage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QtSmoothScaleOnePage(benchmark::State& state) {
    ImagePtr page = makePage();
    const QImage wrapper = wrapVLImage(page.get());
    for (auto _ : state) {
        const QImage thumbnail =
            wrapper.scaled(kThumbWidth, kItemSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(thumbnail.constBits());
    }
}
BENCHMARK(BM_QtSmoothScaleOnePage)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    vlbench::FastestRunReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("Google Benchmark, fastest repetition:\n");
    for (const char* name : {"BM_RepaintFit", "BM_RepaintRealSizePanning", "BM_RepaintZoomedPanning"}) {
        const double ms = reporter.fastest(name);
        if (ms > 0)
            std::printf(
                "%s: A4 300 dpi colour page in a %d x %d viewer: %.2f ms a frame, ratio to the goal %.3f "
                "(goal <= 16 ms, ratio <= 1)\n",
                name, kViewWidth, kViewHeight, ms, ms / kFrameGoalMs);
    }
    const double loader = reporter.fastest("BM_LoaderThumbnails");
    const double plain = reporter.fastest("BM_PlainDecodeAndScale");
    const double wholeLoop = reporter.fastest("BM_WholeDecodeAndScaleToFit");
    if (loader > 0 && plain > 0)
        std::printf("%d A4 JPEG pages: page list loader %.1f thumbnails/s, plain decode-and-scale loop %.1f "
                    "thumbnails/s; ratio %.2f (goal >= %.1f)\n",
                    kPageCount, kPageCount * 1000.0 / loader, kPageCount * 1000.0 / plain, plain / loader,
                    kThumbnailGoal);
    if (loader > 0 && wholeLoop > 0)
        std::printf(
            "  the same pages decoded whole and scaled by scaleToFit: %.1f thumbnails/s; the loader makes "
            "%.2f times as many\n",
            kPageCount * 1000.0 / wholeLoop, wholeLoop / loader);
    const double thumbnail = reporter.fastest("BM_ThumbnailOnePage");
    const double reduced = reporter.fastest("BM_ReducedDecodeOnePage");
    const double whole = reporter.fastest("BM_DecodeOnePage");
    if (thumbnail > 0 && reduced > 0 && whole > 0)
        std::printf(
            "one A4 JPEG page: thumbnail %.2f ms, its decode (reduced) %.2f ms, ratio %.2f (goal <= %.2f); "
            "the whole decode %.2f ms\n",
            thumbnail, reduced, thumbnail / reduced, kDecodeGoal, whole);
    const double scale = reporter.fastest("BM_ScaleOnePage");
    const double qtScale = reporter.fastest("BM_QtSmoothScaleOnePage");
    if (scale > 0 && whole > 0)
        std::printf(
            "a decoded A4 page (a file that is not JPEG): scaleToFit %.2f ms (Qt's smooth scaling in one "
            "step %.2f ms); whole decode and scale %.2f times the decode (goal <= %.2f)\n",
            scale, qtScale, (whole + scale) / whole, kDecodeGoal);
    benchmark::Shutdown();
    return 0;
}
