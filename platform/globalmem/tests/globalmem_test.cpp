#include "globalmem.h"

#include <gtest/gtest.h>

namespace gmem = vl::gmem;

TEST(GlobalMem, ZeroInitBlockKeepsItsSizeAndCountsLocks) {
    gmem::Handle h = gmem::alloc(100, gmem::ZeroInit);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(gmem::size(h), 100u);
    auto* bytes = static_cast<unsigned char*>(gmem::lock(h));
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bytes) % 16, 0u);
    EXPECT_NE(gmem::lock(h), nullptr);
    EXPECT_EQ(gmem::lockCount(h), 2u);
    EXPECT_TRUE(gmem::unlock(h));
    EXPECT_TRUE(gmem::unlock(h));
    EXPECT_FALSE(gmem::unlock(h)) << "unlocking an unlocked block is refused";
    EXPECT_TRUE(gmem::free(h));
}

TEST(GlobalMem, NullAndForeignHandlesAreRefusedWithoutBeingTouched) {
    alignas(16) unsigned char foreign[64] = {};
    for (gmem::Handle h : {static_cast<gmem::Handle>(nullptr), static_cast<gmem::Handle>(foreign)}) {
        EXPECT_FALSE(gmem::isValid(h));
        EXPECT_EQ(gmem::lock(h), nullptr);
        EXPECT_FALSE(gmem::unlock(h));
        EXPECT_EQ(gmem::size(h), 0u);
        EXPECT_FALSE(gmem::free(h));
    }
}

TEST(GlobalMem, OversizedRequestAnswersNull) {
    EXPECT_EQ(gmem::alloc(gmem::kMaxBlockSize + 1), nullptr);
}
