// The page widgets on A4 pages at 300 dpi (2480 x 3508, colour), offscreen:
// - the viewer's repaint at the fit size and at 100 % while the picture is panned; goal: at most
//   16 ms a frame (a frame budget: no library path to stand beside);
// - the page list's loader (one thread) making thumbnails of 200 A4 JPEG pages, beside the yardstick:
//   the plain way on one thread, libjpeg-turbo used directly at the scale (scale_num / scale_denom)
//   the loader picks and Qt's smooth scaling to the item's size; reported as thumbnails per second
//   and their ratio. The yardstick does the same work (the reduced decode, then the scaling), so equal
//   work gives about 1.0; goal: at least 0.9 times the yardstick's rate (at most about 1.1 times its
//   time, as the other library goals). Also a loop that decodes the pages whole through VLImgFmt and
//   scales them with scaleToFit, to show what the reduced decode gains (information);
// - one page's thumbnail beside libjpeg-turbo's scaled decode of it; goal: at most 1.25 times that.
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

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include <jpeglib.h>

namespace {

constexpr uint32_t kPageWidth = 2480;
constexpr uint32_t kPageHeight = 3508;
constexpr int kPageCount = 200;
constexpr int kViewWidth = 1280;
constexpr int kViewHeight = 960;
constexpr double kFrameGoalMs = 16.0;
constexpr int kItemSize = 120;
constexpr int kThumbWidth = int(kPageWidth * kItemSize / kPageHeight); // 84
constexpr double kThumbnailGoal = 0.9; // the loader's rate over the yardstick's (same work: about 1)
constexpr double kDecodeGoal = 1.25;   // a thumbnail's time over the plain scaled decode's
// The loader decodes at least twice the item's size (page_file.cpp), and so does the yardstick.
constexpr uint32_t kDecodeMargin = 2;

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
        PageList listed;
        VLImgThumb list(listed);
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

// libjpeg-turbo used directly: the page decoded at the smallest of its scales 1/8, 1/4 and 1/2 whose
// longer side keeps minSide pixels (the whole page when none does), straight into a QImage's rows.
QImage plainScaledDecode(const QByteArray& path, uint32_t minSide) {
    FILE* in = std::fopen(path.constData(), "rb");
    if (!in) std::abort();
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, in);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    const uint32_t longer = std::max(cinfo.image_width, cinfo.image_height);
    unsigned denominator = 1;
    for (unsigned d : {8u, 4u, 2u})
        if (minSide > 0 && longer >= minSide * d) {
            denominator = d;
            break;
        }
    cinfo.scale_num = 1;
    cinfo.scale_denom = denominator;
    jpeg_start_decompress(&cinfo);
    QImage decoded(int(cinfo.output_width), int(cinfo.output_height), QImage::Format_RGB888);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[16];
        const uint32_t first = cinfo.output_scanline;
        const uint32_t count = std::min<uint32_t>(16, cinfo.output_height - first);
        for (uint32_t i = 0; i < count; ++i)
            rows[i] = decoded.scanLine(int(first + i));
        jpeg_read_scanlines(&cinfo, rows, count);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(in);
    return decoded;
}

// The yardstick's thumbnail: the plain scaled decode and Qt's smooth scaling to the item's size.
QImage plainThumbnail(const QByteArray& path, int size) {
    const QImage decoded = plainScaledDecode(path, uint32_t(size) * kDecodeMargin);
    return decoded.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// The yardstick: the pages one after another on the calling thread (the loader has one thread too).
void BM_PlainScaledDecodeAndScale(benchmark::State& state) {
    std::vector<QByteArray> paths;
    for (const QString& path : jpegPages())
        paths.push_back(path.toLocal8Bit());
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const QByteArray& path : paths) {
            const QImage thumbnail = plainThumbnail(path, kItemSize);
            if (thumbnail.width() != kThumbWidth || thumbnail.height() != kItemSize) std::abort();
            benchmark::DoNotOptimize(thumbnail.constBits());
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["thumbnails/s"] =
        benchmark::Counter(double(kPageCount) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainScaledDecodeAndScale)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(2);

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

// A loop that decodes whole through VLImgFmt and scales with scaleToFit: what the loader would give
// without the reduced decode (information, not a yardstick).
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

// The one-page yardstick: libjpeg-turbo's scaled decode of the same page at the loader's scale.
void BM_PlainScaledDecodeOnePage(benchmark::State& state) {
    const QByteArray path = jpegPages().front().toLocal8Bit();
    for (auto _ : state) {
        const QImage decoded = plainScaledDecode(path, uint32_t(kItemSize) * kDecodeMargin);
        benchmark::DoNotOptimize(decoded.constBits());
    }
}
BENCHMARK(BM_PlainScaledDecodeOnePage)->Unit(benchmark::kMillisecond)->UseRealTime();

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
    const char* yardstick =
        "libjpeg-turbo used directly (scaled decode at the loader's scale) and Qt's smooth scaling, on one "
        "thread";
    vlbench::printYardstick("the page list's thumbnail loader (one thread)", yardstick);
    vlbench::printYardstick("the viewer's frame", "its 16 ms frame budget (no library path to compare)");
    vlbench::FastestRunReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("Medians of the repetitions:\n");
    for (const char* name : {"BM_RepaintFit", "BM_RepaintRealSizePanning", "BM_RepaintZoomedPanning"}) {
        const double ms = reporter.median(name);
        if (ms > 0)
            std::printf(
                "%s: A4 300 dpi colour page in a %d x %d viewer: %.2f ms a frame, ratio to the frame budget "
                "%.3f (goal <= 16 ms, ratio <= 1: %s)\n",
                name, kViewWidth, kViewHeight, ms, ms / kFrameGoalMs, ms <= kFrameGoalMs ? "met" : "MISSED");
    }
    const double loader = reporter.median("BM_LoaderThumbnails");
    const double plain = reporter.median("BM_PlainScaledDecodeAndScale");
    const double wholeLoop = reporter.median("BM_WholeDecodeAndScaleToFit");
    if (loader > 0 && plain > 0) {
        const std::string what = std::to_string(kPageCount) + " A4 JPEG pages to thumbnails";
        vlbench::printRatio(what.c_str(), "page list loader", kPageCount * 1000.0 / loader, yardstick,
                            kPageCount * 1000.0 / plain, "thumbnails/s", plain / loader, ">= 0.9",
                            plain / loader >= kThumbnailGoal);
    }
    if (loader > 0 && wholeLoop > 0)
        std::printf(
            "  the same pages decoded whole through VLImgFmt and scaled by scaleToFit: %.1f thumbnails/s; "
            "the loader makes %.2f times as many\n",
            kPageCount * 1000.0 / wholeLoop, wholeLoop / loader);
    const double thumbnail = reporter.median("BM_ThumbnailOnePage");
    const double plainDecode = reporter.median("BM_PlainScaledDecodeOnePage");
    const double whole = reporter.median("BM_DecodeOnePage");
    if (thumbnail > 0 && plainDecode > 0)
        vlbench::printRatio("one A4 JPEG page's thumbnail", "loadThumbnail", thumbnail,
                            "libjpeg-turbo's scaled decode of the page, used directly", plainDecode, "ms",
                            thumbnail / plainDecode, "<= 1.25", thumbnail / plainDecode <= kDecodeGoal);
    const double reduced = reporter.median("BM_ReducedDecodeOnePage");
    if (reduced > 0 && whole > 0)
        std::printf("  VLImgFmt's reduced decode %.2f ms, its whole decode %.2f ms\n", reduced, whole);
    const double scale = reporter.median("BM_ScaleOnePage");
    const double qtScale = reporter.median("BM_QtSmoothScaleOnePage");
    if (scale > 0 && whole > 0)
        std::printf(
            "a decoded A4 page (a file that is not JPEG): scaleToFit %.2f ms (Qt's smooth scaling in one "
            "step %.2f ms); whole decode and scale %.2f times VLImgFmt's decode (information)\n",
            scale, qtScale, (whole + scale) / whole);
    benchmark::Shutdown();
    return 0;
}
