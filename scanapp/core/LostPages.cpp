/*
 * Gathers lost pages under a mutex and hands the whole list over in one swap, so no page is
 * reported twice or dropped between takes.
 */
#include "LostPages.h"

#include "shared/ConfigAccess.h"

#include "VLBase.h"

#include <utility>

void LostPages::add(int code, const QString& where, int page) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The lock ends with this block, so logging does not hold up other threads.
        lost_.push_back({page, code});
    }
    VLBase_WriteInfo(VLBASE_INFOTYPE_ERROR, "scanned page %d lost, result %d: %s", page, code,
                     toLocal8BitString(where).c_str());
}

int LostPages::take(int* lastError) {
    const std::vector<Lost> lost = takePages();
    if (lastError) *lastError = lost.empty() ? 0 : lost.back().code;
    return static_cast<int>(lost.size());
}

std::vector<LostPages::Lost> LostPages::takePages() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Lost> lost;
    lost.swap(lost_);
    return lost;
}
