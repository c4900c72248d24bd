#pragma once

#include <QImage>

#include <memory>

// The image reduced to width × height by averaging the source pixels that fall on each target
// pixel (source column x falls on target column x × width / source width, rows alike), rounded: one
// pass over the source without converting it whole, for pages of any size. Grey, RGB, BGR, RGBA and
// 32-bit ARGB/RGB sources, giving RGB32 or, with alpha, ARGB32; anything else, and enlargement, goes
// through Qt's smooth scaling. A null image for a null source or an empty size.
QImage scaleDown(const QImage& image, int width, int height);

// A copy of the image that fits a size × size square, scaled smoothly; small images are copied, never
// enlarged. A large image is first reduced by scaleDown to twice the result's size, so the cost stays
// close to one read of its pixels. Null when the image is null or scaling fails.
std::unique_ptr<QImage> scaleToFit(const QImage* image, int size);
// The same for a page of the given full size of which the image is a reduced decode: the result has
// the size the whole page would get.
std::unique_ptr<QImage> scaleToFit(const QImage* image, int size, QSize page);
