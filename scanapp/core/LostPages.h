// Pages of a scan that could not be written: counted and logged where they are lost (on a writer
// thread, or the GUI thread at the end of a scan), taken by the GUI thread after the scan to tell the
// user. Atomic counters: no lock.
#pragma once

#include <QString>

#include <atomic>

// The result code of a page the scanner fed but could not hand over (no file result: below them all).
constexpr int kPageNotReceived = -1;

class LostPages {
public:
    // One page lost with the result code `code`; `where` names the file or folder for the log.
    void add(int code, const QString& where);

    // Pages lost since the last call, and the result code of the last failure (0 when none).
    int take(int* lastError = nullptr);

private:
    std::atomic<int> count_{0};
    std::atomic<int> lastError_{0};
};
