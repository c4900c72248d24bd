// Pages for the editing tests: small pictures with a dark marker in the top-left corner, written
// through VLImgFmt, and looks at their pixels.
#pragma once

#include <vl_image_ptr.h>

#include <QImage>
#include <QString>

// A white width x height page of the VLBase type with a black 10 x 10 square at the top-left
// corner and the given resolution.
vl::ImagePtr markedPage(uint32_t type, int width, int height, uint32_t xDpi, uint32_t yDpi);

// Loads page 0 of a file as stored; null on failure.
vl::ImagePtr loadPage(const QString& path);

// True when the pixel is dark (the marker) rather than light (the paper).
bool isDark(const QImage& picture, int x, int y);

QByteArray fileBytes(const QString& path);

#include <functional>

// Processes events until the condition holds; false after a generous bound.
bool waitFor(const std::function<bool()>& condition, int timeoutMs = 20000);
