// The spare large block this library offers the process: the DIB of one page, freed once the page
// is made, waits for the next page's DIB of the same size instead of being mapped anew, reads zero
// again when asked so, and goes back to the system when dropped.
#include "globalmem.h"
#include <file_flags.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

namespace gmem = vl::gmem;

namespace {

// An A4 colour page at 300 dpi, as the manager allocates it for the source.
constexpr std::uint64_t kPage = 26099574;

gmem::Handle dirtyBlock(std::uint64_t size) {
    gmem::Handle block = gmem::alloc(size, gmem::ZeroInit);
    if (!block) return nullptr;
    std::memset(gmem::lock(block), 0xA5, size);
    gmem::unlock(block);
    return block;
}

bool allZero(gmem::Handle block, std::uint64_t size) {
    const auto* bytes = static_cast<const unsigned char*>(gmem::lock(block));
    const bool zero = std::all_of(bytes, bytes + size, [](unsigned char b) { return b == 0; });
    gmem::unlock(block);
    return zero;
}

TEST(SpareBlock, AFreedPageWaitsForTheNextOfItsSizeAndGoesWhenDropped) {
    gmem::dropSpare();
    gmem::Handle first = dirtyBlock(kPage);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(gmem::free(first));
    EXPECT_TRUE(vl::testing::isMapped(first)) << "the freed page is kept for the next";
    EXPECT_FALSE(gmem::isValid(first)) << "a kept block is no live handle";
    EXPECT_FALSE(gmem::free(first)) << "nor can it be freed twice";

    gmem::Handle second = gmem::alloc(kPage, gmem::ZeroInit);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second, first) << "the next page of that size takes the kept block";
    EXPECT_EQ(gmem::size(second), kPage);
    EXPECT_EQ(gmem::lockCount(second), 0u);
    EXPECT_TRUE(allZero(second, kPage)) << "zero-filled as asked, though it was written before";
    std::memset(gmem::lock(second), 0x5A, kPage);
    gmem::unlock(second);
    EXPECT_TRUE(gmem::free(second));

    // A page of another size does not take it; the kept one goes back then.
    gmem::Handle other = gmem::alloc(kPage / 2, gmem::ZeroInit);
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(allZero(other, kPage / 2));
    EXPECT_TRUE(gmem::free(other));

    gmem::dropSpare();
    EXPECT_FALSE(vl::testing::isMapped(other)) << "the spare goes back to the system when dropped";
    gmem::dropSpare(); // nothing kept: nothing to do
}

} // namespace
