// A library that belongs to a module and lies beside it in the program folder, loaded when it is
// first needed and then kept for the life of the process. A module keeps the libraries only one of
// its commands needs (a PDF renderer, a text recognition engine) in such a library, so that they are
// not loaded with every program that links the module.
//
// The first call of entry() from any thread loads the library, the others wait for it and share the
// result. A library that is missing, cannot be loaded or lacks its entry gives a null entry and a
// line in the log that names the file and the reason; it is not looked for again.
//
// The library is opened with the loader itself rather than through a VLBase library record: it is
// never closed, so nothing of ours is allocated for it, and an object of this class holds nothing to
// give back. Its destructor is trivial, so an instance with static storage is never torn down while a
// thread of the process still uses it (at exit), and the module holding it may be unloaded without
// leaving anything behind.
#pragma once

#include "VLBase.h"

#include <dlfcn.h>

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
    ~ModulePlugin() = default;

    // The entry's address; null when the library cannot be used.
    void* entry() {
        std::call_once(loaded_, [this] { load(); });
        return entry_;
    }

    // Where the library is looked for; its file name alone when its module's folder is unknown.
    std::string path() const { return moduleFolder() + fileName_; }

private:
    void load() {
        const std::string folder = moduleFolder();
        if (folder.empty()) {
            VLBase_WriteInfo(VLBASE_INFOTYPE_ERROR, "%s: the folder of its module is unknown", fileName_);
            return;
        }
        const std::string path = folder + fileName_;
        // Its own dependencies are found through its RUNPATH ($ORIGIN), its folder first.
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char* reason = dlerror();
            VLBase_WriteInfo(VLBASE_INFOTYPE_ERROR, "%s cannot be loaded: %s", path.c_str(),
                             reason ? reason : "");
            return;
        }
        void* address = dlsym(library, entryName_);
        if (!address) {
            VLBase_WriteInfo(VLBASE_INFOTYPE_ERROR, "%s has no %s", path.c_str(), entryName_);
            dlclose(library);
            return;
        }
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
    void* entry_ = nullptr;
};

static_assert(std::is_trivially_destructible_v<ModulePlugin>,
              "a module's plugin is used by threads that may outlive the static objects' destruction");

} // namespace vl
