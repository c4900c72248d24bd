/*
 * Dispatches each call entering the data source, either to the open instance whose application Id
 * matches the caller or to the static handler, which answers the few operations possible without
 * one. Opening creates an instance and then runs the same path as later calls; a successful close
 * or a failed first open removes it again. Exceptions end here as condition codes, and the outcome
 * is kept as the module status. A manager entry must be known before an instance is called.
 */
#include "twpp/routing.h"

#include "twpp/memory.h"

#include <dlfcn.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

namespace Twpp {
namespace {

// 32-bit builds find the manager themselves when none handed its entry over.
constexpr bool kLoadsManagerItself = sizeof(void*) == 4;
// The manager's old and current library names of the original platform are one file here.
constexpr const char* kManagerLibrary = "libtwaindsm.so";

// State shared by all applications using this module. Instances are held by pointer, so references
// to them survive when the list grows. ownManagerLibrary is set just when the module loaded the
// manager itself.
struct ModuleState {
    std::vector<std::unique_ptr<SourceBase>> instances;
    Status status;
    std::atomic<DSMENTRYPROC> dsmEntry{nullptr};
    void* ownManagerLibrary = nullptr;
};

ModuleState& module() {
    static ModuleState state;
    return state;
}

bool isControlIdentity(TW_UINT32 dataGroup, TW_UINT16 dat) {
    return dataGroup == DG_CONTROL && dat == DAT_IDENTITY;
}

// A caller without an identity matches nothing and therefore ends up in the static handler.
SourceBase* findInstance(const TW_IDENTITY* origin) {
    if (!origin) return nullptr;
    for (const auto& instance : module().instances)
        if (instance->applicationIdentity().Id == origin->Id) return instance.get();
    return nullptr;
}

void freeOwnManagerLibrary() {
    ModuleState& state = module();
    if (!state.ownManagerLibrary) return;
    dlclose(state.ownManagerLibrary);
    state.ownManagerLibrary = nullptr;
}

// Destroys the instance, so no reference to it may be used afterwards. With the last one gone the
// manager entry is forgotten too, and a later open needs it provided anew; the memory functions
// stay in place.
void removeInstance(SourceBase* instance) {
    auto& instances = module().instances;
    auto it =
        std::find_if(instances.begin(), instances.end(), [&](const auto& p) { return p.get() == instance; });
    if (it == instances.end()) return;
    // Taken off the list before it is destroyed, so code run by the destructor no longer finds it
    // there, yet can still reach the manager.
    std::unique_ptr<SourceBase> removed = std::move(*it);
    instances.erase(it);
    removed.reset();
    if (!instances.empty()) return;
    // Cleared before the library is closed, since the entry may point into it.
    module().dsmEntry.store(nullptr);
    freeOwnManagerLibrary();
}

// The data source's own file with links resolved: a source linked into another folder still finds
// the manager of the program folder that it belongs to.
std::string realModulePath() {
    const std::string path = modulePath();
    // With a null buffer realpath allocates the result, which has to be freed here. If it fails,
    // the unresolved path is used.
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved) return path;
    std::string real = resolved;
    std::free(resolved);
    return real;
}

void* openManagerLibrary() {
    const std::string path = managerLibraryPath(realModulePath());
    if (path.empty()) return nullptr;
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

// Provides a manager entry in builds that may load the manager themselves; false when none is known.
bool ensureManagerEntry() {
    ModuleState& state = module();
    // An entry handed over by the manager takes precedence over loading one.
    if (state.dsmEntry.load()) return true;
    if (!kLoadsManagerItself) return false;
    if (!state.ownManagerLibrary) state.ownManagerLibrary = openManagerLibrary();
    if (!state.ownManagerLibrary) return false;
    // If the symbol is missing, the library stays open and the next call repeats just the lookup.
    auto entry = reinterpret_cast<DSMENTRYPROC>(dlsym(state.ownManagerLibrary, "DSM_Entry"));
    state.dsmEntry.store(entry);
    return entry != nullptr;
}

// Restores the guard of an enclosing call (null outside any) when the capability call ends.
class AppContainerGuardScope {
public:
    explicit AppContainerGuardScope(TW_HANDLE container) : m_previous(appContainerGuard()) {
        setAppContainerGuard(container);
    }
    ~AppContainerGuardScope() { setAppContainerGuard(m_previous); }
    AppContainerGuardScope(const AppContainerGuardScope&) = delete;
    AppContainerGuardScope& operator=(const AppContainerGuardScope&) = delete;

private:
    TW_HANDLE m_previous;
};

// Turns whatever the source throws into a failure result, so callSourceInstance can still record a
// status and clean up after a failed open.
Result guardedSourceCall(SourceBase& instance, TW_IDENTITY* origin, TW_UINT32 dataGroup, TW_UINT16 dat,
                         TW_UINT16 msg, TW_MEMREF data) {
    if (!origin) return Result::failure(ConditionCode::BadProtocol);
    try {
        const auto call = [&] {
            return instance.call(*origin, static_cast<DataGroup>(dataGroup), static_cast<Dat>(dat),
                                 static_cast<Msg>(msg), data);
        };
        // A capability call may replace the container in the application's record. Guarding the
        // incoming handle keeps that replacement from freeing memory the application still owns.
        // Null data has no handle to guard and goes to the source as it is.
        if (dataGroup == DG_CONTROL && dat == DAT_CAPABILITY && data) {
            AppContainerGuardScope guard(static_cast<TW_CAPABILITY*>(data)->hContainer);
            return call();
        }
        return call();
    } catch (const std::bad_alloc&) {
        return Result::failure(ConditionCode::LowMemory);
    } catch (...) {
        return Result::failure(ConditionCode::Bummer);
    }
}

Result callSourceInstance(SourceBase& instance, TW_IDENTITY* origin, TW_UINT32 dataGroup, TW_UINT16 dat,
                          TW_UINT16 msg, TW_MEMREF data) {
    // Stands as the answer when no manager entry is available; the source is then not called at
    // all.
    Result result = Result::failure(ConditionCode::Bummer);
    if (ensureManagerEntry()) {
        result = guardedSourceCall(instance, origin, dataGroup, dat, msg, data);
        // Must come before the removal below, which may destroy the instance.
        instance.setStatus(result.status());
    }
    const bool closed = msg == MSG_CLOSEDS && result.returnCode() == ReturnCode::Success;
    // Only the instance made for this open goes: a repeated open refused in a later state keeps the
    // application's working instance.
    const bool failedOpen = msg == MSG_OPENDS && result.returnCode() != ReturnCode::Success &&
                            instance.state() == DsState::Closed;
    if (isControlIdentity(dataGroup, dat) && (closed || failedOpen)) removeInstance(&instance);
    return result;
}

// Serves callers that have no open instance. Apart from opening, its operations work on the module
// state and the source's fixed identity.
Result staticSourceCall(const SourceClass& source, TW_IDENTITY* origin, TW_UINT32 dataGroup, TW_UINT16 dat,
                        TW_UINT16 msg, TW_MEMREF data) {
    if (dataGroup != DG_CONTROL) return Result::failure(ConditionCode::SeqError);
    const Result badValue = Result::failure(ConditionCode::BadValue);
    const Result badProtocol = Result::failure(ConditionCode::BadProtocol);
    switch (dat) {
    case DAT_IDENTITY:
        switch (msg) {
        case MSG_GET: {
            if (!data) return badValue;
            auto* record = static_cast<TW_IDENTITY*>(data);
            // The copy overwrites the whole record, so the Id it came with is saved and put back.
            const TW_UINT32 callersId = record->Id;
            *record = source.identity();
            record->Id = callersId;
            return Result::success();
        }
        case MSG_OPENDS: {
            ModuleState& state = module();
            // Listed before the call because removeInstance looks it up there if the open fails,
            // for example for a null origin.
            state.instances.push_back(source.create());
            SourceBase& created = *state.instances.back();
            return callSourceInstance(created, origin, dataGroup, dat, msg, data);
        }
        // Nothing is open for this caller, so a repeated close succeeds without effect.
        case MSG_CLOSEDS:
            return Result::success();
        case MSG_USERSELECT:
            if (!data) return badValue;
            *static_cast<TW_IDENTITY*>(data) = source.identity();
            return Result::success();
        default:
            return badProtocol;
        }
    // Reports the outcome of the previous call. routeDsEntry then stores this call's own Success,
    // so a second read in a row gives Success.
    case DAT_STATUS: {
        if (msg != MSG_GET) return badProtocol;
        if (!data) return badValue;
        auto* record = static_cast<TW_STATUS*>(data);
        record->ConditionCode = static_cast<TW_UINT16>(module().status.condition());
        record->Data = module().status.data();
        return Result::success();
    }
    // Has to arrive before the open in builds that do not load the manager themselves, or
    // ensureManagerEntry makes that open fail with Bummer.
    case DAT_ENTRYPOINT: {
        if (msg != MSG_SET) return badProtocol;
        if (!data) return badValue;
        const auto* entries = static_cast<const TW_ENTRYPOINT*>(data);
        module().dsmEntry.store(entries->DSM_Entry);
        setDsmMemory(DsmMemoryEntries{entries->DSM_MemAllocate, entries->DSM_MemFree, entries->DSM_MemLock,
                                      entries->DSM_MemUnlock});
        return Result::success();
    }
    default:
        return badProtocol;
    }
}

} // namespace

TW_UINT16 routeDsEntry(const SourceClass& source, TW_IDENTITY* origin, TW_UINT32 dataGroup, TW_UINT16 dat,
                       TW_UINT16 msg, TW_MEMREF data) noexcept {
    ModuleState& state = module();
    try {
        SourceBase* instance = findInstance(origin);
        const Result result = instance ? callSourceInstance(*instance, origin, dataGroup, dat, msg, data)
                                       : staticSourceCall(source, origin, dataGroup, dat, msg, data);
        state.status = result.status();
        return static_cast<TW_UINT16>(result.returnCode());
    } catch (const std::bad_alloc&) {
        // Reached when creating an instance throws, since that happens outside guardedSourceCall.
        state.status = Status(ConditionCode::LowMemory);
    } catch (...) {
        state.status = Status(ConditionCode::Bummer);
    }
    return TWRC_FAILURE;
}

Status moduleStatus() noexcept {
    return module().status;
}

DSMENTRYPROC dsmEntry() noexcept {
    return module().dsmEntry.load();
}

std::size_t openInstanceCount() noexcept {
    return module().instances.size();
}

// Counts states 5 to 7; an instance that is merely open does not qualify.
bool anyInstanceEnabled() noexcept {
    for (const auto& instance : module().instances) {
        const DsState s = instance->state();
        if (s == DsState::Enabled || s == DsState::XferReady || s == DsState::Xferring) return true;
    }
    return false;
}

// Instances go first, while the manager and the memory functions they may have allocated with are
// still in place. The defaults return after that.
void resetSourceModule() noexcept {
    ModuleState& state = module();
    state.instances.clear();
    state.status = Status();
    state.dsmEntry.store(nullptr);
    freeOwnManagerLibrary();
    setDsmMemory(defaultDsmMemory());
    clearAppContainerGuard();
}

// Names the library one folder above the data source's own: /opt/app/sources/scan.ds gives
// /opt/app/libtwaindsm.so. A path with no such folder gives an empty string, and nothing is
// loaded.
std::string managerLibraryPath(const std::string& dataSourcePath) {
    const std::size_t slash = dataSourcePath.rfind('/');
    // Position 0 is excluded because slash - 1 would wrap around and the search would find the
    // same slash again.
    if (slash == std::string::npos || slash == 0) return std::string();
    const std::size_t parentSlash = dataSourcePath.rfind('/', slash - 1);
    if (parentSlash == std::string::npos) return std::string();
    return dataSourcePath.substr(0, parentSlash + 1) + kManagerLibrary;
}

// Looks up the address of this very function, which yields the file containing this code rather
// than the host program that loaded it.
std::string modulePath() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&modulePath), &info) || !info.dli_fname) return std::string();
    return info.dli_fname;
}

} // namespace Twpp
