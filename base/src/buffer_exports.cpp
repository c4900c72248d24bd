// C exports of byte buffers.
#include "VLBase.h"

#include "vl_export_guard.h"

#include <cstdlib>
#include <cstring>
#include <memory>

using vl::guardedExport;

// Hands byte buffers to C callers as handles to a heap record of pointer, size and ownership flag.
// Creating from a size or from data, and cloning, go through createOwned, which allocates the
// bytes, while wrapping a caller's pointer stores it uncopied. Each handle is destroyed once, and
// pointers obtained to owned bytes end with it.
struct VLBufferRecord {
    void* data;
    uint32_t size;
    int ownsData; // 1 when the bytes were allocated here with malloc and are freed with the buffer
};

namespace {

struct FreeBytes {
    void operator()(void* p) const { std::free(p); }
};
using OwnedBytes = std::unique_ptr<void, FreeBytes>;

// Hands out a buffer that owns size bytes, filled from source when it is not null.
int createOwned(const void* source, uint32_t size, VLBuffer* out) {
    // Frees the bytes if creating the record throws, so release() must come after the record holds
    // the pointer.
    OwnedBytes bytes(std::malloc(size));
    if (!bytes) return VL_OUT_OF_MEMORY;
    if (source) std::memcpy(bytes.get(), source, size);
    *out = new VLBufferRecord{bytes.get(), size, 1};
    bytes.release();
    return VL_OK;
}

} // namespace

extern "C" {

// The new bytes are uninitialised, as there is no source to copy.
VLBASE_API int VLBase_CreateBuffer(uint32_t size, VLBuffer* out) {
    if (size == 0 || !out) return VL_INVALID_ARG;
    return guardedExport([&] { return createOwned(nullptr, size, out); });
}

VLBASE_API int VLBase_CreateBufferFromData(const void* data, uint32_t size, VLBuffer* out) {
    if (!data || size == 0 || !out) return VL_INVALID_ARG;
    return guardedExport([&] { return createOwned(data, size, out); });
}

// The caller's memory must stay valid while the buffer is used; destroying the buffer frees only
// the record.
VLBASE_API int VLBase_CreateBufferWithData(void* data, uint32_t size, VLBuffer* out) {
    if (!data || size == 0 || !out) return VL_INVALID_ARG;
    return guardedExport([&] {
        *out = new VLBufferRecord{data, size, 0};
        return VL_OK;
    });
}

// The clone owns its bytes even when src merely wraps a caller's, so either can be destroyed
// first.
VLBASE_API int VLBase_CloneBuffer(VLBuffer src, VLBuffer* out) {
    if (!src || !out) return VL_INVALID_ARG;
    return guardedExport([&] { return createOwned(src->data, src->size, out); });
}

VLBASE_API int VLBase_DestroyBuffer(VLBuffer buffer) {
    if (!buffer) return VL_INVALID_ARG;
    if (buffer->ownsData) std::free(buffer->data);
    delete buffer;
    return VL_OK;
}

VLBASE_API int VLBase_GetBufferData(VLBuffer buffer, void** out) {
    if (!buffer || !out) return VL_INVALID_ARG;
    *out = buffer->data;
    return VL_OK;
}

VLBASE_API int VLBase_GetBufferSize(VLBuffer buffer, uint32_t* out) {
    if (!buffer || !out) return VL_INVALID_ARG;
    *out = buffer->size;
    return VL_OK;
}

} // extern "C"
