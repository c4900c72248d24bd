#include "DsmMemory.h"

#include "globalmem.h"
#include "twaindsm.h"

namespace vl::dsm {

namespace {

// Zero-filled, as the managers sources are written for hand out their memory: a source of another
// maker may hand over a container or a string it did not write whole. Our own data source writes
// every byte it hands over, and asks for no more zeroing than this.
extern "C" TW_HANDLE memAllocate(TW_UINT32 size) {
    return gmem::alloc(size, gmem::ZeroInit);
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
