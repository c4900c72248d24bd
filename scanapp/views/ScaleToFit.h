#pragma once

#include <QImage>

#include <memory>

// The image reduced to width × height by averaging the source pixels that fall on each target
// pixel: one pass over the source without converting it whole, for pages of any size. Grey, RGB,
// BGR, RGBA and 32-bit ARGB/RGB sources; anything else, and enlargement, goes through Qt's smooth
// scaling. A null image for a null source or an empty size.
QImage scaleDown(const QImage& image, int width, int height);

// A copy of the image that fits a size × size square; small images are copied, never enlarged.
// Null when the image is null or scaling fails.
std::unique_ptr<QImage> scaleToFit(const QImage* image, int size);
