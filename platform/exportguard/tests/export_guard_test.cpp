// The guard that keeps exceptions inside C exports: which result code each kind of exception answers.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "vl_export_guard.h"

namespace {

struct CodedError : std::runtime_error {
    explicit CodedError(int code) : std::runtime_error("coded"), code_(code) {}
    int code() const { return code_; }
    int code_;
};

struct OtherCodedError {
    int code() const { return 77; }
};

struct Case {
    std::string name;
    std::function<int()> body;
    int expected;
};

TEST(ExportGuard, MapsEachExceptionToItsResultCode) {
    const Case cases[] = {
        {"a body that returns answers its own value", [] { return 5; }, 5},
        {"a coded error answers its code", []() -> int { throw CodedError(0x2001); }, 0x2001},
        {"the second listed coded error answers its code", []() -> int { throw OtherCodedError(); }, 77},
        {"exhausted memory answers the out-of-memory code", []() -> int { throw std::bad_alloc(); }, 20},
        {"another exception answers the failure code", []() -> int { throw std::logic_error("x"); }, 10},
        {"a thrown non-exception answers the failure code", []() -> int { throw 3; }, 10},
    };
    for (const Case& c : cases) {
        const int answer = vl::guardedExport<CodedError, OtherCodedError>(c.body, 10, 20);
        EXPECT_EQ(answer, c.expected) << c.name;
    }
}

TEST(ExportGuard, DefaultsAndUnlistedCodedErrors) {
    // Without listed error types a coded error is just another failure.
    EXPECT_EQ(vl::guardedExport([]() -> int { throw CodedError(9); }), 1);
    EXPECT_EQ(vl::guardedExport([]() -> int { throw std::bad_alloc(); }), 2);
    EXPECT_EQ(vl::guardedExport([]() -> int { throw std::runtime_error("x"); }, 42), 42);
    // A derived exception of a listed type answers its code too.
    struct Derived : CodedError {
        Derived() : CodedError(31) {}
    };
    EXPECT_EQ(vl::guardedExport<CodedError>([]() -> int { throw Derived(); }), 31);
}

} // namespace
