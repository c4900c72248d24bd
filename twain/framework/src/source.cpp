/*
 * Routes TWAIN requests to a data source and keeps its session state. A request enters through
 * call, is split by data group in dispatch, then by data type in control, image or audio, and ends
 * in a handler that checks message and state before running the operation a derived class
 * overrides. Handlers that change the state do so around that operation, mostly according to its
 * return code. notifyApplication works the other way, sending messages from the source to the
 * application. Both directions share m_state, and since announcements may come from another
 * thread, the places where the two can meet use compare-exchange.
 */
#include "twpp/source.h"

#include "twpp/exceptions.h"
#include "twpp/routing.h"

namespace Twpp {
namespace {

// Answers a data group, data type or message that the routing has no case for.
Result badProtocol() {
    return Result::failure(ConditionCode::BadProtocol);
}
// Answers a missing data pointer, a capability without a container where one is needed, and a
// CapabilityException caught in call.
Result badValue() {
    return Result::failure(ConditionCode::BadValue);
}
// Answers a known request made in the wrong state. Most handlers look at the message first, so an
// unknown message gets BadProtocol whatever the state; the few that test the state first say so in
// their comments.
Result seqError() {
    return Result::failure(ConditionCode::SeqError);
}

// Unchecked reinterpretation of the request's data pointer. The caller must have excluded null and
// must pick the record type that belongs to the data type of the request, since nothing here can
// detect a mismatch. The result refers to the caller's own record, so what an operation writes
// reaches the application directly.
template <class Record>
Record& as(void* data) {
    return *static_cast<Record*>(data);
}

} // namespace

SourceBase::SourceBase() = default;
SourceBase::~SourceBase() = default;

// True if the present state is one of those listed; an empty list gives false. This is only a
// test: it does not hold the state, which another thread may change right after it returns.
bool SourceBase::inState(std::initializer_list<DsState> allowed) const noexcept {
    // Read once, so that all candidates are compared with the same value even if an announcement
    // changes the state during the loop.
    const DsState current = state();
    for (DsState s : allowed)
        if (s == current) return true;
    return false;
}

// Entry point for requests. A CapabilityException thrown anywhere below, including in an
// overridden operation, becomes a BadValue result here; exceptions of other types pass through to
// the caller.
Result SourceBase::call(const Identity& origin, DataGroup dataGroup, Dat dat, Msg msg, void* data) {
    try {
        return dispatch(origin, dataGroup, dat, msg, data);
    } catch (const CapabilityException&) {
        return badValue();
    }
}

// First routing step. The groups are compared as whole values, so a value that combines several
// group bits matches no case and ends as BadProtocol.
Result SourceBase::dispatch(const Identity& origin, DataGroup dataGroup, Dat dat, Msg msg, void* data) {
    switch (dataGroup) {
    case DataGroup::Control:
        return control(origin, dat, msg, data);
    case DataGroup::Image:
        return image(origin, dat, msg, data);
    case DataGroup::Audio:
        return audio(origin, dat, msg, data);
    }
    // Reached for values outside the three cases, which is possible because the group originates
    // as a plain number in the request.
    return badProtocol();
}

// Sends a message from the source to the application through the DSM entry point. For the transfer
// and close messages the state is moved first, so an application that reacts at once with a new
// request already finds the matching state. Other messages leave the state alone. Returns Failure
// if the state does not permit the message or there is no entry point, otherwise the code the
// entry point gave.
ReturnCode SourceBase::notifyApplication(Msg message) {
    if (message == Msg::XferReady) {
        // XferReady is accepted from Enabled only. The exchange tests and changes in one step, so
        // of two threads announcing at once one moves the state from 5 to 6 and the other gets
        // Failure, and the application is not told twice.
        DsState expected = DsState::Enabled;
        if (!m_state.compare_exchange_strong(expected, DsState::XferReady)) return ReturnCode::Failure;
    } else if (message == Msg::CloseDsReq || message == Msg::CloseDsOk) {
        // A close request is valid in states 5, 6 and 7 and brings each of them back to 5. The
        // application then disables the source itself with MSG_DISABLEDS.
        DsState current = m_state.load();
        // A failed exchange stores the state it found in current, so the check below is repeated
        // on the new value. If the state falls from 6 to 4 meanwhile, the next round returns
        // Failure instead of overwriting 4 with 5. The weak form may also fail for no reason,
        // which the loop absorbs.
        do {
            if (current != DsState::Enabled && current != DsState::XferReady && current != DsState::Xferring)
                return ReturnCode::Failure;
        } while (!m_state.compare_exchange_weak(current, DsState::Enabled));
    }
    DSMENTRYPROC entry = dsmEntry();
    if (!entry) return ReturnCode::Failure;
    // The entry point takes non-const pointers. Passing local copies keeps the stored identities
    // unchanged whatever the callee writes to them.
    Identity source = m_sourceIdentity;
    Identity application = m_applicationIdentity;
    return static_cast<ReturnCode>(
        entry(&source, &application, DG_CONTROL, DAT_NULL, static_cast<TW_UINT16>(message), nullptr));
}

// ---------------------------------------------------------------------------------------------------
// DG_CONTROL
// ---------------------------------------------------------------------------------------------------

Result SourceBase::control(const Identity& origin, Dat dat, Msg msg, void* data) {
    // Tested before the data type, so a null pointer gives BadValue even for a data type that
    // would otherwise be BadProtocol. The record casts below depend on this check.
    if (!data) return badValue();
    switch (dat) {
    case Dat::Capability:
        // The handler takes a non-const reference, so fromRecord has to yield an object that
        // outlives the expression, not a temporary.
        return capability(origin, msg, Capability::fromRecord(as<TW_CAPABILITY>(data)));
    case Dat::Event:
        return event(origin, msg, as<TW_EVENT>(data));
    case Dat::Identity:
        return identity(origin, msg, as<Identity>(data));
    case Dat::PendingXfers:
        return pendingXfers(origin, msg, as<TW_PENDINGXFERS>(data));
    case Dat::SetupMemXfer:
        return setupMemXfer(origin, msg, as<TW_SETUPMEMXFER>(data));
    case Dat::SetupFileXfer:
        return setupFileXfer(origin, msg, as<TW_SETUPFILEXFER>(data));
    case Dat::Status:
        return status(origin, msg, as<TW_STATUS>(data));
    case Dat::UserInterface:
        return userInterface(origin, msg, as<TW_USERINTERFACE>(data));
    case Dat::XferGroup:
        return xferGroup(origin, msg, as<TW_UINT32>(data));
    case Dat::CustomData:
        return customData(origin, msg, as<TW_CUSTOMDSDATA>(data));
    case Dat::DeviceEvent:
        return deviceEvent(origin, msg, as<TW_DEVICEEVENT>(data));
    case Dat::FileSystem:
        return fileSystem(origin, msg, as<TW_FILESYSTEM>(data));
    case Dat::PassThrough:
        return passThrough(origin, msg, as<TW_PASSTHRU>(data));
    case Dat::StatusUtf8:
        return statusUtf8(origin, msg, as<TW_STATUSUTF8>(data));
    default:
        return badProtocol();
    }
}

// DG_CONTROL / DAT_CAPABILITY
Result SourceBase::capability(const Identity& origin, Msg msg, Capability& data) {
    // The query messages have no state test here; an operation that depends on the state must test
    // it itself. The messages below that change values or ask for help and labels are limited to
    // state 4.
    switch (msg) {
    case Msg::Get:
        return capabilityGet(origin, data);
    case Msg::GetCurrent:
        return capabilityGetCurrent(origin, data);
    case Msg::GetDefault:
        return capabilityGetDefault(origin, data);
    case Msg::QuerySupport:
        return capabilityQuerySupport(origin, data);
    case Msg::Set:
    case Msg::SetConstraint:
        // The state is tested before the container, so a Set without a container outside state 4
        // gives SeqError, not BadValue.
        if (!inState({DsState::Open})) return seqError();
        if (!data.container()) return badValue();
        return msg == Msg::Set ? capabilitySet(origin, data) : capabilitySetConstraint(origin, data);
    case Msg::Reset:
    case Msg::ResetAll:
    case Msg::GetHelp:
    case Msg::GetLabel:
    case Msg::GetLabelEnum:
        // One state test serves all five messages, and the inner switch then separates them.
        if (!inState({DsState::Open})) return seqError();
        switch (msg) {
        case Msg::Reset:
            return capabilityReset(origin, data);
        case Msg::ResetAll:
            return capabilityResetAll(origin, data);
        case Msg::GetHelp:
            return capabilityGetHelp(origin, data);
        case Msg::GetLabel:
            return capabilityGetLabel(origin, data);
        // Stands for GetLabelEnum, the only one of the five outer labels left. A label added to
        // the outer group needs its own case here, or it would run the GetLabelEnum operation.
        default:
            return capabilityGetLabelEnum(origin, data);
        }
    default:
        return badProtocol();
    }
}

// DG_CONTROL / DAT_CUSTOMDSDATA: the state is tested before the message.
Result SourceBase::customData(const Identity& origin, Msg msg, TW_CUSTOMDSDATA& data) {
    // As a result, an unknown message outside state 4 is answered with SeqError, and BadProtocol
    // can only appear in state 4.
    if (!inState({DsState::Open})) return seqError();
    switch (msg) {
    case Msg::Get:
        return customDataGet(origin, data);
    case Msg::Set:
        return customDataSet(origin, data);
    default:
        return badProtocol();
    }
}

// DG_CONTROL / DAT_DEVICEEVENT
Result SourceBase::deviceEvent(const Identity& origin, Msg msg, TW_DEVICEEVENT& data) {
    // No state test is made here, so deviceEventGet can be reached in any state.
    if (msg != Msg::Get) return badProtocol();
    return deviceEventGet(origin, data);
}

// DG_CONTROL / DAT_EVENT
Result SourceBase::event(const Identity& origin, Msg msg, TW_EVENT& data) {
    if (msg != Msg::ProcessEvent) return badProtocol();
    // Window events concern the source only while it is enabled, which covers states 5 to 7.
    if (!inState({DsState::Enabled, DsState::XferReady, DsState::Xferring})) return seqError();
    return eventProcess(origin, data);
}

// DG_CONTROL / DAT_IDENTITY
Result SourceBase::identity(const Identity& origin, Msg msg, Identity& data) {
    switch (msg) {
    case Msg::Get:
        // Returns the identity stored by the last OpenDs, in any state, without asking the derived
        // class.
        data = m_sourceIdentity;
        return Result::success();
    case Msg::OpenDs: {
        if (!inState({DsState::Closed})) return seqError();
        // Both identities are stored before the operation runs, so an overridden identityOpenDs
        // can already rely on them. The copy is taken at this point: changes the operation makes
        // to data do not reach m_sourceIdentity. notifyApplication later uses the pair as sender
        // and receiver.
        m_sourceIdentity = data;
        m_applicationIdentity = origin;
        const Result result = identityOpenDs(origin, data);
        if (result.returnCode() == ReturnCode::Success) setState(DsState::Open);
        return result;
    }
    case Msg::CloseDs: {
        // Closing is refused while a transfer is pending or running; the application has to end or
        // reset it first.
        if (!inState({DsState::Open, DsState::Enabled})) return seqError();
        // An enabled source is taken back to state 4 before the operation, so identityCloseDs sees
        // the same state from either starting point. If it does not return Success, the source
        // stays in state 4 and is not put back to 5.
        setState(DsState::Open);
        const Result result = identityCloseDs(origin, data);
        if (result.returnCode() == ReturnCode::Success) setState(DsState::Closed);
        return result;
    }
    default:
        return badProtocol();
    }
}

// DG_CONTROL / DAT_FILESYSTEM
Result SourceBase::fileSystem(const Identity& origin, Msg msg, TW_FILESYSTEM& data) {
    using Operation = Result (SourceBase::*)(const Identity&, TW_FILESYSTEM&);
    // The switch only selects the operation, so that the state test and the call are written once
    // below. The cases that reach the call all set the pointer, and the others return, so it is
    // not null there.
    Operation operation = nullptr;
    bool alsoEnabledAndReady = false; // listing files is allowed in states 4 to 6, the rest in 4
    switch (msg) {
    case Msg::ChangeDir:
        operation = &SourceBase::fileSystemChangeDir;
        break;
    case Msg::CreateDir:
        operation = &SourceBase::fileSystemCreateDir;
        break;
    case Msg::Delete:
        operation = &SourceBase::fileSystemDelete;
        break;
    case Msg::FormatMedia:
        operation = &SourceBase::fileSystemFormatMedia;
        break;
    case Msg::Rename:
        operation = &SourceBase::fileSystemRename;
        break;
    case Msg::Copy:
        operation = &SourceBase::fileSystemCopy;
        break;
    case Msg::AutomaticCaptureDir:
        operation = &SourceBase::fileSystemAutomaticCaptureDir;
        break;
    case Msg::GetClose:
        operation = &SourceBase::fileSystemGetClose;
        alsoEnabledAndReady = true;
        break;
    case Msg::GetFirstFile:
        operation = &SourceBase::fileSystemGetFirstFile;
        alsoEnabledAndReady = true;
        break;
    case Msg::GetNextFile:
        operation = &SourceBase::fileSystemGetNextFile;
        alsoEnabledAndReady = true;
        break;
    case Msg::GetInfo:
        // Returns directly and so skips the state test that the other file system messages go
        // through.
        return fileSystemGetInfo(origin, data);
    default:
        return badProtocol();
    }
    // For example, in state 6 GetNextFile passes because its flag is set, while Rename gets
    // SeqError because it needs state 4.
    const bool allowed = alsoEnabledAndReady ? inState({DsState::Open, DsState::Enabled, DsState::XferReady})
                                             : inState({DsState::Open});
    if (!allowed) return seqError();
    // Calling through a pointer to a virtual member still selects the override, so the derived
    // class's version runs.
    return (this->*operation)(origin, data);
}

// DG_CONTROL / DAT_PASSTHRU
Result SourceBase::passThrough(const Identity& origin, Msg msg, TW_PASSTHRU& data) {
    // The state is not tested here; passThroughSend is reached in any state.
    if (msg != Msg::PassThrough) return badProtocol();
    return passThroughSend(origin, data);
}

// Tells the pendingXfers handler whether the transfer in hand is image or audio. It asks through
// xferGroup, so an overridden xferGroupGet decides, and it falls back to Image when that fails. In
// state 7 xferGroup refuses the question, so the answer there is always Image.
DataGroup SourceBase::currentXferGroup(const Identity& origin) {
    TW_UINT32 group = DG_IMAGE;
    if (xferGroup(origin, Msg::Get, group).returnCode() != ReturnCode::Success) return DataGroup::Image;
    // The number is not checked against the known groups. The callers only compare it with Audio,
    // so any other value is treated like an image.
    return static_cast<DataGroup>(group);
}

// DG_CONTROL / DAT_PENDINGXFERS
Result SourceBase::pendingXfers(const Identity& origin, Msg msg, TW_PENDINGXFERS& data) {
    switch (msg) {
    case Msg::Get:
        if (!inState({DsState::Open, DsState::Enabled, DsState::XferReady, DsState::Xferring}))
            return seqError();
        return pendingXfersGet(origin, data);
    case Msg::EndXfer: {
        if (!inState({DsState::XferReady, DsState::Xferring})) return seqError();
        // Read before the operation, which may itself alter the source's transfer group. The next
        // state must follow the group whose transfer is being ended.
        const DataGroup group = currentXferGroup(origin);
        const Result result = pendingXfersEnd(origin, data);
        // The operation must set data.Count to the number of transfers left, since the next state
        // depends on it. With images, a Count of 2 leads to state 6 for the next one and 0 leads
        // to state 5. With audio the state is 6 whatever the Count, because images may still be
        // waiting. Without Success the state stays as it was.
        if (result.returnCode() == ReturnCode::Success)
            setState(group == DataGroup::Audio || data.Count != 0 ? DsState::XferReady : DsState::Enabled);
        return result;
    }
    case Msg::Reset: {
        if (!inState({DsState::XferReady})) return seqError();
        // Dropping the pending images ends the transfer phase and returns to state 5. Dropping
        // audio leaves state 6, so the images remain available; the group is therefore read before
        // the operation can change it.
        const DataGroup group = currentXferGroup(origin);
        const Result result = pendingXfersReset(origin, data);
        if (result.returnCode() == ReturnCode::Success && group != DataGroup::Audio)
            setState(DsState::Enabled);
        return result;
    }
    case Msg::StopFeeder:
        // Stopping the feeder does not change the state: images already captured still have to be
        // transferred or reset.
        if (!inState({DsState::XferReady})) return seqError();
        return pendingXfersStopFeeder(origin, data);
    default:
        return badProtocol();
    }
}

// DG_CONTROL / DAT_SETUPFILEXFER
Result SourceBase::setupFileXfer(const Identity& origin, Msg msg, TW_SETUPFILEXFER& data) {
    // Evaluated once for the three messages that share it. The conditional expressions below run
    // the operation only if its test holds, so a refused request never reaches the derived class.
    // Unlike image layout, Set is accepted here in states 4 to 6, while Reset needs state 4.
    const bool open456 = inState({DsState::Open, DsState::Enabled, DsState::XferReady});
    switch (msg) {
    case Msg::Get:
        return open456 ? setupFileXferGet(origin, data) : seqError();
    case Msg::GetDefault:
        return open456 ? setupFileXferGetDefault(origin, data) : seqError();
    case Msg::Set:
        return open456 ? setupFileXferSet(origin, data) : seqError();
    case Msg::Reset:
        return inState({DsState::Open}) ? setupFileXferReset(origin, data) : seqError();
    default:
        return badProtocol();
    }
}

// DG_CONTROL / DAT_SETUPMEMXFER
Result SourceBase::setupMemXfer(const Identity& origin, Msg msg, TW_SETUPMEMXFER& data) {
    if (msg != Msg::Get) return badProtocol();
    if (!inState({DsState::Open, DsState::Enabled, DsState::XferReady})) return seqError();
    return setupMemXferGet(origin, data);
}

// DG_CONTROL / DAT_STATUS
Result SourceBase::status(const Identity& origin, Msg msg, TW_STATUS& data) {
    // Asking for the status is possible in any state, so that a failure can be looked up whenever
    // it occurred.
    if (msg != Msg::Get) return badProtocol();
    return statusGet(origin, data);
}

// Working default that copies the condition and its data from m_status into the record, and
// reports Success itself even when the condition it delivers describes a failure.
Result SourceBase::statusGet(const Identity&, TW_STATUS& data) {
    data.ConditionCode = static_cast<TW_UINT16>(m_status.condition());
    data.Data = m_status.data();
    return Result::success();
}

// DG_CONTROL / DAT_STATUSUTF8
Result SourceBase::statusUtf8(const Identity& origin, Msg msg, TW_STATUSUTF8& data) {
    if (msg != Msg::Get) return badProtocol();
    return statusUtf8Get(origin, data);
}

// DG_CONTROL / DAT_USERINTERFACE
Result SourceBase::userInterface(const Identity& origin, Msg msg, TW_USERINTERFACE& data) {
    switch (msg) {
    case Msg::DisableDs: {
        // The state becomes 5 before the operation, so userInterfaceDisable sees 5 even if images
        // were still pending. Only Success goes on to 4; otherwise the source remains enabled.
        setState(DsState::Enabled);
        const Result result = userInterfaceDisable(origin, data);
        if (result.returnCode() == ReturnCode::Success) setState(DsState::Open);
        return result;
    }
    case Msg::EnableDs: {
        // Besides its own state, the source must find no other instance enabled; either obstacle
        // gives SeqError.
        if (!inState({DsState::Open}) || anyInstanceEnabled()) return seqError();
        // The source's interface may start a scan, or be closed, and say so from another thread before
        // this call returns: from the moment it may show, the state is 5, so that no announcement is lost.
        if (data.ShowUI != 0) setState(DsState::Enabled);
        const Result result = userInterfaceEnable(origin, data);
        const ReturnCode rc = result.returnCode();
        // CheckStatus counts as enabled too: the source is running but could not follow the
        // request exactly. With any other code the early move to state 5 has to be undone.
        if (rc != ReturnCode::Success && rc != ReturnCode::CheckStatus) {
            backToOpen();
            return result;
        }
        // Without the interface the state is still 4 here, moves to 5, and the announcement then
        // moves it to 6. With the interface it was set to 5 earlier and may by now be 6, if the
        // source has announced an image. The exchange expects 4, so it fails in that case and the
        // 6 is kept; a plain assignment would lose it.
        DsState expected = DsState::Open;
        // With no interface there is no user to start the scan, so the transfer is announced on
        // the source's behalf at once.
        if (m_state.compare_exchange_strong(expected, DsState::Enabled) && data.ShowUI == 0)
            notifyApplication(Msg::XferReady);
        return result;
    }
    case Msg::EnableDsUiOnly: {
        if (!inState({DsState::Open})) return seqError();
        setState(DsState::Enabled); // as for MSG_ENABLEDS with the interface
        const Result result = userInterfaceEnableUiOnly(origin, data);
        // CheckStatus is not accepted here, unlike for EnableDs: anything but Success takes the
        // source back to state 4.
        if (result.returnCode() != ReturnCode::Success) backToOpen();
        return result;
    }
    default:
        return badProtocol();
    }
}

// A refused enable leaves state 4; an interface that was never shown has announced nothing.
void SourceBase::backToOpen() noexcept {
    // Changes 5 to 4 and nothing else. If the enable was refused without the interface, the state
    // is still 4, the exchange fails and 4 remains.
    DsState expected = DsState::Enabled;
    m_state.compare_exchange_strong(expected, DsState::Open);
}

// DG_CONTROL / DAT_XFERGROUP
Result SourceBase::xferGroup(const Identity& origin, Msg msg, TW_UINT32& data) {
    switch (msg) {
    case Msg::Get:
        // State 7 is left out, which is why currentXferGroup needs its fallback while an image is
        // being transferred.
        if (!inState({DsState::Open, DsState::Enabled, DsState::XferReady})) return seqError();
        return xferGroupGet(origin, data);
    case Msg::Set:
        // The group can only be switched between transfers, while one is ready but not started.
        if (!inState({DsState::XferReady})) return seqError();
        return xferGroupSet(origin, data);
    default:
        return badProtocol();
    }
}

// Default for sources that deliver images only. A source with audio overrides this together with
// xferGroupSet, since pendingXfers takes the group from here.
Result SourceBase::xferGroupGet(const Identity&, TW_UINT32& data) {
    data = DG_IMAGE;
    return Result::success();
}

// ---------------------------------------------------------------------------------------------------
// DG_IMAGE
// ---------------------------------------------------------------------------------------------------

Result SourceBase::image(const Identity& origin, Dat dat, Msg msg, void* data) {
    // The file transfer is exempt because its handler is not given the pointer. For all other data
    // types, unknown ones included, null ends here, before a cast could dereference it.
    if (!data && dat != Dat::ImageFileXfer) return badValue();
    switch (dat) {
    case Dat::ImageInfo:
        return imageInfo(origin, msg, as<TW_IMAGEINFO>(data));
    case Dat::ImageLayout:
        return imageLayout(origin, msg, as<TW_IMAGELAYOUT>(data));
    case Dat::ImageMemXfer:
        return imageMemXfer(origin, msg, as<TW_IMAGEMEMXFER>(data));
    case Dat::ImageNativeXfer:
        return imageNativeXfer(origin, msg, as<TW_HANDLE>(data));
    case Dat::ImageFileXfer:
        return imageFileXfer(origin, msg);
    case Dat::GrayResponse:
        return grayResponse(origin, msg, GrayResponse(as<TW_GRAYRESPONSE>(data)));
    case Dat::RgbResponse:
        return rgbResponse(origin, msg, RgbResponse(as<TW_RGBRESPONSE>(data)));
    case Dat::JpegCompression:
        return jpegCompression(origin, msg, as<TW_JPEGCOMPRESSION>(data));
    case Dat::Palette8:
        return palette8(origin, msg, as<TW_PALETTE8>(data));
    case Dat::ExtImageInfo:
        return extImageInfo(origin, msg, ExtImageInfo(as<TW_EXTIMAGEINFO>(data)));
    case Dat::IccProfile:
        return iccProfile(origin, msg, as<TW_MEMORY>(data));
    case Dat::ImageMemFileXfer:
        return imageMemFileXfer(origin, msg, as<TW_IMAGEMEMXFER>(data));
    default:
        return badProtocol();
    }
}

// DG_IMAGE / DAT_EXTIMAGEINFO
Result SourceBase::extImageInfo(const Identity& origin, Msg msg, ExtImageInfo data) {
    if (msg != Msg::Get) return badProtocol();
    // Extended information belongs to an image already being transferred, so state 6 is too early.
    if (!inState({DsState::Xferring})) return seqError();
    return extImageInfoGet(origin, data);
}

// DG_IMAGE / DAT_GRAYRESPONSE: the state is tested before the message.
Result SourceBase::grayResponse(const Identity& origin, Msg msg, GrayResponse data) {
    // An unknown message outside state 4 therefore gives SeqError, as with custom data.
    if (!inState({DsState::Open})) return seqError();
    switch (msg) {
    case Msg::Set:
        return grayResponseSet(origin, data);
    case Msg::Reset:
        return grayResponseReset(origin, data);
    default:
        return badProtocol();
    }
}

// DG_IMAGE / DAT_ICCPROFILE
Result SourceBase::iccProfile(const Identity& origin, Msg msg, TW_MEMORY& data) {
    if (msg != Msg::Get) return badProtocol();
    // The profile can be fetched both before the transfer starts and until it is ended.
    if (!inState({DsState::XferReady, DsState::Xferring})) return seqError();
    return iccProfileGet(origin, data);
}

// DG_IMAGE / DAT_IMAGEFILEXFER: needs no data.
Result SourceBase::imageFileXfer(const Identity& origin, Msg msg) {
    if (msg != Msg::Get) return badProtocol();
    if (!inState({DsState::XferReady})) return seqError();
    const Result result = imageFileXferGet(origin);
    // Only XferDone starts state 7, from which EndXfer is expected. After a failure or a cancel
    // the state remains 6, so the image is still pending and may be requested again, ended or
    // reset.
    if (result.returnCode() == ReturnCode::XferDone) setState(DsState::Xferring);
    return result;
}

// DG_IMAGE / DAT_IMAGEINFO
Result SourceBase::imageInfo(const Identity& origin, Msg msg, TW_IMAGEINFO& data) {
    if (msg != Msg::Get) return badProtocol();
    // Allowed in state 7 too, since some properties may only be known once the image has been
    // transferred.
    if (!inState({DsState::XferReady, DsState::Xferring})) return seqError();
    return imageInfoGet(origin, data);
}

// DG_IMAGE / DAT_IMAGELAYOUT
Result SourceBase::imageLayout(const Identity& origin, Msg msg, TW_IMAGELAYOUT& data) {
    // Reading the layout is possible in states 4 to 6, but changing it only in state 4, before the
    // source is enabled.
    const bool open456 = inState({DsState::Open, DsState::Enabled, DsState::XferReady});
    switch (msg) {
    case Msg::Get:
        return open456 ? imageLayoutGet(origin, data) : seqError();
    case Msg::GetDefault:
        return open456 ? imageLayoutGetDefault(origin, data) : seqError();
    case Msg::Set:
        return inState({DsState::Open}) ? imageLayoutSet(origin, data) : seqError();
    case Msg::Reset:
        return inState({DsState::Open}) ? imageLayoutReset(origin, data) : seqError();
    default:
        return badProtocol();
    }
}

// DG_IMAGE / DAT_IMAGEMEMFILEXFER
Result SourceBase::imageMemFileXfer(const Identity& origin, Msg msg, TW_IMAGEMEMXFER& data) {
    if (msg != Msg::Get) return badProtocol();
    if (!inState({DsState::XferReady})) return seqError();
    return imageMemFileXferGet(origin, data);
}

// DG_IMAGE / DAT_IMAGEMEMXFER
Result SourceBase::imageMemXfer(const Identity& origin, Msg msg, TW_IMAGEMEMXFER& data) {
    if (msg != Msg::Get) return badProtocol();
    // State 7 is accepted because an image arrives in several calls and the first one already
    // leaves state 6.
    if (!inState({DsState::XferReady, DsState::Xferring})) return seqError();
    const Result result = imageMemXferGet(origin, data);
    const ReturnCode rc = result.returnCode();
    // Success means a part was delivered and more follow, XferDone that this was the last. An
    // image in three parts returns Success, Success, XferDone: the first call moves the state from
    // 6 to 7 and the others keep it there until EndXfer. Other codes leave the state unchanged.
    if (rc == ReturnCode::Success || rc == ReturnCode::XferDone) setState(DsState::Xferring);
    return result;
}

// DG_IMAGE / DAT_IMAGENATIVEXFER
Result SourceBase::imageNativeXfer(const Identity& origin, Msg msg, TW_HANDLE& data) {
    if (msg != Msg::Get) return badProtocol();
    // State 7 is refused, as the whole image is handed over in one call and a second request must
    // wait for EndXfer.
    if (!inState({DsState::XferReady})) return seqError();
    const Result result = imageNativeXferGet(origin, data);
    // As with the file transfer, only XferDone moves on to state 7.
    if (result.returnCode() == ReturnCode::XferDone) setState(DsState::Xferring);
    return result;
}

// DG_IMAGE / DAT_JPEGCOMPRESSION
Result SourceBase::jpegCompression(const Identity& origin, Msg msg, TW_JPEGCOMPRESSION& data) {
    // Same rule as for the layout: Get and GetDefault in states 4 to 6, Set and Reset in state 4
    // only.
    const bool open456 = inState({DsState::Open, DsState::Enabled, DsState::XferReady});
    switch (msg) {
    case Msg::Get:
        return open456 ? jpegCompressionGet(origin, data) : seqError();
    case Msg::GetDefault:
        return open456 ? jpegCompressionGetDefault(origin, data) : seqError();
    case Msg::Set:
        return inState({DsState::Open}) ? jpegCompressionSet(origin, data) : seqError();
    case Msg::Reset:
        return inState({DsState::Open}) ? jpegCompressionReset(origin, data) : seqError();
    default:
        return badProtocol();
    }
}

// DG_IMAGE / DAT_PALETTE8
Result SourceBase::palette8(const Identity& origin, Msg msg, TW_PALETTE8& data) {
    // Follows the pattern of the JPEG settings: reading in states 4 to 6, changing in state 4.
    const bool open456 = inState({DsState::Open, DsState::Enabled, DsState::XferReady});
    switch (msg) {
    case Msg::Get:
        return open456 ? palette8Get(origin, data) : seqError();
    case Msg::GetDefault:
        return open456 ? palette8GetDefault(origin, data) : seqError();
    case Msg::Set:
        return inState({DsState::Open}) ? palette8Set(origin, data) : seqError();
    case Msg::Reset:
        return inState({DsState::Open}) ? palette8Reset(origin, data) : seqError();
    default:
        return badProtocol();
    }
}

// DG_IMAGE / DAT_RGBRESPONSE: the state is tested before the message.
Result SourceBase::rgbResponse(const Identity& origin, Msg msg, RgbResponse data) {
    // The state answer takes precedence here as well, so BadProtocol for an unknown message
    // appears only in state 4.
    if (!inState({DsState::Open})) return seqError();
    switch (msg) {
    case Msg::Set:
        return rgbResponseSet(origin, data);
    case Msg::Reset:
        return rgbResponseReset(origin, data);
    default:
        return badProtocol();
    }
}

// ---------------------------------------------------------------------------------------------------
// DG_AUDIO
// ---------------------------------------------------------------------------------------------------

Result SourceBase::audio(const Identity& origin, Dat dat, Msg msg, void* data) {
    // Mirrors the image group: only the file transfer may come without data, because its handler
    // does not receive the pointer.
    if (!data && dat != Dat::AudioFileXfer) return badValue();
    switch (dat) {
    case Dat::AudioFileXfer:
        return audioFileXfer(origin, msg);
    case Dat::AudioInfo:
        return audioInfo(origin, msg, as<TW_AUDIOINFO>(data));
    case Dat::AudioNativeXfer:
        return audioNativeXfer(origin, msg, as<TW_HANDLE>(data));
    default:
        return badProtocol();
    }
}

// DG_AUDIO / DAT_AUDIOFILEXFER: needs no data.
Result SourceBase::audioFileXfer(const Identity& origin, Msg msg) {
    if (msg != Msg::Get) return badProtocol();
    if (!inState({DsState::XferReady})) return seqError();
    // The state stays at 6 whatever the result. In state 7 currentXferGroup could no longer ask
    // for the group and would take the transfer for an image, so EndXfer would choose the next
    // state by the wrong rule.
    return audioFileXferGet(origin);
}

// DG_AUDIO / DAT_AUDIOINFO
Result SourceBase::audioInfo(const Identity& origin, Msg msg, TW_AUDIOINFO& data) {
    if (msg != Msg::Get) return badProtocol();
    if (!inState({DsState::XferReady, DsState::Xferring})) return seqError();
    return audioInfoGet(origin, data);
}

// DG_AUDIO / DAT_AUDIONATIVEXFER
Result SourceBase::audioNativeXfer(const Identity& origin, Msg msg, TW_HANDLE& data) {
    if (msg != Msg::Get) return badProtocol();
    if (!inState({DsState::XferReady})) return seqError();
    // Leaves state 6 in place, for the same reason as the audio file transfer.
    return audioNativeXferGet(origin, data);
}

// ---------------------------------------------------------------------------------------------------
// Operations a source class overrides; unsupported until it does.
// ---------------------------------------------------------------------------------------------------

#define TWPP_UNSUPPORTED(name, ...)                                                                          \
    Result SourceBase::name(__VA_ARGS__) {                                                                   \
        return notSupported();                                                                               \
    }

// Each entry defines a member that ignores its arguments and returns notSupported(). The parameter
// list is passed as variable arguments because it contains commas. statusGet and xferGroupGet are
// not listed, as they have working defaults above. The handlers act on the codes these operations
// return: OpenDs, for instance, reaches state 4 only if identityOpenDs gives Success, so a usable
// source must override it. A new operation needs an entry here as well as its declaration in the
// class.
TWPP_UNSUPPORTED(capabilityGet, const Identity&, Capability&)
TWPP_UNSUPPORTED(capabilityGetCurrent, const Identity&, Capability&)
TWPP_UNSUPPORTED(capabilityGetDefault, const Identity&, Capability&)
TWPP_UNSUPPORTED(capabilityGetHelp, const Identity&, Capability&)
TWPP_UNSUPPORTED(capabilityGetLabel, const Identity&, Capability&)
TWPP_UNSUPPORTED(capabilityGetLabelEnum, const Identity&, Capability&)
TWPP_UNSUPPORTED(capabilityQuerySupport, const Identity&, Capability&)
TWPP_UNSUPPORTED(capabilityReset, const Identity&, Capability&)
TWPP_UNSUPPORTED(capabilityResetAll, const Identity&, Capability&)
TWPP_UNSUPPORTED(capabilitySet, const Identity&, Capability&)
TWPP_UNSUPPORTED(capabilitySetConstraint, const Identity&, Capability&)
TWPP_UNSUPPORTED(customDataGet, const Identity&, TW_CUSTOMDSDATA&)
TWPP_UNSUPPORTED(customDataSet, const Identity&, TW_CUSTOMDSDATA&)
TWPP_UNSUPPORTED(deviceEventGet, const Identity&, TW_DEVICEEVENT&)
TWPP_UNSUPPORTED(eventProcess, const Identity&, TW_EVENT&)
TWPP_UNSUPPORTED(identityOpenDs, const Identity&, Identity&)
TWPP_UNSUPPORTED(identityCloseDs, const Identity&, Identity&)
TWPP_UNSUPPORTED(fileSystemAutomaticCaptureDir, const Identity&, TW_FILESYSTEM&)
TWPP_UNSUPPORTED(fileSystemChangeDir, const Identity&, TW_FILESYSTEM&)
TWPP_UNSUPPORTED(fileSystemCopy, const Identity&, TW_FILESYSTEM&)
TWPP_UNSUPPORTED(fileSystemCreateDir, const Identity&, TW_FILESYSTEM&)
TWPP_UNSUPPORTED(fileSystemDelete, const Identity&, TW_FILESYSTEM&)
TWPP_UNSUPPORTED(fileSystemFormatMedia, const Identity&, TW_FILESYSTEM&)
TWPP_UNSUPPORTED(fileSystemGetClose, const Identity&, TW_FILESYSTEM&)
TWPP_UNSUPPORTED(fileSystemGetFirstFile, const Identity&, TW_FILESYSTEM&)
TWPP_UNSUPPORTED(fileSystemGetInfo, const Identity&, TW_FILESYSTEM&)
TWPP_UNSUPPORTED(fileSystemGetNextFile, const Identity&, TW_FILESYSTEM&)
TWPP_UNSUPPORTED(fileSystemRename, const Identity&, TW_FILESYSTEM&)
TWPP_UNSUPPORTED(passThroughSend, const Identity&, TW_PASSTHRU&)
TWPP_UNSUPPORTED(pendingXfersGet, const Identity&, TW_PENDINGXFERS&)
TWPP_UNSUPPORTED(pendingXfersEnd, const Identity&, TW_PENDINGXFERS&)
TWPP_UNSUPPORTED(pendingXfersReset, const Identity&, TW_PENDINGXFERS&)
TWPP_UNSUPPORTED(pendingXfersStopFeeder, const Identity&, TW_PENDINGXFERS&)
TWPP_UNSUPPORTED(setupFileXferGet, const Identity&, TW_SETUPFILEXFER&)
TWPP_UNSUPPORTED(setupFileXferGetDefault, const Identity&, TW_SETUPFILEXFER&)
TWPP_UNSUPPORTED(setupFileXferSet, const Identity&, TW_SETUPFILEXFER&)
TWPP_UNSUPPORTED(setupFileXferReset, const Identity&, TW_SETUPFILEXFER&)
TWPP_UNSUPPORTED(setupMemXferGet, const Identity&, TW_SETUPMEMXFER&)
TWPP_UNSUPPORTED(statusUtf8Get, const Identity&, TW_STATUSUTF8&)
TWPP_UNSUPPORTED(userInterfaceDisable, const Identity&, TW_USERINTERFACE&)
TWPP_UNSUPPORTED(userInterfaceEnable, const Identity&, TW_USERINTERFACE&)
TWPP_UNSUPPORTED(userInterfaceEnableUiOnly, const Identity&, TW_USERINTERFACE&)
TWPP_UNSUPPORTED(xferGroupSet, const Identity&, TW_UINT32&)
TWPP_UNSUPPORTED(extImageInfoGet, const Identity&, ExtImageInfo)
TWPP_UNSUPPORTED(grayResponseSet, const Identity&, GrayResponse)
TWPP_UNSUPPORTED(grayResponseReset, const Identity&, GrayResponse)
TWPP_UNSUPPORTED(iccProfileGet, const Identity&, TW_MEMORY&)
TWPP_UNSUPPORTED(imageFileXferGet, const Identity&)
TWPP_UNSUPPORTED(imageInfoGet, const Identity&, TW_IMAGEINFO&)
TWPP_UNSUPPORTED(imageLayoutGet, const Identity&, TW_IMAGELAYOUT&)
TWPP_UNSUPPORTED(imageLayoutGetDefault, const Identity&, TW_IMAGELAYOUT&)
TWPP_UNSUPPORTED(imageLayoutSet, const Identity&, TW_IMAGELAYOUT&)
TWPP_UNSUPPORTED(imageLayoutReset, const Identity&, TW_IMAGELAYOUT&)
TWPP_UNSUPPORTED(imageMemFileXferGet, const Identity&, TW_IMAGEMEMXFER&)
TWPP_UNSUPPORTED(imageMemXferGet, const Identity&, TW_IMAGEMEMXFER&)
TWPP_UNSUPPORTED(imageNativeXferGet, const Identity&, TW_HANDLE&)
TWPP_UNSUPPORTED(jpegCompressionGet, const Identity&, TW_JPEGCOMPRESSION&)
TWPP_UNSUPPORTED(jpegCompressionGetDefault, const Identity&, TW_JPEGCOMPRESSION&)
TWPP_UNSUPPORTED(jpegCompressionSet, const Identity&, TW_JPEGCOMPRESSION&)
TWPP_UNSUPPORTED(jpegCompressionReset, const Identity&, TW_JPEGCOMPRESSION&)
TWPP_UNSUPPORTED(palette8Get, const Identity&, TW_PALETTE8&)
TWPP_UNSUPPORTED(palette8GetDefault, const Identity&, TW_PALETTE8&)
TWPP_UNSUPPORTED(palette8Set, const Identity&, TW_PALETTE8&)
TWPP_UNSUPPORTED(palette8Reset, const Identity&, TW_PALETTE8&)
TWPP_UNSUPPORTED(rgbResponseSet, const Identity&, RgbResponse)
TWPP_UNSUPPORTED(rgbResponseReset, const Identity&, RgbResponse)
TWPP_UNSUPPORTED(audioFileXferGet, const Identity&)
TWPP_UNSUPPORTED(audioInfoGet, const Identity&, TW_AUDIOINFO&)
TWPP_UNSUPPORTED(audioNativeXferGet, const Identity&, TW_HANDLE&)

#undef TWPP_UNSUPPORTED

} // namespace Twpp
