// The module side of a data source: DS_Entry routes every call either to the open instance that
// serves the calling application (one per application, found by the Id of its identity) or, for an
// application without one, answers identity, open, close, status and entry-point calls itself. It
// keeps the module status for DAT_STATUS and the manager's entry for notifications, and turns every
// exception into a TWAIN result: none leaves DS_Entry.
#pragma once

#include "twpp/source.h"
#include "twpp/types.h"

#include <cstddef>
#include <memory>
#include <string>

namespace Twpp {

// How the routing makes instances of the source class and what identity it answers without one.
struct SourceClass {
    std::unique_ptr<SourceBase> (*create)();
    const Identity& (*identity)();
};

// Body of DS_Entry.
TW_UINT16 routeDsEntry(const SourceClass& source, TW_IDENTITY* origin, TW_UINT32 dataGroup, TW_UINT16 dat,
                       TW_UINT16 msg, TW_MEMREF data) noexcept;

// Status of the most recent DS_Entry call, whatever its origin ({Bummer, 0} before the first).
Status moduleStatus() noexcept;
// The manager's entry handed over with DAT_ENTRYPOINT (or found by the module itself in 32-bit
// builds); null when none is known. Forgotten when the last instance closes.
DSMENTRYPROC dsmEntry() noexcept;
std::size_t openInstanceCount() noexcept;
// Whether an instance of any application is enabled or transferring (states 5 to 7).
bool anyInstanceEnabled() noexcept;
// Returns the module to its state at load: instances destroyed, status {Bummer, 0}, no manager entry,
// default memory entries, guard clear.
void resetSourceModule() noexcept;
// Full path of the shared object (or program) that holds the framework; empty when unknown.
std::string modulePath();
// The manager a 32-bit data source loads itself when no manager handed its entry over: the
// manager's library in the program folder, the parent of the data source's own folder
// ("<program folder>/twain/x.ds" -> "<program folder>/libtwaindsm.so"); empty when the path has no
// parent folder.
std::string managerLibraryPath(const std::string& dataSourcePath);

// Base of a data source class: SourceFromThis<MySource, 0>. MySource provides
// `static const Twpp::Identity& defaultIdentity();`, the identity answered without an instance (its
// Id is 0), and overrides the operations it implements.
template <class Derived, int Variant = 0>
class SourceFromThis : public SourceBase {
    static_assert(Variant == 0, "0 is the only variant");

public:
    static TW_UINT16 entry(TW_IDENTITY* origin, TW_UINT32 dataGroup, TW_UINT16 dat, TW_UINT16 msg,
                           TW_MEMREF data) noexcept {
        static const SourceClass source{&create, &Derived::defaultIdentity};
        return routeDsEntry(source, origin, dataGroup, dat, msg, data);
    }

private:
    static std::unique_ptr<SourceBase> create() { return std::make_unique<Derived>(); }
};

} // namespace Twpp

// Defines the data source's one export, DS_Entry, for the source class.
#define TWPP_DS_ENTRY(SourceClassName)                                                                       \
    extern "C" __attribute__((visibility("default"))) TW_UINT16 DS_Entry(                                    \
        TW_IDENTITY* origin, TW_UINT32 dataGroup, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {            \
        return SourceClassName::entry(origin, dataGroup, dat, msg, data);                                    \
    }
