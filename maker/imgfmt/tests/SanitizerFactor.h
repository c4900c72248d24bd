// How many times more memory a process takes under the address sanitizer (its shadow memory and
// quarantine), for tests that bound a child process's peak memory.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
constexpr long kSanitizerFactor = 3;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr long kSanitizerFactor = 3;
#else
constexpr long kSanitizerFactor = 1;
#endif
#else
constexpr long kSanitizerFactor = 1;
#endif
