// Reading and writing the scanning application's settings in config.ini of its configuration folder,
// and the text conversions used wherever text crosses into the base and image libraries.
// Nothing is cached: every call reads or rewrites the file.
#pragma once

#include <QString>

#include <functional>
#include <string>

// config.ini in the program's configuration folder; empty when the folder cannot be determined.
std::string configFilePath();

// The stored value, or the default when the file, section or key is missing. Values of any
// length are read whole.
QString getCfgString(const char* section, const char* key, const QString& defaultValue);
int getCfgInt(const char* section, const char* key, int defaultValue);
// A stored integer other than 0 is true.
bool getCfgBool(const char* section, const char* key, bool defaultValue);

// Create the configuration folder, then set the key. A failed write (a read-only folder or
// config.ini, a full disk) leaves the file as it was and goes to the failure handler below; an entry
// that would not read back as written (a line break in the section, key or value, or a line longer
// than the profile reader takes) is left out without a word.
void setCfgString(const char* section, const char* key, const QString& value);
void setCfgInt(const char* section, const char* key, int value);
void setCfgBool(const char* section, const char* key, bool value);

// Receives the result code of the first settings write that fails, once: later failures are not
// passed on again. A failure before any handler was set is passed to the next one set. Setting a
// handler starts the count again; null removes it. The handler runs on the writing thread.
void setCfgWriteFailureHandler(std::function<void(int code)> handler);

// The 8-bit form of a text as the base and image libraries take it (UTF-8 on this platform).
std::string toLocal8BitString(const QString& text);
// The local 8-bit code page is UTF-8 here, so the bytes pass unchanged.
std::string ansiToUtf8(const std::string& ansiText);
// Separators become '/', runs of separators one.
QString standardiseFileName(const QString& path);
