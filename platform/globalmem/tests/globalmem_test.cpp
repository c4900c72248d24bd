#include "globalmem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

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

// A block asked for with ZeroInit reads zero even where a block written before lay (the allocator
// hands freed memory out again); one asked for without it comes as the allocator gives it, for
// callers that write it whole. Sizes from a container's to a scanned page's.
TEST(GlobalMem, ZeroInitBlocksReadZeroWhereDirtyBlocksWere) {
    for (std::uint64_t size : {std::uint64_t(100), std::uint64_t(64) << 10, std::uint64_t(26) << 20}) {
        for (int round = 0; round < 3; ++round) {
            gmem::Handle dirty = gmem::alloc(size);
            ASSERT_NE(dirty, nullptr);
            std::memset(gmem::lock(dirty), 0xA5, size);
            gmem::unlock(dirty);
            EXPECT_TRUE(gmem::free(dirty));

            gmem::Handle zeroed = gmem::alloc(size, gmem::ZeroInit);
            ASSERT_NE(zeroed, nullptr);
            const auto* bytes = static_cast<const unsigned char*>(gmem::lock(zeroed));
            EXPECT_TRUE(std::all_of(bytes, bytes + size, [](unsigned char b) { return b == 0; }))
                << size << " bytes, round " << round;
            gmem::unlock(zeroed);
            EXPECT_TRUE(gmem::free(zeroed));
        }
    }
}
