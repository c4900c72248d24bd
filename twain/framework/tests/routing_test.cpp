/*
 * Sends calls through the source's entry as an application and a manager would, and checks the
 * return codes, the status left behind, the open instances and the ownership of containers. Tests
 * script the stub's operations through config(), look at the instance through StubSource::last()
 * and read the manager's side from dsm(). A status call is itself a routed call and replaces the
 * stored result, so statusOf can be asked only once per result, while moduleStatus() looks at it
 * without a call. An open needs the manager's entry point first; openSource serves the tests that
 * just need an open instance.
 */
#include "stub_source.h"
#include "twpp/containers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <stdexcept>
#include <thread>

using namespace Twpp;
using stub::StubSource;

namespace {

class Routing : public stub::FrameworkTest {};

void expectStatus(const TW_STATUS& status, TW_UINT16 condition) {
    EXPECT_EQ(status.ConditionCode, condition);
    EXPECT_EQ(status.Data, 0);
}

TEST_F(Routing, StatusAsTheVeryFirstCallAnswersBummer) {
    // No other call may come before the status call here: the point is the answer given when there
    // is no earlier result to report.
    TW_IDENTITY app = stub::applicationIdentity(1);
    expectStatus(statusOf(&app), TWCC_BUMMER);
}

TEST_F(Routing, StatusAfterAFailedOpenAnswersThatOpenThenTheStatusCallsOwn) {
    TW_IDENTITY app = stub::applicationIdentity(1);
    // The operation fails inside the open, so the instance is dropped again. The condition must
    // therefore survive outside the instance for the next status call to find it.
    config().answer("identityOpenDs", Result::failure(ConditionCode::CheckDeviceOnline));
    EXPECT_EQ(openSource(app), TWRC_FAILURE);
    EXPECT_EQ(openInstanceCount(), 0u);
    expectStatus(statusOf(&app), TWCC_CHECKDEVICEONLINE);
    // The first status call succeeded and stored its own result, which is what the second one
    // reports.
    expectStatus(statusOf(&app), TWCC_SUCCESS);
}

TEST_F(Routing, IdentityWithoutAnInstanceKeepsTheCallersIdButUserSelectCopiesIdZero) {
    TW_IDENTITY app = stub::applicationIdentity(1);
    TW_IDENTITY record{};
    // A marker value: the get fills in the rest of the record but has to leave this Id alone,
    // whereas the user selection further down overwrites it with 0.
    record.Id = 4711;
    ASSERT_EQ(call(&app, DG_CONTROL, DAT_IDENTITY, MSG_GET, &record), TWRC_SUCCESS);
    EXPECT_EQ(record.Id, 4711u);
    EXPECT_STREQ(record.ProductName, "Stub Source");
    const TW_UINT32 groups = record.SupportedGroups;
    EXPECT_EQ(groups, DG_CONTROL | DG_IMAGE | DF_DS2);
    ASSERT_EQ(call(&app, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &record), TWRC_SUCCESS);
    EXPECT_EQ(record.Id, 0u);
}

TEST_F(Routing, StaticCallsAnswerAsTheTableSays) {
    TW_IDENTITY app = stub::applicationIdentity(1);
    TW_ENTRYPOINT entries = dsm().entryPoint();
    TW_STATUS status{};
    struct Case {
        const char* name;
        TW_UINT32 dataGroup;
        TW_UINT16 dat;
        TW_UINT16 msg;
        void* data;
        TW_UINT16 rc;
        TW_UINT16 condition;
    };
    // Where a row passes &status for another record type, it only serves as a pointer that is not
    // null, because those calls are refused. The row with 0x10000 sets a bit above the low 16, so
    // a comparison cut to 16 bits would take it for DG_CONTROL.
    const Case cases[] = {
        {"close without instance", DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr, TWRC_SUCCESS,
         TWCC_SUCCESS},
        {"image group", DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &status, TWRC_FAILURE, TWCC_SEQERROR},
        {"group compared in full", DG_CONTROL | 0x10000, DAT_STATUS, MSG_GET, &status, TWRC_FAILURE,
         TWCC_SEQERROR},
        {"identity get without data", DG_CONTROL, DAT_IDENTITY, MSG_GET, nullptr, TWRC_FAILURE,
         TWCC_BADVALUE},
        {"user select without data", DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, nullptr, TWRC_FAILURE,
         TWCC_BADVALUE},
        {"identity get first", DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &status, TWRC_FAILURE,
         TWCC_BADPROTOCOL},
        {"status set", DG_CONTROL, DAT_STATUS, MSG_SET, &status, TWRC_FAILURE, TWCC_BADPROTOCOL},
        {"status without data", DG_CONTROL, DAT_STATUS, MSG_GET, nullptr, TWRC_FAILURE, TWCC_BADVALUE},
        {"entry point get", DG_CONTROL, DAT_ENTRYPOINT, MSG_GET, &entries, TWRC_FAILURE, TWCC_BADPROTOCOL},
        {"entry point without data", DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, nullptr, TWRC_FAILURE,
         TWCC_BADVALUE},
        {"capability", DG_CONTROL, DAT_CAPABILITY, MSG_GET, &status, TWRC_FAILURE, TWCC_BADPROTOCOL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(call(&app, c.dataGroup, c.dat, c.msg, c.data), c.rc);
        // Read directly and not through a status call, which would go through the same routing
        // under test and replace the result.
        EXPECT_EQ(moduleStatus().condition(), static_cast<ConditionCode>(c.condition));
    }
    EXPECT_EQ(openInstanceCount(), 0u);
}

TEST_F(Routing, OpenWithoutAnEntryPointAnswersBummerAndLeavesNoInstance) {
    TW_IDENTITY app = stub::applicationIdentity(1);
    TW_IDENTITY source = StubSource::defaultIdentity();
    // No entry point was handed over before this call, so the open has to stop before it reaches
    // the source's own operation.
    EXPECT_EQ(call(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source), TWRC_FAILURE);
    EXPECT_EQ(openInstanceCount(), 0u);
    EXPECT_FALSE(config().called("identityOpenDs"));
    expectStatus(statusOf(&app), TWCC_BUMMER);
}

TEST_F(Routing, OpenKeepsTheIdTheManagerAssignedAndAnswersItThroughTheInstance) {
    TW_IDENTITY app = stub::applicationIdentity(7);
    ASSERT_EQ(openSource(app), TWRC_SUCCESS);
    ASSERT_NE(StubSource::last(), nullptr);
    EXPECT_EQ(StubSource::last()->state(), DsState::Open);
    EXPECT_EQ(StubSource::last()->applicationIdentity().Id, 7u);
    TW_IDENTITY record{};
    ASSERT_EQ(call(&app, DG_CONTROL, DAT_IDENTITY, MSG_GET, &record), TWRC_SUCCESS);
    // The stub setup assigns the application's id plus 100: application 7 gets source 107 here,
    // and application 3 gets 103 in the notification test.
    EXPECT_EQ(record.Id, 107u);
    EXPECT_STREQ(record.Manufacturer, "Test Maker");
}

TEST_F(Routing, TwoApplicationsGetAnInstanceEachAndTheLastCloseForgetsTheManager) {
    TW_IDENTITY first = stub::applicationIdentity(1);
    TW_IDENTITY second = stub::applicationIdentity(2);
    ASSERT_EQ(openSource(first), TWRC_SUCCESS);
    ASSERT_EQ(openSource(second), TWRC_SUCCESS);
    EXPECT_EQ(openInstanceCount(), 2u);
    TW_IDENTITY source{};
    ASSERT_EQ(call(&first, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source), TWRC_SUCCESS);
    EXPECT_EQ(openInstanceCount(), 1u);
    // One instance is still open and needs the manager for its notifications, so the entry may be
    // dropped only when the count reaches 0.
    EXPECT_NE(dsmEntry(), nullptr);
    ASSERT_EQ(call(&second, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source), TWRC_SUCCESS);
    EXPECT_EQ(openInstanceCount(), 0u);
    EXPECT_EQ(dsmEntry(), nullptr);
    const DSM_MEMALLOCATE fakeAllocate = dsm().entryPoint().DSM_MemAllocate;
    EXPECT_EQ(dsmMemory().allocate, fakeAllocate) << "memory entries are kept";
}

TEST_F(Routing, AFailedCloseKeepsTheInstance) {
    TW_IDENTITY app = stub::applicationIdentity(1);
    ASSERT_EQ(openSource(app), TWRC_SUCCESS);
    // Scripted after the open, so that only the close fails. The instance has to stay registered
    // and in its old state, because the application may go on using it or try again.
    config().answer("identityCloseDs", Result::failure(ConditionCode::Bummer));
    TW_IDENTITY source{};
    EXPECT_EQ(call(&app, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source), TWRC_FAILURE);
    EXPECT_EQ(openInstanceCount(), 1u);
    EXPECT_EQ(StubSource::last()->state(), DsState::Open);
}

TEST_F(Routing, ARepeatedOpenIsRefusedAndKeepsTheWorkingInstance) {
    TW_IDENTITY app = stub::applicationIdentity(1);
    ASSERT_EQ(openSource(app), TWRC_SUCCESS);
    // Kept to show that the refused open neither replaces the instance nor disturbs its state.
    StubSource* working = StubSource::last();
    TW_IDENTITY source = StubSource::defaultIdentity();
    EXPECT_EQ(call(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source), TWRC_FAILURE);
    expectStatus(statusOf(&app), TWCC_SEQERROR);
    EXPECT_EQ(openInstanceCount(), 1u);
    EXPECT_EQ(StubSource::last(), working);
    EXPECT_EQ(working->state(), DsState::Open);
}

TEST_F(Routing, EntryPointSentThroughAnOpenInstanceIsRefusedAndChangesNothing) {
    TW_IDENTITY app = stub::applicationIdentity(1);
    ASSERT_EQ(openSource(app), TWRC_SUCCESS);
    // All members are null. If the call were accepted, the manager's entry and the memory
    // functions would be lost, and the comparisons with the fake's functions below would fail.
    TW_ENTRYPOINT other{};
    EXPECT_EQ(call(&app, DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &other), TWRC_FAILURE);
    expectStatus(statusOf(&app), TWCC_BADPROTOCOL);
    const TW_ENTRYPOINT fake = dsm().entryPoint();
    const DSMENTRYPROC fakeEntry = fake.DSM_Entry;
    const DSM_MEMLOCK fakeLock = fake.DSM_MemLock;
    EXPECT_EQ(dsmEntry(), fakeEntry);
    EXPECT_EQ(dsmMemory().lock, fakeLock);
}

TEST_F(Routing, ANullOriginOpensNothing) {
    // Handing over the entry point first rules out the Bummer answer of a missing manager, so the
    // BadProtocol below is due to the null origin.
    ASSERT_EQ(handOverEntryPoint(), TWRC_SUCCESS);
    TW_IDENTITY source = StubSource::defaultIdentity();
    EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source), TWRC_FAILURE);
    EXPECT_EQ(moduleStatus().condition(), ConditionCode::BadProtocol);
    EXPECT_EQ(openInstanceCount(), 0u);
    EXPECT_EQ(StubSource::liveCount(), 0);
}

TEST_F(Routing, AnInstanceThatCannotBeAllocatedAnswersLowMemory) {
    ASSERT_EQ(handOverEntryPoint(), TWRC_SUCCESS);
    TW_IDENTITY app = stub::applicationIdentity(1);
    TW_IDENTITY source = StubSource::defaultIdentity();
    // All other conditions for an open are met, so constructing the instance is the only step that
    // can fail, and the failure has to come back as a result and not as an exception.
    StubSource::failNextConstruction();
    EXPECT_EQ(call(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source), TWRC_FAILURE);
    EXPECT_EQ(openInstanceCount(), 0u);
    expectStatus(statusOf(&app), TWCC_LOWMEMORY);
}

TEST_F(Routing, ExceptionsOfAnOperationBecomeResultsAndNeverLeaveTheEntry) {
    struct Case {
        const char* name;
        std::function<void()> raise;
        TW_UINT16 condition;
    };
    // Specific exceptions need their own condition, while the plain framework exception and
    // foreign ones such as std::runtime_error share Bummer. A handler for a general type placed
    // before the specific ones would change the first rows.
    const Case cases[] = {
        {"allocation failure", [] { throw std::bad_alloc(); }, TWCC_LOWMEMORY},
        {"container of the wrong kind", [] { throw ContainerException(); }, TWCC_BADVALUE},
        {"no container", [] { throw DataException(); }, TWCC_BADVALUE},
        {"invalid type", [] { throw TypeException(); }, TWCC_BUMMER},
        {"framework error", [] { throw Exception(); }, TWCC_BUMMER},
        {"anything else", [] { throw std::runtime_error("driver"); }, TWCC_BUMMER},
    };
    TW_IDENTITY app = stub::applicationIdentity(1);
    ASSERT_EQ(openSource(app), TWRC_SUCCESS);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The lambda refers to this iteration's row and is replaced in the next one. Its return
        // statement is not reached, since each row throws.
        config().act("capabilityGet", [&](void*) -> Result {
            c.raise();
            return Result::success();
        });
        TW_CAPABILITY cap{CAP_XFERCOUNT, TWON_DONTCARE16, nullptr};
        EXPECT_EQ(call(&app, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap), TWRC_FAILURE);
        expectStatus(statusOf(&app), c.condition);
        // The guard must be lifted on the exception path too; left set, it would keep a later
        // capability with the same handle from freeing its container.
        EXPECT_EQ(appContainerGuard(), nullptr);
    }
}

TEST_F(Routing, CapabilityGetReplacesTheApplicationsContainerWithoutFreeingIt) {
    TW_IDENTITY app = stub::applicationIdentity(1);
    ASSERT_EQ(openSource(app), TWRC_SUCCESS);
    TW_HANDLE appContainer = memAllocate(6);
    TW_HANDLE seenGuard = nullptr;
    config().act("capabilityGet", [&](void* data) {
        // The guard exists only while the operation runs, so it is captured here and compared
        // after the call.
        seenGuard = appContainerGuard();
        auto& cap = *static_cast<Capability*>(data);
        Capability scratch = createOneValue<Int32>(CapType::XferCount, 1); // built and dropped
        Capability answer = createOneValue<Int16>(CapType::XferCount, -1);
        // Hands the answer's container to the application's record. The old container is guarded
        // and stays alive, and the scratch container is freed when the lambda ends, which leaves
        // the two blocks counted below.
        Capability::moveAssign(cap, answer);
        return Result::success();
    });
    TW_CAPABILITY cap{CAP_XFERCOUNT, TWON_ONEVALUE, appContainer};
    ASSERT_EQ(call(&app, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap), TWRC_SUCCESS);
    EXPECT_EQ(seenGuard, appContainer);
    EXPECT_EQ(appContainerGuard(), nullptr);
    EXPECT_TRUE(dsm().isLive(appContainer)) << "the application frees its own container";
    const TW_HANDLE answer = cap.hContainer;
    EXPECT_NE(answer, appContainer);
    EXPECT_EQ(dsm().liveBlocks(), 2u) << "the scratch container was freed";
    memFree(appContainer);
    memFree(answer);
}

TEST_F(Routing, AContainerThatCannotBeLockedAnswersLowMemoryAndLeavesNothingBehind) {
    TW_IDENTITY app = stub::applicationIdentity(1);
    ASSERT_EQ(openSource(app), TWRC_SUCCESS);
    config().act("capabilityGet", [](void* data) {
        // Writing the value needs a lock, so this throws after the block was allocated. The block
        // has to be released on the way out, and the assignment below is never reached, which
        // leaves the record's container null.
        Capability answer = createOneValue<UInt16>(CapType::IPixelType, TWPT_RGB);
        Capability::moveAssign(*static_cast<Capability*>(data), answer);
        return Result::success();
    });
    dsm().failLocks(true);
    TW_CAPABILITY cap{ICAP_PIXELTYPE, TWON_DONTCARE16, nullptr};
    EXPECT_EQ(call(&app, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap), TWRC_FAILURE);
    dsm().failLocks(false);
    expectStatus(statusOf(&app), TWCC_LOWMEMORY);
    const TW_HANDLE untouched = cap.hContainer;
    EXPECT_EQ(untouched, nullptr);
    EXPECT_EQ(dsm().liveBlocks(), 0u);
}

TEST_F(Routing, CapabilitySetLeavesTheApplicationsContainerAndFreesTemporaries) {
    TW_IDENTITY app = stub::applicationIdentity(1);
    ASSERT_EQ(openSource(app), TWRC_SUCCESS);
    // Owns the container for the whole test; the record below only borrows the handle. One live
    // block at the end therefore means that the temporary is gone and the sent container is not.
    Capability sentValue = createOneValue<Int16>(CapType::XferCount, 5);
    Int16 read = 0;
    config().act("capabilitySet", [&](void* data) {
        read = readInt16Value(*static_cast<Capability*>(data));
        Capability temporary = createOneValue<Int16>(CapType::XferCount, read);
        return Result::success();
    });
    TW_CAPABILITY cap{CAP_XFERCOUNT, TWON_ONEVALUE, sentValue.container()};
    ASSERT_EQ(call(&app, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap), TWRC_SUCCESS);
    EXPECT_EQ(read, 5);
    const TW_HANDLE kept = cap.hContainer;
    EXPECT_EQ(kept, sentValue.container());
    EXPECT_EQ(dsm().liveBlocks(), 1u);
}

TEST_F(Routing, NotificationsGoToTheApplicationThroughTheManagerOnlyInTheirStates) {
    TW_IDENTITY app = stub::applicationIdentity(3);
    ASSERT_EQ(openSource(app), TWRC_SUCCESS);
    StubSource& source = *StubSource::last();
    EXPECT_EQ(source.notifyApplication(Msg::XferReady), ReturnCode::Failure) << "state 4";
    EXPECT_EQ(source.notifyApplication(Msg::CloseDsReq), ReturnCode::Failure) << "state 4";
    EXPECT_TRUE(dsm().notifications().empty());

    // Sets the state directly, without a user interface call that could add notifications of its
    // own.
    source.forceState(DsState::Enabled);
    EXPECT_EQ(source.notifyApplication(Msg::XferReady), ReturnCode::Success);
    EXPECT_EQ(source.state(), DsState::XferReady);
    // Both states are left for Enabled by a close request, so each round has to force its starting
    // state again.
    for (DsState from : {DsState::XferReady, DsState::Xferring}) {
        source.forceState(from);
        EXPECT_EQ(source.notifyApplication(Msg::CloseDsReq), ReturnCode::Success);
        EXPECT_EQ(source.state(), DsState::Enabled);
    }
    dsm().setNotifyAnswer(TWRC_FAILURE);
    EXPECT_EQ(source.notifyApplication(Msg::CloseDsOk), ReturnCode::Failure);
    EXPECT_EQ(source.state(), DsState::Enabled) << "the state change stands whatever the manager answers";
    EXPECT_EQ(source.notifyApplication(Msg::DeviceEvent), ReturnCode::Failure)
        << "passed on without a state test";

    const auto sent = dsm().notifications();
    // XferReady once, CloseDsReq twice, CloseDsOk and DeviceEvent once each make five. The two
    // refused in state 4 never reached the manager, while those answered with a failure did.
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[0].msg, MSG_XFERREADY);
    EXPECT_EQ(sent[0].sourceId, 103u);
    EXPECT_EQ(sent[0].applicationId, 3u);
    EXPECT_EQ(sent[0].dataGroup, DG_CONTROL);
    EXPECT_EQ(sent[0].dat, DAT_NULL);
    EXPECT_FALSE(sent[0].hadData);
    EXPECT_EQ(sent[4].msg, MSG_DEVICEEVENT);
}

TEST_F(Routing, ConcurrentTransferReadyNotificationsPassTheStateTestOnce) {
    TW_IDENTITY app = stub::applicationIdentity(3);
    ASSERT_EQ(openSource(app), TWRC_SUCCESS);
    StubSource& source = *StubSource::last();
    for (int round = 0; round < 50; ++round) {
        // The winner of the previous round moved the state to XferReady, so it is put back before
        // the threads start.
        source.forceState(DsState::Enabled);
        std::atomic<int> passed{0};
        std::thread threads[4];
        for (auto& t : threads)
            t = std::thread([&] {
                // The state test and the change to XferReady have to be one step. If they were
                // apart, two threads could both see Enabled and announce the same transfer twice.
                if (source.notifyApplication(Msg::XferReady) == ReturnCode::Success) ++passed;
            });
        for (auto& t : threads)
            t.join();
        EXPECT_EQ(passed.load(), 1) << round;
    }
    // One winner in each of 50 rounds: the losers must be turned away before anything is sent.
    EXPECT_EQ(dsm().notifications().size(), 50u);
}

TEST_F(Routing, ANotificationWithoutAManagerEntryAnswersFailure) {
    TW_IDENTITY app = stub::applicationIdentity(3);
    ASSERT_EQ(openSource(app), TWRC_SUCCESS);
    StubSource source; // an instance the routing does not know, after the manager was forgotten
    TW_IDENTITY record{};
    // Closing the only registered instance drops the manager's entry, while the local source lives
    // on.
    ASSERT_EQ(call(&app, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &record), TWRC_SUCCESS);
    ASSERT_EQ(dsmEntry(), nullptr);
    // Enabled is a state that permits this notification, so the failure below comes from the
    // missing entry and not from the state test.
    source.forceState(DsState::Enabled);
    EXPECT_EQ(source.notifyApplication(Msg::XferReady), ReturnCode::Failure);
}

} // namespace
