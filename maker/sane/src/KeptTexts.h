// Texts handed to callbacks as event data that must outlive the call that fired them.
#ifndef VLSANE_KEPT_TEXTS_H
#define VLSANE_KEPT_TEXTS_H

#include <deque>
#include <mutex>
#include <string>

namespace vlsane {

class KeptTexts {
public:
    // A copy of `text` that stays valid until clear().
    const char* keep(const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex_);
        texts_.push_back(text);
        return texts_.back().c_str();
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        texts_.clear();
    }

private:
    std::mutex mutex_;
    std::deque<std::string> texts_; // a deque: adding a text moves none of the others
};

} // namespace vlsane

#endif
