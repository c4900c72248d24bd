// The one place where the save parameters become the image file library's save records: every
// writer of pages (scan, save, save-as, export, rotation) builds its record here.
#pragma once

#include "SaveParams.h"

#include "VLImgFmt.h"

#include <cstdint>

// The record for writing a page of the given pixel type (1 black and white, others grey or colour):
// JPEG quality, the TIFF compression chosen for the pixel type, the JPEG quality inside TIFF.
// Qualities are kept within 1..100: the library reads 0 as "its default", so the lowest choice the
// user can make (0) reaches it as 1.
VLImgFmtSaveInfo saveRecordFor(int pixelType, const SaveParams& params);

// The TIFF compression an in-place rewrite keeps: the compression the file had, unless it cannot
// hold a page of this pixel type (CCITT group 4 on a page that is no longer black and white, JPEG
// on a black-and-white page) or is one the writer does not offer, in which case LZW, which holds
// any page.
uint32_t keptTiffCompression(uint32_t fileCompression, int pixelType);

// The TIFF writer's record of an in-place rewrite: the kept compression (above), JPEG quality 80,
// resolution in dots per inch from the page.
VLImgFmtTiffSaveInfo tiffRewriteRecordFor(uint32_t fileCompression, int pixelType, uint32_t xDpi,
                                          uint32_t yDpi);
