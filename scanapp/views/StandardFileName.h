#pragma once

#include <QString>

// The path in the standard form by which the page list matches files (separators unified).
QString standardiseFileName(const QString& fileName);
