// The small records the program keeps in its configuration folder about work in the user's folders
// (a batch journal's record in "batch-journals/", a note of left work in "left-work/"): "key=value"
// lines, values percent-encoded, each record written whole under a name of its own that never
// replaces another's. Shared by the journals, the left work and the recovery at start.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>

namespace records {

using Values = std::map<QByteArray, QString>;

QByteArray encode(const Values& values);
// Whole lines only: a line cut short by a kill while it was appended is left out.
Values decode(const QByteArray& text);
// The values of every line of the key, in order (keys that may come several times).
QStringList all(const QByteArray& text, const QByteArray& key);
// One "key=value" line.
QByteArray line(const QByteArray& key, const QString& value);

// The sub-folder of the configuration folder, ending in "/"; empty when there is none.
QString folder(const char* name);

// Writes a new record "<prefix>-<random>" in the folder whole (a hidden temporary file, then its
// name, never over a file); with lockFd, the record is locked (flock) before it takes its name and
// its descriptor, open for appending, kept there. The record's path, or empty (errno says why).
QString writeNew(const QString& folder, const QString& prefix, const QByteArray& content,
                 int* lockFd = nullptr);
// Replaces a record's content whole.
bool replace(const QString& path, const QByteArray& content);
bool read(const QString& path, QByteArray* content);
// The records of the prefix in the folder, by their paths.
QStringList list(const QString& folder, const QString& prefix);
void remove(const QString& path);
// Removes the hidden temporaries our records left in their folder when a kill came while one was
// written (only old ones: a running copy may be writing one now).
void removeStaleTemporaries(const QString& folder);

} // namespace records
