#include "recursive_lock.h"

#include <system_error>

namespace vl::base {

RecursiveLock::RecursiveLock() {
    pthread_mutexattr_t attributes;
    int rc = pthread_mutexattr_init(&attributes);
    if (rc != 0) throw std::system_error(rc, std::generic_category());
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    rc = pthread_mutex_init(&mutex_, &attributes);
    pthread_mutexattr_destroy(&attributes);
    if (rc != 0) throw std::system_error(rc, std::generic_category());
}

RecursiveLock::~RecursiveLock() {
    pthread_mutex_destroy(&mutex_);
}

void RecursiveLock::enter() {
    pthread_mutex_lock(&mutex_);
}

// A recursive mutex checks its owner, so a leave by another thread is refused instead of
// corrupting the lock.
bool RecursiveLock::leave() {
    return pthread_mutex_unlock(&mutex_) == 0;
}

} // namespace vl::base
