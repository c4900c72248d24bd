// Pages for the editing tests: small pictures with a dark marker in the top-left corner, written
// through VLImgFmt, and looks at their pixels.
#pragma once

#include <vl_image_ptr.h>

#include "MultiRotateFiles.h"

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

// The result code of rotateAsOrdinaryUser when no ordinary user could make the attempt here.
constexpr int kNoOrdinaryUser = -78;

// rotateImageFile as an ordinary user: in this process when the test runs as one, else in a child
// running as "nobody" that owns the files planted in `folder` (their modes kept). The result comes
// back through the child's exit status (a failure's own code as 1). Needs no thread of the caller.
RotateFileResult rotateAsOrdinaryUser(const QString& folder, const QString& path, int rotateType);
