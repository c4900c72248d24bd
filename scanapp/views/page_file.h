// One page of a listed file as the viewers show it: PDF pages rendered at 200 dpi, other files by the
// image file library, each upright.
#pragma once

#include "vl_image_ptr.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

// The page (counted from 0), or null when the file or the page cannot be read; result, when given,
// receives the image file library's result code (0 with a page).
vl::ImagePtr loadFilePage(const QString& path, int page, int* result = nullptr);
// The file's number of pages; 0 when it cannot be read.
int filePageCount(const QString& path);

// The page list's thumbnail of a file (its first page) for items of size × size, and in page the
// file's full size. A JPEG page is decoded at the smallest fraction of its size (1/8, 1/4, 1/2) that
// still covers twice the item, any other file whole. Null when the file cannot be read or its pixels have no
// picture format.
std::unique_ptr<QImage> loadThumbnail(const QString& path, int size, QSize* page);
