// Where the data source shows what it cannot log through the driver: debugger output (the lines
// of driver loading) and message boxes. Both go to stderr unless a test replaces them.
#pragma once

#include <string>

namespace vlds {

using DebugOutputHook = void (*)(const std::string& text);
using MessageBoxHook = void (*)(const std::string& caption, const std::string& text);

// Null restores the default (stderr). Set before the source is used; read on every call.
void setDebugOutputHook(DebugOutputHook hook);
void setMessageBoxHook(MessageBoxHook hook);

void debugOutput(const std::string& text);
// A message box without owner window and with an OK button: it reports, it asks nothing.
void showMessageBox(const std::string& caption, const std::string& text);

} // namespace vlds
