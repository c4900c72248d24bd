// Pages of a scan that could not be written: counted and logged where they are lost (on a writer
// thread, the transfer thread, or the GUI thread at the end of a scan), taken by the GUI thread after
// the scan to tell the user which pages were lost and why. mutex_ guards the list.
#pragma once

#include <QString>

#include <mutex>
#include <vector>

// The result code of a page the scanner fed but could not hand over (no file result: below them all).
constexpr int kPageNotReceived = -1;

class LostPages {
public:
    // One lost page: its number in the scan as the scanner fed it (from 1; 0 when not known) and the
    // result code of the failure.
    struct Lost {
        int page = 0;
        int code = 0;
        bool operator==(const Lost& other) const { return page == other.page && code == other.code; }
    };

    // One page lost with the result code `code`; `where` names the file or folder for the log.
    void add(int code, const QString& where, int page = 0);

    // Pages lost since the last take, and the result code of the last failure (0 when none).
    int take(int* lastError = nullptr);
    // The pages lost since the last take, in the order they were lost.
    std::vector<Lost> takePages();

private:
    std::mutex mutex_;
    std::vector<Lost> lost_;
};
