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

// While alive, this thread's debugOutput lines are kept here instead of being passed on, so that the
// caller can decide where they go once it knows (the driver's log when the driver bound).
class DebugOutputCollector {
public:
    DebugOutputCollector();
    ~DebugOutputCollector();
    DebugOutputCollector(const DebugOutputCollector&) = delete;
    DebugOutputCollector& operator=(const DebugOutputCollector&) = delete;
    // The lines collected so far; collecting goes on.
    std::string take();

private:
    friend void debugOutput(const std::string& text);
    std::string lines_;
    DebugOutputCollector* outer_;
};
// A message box without owner window and with an OK button: it reports, it asks nothing.
void showMessageBox(const std::string& caption, const std::string& text);

} // namespace vlds
