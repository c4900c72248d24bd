#include "globalmem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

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

// Blocks from a container's size to a scanned page's, around the size from which a block is mapped
// on its own: each holds its whole size, answers it, and a mapped one is gone from the process once
// freed (the heap would keep a freed page-sized block resident).
TEST(GlobalMem, LargeBlocksHoldTheirSizeAndGoBackToTheSystemWhenFreed) {
    const std::uint64_t huge = vl::largeblock::kHugePage;
    struct Case {
        std::uint64_t size;
        bool mapped; // the 16-byte header and the payload reach a huge page
    };
    const Case cases[] = {
        {100, false}, {huge - 17, false}, {huge - 16, true},
        {huge, true}, {huge + 1, true},   {std::uint64_t(26) << 20, true},
    };
    const long page = ::sysconf(_SC_PAGESIZE);
    for (const Case& c : cases) {
        for (unsigned flags : {unsigned(gmem::Fixed), unsigned(gmem::ZeroInit)}) {
            SCOPED_TRACE(testing::Message() << c.size << " bytes, flags " << flags);
            gmem::Handle h = gmem::alloc(c.size, flags);
            ASSERT_NE(h, nullptr);
            EXPECT_EQ(gmem::size(h), c.size);
            auto* bytes = static_cast<unsigned char*>(gmem::lock(h));
            ASSERT_NE(bytes, nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bytes) % 16, 0u);
            if (flags & gmem::ZeroInit) {
                EXPECT_TRUE(std::all_of(bytes, bytes + c.size, [](unsigned char b) { return b == 0; }));
            }
            std::memset(bytes, 0x5A, c.size); // the whole block is the caller's
            EXPECT_TRUE(gmem::unlock(h));

            auto* last = bytes + c.size - 1;
            auto* lastPage =
                reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(last) & ~std::uintptr_t(page - 1));
            EXPECT_TRUE(gmem::free(h));
            if (!c.mapped) continue;
            unsigned char resident = 0;
            EXPECT_EQ(::mincore(lastPage, 1, &resident), -1) << "the freed block is still mapped";
            EXPECT_EQ(errno, ENOMEM);
        }
    }
}
