// The statuses configured for the next calls of an operation, from the configuration's "statuses"
// and vlsane_test_set_status: each answers one call, in the order they were given.
#ifndef VLSANE_STATUSES_H
#define VLSANE_STATUSES_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vlsane {

class Statuses {
public:
    // Replaces every queued status by the configured ones.
    void reset(const std::map<std::string, std::vector<int32_t>>& configured);
    void add(const std::string& operation, int32_t status, int count);
    // The status for the next call of an operation: one queued for "operation/detail" first, then
    // one queued for the operation; none when neither is.
    // Cheap while none is queued: it is asked for every chunk of every page.
    std::optional<int32_t> take(const std::string& operation, const std::string& detail = "");

private:
    std::mutex mutex_;
    std::map<std::string, std::deque<int32_t>> queued_;
    std::atomic<size_t> count_{0}; // statuses in queued_, changed under mutex_
};

} // namespace vlsane

#endif
