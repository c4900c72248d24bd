// 100 A4 grey pages at 300 dpi (JPEG files, as pages lie in the cache folder) exported into one
// multi-page PDF and one multi-page TIFF through the export worker, beside the yardstick: the plain
// way on the same thread with the same save settings, libjpeg-turbo decoding each page and libharu
// (each page re-encoded as JPEG by libjpeg at the record's quality) or libtiff (LZW, strips of the
// library's default size) used directly, the decoded pixels in one buffer kept from page to page,
// the file synced to disk at the end as the worker's is. Goal: the worker takes at most 1.1 times as
// long.
#include "ExportWorker.h"
#include "SaveRecord.h"
#include "fastest_run_reporter.h"

#include <VLImgFmt.h>

#include <hpdf.h>
#include <jpeglib.h>
#include <tiffio.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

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

// A page decoded by libjpeg-turbo used directly, rows packed.
struct PlainPage {
    uint32_t width = 0, height = 0;
    int components = 0;
    uint16_t xDpi = 0, yDpi = 0;
    std::vector<uint8_t> pixels;
};

// Into the page's buffer, kept from page to page as a loop over many pages keeps it (the library's
// images reuse their memory likewise).
void plainDecode(const std::string& path, PlainPage& page) {
    FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) std::abort();
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, in);
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    page.width = cinfo.output_width;
    page.height = cinfo.output_height;
    page.components = cinfo.output_components;
    page.xDpi = cinfo.density_unit == 1 ? cinfo.X_density : 0;
    page.yDpi = cinfo.density_unit == 1 ? cinfo.Y_density : 0;
    const size_t stride = size_t(page.width) * size_t(page.components);
    page.pixels.resize(stride * page.height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[16];
        const uint32_t first = cinfo.output_scanline;
        const uint32_t count = std::min<uint32_t>(16, cinfo.output_height - first);
        for (uint32_t i = 0; i < count; ++i)
            rows[i] = page.pixels.data() + (first + i) * stride;
        jpeg_read_scanlines(&cinfo, rows, count);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(in);
}

// The page as a JPEG in memory at the given quality, libjpeg's defaults otherwise.
std::vector<uint8_t> plainEncode(const PlainPage& page, int quality) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    jpeg_mem_dest(&cinfo, &buffer, &length);
    cinfo.image_width = page.width;
    cinfo.image_height = page.height;
    cinfo.input_components = page.components;
    cinfo.in_color_space = page.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.density_unit = 1;
    cinfo.X_density = page.xDpi;
    cinfo.Y_density = page.yDpi;
    jpeg_start_compress(&cinfo, TRUE);
    const size_t stride = size_t(page.width) * size_t(page.components);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(page.pixels.data() + cinfo.next_scanline * stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> jpeg(buffer, buffer + length);
    std::free(buffer);
    return jpeg;
}

void syncFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0 || ::fsync(fd) != 0) std::abort();
    ::close(fd);
}

bool plainPdf(const std::string& target, const QStringList& files, const VLImgFmtSaveInfo& record) {
    HPDF_Doc doc = HPDF_New(nullptr, nullptr);
    if (!doc) return false;
    HPDF_SetCompressionMode(doc, HPDF_COMP_ALL);
    bool ok = true;
    static PlainPage page; // the whole run's, as the library's memory is
    for (const QString& file : files) {
        plainDecode(file.toStdString(), page);
        const std::vector<uint8_t> jpeg = plainEncode(page, int(record.jpegQuality));
        HPDF_Image picture = HPDF_LoadJpegImageFromMem(doc, jpeg.data(), HPDF_UINT(jpeg.size()));
        HPDF_Page pdfPage = HPDF_AddPage(doc);
        const float width = float(page.width) * 72.0f / float(page.xDpi ? page.xDpi : 72);
        const float height = float(page.height) * 72.0f / float(page.yDpi ? page.yDpi : 72);
        HPDF_Page_SetWidth(pdfPage, width);
        HPDF_Page_SetHeight(pdfPage, height);
        ok = ok && picture && HPDF_Page_DrawImage(pdfPage, picture, 0, 0, width, height) == HPDF_OK;
    }
    ok = ok && HPDF_SaveToFile(doc, target.c_str()) == HPDF_OK;
    HPDF_Free(doc);
    if (ok) syncFile(target);
    return ok;
}

bool plainTiff(const std::string& target, const QStringList& files, const VLImgFmtSaveInfo& record) {
    TIFF* tiff = TIFFOpen(target.c_str(), "w");
    if (!tiff) return false;
    bool ok = true;
    uint16_t number = 0;
    static PlainPage page; // the whole run's, as the library's memory is
    for (const QString& file : files) {
        plainDecode(file.toStdString(), page);
        TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, number ? FILETYPE_PAGE : 0);
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, page.width);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, page.height);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, page.components);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, uint16_t(record.tiffCompression));
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
                     page.components == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, float(page.xDpi));
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, float(page.yDpi));
        TIFFSetField(tiff, TIFFTAG_PAGENUMBER, number, uint16_t(0));
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
        const size_t stride = size_t(page.width) * size_t(page.components);
        for (uint32_t y = 0; y < page.height && ok; ++y)
            ok = TIFFWriteScanline(tiff, const_cast<uint8_t*>(page.pixels.data() + y * stride), y, 0) >= 0;
        ok = ok && TIFFWriteDirectory(tiff);
        ++number;
    }
    TIFFClose(tiff);
    if (ok) syncFile(target);
    return ok;
}

// The yardstick: libjpeg-turbo, libharu and libtiff used directly, on this thread.
void exportDirectly(benchmark::State& state, const char* suffix) {
    const std::string target = benchFolder() + "direct" + suffix;
    const QStringList files = pageFiles();
    const VLImgFmtSaveInfo record = saveRecordFor(VLBASE_IMGTYPE_GRAY, SaveParams{});
    const bool pdf = std::string(suffix) == ".pdf";
    for (auto _ : state)
        if (!(pdf ? plainPdf(target, files, record) : plainTiff(target, files, record)))
            state.SkipWithError("the plain export failed");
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
    const char* yardstick =
        "libjpeg-turbo decoding and libharu or libtiff writing, used directly on the same thread with the "
        "same settings";
    vlbench::printYardstick("the export worker", yardstick);
    vlbench::FastestRunReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("Medians of the repetitions:\n");
    auto ratio = [&](const char* what, const char* worker, const char* direct) {
        const double w = reporter.median(worker), d = reporter.median(direct);
        if (w > 0 && d > 0)
            vlbench::printRatio(what, "worker", w, yardstick, d, "s", w / d, "<= 1.10", w / d <= 1.10);
    };
    ratio("100 A4 300 dpi pages to one PDF", "BM_PdfWorker", "BM_PdfDirect");
    ratio("100 A4 300 dpi pages to one TIFF", "BM_TiffWorker", "BM_TiffDirect");
    std::string command = "rm -rf '" + benchFolder() + "'";
    return std::system(command.c_str()) == 0 ? 0 : 1;
}
