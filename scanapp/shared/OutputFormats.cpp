/*
 * Holds the table of output formats and answers lookups in it by position. The batch lookups
 * narrow the range and then go through the general one, and the flag and name lookups turn a
 * missing row into 0 or an empty text, so callers can pass an unchecked index. Filter texts are
 * built from the translated names on each call; finding one again means building the same list and
 * comparing.
 */
#include "OutputFormats.h"

#include <QCoreApplication>

namespace {

// Suffixes repeat (.pdf and .ofd stand twice, plain and with recognition), so a row is known by
// its position, not its suffix. Names are merely marked for the catalogue here and translated when
// asked for.
const OutputFormat kFormats[kOutputFormatCount] = {
    //  suffix                         name                                                      flags
    {QStringLiteral(".jpg"), QT_TRANSLATE_NOOP("OutputFormats", "JPG - JPEG / JFIF"), kFormatHasOptions},
    {QStringLiteral(".bmp"), QT_TRANSLATE_NOOP("OutputFormats", "BMP - Windows Bitmap"), 0},
    {QStringLiteral(".png"), QT_TRANSLATE_NOOP("OutputFormats", "PNG - Portable Network Graphics"), 0},
    {QStringLiteral(".ppm"), QT_TRANSLATE_NOOP("OutputFormats", "PPM - Portable PixMap"), 0},
    {QStringLiteral(".pgm"), QT_TRANSLATE_NOOP("OutputFormats", "PGM - Portable GreyMap"), 0},
    {QStringLiteral(".pbm"), QT_TRANSLATE_NOOP("OutputFormats", "PBM - Portable BitMap"), 0},
    {QStringLiteral(".tif"), QT_TRANSLATE_NOOP("OutputFormats", "TIF - TIFF Revision 6"),
     kFormatHasOptions | kFormatMultiPage},
    {QStringLiteral(".pdf"), QT_TRANSLATE_NOOP("OutputFormats", "PDF - Portable Document Format"),
     kFormatHasOptions | kFormatMultiPage},
    {QStringLiteral(".ofd"), QT_TRANSLATE_NOOP("OutputFormats", "OFD - Open Fixed-layout Document"),
     kFormatHasOptions | kFormatMultiPage},
    {QStringLiteral(".gif"), QT_TRANSLATE_NOOP("OutputFormats", "GIF - Graphics Interchange Format"),
     kFormatMultiPage},
    {QStringLiteral(".pdf"), QT_TRANSLATE_NOOP("OutputFormats", "OCR->PDF - Portable Document Format"),
     kFormatMultiPage | kFormatOcr},
    {QStringLiteral(".ofd"), QT_TRANSLATE_NOOP("OutputFormats", "OCR->OFD - Open Fixed-layout Document"),
     kFormatMultiPage | kFormatOcr},
    {QStringLiteral(".rtf"), QT_TRANSLATE_NOOP("OutputFormats", "OCR->RTF - Rich Text Format"),
     kFormatMultiPage | kFormatOcr},
};

} // namespace

const OutputFormat* outputFormats() {
    return kFormats;
}

const OutputFormat* outputFormatAt(int index) {
    return index >= 0 && index < kOutputFormatCount ? &kFormats[index] : nullptr;
}

int outputFormatFlags(int index) {
    const OutputFormat* format = outputFormatAt(index);
    return format ? format->flags : 0;
}

const OutputFormat* batchFormatAt(int index) {
    // A negative index passes this test and is turned into null by outputFormatAt; 12, the RTF
    // row, stops here.
    return index < kBatchFormatCount ? outputFormatAt(index) : nullptr;
}

int batchFormatFlags(int index) {
    const OutputFormat* format = batchFormatAt(index);
    return format ? format->flags : 0;
}

QString outputFormatName(int index) {
    const OutputFormat* format = outputFormatAt(index);
    return format ? QCoreApplication::translate("OutputFormats", format->name) : QString();
}

QStringList outputFilters(int count) {
    QStringList filters;
    // A count beyond the table is cut to it. Row 0 untranslated gives "JPG - JPEG / JFIF(*.jpg)".
    for (int i = 0; i < count && i < kOutputFormatCount; ++i)
        filters << outputFormatName(i) + QStringLiteral("(*") + kFormats[i].suffix + QLatin1Char(')');
    return filters;
}

int outputFilterIndex(const QString& filter, int count) {
    // Compares in the current language: a filter text built under another one may give -1.
    return outputFilters(count).indexOf(filter);
}
