#pragma once

#include "VLImgThumb.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

// Writes a small PNG page through VLImgFmt; answers its path.
QString writePage(const QTemporaryDir& dir, const QString& name, int width = 40, int height = 30);

// Writes count pages p0.png, p1.png, ...
QStringList writePages(const QTemporaryDir& dir, int count);

// Item paths of the list in order.
QStringList listPaths(VLImgThumb& list);

// Indexes of the selected items.
std::vector<int> selectedOf(VLImgThumb& list);

// Waits, bounded, until the condition holds while events are processed.
bool waitFor(const std::function<bool()>& condition, int timeoutMs = 10000);
