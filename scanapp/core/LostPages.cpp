#include "LostPages.h"

#include "shared/ConfigAccess.h"

#include "VLBase.h"

void LostPages::add(int code, const QString& where) {
    count_.fetch_add(1, std::memory_order_relaxed);
    lastError_.store(code, std::memory_order_relaxed);
    VLBase_WriteInfo(VLBASE_INFOTYPE_ERROR, "scanned page lost, result %d: %s", code,
                     toLocal8BitString(where).c_str());
}

int LostPages::take(int* lastError) {
    const int lost = count_.exchange(0, std::memory_order_relaxed);
    const int code = lastError_.exchange(0, std::memory_order_relaxed);
    if (lastError) *lastError = lost ? code : 0;
    return lost;
}
