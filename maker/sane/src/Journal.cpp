#include "Journal.h"

namespace vlsane {
namespace {

// The journal keeps the most recent lines; older ones are dropped.
constexpr size_t MaxJournalLines = 200000;

} // namespace

void Journal::record(const std::string& line) {
    std::string escaped; // one line per call, whatever the texts hold
    for (char c : line) {
        if (c == '\r')
            escaped += "\\r";
        else if (c == '\n')
            escaped += "\\n";
        else
            escaped += c;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (lines_.size() >= MaxJournalLines) lines_.erase(lines_.begin(), lines_.begin() + MaxJournalLines / 2);
    lines_.push_back(std::move(escaped));
}

std::string Journal::text() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string text;
    for (const std::string& line : lines_)
        text += line + "\n";
    return text;
}

void Journal::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
}

} // namespace vlsane
