/*
 * Queues statuses by operation name and hands them out one per call, oldest first. The queues and
 * their total change under one mutex; take() reads the total without it and answers nothing at
 * zero.
 */
#include "Statuses.h"

namespace vlsane {

void Statuses::reset(const std::map<std::string, std::vector<int32_t>>& configured) {
    std::lock_guard<std::mutex> lock(mutex_);
    queued_.clear();
    size_t count = 0;
    for (const auto& [operation, list] : configured) {
        queued_[operation].assign(list.begin(), list.end());
        count += list.size();
    }
    count_ = count;
}

void Statuses::add(const std::string& operation, int32_t status, int count) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (int i = 0; i < count; ++i)
        queued_[operation].push_back(status);
    // A negative count queues nothing; cast to size_t it would wrap the total.
    if (count > 0) count_ += static_cast<size_t>(count);
}

std::optional<int32_t> Statuses::take(const std::string& operation, const std::string& detail) {
    if (count_.load() == 0) return std::nullopt;
    std::lock_guard<std::mutex> lock(mutex_);
    // take("read", "2") tries "read/2", then "read"; without a detail the first key is empty and
    // skipped.
    for (const std::string& key : {detail.empty() ? std::string() : operation + "/" + detail, operation}) {
        if (key.empty()) continue;
        auto found = queued_.find(key);
        if (found == queued_.end() || found->second.empty()) continue;
        const int32_t status = found->second.front();
        found->second.pop_front();
        --count_;
        return status;
    }
    return std::nullopt;
}

} // namespace vlsane
