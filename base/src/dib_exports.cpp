// C exports that make images from packed DIBs in global memory blocks and from bitmap sections.
#include "ImageFromDib.h"
#include "vl_export_guard.h"

#include "globalmem.h"

namespace {

// Holds a lock on a global memory block for the length of a call.
class BlockLock {
public:
    // Null bytes_ record a failed lock; handle_ is kept because unlocking takes the handle, not
    // the pointer.
    explicit BlockLock(void* handle)
        : handle_(handle), bytes_(static_cast<const uint8_t*>(vl::gmem::lock(handle))) {}
    ~BlockLock() {
        if (bytes_) vl::gmem::unlock(handle_);
    }
    // A copy would unlock the same block a second time when destroyed.
    BlockLock(const BlockLock&) = delete;
    BlockLock& operator=(const BlockLock&) = delete;

    const uint8_t* bytes() const { return bytes_; }

private:
    void* handle_;
    const uint8_t* bytes_;
};

} // namespace

extern "C" {

VLBASE_API int VLBase_CreateImageFromDIB(void* dib, const VLImageRoi* roi, uint32_t type, uint32_t origin,
                                         VLImage* out) {
    if (!dib || !out) return VL_INVALID_ARG;
    return vl::guardedExport([&] {
        // The size travels with the pointer into decodePackedDib(), since the pointer alone does
        // not tell how long the block is.
        const uint64_t size = vl::gmem::size(dib);
        // Held until the lambda returns, so the bytes stay locked through decoding and image
        // creation, and early returns unlock them too.
        BlockLock lock(dib);
        if (!lock.bytes()) return int(VL_FAILURE);
        vl::DecodedPicture picture;
        int result = vl::decodePackedDib(lock.bytes(), size, picture);
        if (result != VL_OK) return result;
        vl::ImagePtr image;
        result = vl::createImageFromPicture(picture, roi, type, origin, image);
        if (result == VL_OK) *out = image.release();
        return result;
    });
}

VLBASE_API int VLBase_CreateImageFromHBITMAP(VLBitmap bitmap, const VLImageRoi* roi, uint32_t type,
                                             uint32_t origin, VLImage* out) {
    if (!bitmap || !out) return VL_INVALID_ARG;
    return vl::guardedExport([&] {
        vl::ImagePtr image;
        const int result = vl::createImageFromBitmap(*bitmap, roi, type, origin, image);
        // In both exports ownership passes to the caller only on success; on failure *out is left
        // unwritten.
        if (result == VL_OK) *out = image.release();
        return result;
    });
}

} // extern "C"
