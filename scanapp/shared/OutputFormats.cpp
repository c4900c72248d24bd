#include "OutputFormats.h"

namespace {

const OutputFormat kFormats[kOutputFormatCount] = {
    //  suffix                         name                                                      flags
    {QStringLiteral(".jpg"), QStringLiteral("JPG - JPEG / JFIF"), kFormatHasOptions},
    {QStringLiteral(".bmp"), QStringLiteral("BMP - Windows Bitmap"), 0},
    {QStringLiteral(".png"), QStringLiteral("PNG - Portable Network Graphics"), 0},
    {QStringLiteral(".ppm"), QStringLiteral("PPM - Portable PixMap"), 0},
    {QStringLiteral(".pgm"), QStringLiteral("PGM - Portable GreyMap"), 0},
    {QStringLiteral(".pbm"), QStringLiteral("PBM - Portable BitMap"), 0},
    {QStringLiteral(".tif"), QStringLiteral("TIF - TIFF Revision 6"), kFormatHasOptions | kFormatMultiPage},
    {QStringLiteral(".pdf"), QStringLiteral("PDF - Portable Document Format"),
     kFormatHasOptions | kFormatMultiPage},
    {QStringLiteral(".ofd"), QStringLiteral("OFD - Open Fixed-layout Document"),
     kFormatHasOptions | kFormatMultiPage},
    {QStringLiteral(".gif"), QStringLiteral("GIF - Graphics Interchange Format"), kFormatMultiPage},
    {QStringLiteral(".pdf"), QStringLiteral("OCR->PDF - Portable Document Format"),
     kFormatMultiPage | kFormatOcr},
    {QStringLiteral(".ofd"), QStringLiteral("OCR->OFD - Open Fixed-layout Document"),
     kFormatMultiPage | kFormatOcr},
    {QStringLiteral(".rtf"), QStringLiteral("OCR->RTF - Rich Text Format"), kFormatMultiPage | kFormatOcr},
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
    return index < kBatchFormatCount ? outputFormatAt(index) : nullptr;
}

int batchFormatFlags(int index) {
    const OutputFormat* format = batchFormatAt(index);
    return format ? format->flags : 0;
}

QStringList outputFilters(int count) {
    QStringList filters;
    for (int i = 0; i < count && i < kOutputFormatCount; ++i)
        filters << kFormats[i].name + QStringLiteral("(*") + kFormats[i].suffix + QLatin1Char(')');
    return filters;
}

int outputFilterIndex(const QString& filter, int count) {
    return outputFilters(count).indexOf(filter);
}
