// One page of a listed file as the viewers show it: PDF pages rendered at 200 dpi, other files by the
// image file library, each upright.
#pragma once

#include "VLBase.h"
#include "vl_image_ptr.h"

#include <QString>

// The page (counted from 0), or null when the file or the page cannot be read; result, when given,
// receives the image file library's result code (0 with a page).
vl::ImagePtr loadFilePage(const QString& path, int page, int* result = nullptr);
// The file's number of pages; 0 when it cannot be read.
int filePageCount(const QString& path);
// The page turned a quarter to the left or right into *turned, its resolutions swapped with its axes
// (what was measured across is now measured down); the base library's result code.
int quarterTurned(VLImage page, bool left, vl::ImagePtr* turned);
