/*
 * Makes test pages in memory, sends them through the page writer and reads finished files back as
 * plain values. Each page of writePagesThrough() gets its own width, so pageWidths() can show
 * which pages reached a file and in what order. The readers answer an empty or zero value on
 * failure instead of failing the test, which leaves the verdict to the caller's comparison. The
 * helpers share no state.
 */
#include "CoreTestSupport.h"

#include "ScanPageWriter.h"

#include "VLImgFmt.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>

ImagePtr makePage(int pixelType, uint32_t width, uint32_t height, bool ink) {
    VLImage raw = nullptr;
    if (VLBase_CreateImage(width, height, static_cast<uint32_t>(pixelType), VLBASE_IMGORIGIN_TOP, &raw) !=
        VL_OK)
        return nullptr;
    // The smart pointer owns the image from here on; raw and pixels only borrow it and are not to
    // be used once it is gone.
    ImagePtr image(raw);
    VLBase_SetImageDpi(raw, 200, 200);
    VLImageInfo info{};
    uint8_t* pixels = nullptr;
    VLBase_GetImageInfo(raw, &info);
    VLBase_GetImageData(raw, &pixels);
    // All bytes 0xFF is white for every type (a set bit is white in the black-and-white palette).
    std::memset(pixels, 0xFF, static_cast<size_t>(info.widthStep) * info.height);
    if (!ink) return image;
    // Zero stands for packed bits, eight pixels to a byte, and selects the masking branch below.
    const uint32_t bytesPerPixel = pixelType == 1 ? 0 : pixelType == 2 ? 1 : pixelType <= 4 ? 3 : 4;
    // Integer thirds: a page of 101 by 120 gets ink in columns 33 to 66 and rows 40 to 79.
    for (uint32_t y = height / 3; y < 2 * height / 3; ++y) {
        uint8_t* row = pixels + static_cast<size_t>(y) * info.widthStep;
        for (uint32_t x = width / 3; x < 2 * width / 3; ++x) {
            // The leftmost pixel is the highest bit: x = 33 clears 0x40 in byte 4 and leaves its
            // neighbours white.
            if (bytesPerPixel == 0)
                row[x / 8] &= static_cast<uint8_t>(~(0x80u >> (x % 8)));
            else
                std::memset(row + x * bytesPerPixel, 0, bytesPerPixel);
        }
    }
    return image;
}

QString newFolder() {
    // Made new each time: a folder left by another run of the program is never taken over.
    QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/core-test-XXXXXX"));
    // mkdtemp writes the chosen name over the X's, so the pattern must be a writable buffer and is
    // itself the result.
    if (!mkdtemp(pattern.data())) return QString();
    return QFile::decodeName(pattern) + QLatin1Char('/');
}

std::vector<std::string> filesUnder(const QString& folder) {
    std::vector<std::string> files;
    // Without QDir::Hidden in the filter, hidden files are not listed.
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    const QDir root(folder);
    while (it.hasNext())
        files.push_back(root.relativeFilePath(it.next()).toStdString());
    std::sort(files.begin(), files.end());
    return files;
}

std::string readFileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

void writeFileBytes(const QString& path, const std::string& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

std::vector<uint32_t> pageWidths(const QString& path) {
    std::vector<uint32_t> widths;
    VLImgFmtReader reader = nullptr;
    if (VLImgFmt_OpenImageReader(path.toUtf8().constData(), 0, &reader) != VL_OK) return widths;
    uint32_t count = 0;
    VLImgFmt_GetImagePageCount(reader, &count);
    // A page that fails to load adds no width, so the result can be shorter than the page count.
    // No image is requested, so none has to be destroyed.
    for (uint32_t page = 0; page < count; ++page) {
        VLImageInfo info{};
        if (VLImgFmt_LoadImageFromReader(reader, page, &info, 0, 1, nullptr) == VL_OK)
            widths.push_back(info.width);
    }
    VLImgFmt_CloseImageReader(reader);
    return widths;
}

int firstPageType(const QString& path) {
    VLImage image = nullptr;
    if (VLImgFmt_LoadImage(path.toUtf8().constData(), 0, nullptr, 0, 1, &image) != VL_OK) return 0;
    VLImageInfo info{};
    VLBase_GetImageInfo(image, &info);
    // The information already sits in a local struct, so the image can go before the type is
    // returned.
    VLBase_DestroyImage(image);
    return static_cast<int>(info.type);
}

int tiffCompression(const QString& path) {
    VLImgFmtTiffReader reader = nullptr;
    if (VLImgFmt_OpenTiffReader(path.toUtf8().constData(), &reader) != VL_OK) return 0;
    VLImgFmtTiffPageInfo page{};
    // The result is held until the reader is closed, so success and failure both release it.
    const int result = VLImgFmt_LoadImageFromTiffReader(reader, 0, &page, 0, 0, nullptr);
    VLImgFmt_CloseTiffReader(reader);
    return result == VL_OK ? page.compression : 0;
}

// Walks the header segments from marker to marker, and a single table entry other than 1 settles
// the answer as false.
bool jpegHasQuality100Tables(const std::string& bytes) {
    auto byteAt = [&](size_t at) { return static_cast<uint8_t>(bytes[at]); };
    if (bytes.size() < 4 || byteAt(0) != 0xFF || byteAt(1) != 0xD8) return false; // SOI
    size_t at = 2;
    int tables = 0;
    while (at + 4 <= bytes.size() && byteAt(at) == 0xFF) {
        const uint8_t marker = byteAt(at + 1);
        // The length is stored high byte first and counts its own two bytes but not the marker.
        // One 8-bit table gives 2 + 1 + 64 = 67, so the next segment starts 69 bytes after this
        // one.
        const size_t length = (size_t(byteAt(at + 2)) << 8) | byteAt(at + 3);
        if (marker == 0xDA || at + 2 + length > bytes.size()) break; // start of scan: headers are over
        if (marker == 0xDB) { // DQT: one or more tables of 64 entries, 8 or 16 bits each
            size_t table = at + 4;
            while (table < at + 2 + length) {
                const bool sixteenBits = (byteAt(table) >> 4) != 0;
                for (int entry = 0; entry < 64; ++entry) {
                    const size_t value = sixteenBits ? (size_t(byteAt(table + 1 + 2 * entry)) << 8) |
                                                           byteAt(table + 2 + 2 * entry)
                                                     : byteAt(table + 1 + entry);
                    if (value != 1) return false;
                }
                // Each table has one leading byte, whose high half tells the entry size, then 64
                // or 128 bytes of entries; a segment may hold several in a row.
                table += 1 + (sixteenBits ? 128 : 64);
                ++tables;
            }
        }
        at += 2 + length;
    }
    // A file in which no table was found must not pass merely because no entry differed.
    return tables > 0;
}

bool waitUntil(const std::function<bool()>& condition, int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    // The condition is tested first, so one that already holds returns without processing events.
    while (!condition() && timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more because the last round of events may have fulfilled it after time ran out;
    // the condition must therefore bear repeated calls.
    return condition();
}

void writePagesThrough(ScanPageWriter& writer, int count) {
    std::thread transfer([&] {
        for (int number = 1; number <= count; ++number) {
            ImagePtr image = makePage(3, 100 + static_cast<uint32_t>(number), 120, true);
            writer.writePage(image.get());
        }
    });
    // Joining first means every page has been handed over before the wait begins, and keeps the
    // captured references valid for the thread's whole life.
    transfer.join();
    writer.waitUntilWritten();
}
