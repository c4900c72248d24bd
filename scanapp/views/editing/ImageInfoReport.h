// The texts of the image information report: what the main window hands to Dialog_ImageInfo about
// the current file and the page shown. Widget-free, so the formatting is tested on its own.
#pragma once

#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <cstdint>

struct ImageInfoReport {
    QStringList fileNames;
    QStringList fileValues;
    QStringList imageNames;
    QStringList imageValues;
};

// "1.50 MB (1,572,864)": the size divided by 1024 while it exceeds 1024, two decimals, the unit
// (B, KB, MB, GB, TB) and the byte count with thousands separators.
QString fileSizeText(int64_t bytes);
// "300 x 300".
QString dpiText(uint32_t xDpi, uint32_t yDpi);
// "21.00 x 29.70 cm, 8.27 x 11.69 inches"; both resolutions must be non-zero.
QString printSizeText(uint32_t width, uint32_t height, uint32_t xDpi, uint32_t yDpi);
// Bits per pixel of a VLBase pixel type: 1, 8, 24 or 32 (1 for an unknown type).
int depthOfImageType(uint32_t type);
// "Mono" for depth 1, "Gray" for 8, "Color" otherwise (translated).
QString colorModelText(int depth);

struct ImageInfoFacts {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t type = 0;
    uint32_t xDpi = 0;
    uint32_t yDpi = 0;
    int frame = 0; // the shown page's index in its file
};

// The four lists in the dialog's order; names and fixed words are translated in the context
// "MainWindow". "DPI" and "Print size" read "Not supported" when either resolution is 0.
ImageInfoReport buildImageInfoReport(const QFileInfo& file, const ImageInfoFacts& image);
