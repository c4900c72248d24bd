// The base library's DIB decoder: the input is a packed DIB in a global memory block of exactly its
// length, decoded to each pixel type, in either row order, whole and through a small region.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "VLBase.h"
#include "globalmem.h"

namespace {

// A run-length DIB of a few bytes may rightly describe a picture of hundreds of millions of pixels;
// decoding one seven times is slow, not a finding, so pictures past this size are left out.
constexpr std::uint64_t kMaxPixels = 4u << 20;

bool claimsHugePicture(const std::uint8_t* data, std::size_t size) {
    if (size < 12) return false;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::memcpy(&width, data + 4, sizeof width);
    std::memcpy(&height, data + 8, sizeof height);
    const std::uint64_t pixels =
        std::uint64_t(std::abs(std::int64_t(width))) * std::abs(std::int64_t(height));
    return pixels > kMaxPixels;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (claimsHugePicture(data, size)) return 0;
    void* block = vl::gmem::alloc(size);
    if (!block) return 0;
    if (size > 0) std::memcpy(vl::gmem::lock(block), data, size);
    if (size > 0) vl::gmem::unlock(block);

    static const std::uint32_t kTypes[] = {0,
                                           VLBASE_IMGTYPE_BINARY,
                                           VLBASE_IMGTYPE_GRAY,
                                           VLBASE_IMGTYPE_BGR,
                                           VLBASE_IMGTYPE_RGB,
                                           VLBASE_IMGTYPE_BGRA,
                                           VLBASE_IMGTYPE_RGBA};
    static const VLImageRoi kCorner = {1, 1, 3, 4};
    std::uint32_t step = 0;
    for (std::uint32_t type : kTypes) {
        // Each type once, the row orders and the region taken in turn.
        const std::uint32_t origin = step % 3;
        const VLImageRoi* roi = step % 2 ? &kCorner : nullptr;
        ++step;
        VLImage image = nullptr;
        if (VLBase_CreateImageFromDIB(block, roi, type, origin, &image) != VL_OK) continue;
        VLImageInfo info{};
        std::uint8_t* pixels = nullptr;
        if (VLBase_GetImageInfo(image, &info) == VL_OK && VLBase_GetImageData(image, &pixels) == VL_OK &&
            info.height > 0) {
            // Touch the first and the last byte of the pixels the image claims.
            volatile std::uint8_t first = pixels[0];
            volatile std::uint8_t last = pixels[std::uint64_t(info.widthStep) * info.height - 1];
            (void)first;
            (void)last;
        }
        VLBase_DestroyImage(image);
    }
    vl::gmem::free(block);
    return 0;
}
