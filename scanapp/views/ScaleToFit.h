#pragma once

#include <QImage>

#include <memory>

// A copy of the image that fits a size × size square; small images are copied, never enlarged.
// Null when the image is null or scaling fails.
std::unique_ptr<QImage> scaleToFit(const QImage* image, int size);
