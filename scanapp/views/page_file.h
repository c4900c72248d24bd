// The page list's thumbnails of listed files; a page as the viewers show it is core/PageFile.h's.
#pragma once

#include "core/PageFile.h"
#include "vl_image_ptr.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

// The page list's thumbnail of a file (its first page) for items of size × size, and in page the
// file's full size. A JPEG page is decoded at the smallest fraction of its size (1/8, 1/4, 1/2) that
// still covers twice the item, any other file whole. Null when the file cannot be read or its pixels have no
// picture format.
std::unique_ptr<QImage> loadThumbnail(const QString& path, int size, QSize* page);
