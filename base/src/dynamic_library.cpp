// Libraries loaded at run time and their exports, found by name.
#include "service_support.h"

#include <cstdint>
#include <dlfcn.h>

struct VLDllRecord {
    void* module;
};

namespace {

// Values below this stand for export ordinals on the original platform; they are no names and are
// never read.
constexpr uintptr_t kLowestNameAddress = 65536;

} // namespace

using vl::guardedExport;

extern "C" VLBASE_API int VLBase_CreateDll(const char* path, VLDll* dll) {
    if (!path || !dll) return VL_INVALID_ARG;
    return guardedExport([&]() -> int {
        // A library's own dependencies are found through its RUNPATH ($ORIGIN), its folder first.
        void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            const char* reason = dlerror();
            VLBase_WriteInfo(VLBASE_INFOTYPE_ERROR, "VLBase_CreateDll: dlopen fail, %s %s", path,
                             reason ? reason : "");
            return VL_LIBRARY_LOAD_FAILED;
        }
        VLDllRecord* record = new (std::nothrow) VLDllRecord{module};
        if (!record) {
            dlclose(module);
            return VL_OUT_OF_MEMORY;
        }
        *dll = record;
        return VL_OK;
    });
}

extern "C" VLBASE_API int VLBase_DestroyDll(VLDll dll) {
    if (!dll) return VL_INVALID_ARG;
    if (dll->module) dlclose(dll->module);
    delete dll;
    return VL_OK;
}

extern "C" VLBASE_API int VLBase_GetDllProcAddress(VLDll dll, const char* name, void** proc) {
    if (!dll || !name || !proc) return VL_INVALID_ARG;
    *proc = nullptr;
    if (reinterpret_cast<uintptr_t>(name) < kLowestNameAddress || !dll->module) return VL_FAILURE;
    dlerror();
    void* address = dlsym(dll->module, name);
    if (!address) return VL_FAILURE;
    *proc = address;
    return VL_OK;
}
