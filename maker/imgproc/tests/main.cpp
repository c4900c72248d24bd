// Test main: the recognition engine's worker threads spin while they wait, which on a machine shared
// by tests running in parallel turns a second of recognition into minutes. The tests run it on one
// thread; the setting must be in place before the process starts, so the program starts itself again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

int main(int argc, char** argv) {
    if (!std::getenv("OMP_THREAD_LIMIT")) {
        ::setenv("OMP_THREAD_LIMIT", "1", 1);
        ::execv("/proc/self/exe", argv);
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
