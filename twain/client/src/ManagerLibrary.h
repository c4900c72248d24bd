// Finds and loads the Data Source Manager library.
#pragma once

#include "VLBase.h"
#include "twain_protocol.h"

#include <string>

namespace vl::twain {

// Environment variable naming the manager library in place of the one beside this library.
constexpr const char* kManagerLibraryVariable = "VL_TWAIN_DSM_LIBRARY";

// $VL_TWAIN_DSM_LIBRARY when set and not empty, else libtwaindsm.so in this library's folder.
std::string managerLibraryPath();

// Owns a loaded library.
class LoadedLibrary {
public:
    LoadedLibrary() = default;
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;
    ~LoadedLibrary() {
        if (dll_) VLBase_DestroyDll(dll_);
    }

    // Loads the manager and binds DSM_Entry by name; false (nothing kept) when either fails.
    bool loadManager();
    DSMENTRYPROC entry() const { return entry_; }
    VLDll release() {
        VLDll dll = dll_;
        dll_ = nullptr;
        return dll;
    }

private:
    VLDll dll_ = nullptr;
    DSMENTRYPROC entry_ = nullptr;
};

} // namespace vl::twain
