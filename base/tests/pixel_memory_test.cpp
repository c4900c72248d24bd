// Pixel memory of freed images: a bounded cache keeps a few pages' worth for the next images of the
// same size, no more than is still in use (one block once nothing is), and gives the rest back to
// the system. Measured as the process's resident memory, in an
// executable of its own so that no other test's images sit in the cache.
#include "VLBase.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

#include <vector>

namespace {

constexpr long kMb = 1024 * 1024;
constexpr long kCacheMb = 256; // what the cache may hold
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif
// The allocator's rounding and the test's own, and under the address sanitizer the shadow of the
// memory written (an eighth of it), which stays mapped.
constexpr long kSlackMb = 24 + (kAddressSanitizer ? 300 / 8 : 0);

long residentMb() {
    long pages = 0, resident = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return -1;
    const int read = std::fscanf(statm, "%ld %ld", &pages, &resident);
    std::fclose(statm);
    return read == 2 ? resident * ::sysconf(_SC_PAGESIZE) / kMb : -1;
}

// An RGB image (heap pixels) or a BGR one (a bitmap section) of about megabytes, every byte written.
VLImage makeImage(uint32_t type, long megabytes, uint32_t extraRows = 0) {
    const uint32_t width = 4096;
    const uint32_t height = uint32_t(megabytes * kMb / (width * 3)) + extraRows;
    VLImage image = nullptr;
    EXPECT_EQ(VLBase_CreateImage(width, height, type, 1, &image), 0);
    return image;
}

TEST(PixelMemory, AFreedImageLargerThanTheCacheGoesBackAtOnce) {
    const long before = residentMb();
    VLImage image = makeImage(4, kCacheMb + 40);
    ASSERT_NE(image, nullptr);
    EXPECT_GE(residentMb(), before + kCacheMb);
    VLBase_DestroyImage(image);
    EXPECT_LE(residentMb(), before + kSlackMb);
}

TEST(PixelMemory, FreedImagesAreKeptUpToTheCacheAndTheRestGoesBack) {
    const long before = residentMb();
    // Six pages of 100 MB, each of its own size so none reuses another's memory, both kinds of
    // pixel memory.
    for (uint32_t i = 0; i < 6; ++i) {
        VLImage image = makeImage(i % 2 ? 3 : 4, 100, i);
        ASSERT_NE(image, nullptr);
        VLBase_DestroyImage(image);
    }
    const long after = residentMb();
    EXPECT_LE(after, before + kCacheMb + kSlackMb);
}

TEST(PixelMemory, AKeptBlockServesTheNextImageOfItsSize) {
    VLImage first = makeImage(4, 64);
    ASSERT_NE(first, nullptr);
    uint8_t* firstPixels = nullptr;
    VLBase_GetImageData(first, &firstPixels);
    VLBase_DestroyImage(first);
    const long between = residentMb();
    VLImage second = makeImage(4, 64);
    ASSERT_NE(second, nullptr);
    uint8_t* secondPixels = nullptr;
    VLBase_GetImageData(second, &secondPixels);
    EXPECT_EQ(secondPixels, firstPixels);
    EXPECT_LE(residentMb(), between + kSlackMb);
    VLBase_DestroyImage(second);
}

// While pages come and go (a scan), freed blocks are kept for the pages that follow; once the pages
// in use are gone (the scan has ended), the cache keeps one block and gives the rest back.
TEST(PixelMemory, TheCacheFollowsThePagesInUseAndKeepsOneBlockOnceTheyAreGone) {
    const long before = residentMb();
    std::vector<VLImage> pages;
    for (uint32_t i = 0; i < 4; ++i) { // four pages of 50 MB in use, two sizes
        pages.push_back(makeImage(i % 2 ? 3 : 4, 50, i % 2));
        ASSERT_NE(pages.back(), nullptr);
    }
    // Two pages go while two are still in use: both blocks serve the next two pages.
    std::vector<uint8_t*> freed(2);
    for (size_t i = 0; i < 2; ++i) {
        VLBase_GetImageData(pages[i], &freed[i]);
        VLBase_DestroyImage(pages[i]);
    }
    for (size_t i = 0; i < 2; ++i) {
        pages[i] = makeImage(i % 2 ? 3 : 4, 50, uint32_t(i % 2));
        uint8_t* pixels = nullptr;
        VLBase_GetImageData(pages[i], &pixels);
        EXPECT_EQ(pixels, freed[i]) << "page " << i;
    }
    EXPECT_GE(residentMb(), before + 4 * 50 - kSlackMb);
    // The run ends: every page goes; the last one's block stays for the next run.
    uint8_t* last = nullptr;
    VLBase_GetImageData(pages[3], &last);
    for (VLImage page : pages)
        VLBase_DestroyImage(page);
    EXPECT_LE(residentMb(), before + 50 + kSlackMb);
    VLImage next = makeImage(3, 50, 1);
    ASSERT_NE(next, nullptr);
    uint8_t* nextPixels = nullptr;
    VLBase_GetImageData(next, &nextPixels);
    EXPECT_EQ(nextPixels, last);
    VLBase_DestroyImage(next);
}

} // namespace
