#include "Connection.h"

#include "GlobalContainer.h"
#include "ManagerLibrary.h"
#include "OpenSource.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace vl::twain {

namespace {

constexpr char kAcceptedPrefix[] = "VORLASCAN";
constexpr TW_UINT16 kAcceptedMajorVersion = 4;

// Window -> connection, for the hooked window procedure. The lock keeps connections on windows of
// different threads apart; it is never held while a source or a window procedure is called.
struct ConnectionMap {
    std::mutex mutex;
    std::map<VLWindow*, VLTwainDSM> connections;
};

ConnectionMap& connectionMap() {
    static ConnectionMap map;
    return map;
}

VLTwainDSM findConnection(VLWindow* window) {
    ConnectionMap& map = connectionMap();
    std::lock_guard<std::mutex> lock(map.mutex);
    auto found = map.connections.find(window);
    return found == map.connections.end() ? nullptr : found->second;
}

// Claims the window for a new connection; false when it has one.
bool claimWindow(VLWindow* window, VLTwainDSM dsm) {
    ConnectionMap& map = connectionMap();
    std::lock_guard<std::mutex> lock(map.mutex);
    return map.connections.emplace(window, dsm).second;
}

void releaseWindow(VLWindow* window) {
    ConnectionMap& map = connectionMap();
    std::lock_guard<std::mutex> lock(map.mutex);
    map.connections.erase(window);
}

void setApplicationIdentity(TW_IDENTITY& identity) {
    identity = TW_IDENTITY{};
    identity.Version.MajorNum = 3;
    identity.Version.MinorNum = 8;
    identity.Version.Language = TWLG_USA;
    identity.Version.Country = TWCY_USA;
    std::strcpy(identity.Version.Info, "3.8");
    identity.ProtocolMajor = 1;
    identity.ProtocolMinor = 8;
    identity.SupportedGroups = DG_CONTROL | DG_IMAGE;
    std::strcpy(identity.Manufacturer, "DRUMA");
    std::strcpy(identity.ProductFamily, "Generic");
    std::strcpy(identity.ProductName, "VoRezad");
}

void listAcceptedSources(VLTwainDSM dsm) {
    TW_IDENTITY identity{};
    TW_UINT16 msg = MSG_GETFIRST;
    while (dsm->call(nullptr, DG_CONTROL, DAT_IDENTITY, msg, &identity) == TWRC_SUCCESS) {
        if (isAcceptedSource(identity)) dsm->accepted.push_back(identity);
        identity = TW_IDENTITY{};
        msg = MSG_GETNEXT;
    }
}

// Offers every message of the hooked window to the open sources of its connection (their
// notifications arrive as MSG_PROCESSEVENT answers), then hands it on to the former procedure
// exactly once.
std::intptr_t dsmWindowProc(VLWindow* window, std::uint32_t message, std::uintptr_t wParam,
                            std::intptr_t lParam) {
    VLTwainDSM dsm = findConnection(window);
    if (!dsm) return VLDefWindowProc(window, message, wParam, lParam);
    if (!dsm->open.empty()) {
        VLWindowMessage record;
        record.window = window;
        record.message = message;
        record.wParam = wParam;
        record.lParam = lParam;
        // The count is read again after every source: a source may be disabled on the way.
        for (std::size_t index = 0; index < dsm->open.size(); ++index) {
            VLTwainDS ds = dsm->open[index];
            TW_EVENT event{};
            event.pEvent = &record;
            event.TWMessage = MSG_NULL;
            // DG_CONTROL / DAT_EVENT / MSG_PROCESSEVENT
            if (dsm->call(&ds->identity, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event) != TWRC_DSEVENT)
                continue;
            if (event.TWMessage == MSG_XFERREADY) signalTransferReady(ds);
            if (event.TWMessage == MSG_CLOSEDSREQ) disableSource(ds);
        }
    }
    return VLWindow::callProcedure(dsm->formerProcedure, window, message, wParam, lParam);
}

} // namespace

bool isAcceptedSource(const TW_IDENTITY& identity) {
    return std::strncmp(identity.ProductName, kAcceptedPrefix, sizeof(kAcceptedPrefix) - 1) == 0 &&
           identity.Version.MajorNum == kAcceptedMajorVersion;
}

int copyName(const TW_STR32& name, char* buf, unsigned int bufLen) {
    const std::size_t length = fieldLength(name);
    if (bufLen < length + 1) return VL_FAILURE;
    std::memcpy(buf, name, length);
    buf[length] = '\0';
    return VL_OK;
}

int createConnection(VLWindow* window, VLTwainDSM* out) {
    auto dsm = std::make_unique<VLTwainDSMRecord>();
    setApplicationIdentity(dsm->application);
    if (!window) return VL_INVALID_ARG;
    // A second connection on one window would hook the hook itself.
    if (findConnection(window)) return VL_FAILURE;

    LoadedLibrary library;
    if (!library.loadManager()) return VL_FAILURE;
    dsm->entry = library.entry();
    // DG_CONTROL / DAT_PARENT / MSG_OPENDSM: the data points at the window handle.
    VLWindow* parent = window;
    if (dsm->call(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent) != TWRC_SUCCESS)
        return VLTWAIN_ERR_FAIL;

    if (!claimWindow(window, dsm.get())) {
        dsm->call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent);
        return VL_FAILURE;
    }
    dsm->window = window;
    dsm->library = library.release();
    dsm->formerProcedure = window->setProcedure(&dsmWindowProc);
    listAcceptedSources(dsm.get());
    *out = dsm.release();
    return VL_OK;
}

int destroyConnection(VLTwainDSM dsm) {
    if (!dsm->open.empty()) return VL_FAILURE;
    dsm->accepted.clear();
    // DG_CONTROL / DAT_PARENT / MSG_CLOSEDSM; a refusal does not keep the connection.
    VLWindow* parent = dsm->window;
    dsm->call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent);
    dsm->window->setProcedure(dsm->formerProcedure);
    releaseWindow(dsm->window);
    VLBase_DestroyDll(dsm->library);
    delete dsm;
    return VL_OK;
}

} // namespace vl::twain
