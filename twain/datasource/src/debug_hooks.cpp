/*
 * Passes each debug line to the innermost collector of the calling thread, or to the process-wide
 * hook when there is none. Message boxes go straight to their own hook.
 */
#include "debug_hooks.h"

#include <atomic>
#include <cstdio>

namespace vlds {
namespace {

void writeDebugToStderr(const std::string& text) {
    std::fputs(text.c_str(), stderr);
}

void writeMessageToStderr(const std::string& caption, const std::string& text) {
    std::fprintf(stderr, "%s %s\n", caption.c_str(), text.c_str());
}

// The setters turn null into the default, so these pointers are never null and callers need no
// check.
std::atomic<DebugOutputHook> g_debugHook{&writeDebugToStderr};
std::atomic<MessageBoxHook> g_messageHook{&writeMessageToStderr};
thread_local DebugOutputCollector* t_collector = nullptr;

} // namespace

void setDebugOutputHook(DebugOutputHook hook) {
    g_debugHook.store(hook ? hook : &writeDebugToStderr);
}

void setMessageBoxHook(MessageBoxHook hook) {
    g_messageHook.store(hook ? hook : &writeMessageToStderr);
}

void debugOutput(const std::string& text) {
    if (t_collector) {
        t_collector->lines_ += text;
        return;
    }
    g_debugHook.load()(text);
}

// Collectors nest: each remembers the one before it and restores it when destroyed. They must
// therefore end in reverse order, on the thread that created them.
DebugOutputCollector::DebugOutputCollector() : outer_(t_collector) {
    t_collector = this;
}

DebugOutputCollector::~DebugOutputCollector() {
    t_collector = outer_;
}

std::string DebugOutputCollector::take() {
    std::string lines;
    lines.swap(lines_);
    return lines;
}

void showMessageBox(const std::string& caption, const std::string& text) {
    g_messageHook.load()(caption, text);
}

} // namespace vlds
