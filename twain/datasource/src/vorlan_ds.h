// The data source class: one instance per application that opens the source, created by the
// framework at MSG_OPENDS and destroyed after a successful MSG_CLOSEDS or a failed MSG_OPENDS. It owns
// the driver's scanner object, keeps the instance's settings and transfer state, and answers the
// operations the framework dispatches to it. The capability handlers reach the instance only through
// its CapabilityHost (caps/capability_host.h).
//
// Threads: every DS_Entry call runs on the application's thread; the driver's event thread runs
// handleScannerEvent; the close request after the settings window closed is the CloseNotification's,
// with its own deferred thread. Fields the driver's thread writes are atomics.
//
// Where things live: opening and closing in open_close.cpp, the capability table in
// capability_table.cpp (handlers: capability_registration.cpp and caps/), enabling in
// user_interface.cpp, driver events in scanner_events.cpp, image information and layout in
// image_info.cpp, native and memory transfers in native_memory_transfer.cpp, file transfer in
// file_transfer.cpp, custom data in custom_data.cpp, the call trace in call_trace.cpp.
#pragma once

#include "CloseNotification.h"
#include "caps/capability_host.h"
#include "image_ref.h"
#include "sane_driver.h"
#include "twpp/routing.h"
#include "twpp/source.h"
#include "twpp/types.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <unordered_map>

// Handler of every message of one capability: Get, GetCurrent, GetDefault, Set or Reset.
using CapHandler = caps::CapHandler;

// The file-transfer setup of the instance (TW_SETUPFILEXFER as the source keeps it).
struct FileXferSetup {
    Twpp::Str255 fileName;    // ANSI code page
    std::uint16_t format = 0; // TWAIN file format (2 BMP)
    std::int16_t vRefNum = 0;
};

// Scan status of an instance.
enum ScanStatus : std::int32_t {
    ScanNone = 0,
    ScanIdle = 1,
    ScanScanning = 2,
    ScanEnded = 3,
    ScanStopped = 4, // the scan stopped with an error
};

class vorlan_ds : public Twpp::SourceFromThis<vorlan_ds, 0> {
public:
    vorlan_ds();
    ~vorlan_ds() override;

    // The identity answered without an instance (the build's identity, Id 0).
    static const Twpp::Identity& defaultIdentity();

    // ---- Capability table ----
    // Stores flags and handler under the id, replacing an entry already there in both maps.
    void registerCapability(Twpp::CapType id, std::int32_t flags, CapHandler handler);
    void registerCapability(std::uint16_t id, std::int32_t flags, CapHandler handler) {
        registerCapability(static_cast<Twpp::CapType>(id), flags, std::move(handler));
    }
    // The alias answers exactly as its (registered) target: same flags, a copy of the same handler.
    void aliasCapability(Twpp::CapType aliasId, Twpp::CapType targetId);
    void aliasCapability(std::uint16_t aliasId, std::uint16_t targetId) {
        aliasCapability(static_cast<Twpp::CapType>(aliasId), static_cast<Twpp::CapType>(targetId));
    }
    Twpp::Result capabilityDispatch(Twpp::Msg msg, Twpp::Capability& data);
    // The query-support flags registered under the id; 0 for an id without a handler.
    std::int32_t capabilityFlags(Twpp::CapType id) const;
    // Empties both maps and registers every capability of the source (capability_registration.cpp).
    void registerStandardCaps();
    // What the capability handlers see of the instance: its scanner, settings, log and table.
    caps::CapabilityHost& capabilityHost() { return *capabilityHost_; }

    // ---- Driver events (driver's thread) ----
    static int onScannerEvent(int event, void* context);
    void handleScannerEvent(int event);

    // ---- Call trace ----
    Twpp::Result call(const Twpp::Identity& origin, Twpp::DataGroup dataGroup, Twpp::Dat dat, Twpp::Msg msg,
                      void* data) override;
    Twpp::Result traceCall(const Twpp::Identity& origin, Twpp::DataGroup dataGroup, Twpp::Dat dat,
                           Twpp::Msg msg, void* data);

protected:
    // Holds the reference open_scanner gave, after releasing the scanner held until then.
    void adoptScanner(vlsane::ScannerInterface* opened);

    // MSG_OPENDS / MSG_CLOSEDS
    Twpp::Result identityOpenDs(const Twpp::Identity& origin, Twpp::Identity& data) override;
    Twpp::Result identityCloseDs(const Twpp::Identity& origin, Twpp::Identity& data) override;
    // DAT_CAPABILITY
    Twpp::Result capabilityGet(const Twpp::Identity& origin, Twpp::Capability& data) override;
    Twpp::Result capabilityGetCurrent(const Twpp::Identity& origin, Twpp::Capability& data) override;
    Twpp::Result capabilityGetDefault(const Twpp::Identity& origin, Twpp::Capability& data) override;
    Twpp::Result capabilityQuerySupport(const Twpp::Identity& origin, Twpp::Capability& data) override;
    Twpp::Result capabilityReset(const Twpp::Identity& origin, Twpp::Capability& data) override;
    Twpp::Result capabilityResetAll(const Twpp::Identity& origin, Twpp::Capability& data) override;
    Twpp::Result capabilitySet(const Twpp::Identity& origin, Twpp::Capability& data) override;
    // DAT_CUSTOMDSDATA
    Twpp::Result customDataGet(const Twpp::Identity& origin, TW_CUSTOMDSDATA& data) override;
    Twpp::Result customDataSet(const Twpp::Identity& origin, TW_CUSTOMDSDATA& data) override;
    // DAT_DEVICEEVENT, DAT_EVENT
    Twpp::Result deviceEventGet(const Twpp::Identity& origin, TW_DEVICEEVENT& data) override;
    Twpp::Result eventProcess(const Twpp::Identity& origin, TW_EVENT& data) override;
    // DAT_PENDINGXFERS
    Twpp::Result pendingXfersGet(const Twpp::Identity& origin, TW_PENDINGXFERS& data) override;
    Twpp::Result pendingXfersEnd(const Twpp::Identity& origin, TW_PENDINGXFERS& data) override;
    Twpp::Result pendingXfersReset(const Twpp::Identity& origin, TW_PENDINGXFERS& data) override;
    Twpp::Result pendingXfersStopFeeder(const Twpp::Identity& origin, TW_PENDINGXFERS& data) override;
    // DAT_SETUPFILEXFER, DAT_SETUPMEMXFER
    Twpp::Result setupFileXferGet(const Twpp::Identity& origin, TW_SETUPFILEXFER& data) override;
    Twpp::Result setupFileXferGetDefault(const Twpp::Identity& origin, TW_SETUPFILEXFER& data) override;
    Twpp::Result setupFileXferSet(const Twpp::Identity& origin, TW_SETUPFILEXFER& data) override;
    Twpp::Result setupFileXferReset(const Twpp::Identity& origin, TW_SETUPFILEXFER& data) override;
    Twpp::Result setupMemXferGet(const Twpp::Identity& origin, TW_SETUPMEMXFER& data) override;
    // DAT_USERINTERFACE
    Twpp::Result userInterfaceDisable(const Twpp::Identity& origin, TW_USERINTERFACE& data) override;
    Twpp::Result userInterfaceEnable(const Twpp::Identity& origin, TW_USERINTERFACE& data) override;
    Twpp::Result userInterfaceEnableUiOnly(const Twpp::Identity& origin, TW_USERINTERFACE& data) override;
    // DG_IMAGE
    Twpp::Result extImageInfoGet(const Twpp::Identity& origin, Twpp::ExtImageInfo data) override;
    Twpp::Result imageFileXferGet(const Twpp::Identity& origin) override;
    Twpp::Result imageInfoGet(const Twpp::Identity& origin, TW_IMAGEINFO& data) override;
    Twpp::Result imageLayoutGet(const Twpp::Identity& origin, TW_IMAGELAYOUT& data) override;
    Twpp::Result imageLayoutGetDefault(const Twpp::Identity& origin, TW_IMAGELAYOUT& data) override;
    Twpp::Result imageLayoutSet(const Twpp::Identity& origin, TW_IMAGELAYOUT& data) override;
    Twpp::Result imageLayoutReset(const Twpp::Identity& origin, TW_IMAGELAYOUT& data) override;
    Twpp::Result imageMemXferGet(const Twpp::Identity& origin, TW_IMAGEMEMXFER& data) override;
    Twpp::Result imageNativeXferGet(const Twpp::Identity& origin, TW_HANDLE& data) override;

private:
    class SourceCapabilityHost;
    class SourceCapabilityRegistry;
    static caps::HostPtr makeCapabilityHost(vorlan_ds& ds);

    // ---- Fields (names shared by every part of the source) ----
    std::unordered_map<Twpp::CapType, CapHandler> capHandlers_;
    std::unordered_map<Twpp::CapType, std::int32_t> capFlags_;
    // The open scanner object: the one reference open_scanner gave.
    vlds::ScannerRef scanner_;
    FileXferSetup fileXfer_;
    std::uint16_t xferMech_ = 0; // ICAP_XFERMECH: 0 native, 1 file, 2 memory
    bool feederEnabled_ = true;
    bool autoFeed_ = true;
    std::uint16_t autoScan_ = 1;
    std::uint32_t nonColorPixelType_ = 0;
    std::atomic<bool> indicators_{true}; // also read on the driver's thread (scan from the interface)
    std::int32_t jpegQuality_ = 80;
    std::uint16_t compression_ = 0;                   // ICAP_COMPRESSION: 0 none, 5 Group 4
    std::unique_ptr<vlsane::ImageParams> flowRecord_; // only with the debug switch flow = 1
    std::int32_t lastDpi_ = 200;
    std::atomic<std::int32_t> scanStatus_{ScanNone};
    // Set when the application stopped a running scan; taken by the scan's end event.
    std::atomic<bool> stopRequested_{false};
    bool logAllTriple_ = false;
    std::atomic<bool> uiOnly_{false};
    std::int32_t xferCount_ = -1;
    std::int32_t doubleCheckMode_ = 0;
    // MSG_CLOSEDSREQ after the settings window closed (mode, pending request, deferred thread).
    vlds::CloseNotification closeNotification_;
    vlds::ImageRef keptImage_; // unfinished memory transfer
    std::uint32_t keptOffset_ = 0;
    // Handlers of the capability table hold this host, which refers to the instance.
    caps::HostPtr capabilityHost_;
    // Whether this instance counts among the open ones that keep the driver loaded.
    bool countsAsOpen_ = false;

    Twpp::Result showDriverUi(const TW_USERINTERFACE& ui, bool uiOnlyRequest);
    void releaseKeptImage();
    // Takes the image at the head of the driver's queue out without handing it over; false when the
    // driver gives none.
    bool discardHeadImage();
    // Drops every image the driver holds and an unfinished memory transfer's.
    void dropPendingImages();
    // Stops the driver's scan because the application asked (MSG_RESET, MSG_DISABLEDS, MSG_STOPFEEDER):
    // the stop event that follows ends the batch as the application chose, it is no failed scan.
    void stopScanOnRequest();
    void releaseScanner();
    // "no image" answer: {driverStatusToCondition(lastError), Failure}
    Twpp::Result noImageResult() const;
    // Why the device stopped a scan: PaperJam, PaperDoubleFeed or CheckDeviceOnline (disconnected);
    // Success for a scan that ran out of pages or was stopped on request.
    Twpp::ConditionCode scanStopCondition() const;
    Twpp::Result applyTraceRewrite(Twpp::Dat dat, Twpp::Msg msg, void* data, Twpp::Result result) const;
    void writeTraceLine(Twpp::DataGroup dataGroup, Twpp::Dat dat, Twpp::Msg msg, const void* data,
                        Twpp::Result result) const;
};
