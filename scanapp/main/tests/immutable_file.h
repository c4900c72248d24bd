// Test helper: the immutable flag of a file, which makes it one that even its owner cannot remove.
#pragma once

#include <file_flags.h>

#include <QString>

// Sets or clears the immutable flag of a file; false where the file system or the user cannot (root
// only, and not on every file system).
inline bool setImmutable(const QString& path, bool on) {
    return vl::testing::setImmutable(path.toStdString(), on);
}
