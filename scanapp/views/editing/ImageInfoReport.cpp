/*
 * Formats file and image facts as display texts and gathers them into two pairs of parallel lists,
 * one about the file and one about the page. The small formatters do the number work, and
 * buildImageInfoReport calls them and decides when a resolution is usable. A name and its value
 * are matched only by position, so an entry added to or moved in one list needs the same change in
 * its partner.
 */
#include "ImageInfoReport.h"

#include <VLBase.h>

#include <QCoreApplication>
#include <QDateTime>

#include <iterator>

namespace {

// The callers wrap their literals in QT_TRANSLATE_NOOP because the translation tools can't collect
// a text that arrives here as a variable.
QString mainWindowText(const char* source) {
    return QCoreApplication::translate("MainWindow", source);
}

QString groupedDigits(int64_t value) {
    QString digits = QString::number(value < 0 ? -value : value);
    // Commas go in from the right, so the positions still to come don't shift: 1572864 becomes
    // 1572,864 and then 1,572,864. The sign is added afterwards and never counts as a digit.
    for (int at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

// Not every file system keeps a birth time; the time of the last change of the file's metadata
// then stands in for it.
QDateTime creationTime(const QFileInfo& file) {
    const QDateTime birth = file.birthTime();
    return birth.isValid() ? birth : file.metadataChangeTime();
}

// An invalid time gives an empty text.
QString timeText(const QDateTime& time) {
    return time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace

QString fileSizeText(int64_t bytes) {
    static const char* const units[] = {"B", "KB", "MB", "GB", "TB"};
    double size = double(bytes);
    int steps = 0;
    // 1572864 is divided twice, to 1536 and then 1.5, so steps is 2 and the unit MB. The
    // comparison is strict: exactly 1024 bytes stay "1024.00 B (1,024)".
    while (size > 1024) {
        size *= 1.0 / 1024;
        ++steps;
    }
    const char* unit = steps < int(std::size(units)) ? units[steps] : "B";
    return QStringLiteral("%1 %2 (%3)")
        .arg(size, 0, 'f', 2)
        .arg(QLatin1String(unit))
        .arg(groupedDigits(bytes));
}

QString dpiText(uint32_t xDpi, uint32_t yDpi) {
    return QStringLiteral("%1 x %2").arg(xDpi).arg(yDpi);
}

QString printSizeText(uint32_t width, uint32_t height, uint32_t xDpi, uint32_t yDpi) {
    // Multiplying by 2.54 first makes the whole calculation floating point, so no fraction is
    // lost: 2480 pixels at 300 dpi give 20.997, shown as 21.00 cm, and 8.27 inches.
    const double widthCm = width * 2.54 / xDpi;
    const double heightCm = height * 2.54 / yDpi;
    return QStringLiteral("%1 x %2 cm, %3 x %4 inches")
        .arg(widthCm, 0, 'f', 2)
        .arg(heightCm, 0, 'f', 2)
        .arg(widthCm / 2.54, 0, 'f', 2)
        .arg(heightCm / 2.54, 0, 'f', 2);
}

int depthOfImageType(uint32_t type) {
    switch (type) {
    case VLBASE_IMGTYPE_GRAY:
        return 8;
    case VLBASE_IMGTYPE_BGR:
    case VLBASE_IMGTYPE_RGB:
        return 24;
    case VLBASE_IMGTYPE_BGRA:
    case VLBASE_IMGTYPE_RGBA:
        return 32;
    default:
        return 1;
    }
}

QString colorModelText(int depth) {
    if (depth == 1) return mainWindowText(QT_TRANSLATE_NOOP("MainWindow", "Mono"));
    if (depth == 8) return mainWindowText(QT_TRANSLATE_NOOP("MainWindow", "Gray"));
    return mainWindowText(QT_TRANSLATE_NOOP("MainWindow", "Color"));
}

ImageInfoReport buildImageInfoReport(const QFileInfo& file, const ImageInfoFacts& image) {
    ImageInfoReport report;
    report.fileNames << mainWindowText(QT_TRANSLATE_NOOP("MainWindow", "File name"))
                     << mainWindowText(QT_TRANSLATE_NOOP("MainWindow", "File path"))
                     << mainWindowText(QT_TRANSLATE_NOOP("MainWindow", "File size"))
                     << mainWindowText(QT_TRANSLATE_NOOP("MainWindow", "Creation date/time"))
                     << mainWindowText(QT_TRANSLATE_NOOP("MainWindow", "Modified date/time"))
                     << mainWindowText(QT_TRANSLATE_NOOP("MainWindow", "Accessed date/time"));
    // completeBaseName drops only the last extension and suffix below returns just that one:
    // "scan.01.tif" reads "scan.01" here and "tif" under the format.
    report.fileValues << file.completeBaseName() << file.absoluteFilePath() << fileSizeText(file.size())
                      << timeText(creationTime(file)) << timeText(file.lastModified())
                      << timeText(file.lastRead());

    const int depth = depthOfImageType(image.type);
    // printSizeText divides by both resolutions, so one zero is enough to withhold the DPI and the
    // print size.
    const bool hasResolution = image.xDpi != 0 && image.yDpi != 0;
    const QString notSupported = mainWindowText(QT_TRANSLATE_NOOP("MainWindow", "Not supported"));
    report.imageNames << mainWindowText(QT_TRANSLATE_NOOP("MainWindow", "Format"))
                      << mainWindowText(QT_TRANSLATE_NOOP("MainWindow", "Width"))
                      << mainWindowText(QT_TRANSLATE_NOOP("MainWindow", "Height"))
                      << mainWindowText(QT_TRANSLATE_NOOP("MainWindow", "depth"))
                      << mainWindowText(QT_TRANSLATE_NOOP("MainWindow", "Color model"))
                      << mainWindowText(QT_TRANSLATE_NOOP("MainWindow", "DPI"))
                      << mainWindowText(QT_TRANSLATE_NOOP("MainWindow", "Print size"))
                      << mainWindowText(QT_TRANSLATE_NOOP("MainWindow", "Frame"));
    // The format is the file name's extension, not something read from the image data.
    report.imageValues << file.suffix() << QString::number(image.width) << QString::number(image.height)
                       << QString::number(depth) << colorModelText(depth)
                       << (hasResolution ? dpiText(image.xDpi, image.yDpi) : notSupported)
                       << (hasResolution ? printSizeText(image.width, image.height, image.xDpi, image.yDpi)
                                         : notSupported)
                       << QString::number(image.frame);
    return report;
}
