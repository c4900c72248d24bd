/*
 * Checks the state rules that stand between the entry and a source's operations. A table lists,
 * for each combination of group, DAT and message, the states that let it through, its answer and
 * the state it leaves; one test runs each row in states 3 to 7, another runs the rows with an
 * operation against a source that overrides none. The other tests cover what fixed rows cannot
 * express, such as null data, pending counts, failures, announcements and a second application.
 * Most tests start from sourceIn, which opens a new instance and forces its state, so scripted
 * answers have to be set after it.
 */
#include "stub_source.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Twpp;
using stub::StubSource;

namespace {

const Result kSuccess = Result::success();
// The condition is Success but the return code is not. Native and file transfers reach state 7
// with this answer, while a plain success leaves them in state 6.
const Result kXferDone(ConditionCode::Success, ReturnCode::XferDone);
const Result kBadProtocol = Result::failure(ConditionCode::BadProtocol);
const Result kSeqError = Result::failure(ConditionCode::SeqError);

// Each character is the digit of one state, and a gate is open when the digit of the current state
// occurs in its string.
constexpr const char* kAny = "34567";
// Free to serve as a marker, because real states run from 3 to 7.
constexpr int kUnchanged = 0;
constexpr TW_UINT16 kUnassignedDat = 0x000B;

// One gate: in the listed states the call reaches `operation` (null: answered by the framework)
// whose answer is `answer`, and leaves the state `after` (or unchanged); in every other state it is
// refused with {SeqError, Failure} and changes nothing. Rows with no operation and a BadProtocol
// answer are messages or DATs that are not recognised.
struct Gate {
    TW_UINT32 dataGroup;
    TW_UINT16 dat;
    TW_UINT16 msg;
    const char* operation;
    const char* states;
    Result answer;
    // State number after an allowed call. The value 3 means that the instance was closed and
    // destroyed, so it is checked through the instance count and not through the object.
    int after;
};

// Builds a row for a message that is not recognised. The listed states answer BadProtocol and the
// others still answer SeqError: with "4", as for MSG_RESET on DAT_CUSTOMDSDATA, state 4 gives
// BadProtocol and state 5 gives SeqError, because that DAT tests the state first. The default
// string means BadProtocol everywhere.
Gate refused(TW_UINT32 dataGroup, TW_UINT16 dat, TW_UINT16 msg, const char* states = kAny) {
    return Gate{dataGroup, dat, msg, nullptr, states, kBadProtocol, kUnchanged};
}

// The results assume a zeroed record and the scripted answer of the row. Rows do not depend on
// each other, since each one gets a new instance, so their order is free. A new message needs its
// operation name spelled as the stub records it, because both the scripting and the check of the
// call go by that string.
std::vector<Gate> gateTable() {
    const TW_UINT32 C = DG_CONTROL, I = DG_IMAGE, A = DG_AUDIO;
    return {
        // DG_CONTROL / DAT_CAPABILITY
        {C, DAT_CAPABILITY, MSG_GET, "capabilityGet", kAny, kSuccess, kUnchanged},
        {C, DAT_CAPABILITY, MSG_GETCURRENT, "capabilityGetCurrent", kAny, kSuccess, kUnchanged},
        {C, DAT_CAPABILITY, MSG_GETDEFAULT, "capabilityGetDefault", kAny, kSuccess, kUnchanged},
        {C, DAT_CAPABILITY, MSG_QUERYSUPPORT, "capabilityQuerySupport", kAny, kSuccess, kUnchanged},
        {C, DAT_CAPABILITY, MSG_SET, "capabilitySet", "4", kSuccess, kUnchanged},
        {C, DAT_CAPABILITY, MSG_SETCONSTRAINT, "capabilitySetConstraint", "4", kSuccess, kUnchanged},
        {C, DAT_CAPABILITY, MSG_RESET, "capabilityReset", "4", kSuccess, kUnchanged},
        {C, DAT_CAPABILITY, MSG_RESETALL, "capabilityResetAll", "4", kSuccess, kUnchanged},
        {C, DAT_CAPABILITY, MSG_GETHELP, "capabilityGetHelp", "4", kSuccess, kUnchanged},
        {C, DAT_CAPABILITY, MSG_GETLABEL, "capabilityGetLabel", "4", kSuccess, kUnchanged},
        {C, DAT_CAPABILITY, MSG_GETLABELENUM, "capabilityGetLabelEnum", "4", kSuccess, kUnchanged},
        refused(C, DAT_CAPABILITY, MSG_ENDXFER),
        // DAT_CUSTOMDSDATA: the state is tested before the message
        {C, DAT_CUSTOMDSDATA, MSG_GET, "customDataGet", "4", kSuccess, kUnchanged},
        {C, DAT_CUSTOMDSDATA, MSG_SET, "customDataSet", "4", kSuccess, kUnchanged},
        refused(C, DAT_CUSTOMDSDATA, MSG_RESET, "4"),
        {C, DAT_DEVICEEVENT, MSG_GET, "deviceEventGet", kAny, kSuccess, kUnchanged},
        refused(C, DAT_DEVICEEVENT, MSG_SET),
        {C, DAT_EVENT, MSG_PROCESSEVENT, "eventProcess", "567",
         Result(ConditionCode::Success, ReturnCode::NotDsEvent), kUnchanged},
        refused(C, DAT_EVENT, MSG_GET),
        // DAT_IDENTITY
        {C, DAT_IDENTITY, MSG_GET, nullptr, kAny, kSuccess, kUnchanged},
        {C, DAT_IDENTITY, MSG_OPENDS, "identityOpenDs", "3", kSuccess, 4},
        {C, DAT_IDENTITY, MSG_CLOSEDS, "identityCloseDs", "45", kSuccess, 3},
        refused(C, DAT_IDENTITY, MSG_USERSELECT),
        // DAT_FILESYSTEM
        {C, DAT_FILESYSTEM, MSG_CHANGEDIRECTORY, "fileSystemChangeDir", "4", kSuccess, kUnchanged},
        {C, DAT_FILESYSTEM, MSG_CREATEDIRECTORY, "fileSystemCreateDir", "4", kSuccess, kUnchanged},
        {C, DAT_FILESYSTEM, MSG_DELETE, "fileSystemDelete", "4", kSuccess, kUnchanged},
        {C, DAT_FILESYSTEM, MSG_FORMATMEDIA, "fileSystemFormatMedia", "4", kSuccess, kUnchanged},
        {C, DAT_FILESYSTEM, MSG_RENAME, "fileSystemRename", "4", kSuccess, kUnchanged},
        {C, DAT_FILESYSTEM, MSG_COPY, "fileSystemCopy", "4", kSuccess, kUnchanged},
        {C, DAT_FILESYSTEM, MSG_AUTOMATICCAPTUREDIRECTORY, "fileSystemAutomaticCaptureDir", "4", kSuccess,
         kUnchanged},
        {C, DAT_FILESYSTEM, MSG_GETCLOSE, "fileSystemGetClose", "456", kSuccess, kUnchanged},
        {C, DAT_FILESYSTEM, MSG_GETFIRSTFILE, "fileSystemGetFirstFile", "456", kSuccess, kUnchanged},
        {C, DAT_FILESYSTEM, MSG_GETNEXTFILE, "fileSystemGetNextFile", "456", kSuccess, kUnchanged},
        {C, DAT_FILESYSTEM, MSG_GETINFO, "fileSystemGetInfo", kAny, kSuccess, kUnchanged},
        refused(C, DAT_FILESYSTEM, MSG_GET),
        {C, DAT_PASSTHRU, MSG_PASSTHRU, "passThroughSend", kAny, kSuccess, kUnchanged},
        refused(C, DAT_PASSTHRU, MSG_GET),
        // DAT_PENDINGXFERS (the record's Count is 0: MSG_ENDXFER ends in state 5)
        {C, DAT_PENDINGXFERS, MSG_GET, "pendingXfersGet", "4567", kSuccess, kUnchanged},
        {C, DAT_PENDINGXFERS, MSG_ENDXFER, "pendingXfersEnd", "67", kSuccess, 5},
        {C, DAT_PENDINGXFERS, MSG_RESET, "pendingXfersReset", "6", kSuccess, 5},
        {C, DAT_PENDINGXFERS, MSG_STOPFEEDER, "pendingXfersStopFeeder", "6", kSuccess, kUnchanged},
        refused(C, DAT_PENDINGXFERS, MSG_SET),
        {C, DAT_SETUPFILEXFER, MSG_GET, "setupFileXferGet", "456", kSuccess, kUnchanged},
        {C, DAT_SETUPFILEXFER, MSG_GETDEFAULT, "setupFileXferGetDefault", "456", kSuccess, kUnchanged},
        {C, DAT_SETUPFILEXFER, MSG_SET, "setupFileXferSet", "456", kSuccess, kUnchanged},
        {C, DAT_SETUPFILEXFER, MSG_RESET, "setupFileXferReset", "4", kSuccess, kUnchanged},
        refused(C, DAT_SETUPFILEXFER, MSG_GETCURRENT),
        {C, DAT_SETUPMEMXFER, MSG_GET, "setupMemXferGet", "456", kSuccess, kUnchanged},
        refused(C, DAT_SETUPMEMXFER, MSG_SET),
        {C, DAT_STATUS, MSG_GET, nullptr, kAny, kSuccess, kUnchanged},
        refused(C, DAT_STATUS, MSG_SET),
        {C, DAT_STATUSUTF8, MSG_GET, "statusUtf8Get", kAny, kSuccess, kUnchanged},
        refused(C, DAT_STATUSUTF8, MSG_SET),
        // DAT_USERINTERFACE (ShowUI is 0: an enable announces the transfer and ends in state 6)
        {C, DAT_USERINTERFACE, MSG_DISABLEDS, "userInterfaceDisable", kAny, kSuccess, 4},
        {C, DAT_USERINTERFACE, MSG_ENABLEDS, "userInterfaceEnable", "4", kSuccess, 6},
        {C, DAT_USERINTERFACE, MSG_ENABLEDSUIONLY, "userInterfaceEnableUiOnly", "4", kSuccess, 5},
        refused(C, DAT_USERINTERFACE, MSG_GET),
        {C, DAT_XFERGROUP, MSG_GET, nullptr, "456", kSuccess, kUnchanged},
        {C, DAT_XFERGROUP, MSG_SET, "xferGroupSet", "6", kSuccess, kUnchanged},
        refused(C, DAT_XFERGROUP, MSG_RESET),
        refused(C, DAT_PARENT, MSG_OPENDSM),
        refused(C, DAT_CALLBACK, MSG_REGISTER_CALLBACK),
        refused(C, DAT_CALLBACK2, MSG_REGISTER_CALLBACK),
        refused(C, DAT_ENTRYPOINT, MSG_SET),
        refused(C, DAT_NULL, MSG_NULL),
        refused(C, kUnassignedDat, MSG_GET),
        refused(C, DAT_IMAGEINFO, MSG_GET),
        // DG_IMAGE
        {I, DAT_IMAGEINFO, MSG_GET, "imageInfoGet", "67", kSuccess, kUnchanged},
        refused(I, DAT_IMAGEINFO, MSG_SET),
        {I, DAT_IMAGELAYOUT, MSG_GET, "imageLayoutGet", "456", kSuccess, kUnchanged},
        {I, DAT_IMAGELAYOUT, MSG_GETDEFAULT, "imageLayoutGetDefault", "456", kSuccess, kUnchanged},
        {I, DAT_IMAGELAYOUT, MSG_SET, "imageLayoutSet", "4", kSuccess, kUnchanged},
        {I, DAT_IMAGELAYOUT, MSG_RESET, "imageLayoutReset", "4", kSuccess, kUnchanged},
        refused(I, DAT_IMAGELAYOUT, MSG_GETCURRENT),
        {I, DAT_IMAGEMEMXFER, MSG_GET, "imageMemXferGet", "67", kSuccess, 7},
        refused(I, DAT_IMAGEMEMXFER, MSG_SET),
        {I, DAT_IMAGENATIVEXFER, MSG_GET, "imageNativeXferGet", "6", kXferDone, 7},
        refused(I, DAT_IMAGENATIVEXFER, MSG_SET),
        {I, DAT_IMAGEFILEXFER, MSG_GET, "imageFileXferGet", "6", kXferDone, 7},
        refused(I, DAT_IMAGEFILEXFER, MSG_SET),
        {I, DAT_IMAGEMEMFILEXFER, MSG_GET, "imageMemFileXferGet", "6", kSuccess, kUnchanged},
        {I, DAT_EXTIMAGEINFO, MSG_GET, "extImageInfoGet", "7", kSuccess, kUnchanged},
        {I, DAT_ICCPROFILE, MSG_GET, "iccProfileGet", "67", kSuccess, kUnchanged},
        {I, DAT_JPEGCOMPRESSION, MSG_GET, "jpegCompressionGet", "456", kSuccess, kUnchanged},
        {I, DAT_JPEGCOMPRESSION, MSG_GETDEFAULT, "jpegCompressionGetDefault", "456", kSuccess, kUnchanged},
        {I, DAT_JPEGCOMPRESSION, MSG_SET, "jpegCompressionSet", "4", kSuccess, kUnchanged},
        {I, DAT_JPEGCOMPRESSION, MSG_RESET, "jpegCompressionReset", "4", kSuccess, kUnchanged},
        {I, DAT_PALETTE8, MSG_GET, "palette8Get", "456", kSuccess, kUnchanged},
        {I, DAT_PALETTE8, MSG_GETDEFAULT, "palette8GetDefault", "456", kSuccess, kUnchanged},
        {I, DAT_PALETTE8, MSG_SET, "palette8Set", "4", kSuccess, kUnchanged},
        {I, DAT_PALETTE8, MSG_RESET, "palette8Reset", "4", kSuccess, kUnchanged},
        refused(I, DAT_PALETTE8, MSG_GETCURRENT),
        {I, DAT_GRAYRESPONSE, MSG_SET, "grayResponseSet", "4", kSuccess, kUnchanged},
        {I, DAT_GRAYRESPONSE, MSG_RESET, "grayResponseReset", "4", kSuccess, kUnchanged},
        refused(I, DAT_GRAYRESPONSE, MSG_GET, "4"),
        {I, DAT_RGBRESPONSE, MSG_SET, "rgbResponseSet", "4", kSuccess, kUnchanged},
        {I, DAT_RGBRESPONSE, MSG_RESET, "rgbResponseReset", "4", kSuccess, kUnchanged},
        refused(I, DAT_RGBRESPONSE, MSG_GET, "4"),
        refused(I, DAT_CIECOLOR, MSG_GET),
        refused(I, DAT_FILTER, MSG_GET),
        refused(I, DAT_CAPABILITY, MSG_GET),
        // DG_AUDIO
        {A, DAT_AUDIOFILEXFER, MSG_GET, "audioFileXferGet", "6", kSuccess, kUnchanged},
        {A, DAT_AUDIOINFO, MSG_GET, "audioInfoGet", "67", kSuccess, kUnchanged},
        {A, DAT_AUDIONATIVEXFER, MSG_GET, "audioNativeXferGet", "6", kSuccess, kUnchanged},
        refused(A, DAT_AUDIOINFO, MSG_SET),
        refused(A, DAT_IMAGEINFO, MSG_GET),
        // Unknown data group
        refused(8, DAT_CAPABILITY, MSG_GET),
    };
}

std::string describe(const Gate& g, int state) {
    return "group " + std::to_string(g.dataGroup) + " DAT " + std::to_string(g.dat) + " MSG " +
           std::to_string(g.msg) + " in state " + std::to_string(state);
}

class StateGates : public stub::FrameworkTest {
protected:
    // A fresh instance of application 1 in the given state.
    StubSource& sourceIn(int state) {
        // Removes the instance of the previous round. Without it application 1 would still be
        // open, and a repeated open is refused.
        resetSourceModule();
        TW_IDENTITY app = stub::applicationIdentity(1);
        EXPECT_EQ(openSource(app), TWRC_SUCCESS);
        StubSource& source = *StubSource::last();
        // Jumps straight to the state instead of walking there by calls, so no notification or
        // operation of an intermediate step gets in the way.
        source.forceState(static_cast<DsState>(state));
        // Forgets the identityOpenDs call made by the open above; otherwise the MSG_OPENDS row
        // would seem to have reached its operation even in the states that refuse it. Scripted
        // answers are lost as well, so callers set theirs afterwards.
        config().reset();
        return source;
    }
};

TEST_F(StateGates, EveryMessageInEveryStateGivesItsResultAndNewState) {
    TW_IDENTITY app = stub::applicationIdentity(1);
    for (const Gate& gate : gateTable()) {
        for (int state = 3; state <= 7; ++state) {
            SCOPED_TRACE(describe(gate, state));
            StubSource& source = sourceIn(state);
            // Has to follow sourceIn, which clears the scripted answers.
            if (gate.operation) config().answer(gate.operation, gate.answer);
            // Zeroed data large enough for any record; capability calls carry a container.
            alignas(8) unsigned char data[2048] = {};
            TW_HANDLE container = memAllocate(6);
            // Capability set calls without a container would answer BadValue. The handle lies
            // behind the two 16-bit ids, so the first four bytes stay zero, and with them the
            // Count and ShowUI values on which the pending transfer and enable rows rely.
            reinterpret_cast<TW_CAPABILITY*>(data)->hContainer = container;

            const TW_UINT16 rc = call(&app, gate.dataGroup, gate.dat, gate.msg, data);
            // In state 6 the character '6' is found in "67" but not in "45", so the first gate is
            // open and the second is closed.
            const bool allowed = std::string(gate.states).find(char('0' + state)) != std::string::npos;
            const Result expected = allowed ? gate.answer : kSeqError;
            EXPECT_EQ(rc, static_cast<TW_UINT16>(expected.returnCode()));
            // Compared in addition to the return code, because SeqError and BadProtocol both come
            // back as a plain failure.
            EXPECT_EQ(moduleStatus().condition(), expected.condition());
            if (gate.operation) {
                // Tests both directions: an open gate must reach the operation, and a closed one
                // must refuse before calling it.
                EXPECT_EQ(config().called(gate.operation), allowed);
            }
            // A refused call keeps the state it started in. MSG_RESET on DAT_PENDINGXFERS goes
            // from 6 to 5, but in state 7 it is refused and 7 remains.
            const int after = allowed && gate.after != kUnchanged ? gate.after : state;
            // After a successful close the reference `source` points to a destroyed object, so
            // this branch must not touch it.
            if (allowed && gate.after == 3) {
                EXPECT_EQ(openInstanceCount(), 0u) << "a closed instance is destroyed";
            } else {
                EXPECT_EQ(static_cast<int>(source.state()), after);
            }
            // Still the test's to free, whatever the call did: the container belongs to the
            // application's side.
            memFree(container);
        }
    }
}

TEST_F(StateGates, OperationsASourceDoesNotOverrideAnswerBadProtocolWhereTheGateLetsThemThrough) {
    const TW_IDENTITY app = stub::applicationIdentity(1);
    for (const Gate& gate : gateTable()) {
        // Rows without an operation are answered by the framework itself or not recognised, so
        // there is no default of an overridable operation to observe.
        if (!gate.operation) continue;
        SCOPED_TRACE(gate.operation);
        // Created directly and called without the routing, so no open is needed and no scripted
        // answer can hide the default one.
        stub::BareSource source;
        // The first listed state is enough, since any allowed state lets the call through to the
        // default: "456" starts in state 4.
        source.forceState(static_cast<DsState>(gate.states[0] - '0'));
        alignas(8) unsigned char data[2048] = {};
        const Result result = source.call(app, static_cast<DataGroup>(gate.dataGroup),
                                          static_cast<Dat>(gate.dat), static_cast<Msg>(gate.msg), data);
        // The zeroed record has a null container, and both messages check for that before they
        // call the operation, so the default answer is not reached.
        if (gate.dat == DAT_CAPABILITY && (gate.msg == MSG_SET || gate.msg == MSG_SETCONSTRAINT)) {
            EXPECT_EQ(result, Result::failure(ConditionCode::BadValue)) << "no container";
        } else {
            EXPECT_EQ(result, kBadProtocol);
        }
    }
}

TEST_F(StateGates, DataIsCheckedBeforeTheDatAndTheState) {
    TW_IDENTITY app = stub::applicationIdentity(1);
    // State 6 permits the native and file transfers in the table, so a BadValue or a success there
    // is decided by the null data and not by the state.
    sourceIn(6);
    struct Case {
        TW_UINT32 group;
        TW_UINT16 dat;
        TW_UINT16 msg;
        TW_UINT16 condition;
        // Set for the file transfers, which take no record and so must reach their operation with
        // null data. In the other rows the missing data is reported even for a DAT that is not
        // recognised.
        const char* operation;
    };
    const Case cases[] = {
        {DG_CONTROL, DAT_STATUS, MSG_GET, TWCC_BADVALUE, nullptr},
        {DG_CONTROL, kUnassignedDat, MSG_GET, TWCC_BADVALUE, nullptr},
        {DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, TWCC_BADVALUE, nullptr},
        {DG_IMAGE, DAT_CIECOLOR, MSG_GET, TWCC_BADVALUE, nullptr},
        {DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, TWCC_SUCCESS, "imageFileXferGet"},
        {DG_AUDIO, DAT_AUDIOINFO, MSG_GET, TWCC_BADVALUE, nullptr},
        {DG_AUDIO, DAT_AUDIOFILEXFER, MSG_GET, TWCC_SUCCESS, "audioFileXferGet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dat));
        // Clears the calls recorded for earlier rows, so that called() speaks for this row only.
        config().reset();
        call(&app, c.group, c.dat, c.msg, nullptr);
        EXPECT_EQ(moduleStatus().condition(), static_cast<ConditionCode>(c.condition));
        if (c.operation) {
            EXPECT_TRUE(config().called(c.operation));
        }
    }
}

TEST_F(StateGates, CapabilitySetWithoutAContainerIsBadValueOnlyWhereTheStateAllowsIt) {
    TW_IDENTITY app = stub::applicationIdentity(1);
    for (TW_UINT16 msg : {MSG_SET, MSG_SETCONSTRAINT}) {
        // State 4 lets both messages through, so the missing container is noticed. State 5 does
        // not, and its SeqError shows that the state is tested before the container.
        for (int state : {4, 5}) {
            sourceIn(state);
            TW_CAPABILITY cap{CAP_XFERCOUNT, TWON_ONEVALUE, nullptr};
            EXPECT_EQ(call(&app, DG_CONTROL, DAT_CAPABILITY, msg, &cap), TWRC_FAILURE);
            EXPECT_EQ(moduleStatus().condition(),
                      state == 4 ? ConditionCode::BadValue : ConditionCode::SeqError);
            // In neither state may the operation run: one call is stopped by the container check,
            // the other by the gate.
            EXPECT_TRUE(config().calls().empty());
        }
    }
}

TEST_F(StateGates, EndXferStaysReadyWhileTransfersArePending) {
    TW_IDENTITY app = stub::applicationIdentity(1);
    // The largest value is TWAIN's -1 for an unknown number of transfers and has to count as
    // pending, so only an exact 0 ends in state 5.
    for (TW_UINT16 count : {TW_UINT16(0), TW_UINT16(1), TW_UINT16(0xFFFF)}) {
        StubSource& source = sourceIn(7);
        // The count is written by the operation, while the record passed in says 0. Reading it
        // before the operation has run would end in Enabled for all three values.
        config().act("pendingXfersEnd", [count](void* data) {
            static_cast<TW_PENDINGXFERS*>(data)->Count = count;
            return Result::success();
        });
        TW_PENDINGXFERS pending{};
        EXPECT_EQ(call(&app, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
        EXPECT_EQ(source.state(), count == 0 ? DsState::Enabled : DsState::XferReady) << count;
    }
}

TEST_F(StateGates, FailedOperationsLeaveTheStateWhereTheGateFoundIt) {
    TW_IDENTITY app = stub::applicationIdentity(1);
    struct Case {
        int state;
        TW_UINT32 group;
        TW_UINT16 dat;
        TW_UINT16 msg;
        const char* operation;
        Result answer;
        DsState after;
    };
    const Result failure = Result::failure(ConditionCode::Bummer);
    // The end state is not the starting state in each row. A failed disable from state 4 ends in
    // Enabled and a failed close from state 5 ends in Open. The transfers show that the return
    // code decides: native and file transfers stay in state 6 on a plain success, while a memory
    // transfer moves to 7 on XferDone but not on a failure.
    const Case cases[] = {
        {4, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, "userInterfaceDisable", failure, DsState::Enabled},
        {4, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, "userInterfaceEnable", failure, DsState::Open},
        {4, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDSUIONLY, "userInterfaceEnableUiOnly", failure,
         DsState::Open},
        {5, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, "identityCloseDs", failure, DsState::Open},
        {6, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, "pendingXfersReset", failure, DsState::XferReady},
        {7, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, "pendingXfersEnd", failure, DsState::Xferring},
        {6, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, "imageNativeXferGet", kSuccess, DsState::XferReady},
        {6, DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, "imageFileXferGet", kSuccess, DsState::XferReady},
        {6, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, "imageMemXferGet", kXferDone, DsState::Xferring},
        {6, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, "imageMemXferGet", failure, DsState::XferReady},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        StubSource& source = sourceIn(c.state);
        config().answer(c.operation, c.answer);
        // Zeroed, so ShowUI and Count are 0. Had a failed enable or end of transfer been treated
        // as a success, the state would have moved on to 6 or 5.
        alignas(8) unsigned char data[512] = {};
        EXPECT_EQ(call(&app, c.group, c.dat, c.msg, data), static_cast<TW_UINT16>(c.answer.returnCode()));
        EXPECT_EQ(source.state(), c.after);
    }
}

TEST_F(StateGates, EnableAnnouncesTheTransferWithinTheCallOnlyWithoutInterface) {
    TW_IDENTITY app = stub::applicationIdentity(1);
    struct Case {
        TW_BOOL showUi;
        Result answer;
        DsState after;
        std::size_t notifications;
    };
    // With ShowUI 0 there is no user to start the scan, so the framework announces the transfer
    // itself and the call ends in state 6. With ShowUI 1 it stops at 5 and sends nothing.
    // CheckStatus counts as success here and announces as well.
    const Case cases[] = {
        {0, kSuccess, DsState::XferReady, 1},
        {1, kSuccess, DsState::Enabled, 0},
        {0, Result(ConditionCode::Success, ReturnCode::CheckStatus), DsState::XferReady, 1},
    };
    for (const Case& c : cases) {
        StubSource& source = sourceIn(4);
        // Leaves only the notifications of the call below to be counted. The function pointers
        // held by the source stay valid, because they forward to the same object.
        dsm().reset();
        config().answer("userInterfaceEnable", c.answer);
        TW_USERINTERFACE ui{c.showUi, 0, nullptr};
        EXPECT_EQ(call(&app, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui),
                  static_cast<TW_UINT16>(c.answer.returnCode()));
        EXPECT_EQ(source.state(), c.after);
        const auto sent = dsm().notifications();
        ASSERT_EQ(sent.size(), c.notifications);
        if (!sent.empty()) {
            EXPECT_EQ(sent[0].msg, MSG_XFERREADY);
        }
    }
}

// The driver's thread may announce a scan started in the interface, or ask to close it, before the
// enabling call has returned: the announcement goes out and the state follows it.
TEST_F(StateGates, InterfaceAnnouncementsDuringTheEnablingCallAreSent) {
    TW_IDENTITY app = stub::applicationIdentity(1);
    struct Case {
        TW_UINT16 msg;
        const char* operation;
        Msg announced;
        TW_UINT16 sentMsg;
        DsState after;
    };
    const Case cases[] = {
        {MSG_ENABLEDS, "userInterfaceEnable", Msg::XferReady, MSG_XFERREADY, DsState::XferReady},
        {MSG_ENABLEDSUIONLY, "userInterfaceEnableUiOnly", Msg::CloseDsReq, MSG_CLOSEDSREQ, DsState::Enabled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        StubSource& source = sourceIn(4);
        dsm().reset();
        // Starts as a failure, so the check for success also proves that the operation ran.
        ReturnCode announcement = ReturnCode::Failure;
        config().act(c.operation, [&](void*) {
            // Sent from inside the operation and on the same thread, so a non-recursive lock held
            // across the operation would block here. When the call returns, the framework must not
            // put back Enabled over the XferReady state that this has just set.
            announcement = source.notifyApplication(c.announced);
            return kSuccess;
        });
        // ShowUI is 1, so the framework makes no announcement of its own and the single
        // notification expected below is the one sent by the lambda.
        TW_USERINTERFACE ui{1, 0, nullptr};
        EXPECT_EQ(call(&app, DG_CONTROL, DAT_USERINTERFACE, c.msg, &ui), TWRC_SUCCESS);
        EXPECT_EQ(announcement, ReturnCode::Success);
        EXPECT_EQ(source.state(), c.after);
        const auto sent = dsm().notifications();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].msg, c.sentMsg);
    }
}

TEST_F(StateGates, EnableIsRefusedWhileAnotherApplicationsInstanceIsEnabled) {
    TW_IDENTITY first = stub::applicationIdentity(1);
    TW_IDENTITY second = stub::applicationIdentity(2);
    ASSERT_EQ(openSource(first), TWRC_SUCCESS);
    // Taken before the second open, after which last() refers to the other application's instance.
    StubSource& firstSource = *StubSource::last();
    ASSERT_EQ(openSource(second), TWRC_SUCCESS);
    TW_USERINTERFACE ui{1, 0, nullptr};
    // Covers states 5, 6 and 7, since an instance counts as enabled during a transfer too.
    for (DsState busy : {DsState::Enabled, DsState::XferReady, DsState::Xferring}) {
        firstSource.forceState(busy);
        EXPECT_EQ(call(&second, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_FAILURE);
        EXPECT_EQ(moduleStatus().condition(), ConditionCode::SeqError);
    }
    firstSource.forceState(DsState::Open);
    // Also shows that the three refusals left the second instance in state 4, as an enable is
    // accepted only there.
    EXPECT_EQ(call(&second, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
}

TEST_F(StateGates, StatusThroughAnInstanceAnswersItsPreviousCall) {
    TW_IDENTITY app = stub::applicationIdentity(1);
    sourceIn(4);
    alignas(8) unsigned char data[64] = {};
    call(&app, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, data); // refused in state 4
    // The refused call left SeqError with the instance. This call hands it out and then stores its
    // own success, which the next one reports.
    TW_STATUS status = statusOf(&app);
    EXPECT_EQ(status.ConditionCode, TWCC_SEQERROR);
    status = statusOf(&app);
    EXPECT_EQ(status.ConditionCode, TWCC_SUCCESS);
}

TEST_F(StateGates, TransferGroupAnswersImage) {
    TW_IDENTITY app = stub::applicationIdentity(1);
    sourceIn(5);
    // Starts at 0, which is not DG_IMAGE, so the final check proves that the call wrote the value.
    // State 5 is one of the three states that permit this get.
    TW_UINT32 group = 0;
    EXPECT_EQ(call(&app, DG_CONTROL, DAT_XFERGROUP, MSG_GET, &group), TWRC_SUCCESS);
    EXPECT_EQ(group, DG_IMAGE);
}

} // namespace
