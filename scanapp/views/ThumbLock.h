#pragma once

#include <VLBase.h>

// Holds a VLBase lock for one scope.
class ThumbLockGuard {
public:
    explicit ThumbLockGuard(VLLock lock) : lock_(lock) { VLBase_EnterLock(lock_); }
    ~ThumbLockGuard() { VLBase_LeaveLock(lock_); }
    ThumbLockGuard(const ThumbLockGuard&) = delete;
    ThumbLockGuard& operator=(const ThumbLockGuard&) = delete;

private:
    VLLock lock_;
};
