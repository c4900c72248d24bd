// A mutex that its owner may enter again, each enter matched by a leave.
#pragma once

#include <pthread.h>

namespace vl::base {

class RecursiveLock {
public:
    // Throws std::system_error when the system cannot initialise the mutex.
    RecursiveLock();
    ~RecursiveLock();
    RecursiveLock(const RecursiveLock&) = delete;
    RecursiveLock& operator=(const RecursiveLock&) = delete;

    void enter();
    // False when the calling thread does not hold the lock.
    bool leave();

private:
    pthread_mutex_t mutex_;
};

} // namespace vl::base
