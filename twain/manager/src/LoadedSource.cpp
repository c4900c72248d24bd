/*
 * Loads a source library, finds its DS_Entry and asks for its identity. The object then owns the
 * library handle, which its destructor closes.
 */
#include "LoadedSource.h"

#include <dlfcn.h>

namespace vl::dsm {

LoadedSource::LoadedSource(std::string path, void* library, DSENTRYPROC entry)
    : path_(std::move(path)), library_(library), entry_(entry) {}

LoadedSource::~LoadedSource() {
    if (library_) ::dlclose(library_);
}

std::shared_ptr<LoadedSource> LoadedSource::load(const std::string& path, TW_UINT32 id) {
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
    auto entry = reinterpret_cast<DSENTRYPROC>(::dlsym(library, "DS_Entry"));
    if (!entry) {
        ::dlclose(library);
        return nullptr;
    }
    // From here the object owns the handle, so a refused identity below unloads the library
    // through the destructor, with no dlclose here.
    std::shared_ptr<LoadedSource> source(new LoadedSource(path, library, entry));
    // DG_CONTROL / DAT_IDENTITY / MSG_GET without an application: the source keeps the Id given.
    source->identity_.Id = id;
    if (source->call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GET, &source->identity_) != TWRC_SUCCESS)
        return nullptr;
    source->identity_.Id = id;
    return source;
}

} // namespace vl::dsm
