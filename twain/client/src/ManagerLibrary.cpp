/*
 * Decides which manager library to use, loads it and looks up its entry point. A path from the
 * environment wins; otherwise the folder is taken from the file this code was loaded from.
 */
#include "ManagerLibrary.h"

#include "twaindsm.h"

#include <cstdlib>

#include <dlfcn.h>

namespace vl::twain {

namespace {

std::string folderOfThisLibrary() {
    Dl_info info{};
    // The address of a function in this library makes dladdr report this library's file, not the
    // program's.
    if (::dladdr(reinterpret_cast<void*>(&managerLibraryPath), &info) == 0 || !info.dli_fname) return ".";
    const std::string file = info.dli_fname;
    const auto slash = file.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : file.substr(0, slash);
}

} // namespace

std::string managerLibraryPath() {
    const char* configured = std::getenv(kManagerLibraryVariable);
    if (configured && *configured) return configured;
    return folderOfThisLibrary() + "/" + kTwainDsmLibraryName;
}

bool LoadedLibrary::loadManager() {
    VLDll dll = nullptr;
    if (VLBase_CreateDll(managerLibraryPath().c_str(), &dll) != VL_OK) return false;
    void* address = nullptr;
    if (VLBase_GetDllProcAddress(dll, "DSM_Entry", &address) != VL_OK || !address) {
        VLBase_DestroyDll(dll);
        return false;
    }
    // Stored only once both steps succeeded, so the destructor never unloads a library already
    // released above.
    dll_ = dll;
    entry_ = reinterpret_cast<DSMENTRYPROC>(address);
    return true;
}

} // namespace vl::twain
