// The process-wide crash hook.
#pragma once

namespace vl::base {

// Gives the calling thread an alternate signal stack once a crash function is registered, so that a
// stack overflow on it still reaches the crash handler. Cheap after the first call on a thread.
void ensureCrashStackForThisThread();

} // namespace vl::base
