// The four save parameters that every writing of pages shares (batch scan, save, save-as, export):
// section [saveParam] of config.ini.
#pragma once

#include <cstdint>

struct SaveParams {
    int32_t jpegQuality = 80; // JPEG quality 0..100
    int32_t tiffCompBW = 1;   // black-and-white pages in TIFF: 0 none, 1 LZW, 2 CCITT group 4
    int32_t tiffCompClr = 1;  // grey and colour pages in TIFF: 0 none, 1 LZW, 2 JPEG
    int32_t tiffQuality = 80; // JPEG quality inside TIFF, used with tiffCompClr 2
};

// TIFF compression tag values the writers use.
constexpr int32_t kTiffCompressionNone = 1;
constexpr int32_t kTiffCompressionCcittGroup4 = 4;
constexpr int32_t kTiffCompressionLzw = 5;
constexpr int32_t kTiffCompressionJpeg = 7;

// The four values as stored now, each with its default.
SaveParams readSaveParams();
// Writes jpegQuality, tiffCompBW, tiffCompClr and tiffQuality, in this order.
void writeSaveParams(const SaveParams& params);

// The TIFF compression of a page of the given pixel type (1 black and white, others grey or colour);
// a choice outside the known ones means no compression.
int32_t tiffCompressionFor(int pixelType, const SaveParams& params);
