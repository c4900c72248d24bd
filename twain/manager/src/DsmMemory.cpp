#include "DsmMemory.h"

#include "globalmem.h"
#include "twaindsm.h"

namespace vl::dsm {

namespace {

// Not zero-filled: a source writes what it hands over (the protocol promises a source no zeroed
// memory, and the manager most applications load is not ours), and a page's transfer block, which
// the source fills whole, would otherwise be written twice.
extern "C" TW_HANDLE memAllocate(TW_UINT32 size) {
    return gmem::alloc(size);
}

extern "C" void memFree(TW_HANDLE handle) {
    gmem::free(handle);
}

extern "C" TW_MEMREF memLock(TW_HANDLE handle) {
    return gmem::lock(handle);
}

extern "C" void memUnlock(TW_HANDLE handle) {
    gmem::unlock(handle);
}

} // namespace

TW_ENTRYPOINT entryPointRecord() {
    TW_ENTRYPOINT record{};
    record.Size = sizeof(TW_ENTRYPOINT);
    record.DSM_Entry = &DSM_Entry;
    record.DSM_MemAllocate = &memAllocate;
    record.DSM_MemFree = &memFree;
    record.DSM_MemLock = &memLock;
    record.DSM_MemUnlock = &memUnlock;
    return record;
}

} // namespace vl::dsm
