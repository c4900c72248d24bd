// One page of a listed file as the viewers show it: PDF pages rendered at 200 dpi, other files by the
// image file library, each upright.
#pragma once

#include "vl_image_ptr.h"

#include <QString>

// The page (counted from 0), or null when the file or the page cannot be read.
vl::ImagePtr loadFilePage(const QString& path, int page);
// The file's number of pages; 0 when it cannot be read.
int filePageCount(const QString& path);
