// The source side of the protocol for one application: identities, status and TWAIN state of an open
// source instance, and the dispatch of each routed call by data group, DAT and MSG with the state
// gates. Work is done by virtual operations whose default answers {BadProtocol, Failure}; a source
// class overrides those it implements. Every operation gets the origin identity and the data record
// of its DAT (the application's own record, written in place).
#pragma once

#include "twpp/memory.h"
#include "twpp/types.h"

#include <atomic>
#include <initializer_list>
#include <cstdint>

namespace Twpp {

// View of the application's variable-length TW_EXTIMAGEINFO record.
class ExtImageInfo {
public:
    explicit ExtImageInfo(TW_EXTIMAGEINFO& record) noexcept : m_record(&record) {}
    std::uint32_t size() const noexcept { return m_record->NumInfos; }
    Info& operator[](std::uint32_t index) noexcept { return m_record->Info[index]; }
    TW_EXTIMAGEINFO& record() noexcept { return *m_record; }

private:
    TW_EXTIMAGEINFO* m_record;
};

// Views of the application's response curves (as many elements as the pixel depth gives).
class GrayResponse {
public:
    explicit GrayResponse(TW_GRAYRESPONSE& record) noexcept : m_elements(record.Response) {}
    TW_ELEMENT8* elements() noexcept { return m_elements; }

private:
    TW_ELEMENT8* m_elements;
};

class RgbResponse {
public:
    explicit RgbResponse(TW_RGBRESPONSE& record) noexcept : m_elements(record.Response) {}
    TW_ELEMENT8* elements() noexcept { return m_elements; }

private:
    TW_ELEMENT8* m_elements;
};

class SourceBase {
public:
    SourceBase();
    virtual ~SourceBase();
    SourceBase(const SourceBase&) = delete;
    SourceBase& operator=(const SourceBase&) = delete;

    // Entry of the instance: splits by data group. Capability exceptions become {BadValue, Failure};
    // other exceptions leave it for the routing to answer.
    virtual Result call(const Identity& origin, DataGroup dataGroup, Dat dat, Msg msg, void* data);

    const Identity& sourceIdentity() const noexcept { return m_sourceIdentity; }
    const Identity& applicationIdentity() const noexcept { return m_applicationIdentity; }
    Status status() const noexcept { return m_status; }
    void setStatus(Status status) noexcept { m_status = status; }
    DsState state() const noexcept { return m_state.load(); }

    // Sends a message to the instance's application through the manager. MSG_XFERREADY is allowed in
    // state 5 and moves to 6; MSG_CLOSEDSREQ and MSG_CLOSEDSOK are allowed in 5 to 7 and move to 5;
    // the test and the change are one atomic step, so threads never both pass. A message the state
    // does not allow, or no manager entry, answers Failure without a call. Callable from any thread.
    ReturnCode notifyApplication(Msg message);

protected:
    // The split by data group without the exception mapping of call: a source that wraps call (to
    // trace it, for instance) dispatches through this and sees capability exceptions itself.
    Result dispatch(const Identity& origin, DataGroup dataGroup, Dat dat, Msg msg, void* data);

    void setState(DsState state) noexcept { m_state.store(state); }
    static Result notSupported() { return Result::failure(ConditionCode::BadProtocol); }

    // Data-group dispatchers.
    virtual Result control(const Identity& origin, Dat dat, Msg msg, void* data);
    // DAT dispatchers of DG_CONTROL and the operations behind them.
    virtual Result capability(const Identity& origin, Msg msg, Capability& data);
    virtual Result capabilityGet(const Identity& origin, Capability& data);
    virtual Result capabilityGetCurrent(const Identity& origin, Capability& data);
    virtual Result capabilityGetDefault(const Identity& origin, Capability& data);
    virtual Result capabilityGetHelp(const Identity& origin, Capability& data);
    virtual Result capabilityGetLabel(const Identity& origin, Capability& data);
    virtual Result capabilityGetLabelEnum(const Identity& origin, Capability& data);
    virtual Result capabilityQuerySupport(const Identity& origin, Capability& data);
    virtual Result capabilityReset(const Identity& origin, Capability& data);
    virtual Result capabilityResetAll(const Identity& origin, Capability& data);
    virtual Result capabilitySet(const Identity& origin, Capability& data);
    virtual Result capabilitySetConstraint(const Identity& origin, Capability& data);
    virtual Result customData(const Identity& origin, Msg msg, TW_CUSTOMDSDATA& data);
    virtual Result customDataGet(const Identity& origin, TW_CUSTOMDSDATA& data);
    virtual Result customDataSet(const Identity& origin, TW_CUSTOMDSDATA& data);
    virtual Result deviceEvent(const Identity& origin, Msg msg, TW_DEVICEEVENT& data);
    virtual Result deviceEventGet(const Identity& origin, TW_DEVICEEVENT& data);
    virtual Result event(const Identity& origin, Msg msg, TW_EVENT& data);
    virtual Result eventProcess(const Identity& origin, TW_EVENT& data);
    virtual Result identity(const Identity& origin, Msg msg, Identity& data);
    virtual Result identityOpenDs(const Identity& origin, Identity& data);
    virtual Result identityCloseDs(const Identity& origin, Identity& data);
    virtual Result fileSystem(const Identity& origin, Msg msg, TW_FILESYSTEM& data);
    virtual Result fileSystemAutomaticCaptureDir(const Identity& origin, TW_FILESYSTEM& data);
    virtual Result fileSystemChangeDir(const Identity& origin, TW_FILESYSTEM& data);
    virtual Result fileSystemCopy(const Identity& origin, TW_FILESYSTEM& data);
    virtual Result fileSystemCreateDir(const Identity& origin, TW_FILESYSTEM& data);
    virtual Result fileSystemDelete(const Identity& origin, TW_FILESYSTEM& data);
    virtual Result fileSystemFormatMedia(const Identity& origin, TW_FILESYSTEM& data);
    virtual Result fileSystemGetClose(const Identity& origin, TW_FILESYSTEM& data);
    virtual Result fileSystemGetFirstFile(const Identity& origin, TW_FILESYSTEM& data);
    virtual Result fileSystemGetInfo(const Identity& origin, TW_FILESYSTEM& data);
    virtual Result fileSystemGetNextFile(const Identity& origin, TW_FILESYSTEM& data);
    virtual Result fileSystemRename(const Identity& origin, TW_FILESYSTEM& data);
    virtual Result passThrough(const Identity& origin, Msg msg, TW_PASSTHRU& data);
    virtual Result passThroughSend(const Identity& origin, TW_PASSTHRU& data);
    virtual Result pendingXfers(const Identity& origin, Msg msg, TW_PENDINGXFERS& data);
    virtual Result pendingXfersGet(const Identity& origin, TW_PENDINGXFERS& data);
    virtual Result pendingXfersEnd(const Identity& origin, TW_PENDINGXFERS& data);
    virtual Result pendingXfersReset(const Identity& origin, TW_PENDINGXFERS& data);
    virtual Result pendingXfersStopFeeder(const Identity& origin, TW_PENDINGXFERS& data);
    virtual Result setupFileXfer(const Identity& origin, Msg msg, TW_SETUPFILEXFER& data);
    virtual Result setupFileXferGet(const Identity& origin, TW_SETUPFILEXFER& data);
    virtual Result setupFileXferGetDefault(const Identity& origin, TW_SETUPFILEXFER& data);
    virtual Result setupFileXferSet(const Identity& origin, TW_SETUPFILEXFER& data);
    virtual Result setupFileXferReset(const Identity& origin, TW_SETUPFILEXFER& data);
    virtual Result setupMemXfer(const Identity& origin, Msg msg, TW_SETUPMEMXFER& data);
    virtual Result setupMemXferGet(const Identity& origin, TW_SETUPMEMXFER& data);
    virtual Result status(const Identity& origin, Msg msg, TW_STATUS& data);
    virtual Result statusGet(const Identity& origin, TW_STATUS& data);
    virtual Result statusUtf8(const Identity& origin, Msg msg, TW_STATUSUTF8& data);
    virtual Result statusUtf8Get(const Identity& origin, TW_STATUSUTF8& data);
    virtual Result userInterface(const Identity& origin, Msg msg, TW_USERINTERFACE& data);
    virtual Result userInterfaceDisable(const Identity& origin, TW_USERINTERFACE& data);
    virtual Result userInterfaceEnable(const Identity& origin, TW_USERINTERFACE& data);
    virtual Result userInterfaceEnableUiOnly(const Identity& origin, TW_USERINTERFACE& data);
    virtual Result xferGroup(const Identity& origin, Msg msg, TW_UINT32& data);
    virtual Result xferGroupGet(const Identity& origin, TW_UINT32& data);
    virtual Result xferGroupSet(const Identity& origin, TW_UINT32& data);
    // DG_IMAGE.
    virtual Result image(const Identity& origin, Dat dat, Msg msg, void* data);
    virtual Result extImageInfo(const Identity& origin, Msg msg, ExtImageInfo data);
    virtual Result extImageInfoGet(const Identity& origin, ExtImageInfo data);
    virtual Result grayResponse(const Identity& origin, Msg msg, GrayResponse data);
    virtual Result grayResponseSet(const Identity& origin, GrayResponse data);
    virtual Result grayResponseReset(const Identity& origin, GrayResponse data);
    virtual Result iccProfile(const Identity& origin, Msg msg, TW_MEMORY& data);
    virtual Result iccProfileGet(const Identity& origin, TW_MEMORY& data);
    virtual Result imageFileXfer(const Identity& origin, Msg msg);
    virtual Result imageFileXferGet(const Identity& origin);
    virtual Result imageInfo(const Identity& origin, Msg msg, TW_IMAGEINFO& data);
    virtual Result imageInfoGet(const Identity& origin, TW_IMAGEINFO& data);
    virtual Result imageLayout(const Identity& origin, Msg msg, TW_IMAGELAYOUT& data);
    virtual Result imageLayoutGet(const Identity& origin, TW_IMAGELAYOUT& data);
    virtual Result imageLayoutGetDefault(const Identity& origin, TW_IMAGELAYOUT& data);
    virtual Result imageLayoutSet(const Identity& origin, TW_IMAGELAYOUT& data);
    virtual Result imageLayoutReset(const Identity& origin, TW_IMAGELAYOUT& data);
    virtual Result imageMemFileXfer(const Identity& origin, Msg msg, TW_IMAGEMEMXFER& data);
    virtual Result imageMemFileXferGet(const Identity& origin, TW_IMAGEMEMXFER& data);
    virtual Result imageMemXfer(const Identity& origin, Msg msg, TW_IMAGEMEMXFER& data);
    virtual Result imageMemXferGet(const Identity& origin, TW_IMAGEMEMXFER& data);
    // The data of a native transfer is the application's handle variable.
    virtual Result imageNativeXfer(const Identity& origin, Msg msg, TW_HANDLE& data);
    virtual Result imageNativeXferGet(const Identity& origin, TW_HANDLE& data);
    virtual Result jpegCompression(const Identity& origin, Msg msg, TW_JPEGCOMPRESSION& data);
    virtual Result jpegCompressionGet(const Identity& origin, TW_JPEGCOMPRESSION& data);
    virtual Result jpegCompressionGetDefault(const Identity& origin, TW_JPEGCOMPRESSION& data);
    virtual Result jpegCompressionSet(const Identity& origin, TW_JPEGCOMPRESSION& data);
    virtual Result jpegCompressionReset(const Identity& origin, TW_JPEGCOMPRESSION& data);
    virtual Result palette8(const Identity& origin, Msg msg, TW_PALETTE8& data);
    virtual Result palette8Get(const Identity& origin, TW_PALETTE8& data);
    virtual Result palette8GetDefault(const Identity& origin, TW_PALETTE8& data);
    virtual Result palette8Set(const Identity& origin, TW_PALETTE8& data);
    virtual Result palette8Reset(const Identity& origin, TW_PALETTE8& data);
    virtual Result rgbResponse(const Identity& origin, Msg msg, RgbResponse data);
    virtual Result rgbResponseSet(const Identity& origin, RgbResponse data);
    virtual Result rgbResponseReset(const Identity& origin, RgbResponse data);
    // DG_AUDIO.
    virtual Result audio(const Identity& origin, Dat dat, Msg msg, void* data);
    virtual Result audioFileXfer(const Identity& origin, Msg msg);
    virtual Result audioFileXferGet(const Identity& origin);
    virtual Result audioInfo(const Identity& origin, Msg msg, TW_AUDIOINFO& data);
    virtual Result audioInfoGet(const Identity& origin, TW_AUDIOINFO& data);
    virtual Result audioNativeXfer(const Identity& origin, Msg msg, TW_HANDLE& data);
    virtual Result audioNativeXferGet(const Identity& origin, TW_HANDLE& data);

private:
    bool inState(std::initializer_list<DsState> allowed) const noexcept;
    DataGroup currentXferGroup(const Identity& origin);
    void backToOpen() noexcept;

    Identity m_sourceIdentity{};
    Identity m_applicationIdentity{};
    Status m_status;
    // Read and changed by notifications from the driver's and the deferred threads as well.
    std::atomic<DsState> m_state{DsState::Closed};
};

} // namespace Twpp
