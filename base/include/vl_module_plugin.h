// A library that belongs to a module and lies beside it in the program folder, loaded when it is
// first needed and then kept for the life of the process. A module keeps the libraries only one of
// its commands needs (a PDF renderer, a text recognition engine) in such a library, so that they are
// not loaded with every program that links the module.
//
// The first call of entry() from any thread loads the library, the others wait for it and share the
// result. A library that is missing, cannot be loaded or lacks its entry gives a null entry and a
// line in the log that names the file and the reason; it is not looked for again.
#pragma once

#include "VLBase.h"

#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

namespace vl {

class ModulePlugin {
public:
    // fileName: the library's file name; anchor: the address of a function of the module it lies
    // beside that no other module can stand in for (not an export, whose address may be another
    // module's of the same name); entryName: the export the module calls it through.
    ModulePlugin(const char* fileName, const void* anchor, const char* entryName)
        : fileName_(fileName), anchor_(anchor), entryName_(entryName) {}
    ModulePlugin(const ModulePlugin&) = delete;
    ModulePlugin& operator=(const ModulePlugin&) = delete;
    // The library stays loaded: a thread of the process may still be running its code at the end.
    // For the same reason nothing of the object is torn down at exit (its destructor is trivial).
    ~ModulePlugin() = default;

    // The entry's address; null when the library cannot be used.
    void* entry() {
        std::call_once(loaded_, [this] { load(); });
        return entry_;
    }

    // Where the library is looked for (known after the first entry(); its file name before).
    std::string path() const { return path_ ? *path_ : std::string(fileName_); }

private:
    void load() {
        const std::string folder = moduleFolder();
        if (folder.empty()) {
            VLBase_WriteInfo(VLBASE_INFOTYPE_ERROR, "%s: the folder of its module is unknown", fileName_);
            return;
        }
        path_ = new std::string(folder + fileName_);
        VLDll library = nullptr;
        // VLBase_CreateDll logs why the library cannot be loaded.
        if (VLBase_CreateDll(path_->c_str(), &library) != VL_OK || !library) return;
        void* address = nullptr;
        if (VLBase_GetDllProcAddress(library, entryName_, &address) != VL_OK || !address) {
            VLBase_WriteInfo(VLBASE_INFOTYPE_ERROR, "%s has no %s", path_->c_str(), entryName_);
            VLBase_DestroyDll(library);
            return;
        }
        library_ = library; // kept, and reachable, for the life of the process
        entry_ = address;
    }

    // The folder of the module holding the anchor, with its final '/'; empty when unknown.
    std::string moduleFolder() const {
        for (unsigned int length = 4096; length <= (1u << 20); length *= 4) {
            std::vector<char> buffer(length);
            if (VLBase_GetModuleName(anchor_, buffer.data(), length) != VL_OK) continue;
            const std::string module(buffer.data());
            const size_t slash = module.rfind('/');
            return slash == std::string::npos ? std::string() : module.substr(0, slash + 1);
        }
        return {};
    }

    const char* fileName_;
    const void* anchor_;
    const char* entryName_;
    std::once_flag loaded_;
    // Made once under the once flag and kept, reachable, for the life of the process.
    const std::string* path_ = nullptr;
    VLDll library_ = nullptr;
    void* entry_ = nullptr;
};

static_assert(std::is_trivially_destructible_v<ModulePlugin>,
              "a module's plugin is used by threads that may outlive the static objects' destruction");

} // namespace vl
