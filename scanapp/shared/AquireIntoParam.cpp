/*
 * Keeps the fixed table of batch output formats and hands it out whole or one entry at a time by
 * box index.
 */
#include "AquireIntoParam.h"

namespace {

//  index  box text (source)                                suffix  ocr
constexpr BatchFormat kFormats[kBatchFormatCount] = {
    {0, "JPG - JPG / JFIF(*.jpg)", "jpg", false},
    {1, "BMP - Windows Bitmap(*.bmp)", "bmp", false},
    {2, "PNG - Portable Network Graphics(*.png)", "png", false},
    {3, "PPM - Portable Pixmap(*.ppm)", "ppm", false},
    {4, "PGM - Portable Greymap(*.pgm)", "pgm", false},
    {5, "PBM - Portable Bitmap(*.pbm)", "pbm", false},
    {6, "TIF - TIFF Revision 6(*.tif)", "tif", false},
    {7, "PDF - Portable Document Format(*.pdf)", "pdf", false},
    {8, "OFD - Open Fixed-layout Document(*.ofd)", "ofd", false},
    {9, "GIF - Graphics Interchange Format(*.gif)", "gif", false},
    {10, "OCR->PDF - Portable Document Format(*.pdf)", "pdf", true},
    {11, "OCR->OFD - Open Fixed-layout Document(*.ofd)", "ofd", true},
};

} // namespace

// The table has static lifetime, so the pointer stays valid; it has no end marker, so loops are
// bounded by kBatchFormatCount.
const BatchFormat* batchFormats() {
    return kFormats;
}

BatchFormat batchFormatAt(int index) {
    // An index outside the table, such as the -1 of a box without selection, gives an entry that
    // still carries a usable suffix but is told apart by its index of -1.
    if (index < 0 || index >= kBatchFormatCount) return BatchFormat{-1, "", "jpg", false};
    return kFormats[index];
}
