// One data source library (*.ds) loaded by the manager, with the identity it answered.
#pragma once

#include "twain_protocol.h"

#include <memory>
#include <string>

namespace vl::dsm {

class LoadedSource {
public:
    // Loads the library, binds DS_Entry and asks the source for its identity; null when the file is
    // no loadable data source (wrong word size, no DS_Entry, identity refused). The identity's Id
    // becomes `id`, whatever the source wrote there.
    static std::shared_ptr<LoadedSource> load(const std::string& path, TW_UINT32 id);

    ~LoadedSource();
    LoadedSource(const LoadedSource&) = delete;
    LoadedSource& operator=(const LoadedSource&) = delete;

    const std::string& path() const { return path_; }
    const TW_IDENTITY& identity() const { return identity_; }
    TW_UINT32 id() const { return identity_.Id; }

    TW_UINT16 call(TW_IDENTITY* origin, TW_UINT32 dataGroup, TW_UINT16 dat, TW_UINT16 msg,
                   TW_MEMREF data) const {
        return entry_(origin, dataGroup, dat, msg, data);
    }

private:
    LoadedSource(std::string path, void* library, DSENTRYPROC entry);

    std::string path_;
    void* library_;
    DSENTRYPROC entry_;
    TW_IDENTITY identity_{};
};

} // namespace vl::dsm
