// The journal of calls the tests read (vlsane_test_journal): one line per call, the most recent
// lines kept.
#ifndef VLSANE_JOURNAL_H
#define VLSANE_JOURNAL_H

#include <mutex>
#include <string>
#include <vector>

namespace vlsane {

class Journal {
public:
    // Adds a line; line breaks in it are written as \r and \n, so a call stays one line.
    void record(const std::string& line);
    std::string text(); // every kept line, each ended by a line break
    void clear();

private:
    // Its own lock: calls are recorded with the model locked or not.
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

} // namespace vlsane

#endif
