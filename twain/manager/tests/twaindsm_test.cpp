/*
 * Tests the manager library through its exported DSM_Entry, as an application would use it, with
 * two test sources behind it. The fixture loads the manager and opens the same source files
 * itself, so a test can steer a source and read back the calls it received. An Application stands
 * for one client: it opens the manager, lists and opens sources, and gets notifications by pumping
 * its window, whose hook offers each message to the source. A test closes its sources before the
 * manager, since the manager refuses to close while one is open.
 */
#include "test_source.h"
#include "twaindsm.h"

#include "VLQueueWindow.h"
#include "globalmem.h"

#include <gtest/gtest.h>
#include <private_user_folders.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <sys/stat.h>

namespace {

const std::string kSourceFolder = VL_TEST_DS_DIR;
const std::string kManagerPath = std::string(VL_PROGRAM_DIR) + "/" + kTwainDsmLibraryName;
constexpr auto kPatience = std::chrono::seconds(30); // only a hang comes near it

// Looks up an exported function and records a test failure when it is missing. A null library is
// not handed to dlsym, where a null handle can mean a search of the default scope.
template <typename T>
T bind(void* library, const char* name) {
    void* symbol = library ? ::dlsym(library, name) : nullptr;
    EXPECT_NE(symbol, nullptr) << name;
    return reinterpret_cast<T>(symbol);
}

// The controls of one test data source, reached through the very file the manager loads.
struct TestSource {
    // This handle keeps the module loaded as long as the fixture lives, so the recorded calls can
    // still be read after the manager has let go of the source.
    explicit TestSource(const std::string& path) : library(::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        EXPECT_NE(library, nullptr) << ::dlerror();
        reset = bind<TestSourceResetFn>(library, "TestSource_Reset");
        callCount = bind<TestSourceCallCountFn>(library, "TestSource_CallCount");
        callAt = bind<TestSourceCallAtFn>(library, "TestSource_CallAt");
        entryPoint = bind<TestSourceEntryPointFn>(library, "TestSource_EntryPoint");
        startNotifying = bind<TestSourceStartNotifyingFn>(library, "TestSource_StartNotifying");
        joinNotifiers = bind<TestSourceJoinNotifiersFn>(library, "TestSource_JoinNotifiers");
        refuseOpen = bind<TestSourceRefuseOpenFn>(library, "TestSource_RefuseOpen");
        // The module may still be loaded from an earlier test, so its recorded calls and a refusal
        // left switched on are cleared first.
        reset();
    }
    ~TestSource() {
        if (library) ::dlclose(library);
    }

    // The (DAT, MSG) pairs received from an application, in order.
    std::vector<std::pair<TW_UINT16, TW_UINT16>> applicationCalls() const {
        std::vector<std::pair<TW_UINT16, TW_UINT16>> calls;
        for (std::size_t i = 0; i < callCount(); ++i) {
            TestSourceCall call = callAt(i);
            // The identity request made while a source is loaded carries no origin and is recorded
            // with 0. Dropping it leaves the calls made for an application.
            if (call.origin != 0) calls.emplace_back(call.dat, call.msg);
        }
        return calls;
    }

    void* library;
    TestSourceResetFn reset;
    TestSourceCallCountFn callCount;
    TestSourceCallAtFn callAt;
    TestSourceEntryPointFn entryPoint;
    TestSourceStartNotifyingFn startNotifying;
    TestSourceJoinNotifiersFn joinNotifiers;
    TestSourceRefuseOpenFn refuseOpen;
};

// The Id stays 0 here; the manager writes it when it is opened.
TW_IDENTITY applicationIdentity(const char* productName) {
    TW_IDENTITY identity{};
    identity.Version.MajorNum = 3;
    identity.ProtocolMajor = 1;
    identity.SupportedGroups = DG_CONTROL | DG_IMAGE;
    std::strncpy(identity.ProductName, productName, sizeof(identity.ProductName) - 1);
    return identity;
}

// One application as the client library is one: a window hooked by a procedure that offers every
// message to each open source with MSG_PROCESSEVENT and keeps the notifications that come back.
struct Application;
// A window procedure is a plain function with no room for an object pointer, so each hook finds
// its application through its slot here. Two slots allow two hooked applications at a time.
Application* hooked[2] = {nullptr, nullptr};

struct Application {
    explicit Application(DSMENTRYPROC dsm, const char* name = "Test Application")
        : dsm(dsm), identity(applicationIdentity(name)), window(&formerProcedure) {}

    TW_UINT16 call(TW_IDENTITY* destination, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
        return dsm(&identity, destination, group, dat, msg, data);
    }
    TW_UINT16 openManager() {
        // The manager expects the address of a variable that holds the window pointer, not the
        // window pointer itself.
        VLWindow* handle = &window;
        return call(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &handle);
    }
    TW_UINT16 closeManager() {
        VLWindow* handle = &window;
        return call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &handle);
    }
    // To be called right after the failing call: reading the status is itself a successful call,
    // so a second read gives TWCC_SUCCESS.
    TW_UINT16 managerCondition() {
        TW_STATUS status{};
        EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);
        return status.ConditionCode;
    }
    std::vector<TW_IDENTITY> listSources() {
        std::vector<TW_IDENTITY> sources;
        TW_IDENTITY identity{};
        // The first round asks for the first source and the later ones for the next. Any answer
        // but TWRC_SUCCESS ends the loop, so a failure looks like a short or empty list.
        for (TW_UINT16 msg = MSG_GETFIRST;
             call(nullptr, DG_CONTROL, DAT_IDENTITY, msg, &identity) == TWRC_SUCCESS; msg = MSG_GETNEXT)
            sources.push_back(identity);
        return sources;
    }
    TW_UINT16 openSource(TW_IDENTITY& source) {
        return call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source);
    }
    TW_UINT16 closeSource(TW_IDENTITY& source) {
        return call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source);
    }

    // Hooks the window the way the client library does, on the slot `slot` of `hooked`.
    void hook(int slot, TW_IDENTITY* source) {
        // The slot and the source are set before the procedure is installed, because the hook
        // reads both. The identity is kept by pointer and must outlive the messages that are still
        // to be pumped.
        hooked[slot] = this;
        offeredTo = source;
        former = window.setProcedure(slot == 0 ? &hookProcedure<0> : &hookProcedure<1>);
    }

    // Each slot number yields a function of its own, which is how the procedure knows its
    // application.
    template <int Slot>
    static std::intptr_t hookProcedure(VLWindow* window, std::uint32_t message, std::uintptr_t wParam,
                                       std::intptr_t lParam) {
        Application& self = *hooked[Slot];
        VLWindowMessage record{window, message, wParam, lParam, 0, 0, 0};
        TW_EVENT event{&record, MSG_NULL};
        const TW_UINT16 result = self.call(self.offeredTo, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
        // TWRC_DSEVENT with MSG_NULL means that the source took the message as its own event. Only
        // an answer that also carries a message is a notification worth keeping.
        if (result == TWRC_DSEVENT && event.TWMessage != MSG_NULL) self.events.push_back(event.TWMessage);
        // The message goes on to the former procedure whatever the source answered.
        return VLWindow::callProcedure(self.former, window, message, wParam, lParam);
    }
    static std::intptr_t formerProcedure(VLWindow*, std::uint32_t, std::uintptr_t, std::intptr_t) {
        return 0;
    }

    // Pumps the window until `count` notifications have come back, or nothing arrives for a long time.
    void pumpUntil(std::size_t count) {
        // The wait gives up after kPatience, so a lost notification ends the loop with too few
        // events; the caller has to check the number.
        while (events.size() < count && window.waitForQueued(1, kPatience))
            window.pump();
    }

    DSMENTRYPROC dsm;
    TW_IDENTITY identity;
    VLQueueWindow window;
    // Points at the test's own identity variable; null until the window is hooked.
    TW_IDENTITY* offeredTo = nullptr;
    VLWindowProc former = nullptr;
    std::vector<TW_UINT16> events;
};

// Loads the manager anew around each test and holds both test sources. The sources are members, so
// they are opened before SetUp and closed after TearDown has released the manager.
class DataSourceManager : public PrivateFoldersTest {
protected:
    void SetUp() override {
        ASSERT_EQ(::setenv(kTwainDsPathVariable, kSourceFolder.c_str(), 1), 0);
        manager = ::dlopen(kManagerPath.c_str(), RTLD_NOW | RTLD_LOCAL);
        // A fatal failure here skips the test body but not TearDown, which therefore checks for
        // null.
        ASSERT_NE(manager, nullptr) << ::dlerror();
        dsm = bind<DSMENTRYPROC>(manager, "DSM_Entry");
        ASSERT_NE(dsm, nullptr);
    }
    void TearDown() override {
        if (manager) ::dlclose(manager);
    }

    // Opens the manager for `application` and the listed source named `productName`.
    TW_IDENTITY openNamed(Application& application, const char* productName) {
        EXPECT_EQ(application.openManager(), TWRC_SUCCESS);
        // The loop variable is a copy, so the identity returned is the very record that was passed
        // to the open.
        for (TW_IDENTITY source : application.listSources()) {
            if (std::strcmp(source.ProductName, productName) != 0) continue;
            EXPECT_EQ(application.openSource(source), TWRC_SUCCESS);
            return source;
        }
        ADD_FAILURE() << productName << " is not listed";
        // The empty identity has Id 0, which a caller can check before going on.
        return {};
    }

    void* manager = nullptr;
    DSMENTRYPROC dsm = nullptr;
    TestSource alpha{kSourceFolder + "/test_source_alpha.ds"};
    TestSource beta{kSourceFolder + "/test_source_beta.ds"};
};

} // namespace

TEST_F(DataSourceManager, ListsEveryDataSourceOfTheFolderWithTheIdentityItAnswers) {
    Application application(dsm);
    ASSERT_EQ(application.openManager(), TWRC_SUCCESS);
    EXPECT_NE(application.identity.Id, 0u) << "the manager assigns the application's Id";

    std::vector<TW_IDENTITY> sources = application.listSources();
    ASSERT_EQ(sources.size(), 2u) << "broken.ds and readme.txt are no data sources";
    // The files are listed by sorted path, so test_source_alpha.ds comes before
    // test_source_beta.ds and the positions can be relied on.
    EXPECT_STREQ(sources[0].ProductName, "VORLASCAN T1 TWAIN");
    EXPECT_EQ(sources[0].Version.MajorNum, 4);
    EXPECT_STREQ(sources[1].ProductName, "Other Camera");
    EXPECT_NE(sources[0].Id, 0u);
    EXPECT_NE(sources[1].Id, 0u);
    EXPECT_NE(sources[0].Id, sources[1].Id);
    // Applications and sources draw their Ids from one counter, so an application must not share
    // its Id with a source either.
    EXPECT_NE(sources[0].Id, application.identity.Id);

    TW_IDENTITY identity{};
    // listSources has already run to the end, and a further request must stay there.
    EXPECT_EQ(application.call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &identity), TWRC_ENDOFLIST);
    for (TW_UINT16 msg : {MSG_GETDEFAULT, MSG_USERSELECT}) {
        TW_IDENTITY chosen{};
        EXPECT_EQ(application.call(nullptr, DG_CONTROL, DAT_IDENTITY, msg, &chosen), TWRC_SUCCESS);
        EXPECT_EQ(chosen.Id, sources[0].Id) << "the default source is the first listed, without dialog";
    }
    EXPECT_EQ(application.listSources().size(), 2u) << "MSG_GETFIRST starts the listing again";
    EXPECT_EQ(application.closeManager(), TWRC_SUCCESS);
}

TEST_F(DataSourceManager, EmptyOrMissingFolderListsNothing) {
    // The private temporary folder exists but holds no sources, and the other path does not exist;
    // both must look the same to the application.
    for (const std::string& folder : {std::string(std::getenv("TMPDIR")), std::string("/no/such/folder")}) {
        // The variable is read whenever the folder is asked for, so changing it works although the
        // manager is already loaded.
        ASSERT_EQ(::setenv(kTwainDsPathVariable, folder.c_str(), 1), 0);
        Application application(dsm);
        ASSERT_EQ(application.openManager(), TWRC_SUCCESS) << folder;
        TW_IDENTITY identity{};
        EXPECT_EQ(application.call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &identity),
                  TWRC_ENDOFLIST);
        // Listing nothing is a normal end of the list, but a selection has to deliver a source and
        // so fails with TWCC_NODS.
        EXPECT_EQ(application.call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &identity),
                  TWRC_FAILURE);
        EXPECT_EQ(application.managerCondition(), TWCC_NODS);
        EXPECT_EQ(application.closeManager(), TWRC_SUCCESS);
    }
}

TEST_F(DataSourceManager, OpensASourceAfterHandingItTheEntryPointRoutesItsCallsAndClosesIt) {
    Application application(dsm);
    TW_IDENTITY source = openNamed(application, "VORLASCAN T1 TWAIN");
    ASSERT_NE(source.Id, 0u);

    // Read while the source is open, because its close clears the record.
    TW_ENTRYPOINT entry = alpha.entryPoint();
    EXPECT_EQ(entry.Size, sizeof(TW_ENTRYPOINT));
    const DSMENTRYPROC handedEntry = entry.DSM_Entry; // a field of a packed record: compared as a copy
    EXPECT_EQ(handedEntry, dsm);
    TW_HANDLE handle = nullptr;
    ASSERT_EQ(application.call(&source, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_XFERDONE);
    ASSERT_TRUE(vl::gmem::isValid(handle)) << "the source allocated through the manager's global memory";
    EXPECT_STREQ(static_cast<const char*>(vl::gmem::lock(handle)), "native");
    EXPECT_EQ(vl::gmem::unlock(handle), true);
    // One lock and one unlock here bring the count back to 0; a lock left behind by the source
    // would leave it at 1.
    EXPECT_EQ(vl::gmem::lockCount(handle), 0u) << "the source unlocked through the manager";
    // The receiver of a native transfer owns the block, so the test frees it.
    vl::gmem::free(handle);

    // The freed handle is not needed any more, so its variable serves as room for the small status
    // record.
    EXPECT_EQ(application.call(&source, DG_CONTROL, DAT_STATUS, MSG_GET, &handle), TWRC_SUCCESS)
        << "a status request with a destination goes to the source";
    EXPECT_EQ(application.closeManager(), TWRC_FAILURE) << "a source is still open";
    EXPECT_EQ(application.managerCondition(), TWCC_SEQERROR);
    EXPECT_EQ(application.closeSource(source), TWRC_SUCCESS);
    // The source forgot its entry point when it closed and would refuse this open with TWCC_BUMMER
    // if the manager did not hand it over again.
    EXPECT_EQ(application.openSource(source), TWRC_SUCCESS)
        << "a second open is handed the entry point again";
    EXPECT_EQ(application.closeSource(source), TWRC_SUCCESS);
    EXPECT_EQ(application.closeManager(), TWRC_SUCCESS);

    using Call = std::pair<TW_UINT16, TW_UINT16>;
    // The first opening accounts for five calls and the second for three, eight in all. The
    // refused close of the manager and the reading of its condition must not show up here.
    const std::vector<Call> expected = {
        {DAT_ENTRYPOINT, MSG_SET},  {DAT_IDENTITY, MSG_OPENDS},  {DAT_IMAGENATIVEXFER, MSG_GET},
        {DAT_STATUS, MSG_GET},      {DAT_IDENTITY, MSG_CLOSEDS}, {DAT_ENTRYPOINT, MSG_SET},
        {DAT_IDENTITY, MSG_OPENDS}, {DAT_IDENTITY, MSG_CLOSEDS},
    };
    EXPECT_EQ(alpha.applicationCalls(), expected);
    EXPECT_TRUE(beta.applicationCalls().empty()) << "a source that is not opened is only asked its identity";
}

TEST_F(DataSourceManager, RefusedOpenLeavesNothingOpenAndReportsTheSourcesCondition) {
    Application application(dsm);
    ASSERT_EQ(application.openManager(), TWRC_SUCCESS);
    TW_IDENTITY source = application.listSources().at(0);
    // The switch affects MSG_OPENDS alone, so listing and handing over the entry point still
    // succeed. The next fixture's reset lifts it.
    alpha.refuseOpen(true);
    EXPECT_EQ(application.openSource(source), TWRC_FAILURE);
    // The application cannot ask a source that did not open, so the manager has to pass on the
    // condition the source gave.
    EXPECT_EQ(application.managerCondition(), TWCC_CHECKDEVICEONLINE);
    TW_HANDLE handle = nullptr;
    EXPECT_EQ(application.call(&source, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_FAILURE);
    EXPECT_EQ(application.managerCondition(), TWCC_BADDEST);
    EXPECT_EQ(application.closeManager(), TWRC_SUCCESS) << "nothing stayed open";
}

TEST_F(DataSourceManager, MisusedCallsFailWithTheirCondition) {
    Application application(dsm);
    TW_IDENTITY unknown{};
    // Far above the few Ids that a counter starting at zero gives out here, so it matches neither
    // an application nor a source.
    unknown.Id = 0x7777;
    // One misuse with the return code and the condition it must produce; `what` names the case in
    // a failure message.
    struct Case {
        const char* what;
        std::function<TW_UINT16()> call;
        TW_UINT16 returnCode;
        TW_UINT16 condition;
    };
    const Case beforeOpen[] = {
        {"listing before MSG_OPENDSM",
         [&] { return application.call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &unknown); },
         TWRC_FAILURE, TWCC_SEQERROR},
        {"closing a manager that is not open", [&] { return application.closeManager(); }, TWRC_FAILURE,
         TWCC_SEQERROR},
        {"MSG_OPENDSM without window variable",
         [&] { return application.call(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, nullptr); },
         TWRC_FAILURE, TWCC_BADVALUE},
        {"MSG_OPENDSM with a null window",
         [&] {
             // The variable exists but holds null, unlike the case before, which passes no
             // variable.
             VLWindow* none = nullptr;
             return application.call(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &none);
         },
         TWRC_FAILURE, TWCC_BADVALUE},
    };
    for (const Case& c : beforeOpen) {
        EXPECT_EQ(c.call(), c.returnCode) << c.what;
        // No application is open yet, so the manager answers from the condition it keeps for calls
        // of unknown origin.
        EXPECT_EQ(application.managerCondition(), c.condition) << c.what;
    }
    ASSERT_EQ(application.openManager(), TWRC_SUCCESS);
    // The cases share one open manager, so each refusal must leave it open for the next. The
    // second MSG_OPENDSM in particular must not disturb the first.
    const Case afterOpen[] = {
        {"a second MSG_OPENDSM", [&] { return application.openManager(); }, TWRC_FAILURE, TWCC_SEQERROR},
        {"opening an unknown source", [&] { return application.openSource(unknown); }, TWRC_FAILURE,
         TWCC_NODS},
        {"closing a source that is not open", [&] { return application.closeSource(unknown); }, TWRC_FAILURE,
         TWCC_NODS},
        {"a call to a source that is not open",
         [&] { return application.call(&unknown, DG_CONTROL, DAT_CAPABILITY, MSG_GET, nullptr); },
         TWRC_FAILURE, TWCC_BADDEST},
        {"an identity operation the manager has not",
         [&] { return application.call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GET, &unknown); }, TWRC_FAILURE,
         TWCC_BADPROTOCOL},
        {"a call without destination the manager has not",
         [&] { return application.call(nullptr, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &unknown); }, TWRC_FAILURE,
         TWCC_BADPROTOCOL},
        {"listing without record",
         [&] { return application.call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, nullptr); },
         TWRC_FAILURE, TWCC_BADVALUE},
    };
    for (const Case& c : afterOpen) {
        EXPECT_EQ(c.call(), c.returnCode) << c.what;
        // The first read reports the failure; the second, on the next line, reports the success of
        // that first read.
        EXPECT_EQ(application.managerCondition(), c.condition) << c.what;
        EXPECT_EQ(application.managerCondition(), TWCC_SUCCESS) << "reading the status is itself a success";
    }
    // A call with no application at all must also come back as a plain failure.
    EXPECT_EQ(dsm(nullptr, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, nullptr), TWRC_FAILURE);
    EXPECT_EQ(application.closeManager(), TWRC_SUCCESS);
}

TEST_F(DataSourceManager, NotificationFromAnotherThreadComesBackThroughProcessEvent) {
    Application application(dsm);
    TW_IDENTITY source = openNamed(application, "VORLASCAN T1 TWAIN");
    application.hook(0, &source);

    alpha.startNotifying(MSG_CLOSEDSREQ, 1);
    // Joining makes sure that the notification has reached the manager before the window is
    // examined; 0 means it was not refused.
    EXPECT_EQ(alpha.joinNotifiers(), 0);
    ASSERT_TRUE(application.window.waitForQueued(1, kPatience));
    EXPECT_TRUE(application.events.empty()) << "nothing is delivered before the window's thread pumps";
    // Pumping runs the hook, which offers the message to the source and gets the queued
    // notification back in its place.
    application.window.pump();
    EXPECT_EQ(application.events, std::vector<TW_UINT16>{MSG_CLOSEDSREQ});

    TW_USERINTERFACE ui{0, 0, &application.window};
    // The source notifies on this same thread and returns the result of that notification, so
    // success here also shows that the manager accepted it during the call.
    EXPECT_EQ(application.call(&source, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS)
        << "a source may notify from within a call of its application";
    application.window.pump();
    EXPECT_EQ(application.events, (std::vector<TW_UINT16>{MSG_CLOSEDSREQ, MSG_XFERREADY}));

    // The number differs from kTestSourceOwnMessage (0x0401), so the source does not claim the
    // message.
    VLWindowMessage record{&application.window, 0x1234, 0, 0, 0, 0, 0};
    TW_EVENT event{&record, MSG_NULL};
    EXPECT_EQ(application.call(&source, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_NOTDSEVENT)
        << "with nothing queued the source's own answer stands";
    EXPECT_EQ(application.closeSource(source), TWRC_SUCCESS);
    EXPECT_EQ(application.closeManager(), TWRC_SUCCESS);
}

TEST_F(DataSourceManager, HundredNotificationsFromTwoThreadsArriveExactlyOnceEach) {
    Application application(dsm);
    TW_IDENTITY source = openNamed(application, "VORLASCAN T1 TWAIN");
    application.hook(0, &source);

    // Two threads with 50 each make 100, and the two kinds can be counted apart.
    alpha.startNotifying(MSG_XFERREADY, 50);
    alpha.startNotifying(MSG_CLOSEDSREQ, 50);
    application.pumpUntil(100); // while the threads still send
    EXPECT_EQ(alpha.joinNotifiers(), 0) << "no notification was refused";
    // Both threads have ended, so a surplus notification would be delivered now and push the
    // number above 100.
    application.window.pump();

    ASSERT_EQ(application.events.size(), 100u);
    // The threads interleave freely, so the test counts each kind and does not expect an order.
    EXPECT_EQ(std::count(application.events.begin(), application.events.end(), MSG_XFERREADY), 50);
    EXPECT_EQ(std::count(application.events.begin(), application.events.end(), MSG_CLOSEDSREQ), 50);
    VLWindowMessage record{&application.window, 0, 0, 0, 0, 0, 0};
    TW_EVENT event{&record, MSG_NULL};
    EXPECT_EQ(application.call(&source, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_NOTDSEVENT)
        << "nothing is handed out twice";
    EXPECT_EQ(application.closeSource(source), TWRC_SUCCESS);
    EXPECT_EQ(application.closeManager(), TWRC_SUCCESS);
}

TEST_F(DataSourceManager, EventTheSourceClaimsLeavesTheNotificationForTheNextMessage) {
    Application application(dsm);
    TW_IDENTITY source = openNamed(application, "VORLASCAN T1 TWAIN");
    application.hook(0, &source);
    alpha.startNotifying(MSG_XFERREADY, 1);
    // The notification must be in the queue before the source's own event is offered, or the test
    // would not show which of the two goes first.
    EXPECT_EQ(alpha.joinNotifiers(), 0);

    VLWindowMessage own{&application.window, kTestSourceOwnMessage, 0, 0, 0, 0, 0};
    TW_EVENT event{&own, MSG_NULL};
    // The source claims 0x0401 itself and leaves TWMessage at MSG_NULL, so the manager must keep
    // the waiting notification back.
    EXPECT_EQ(application.call(&source, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_DSEVENT);
    EXPECT_EQ(event.TWMessage, MSG_NULL) << "the source's own event is not replaced";
    // The window message posted for the notification has not been pumped yet, and it now brings
    // the notification out.
    application.pumpUntil(1);
    EXPECT_EQ(application.events, std::vector<TW_UINT16>{MSG_XFERREADY});
    EXPECT_EQ(application.closeSource(source), TWRC_SUCCESS);
    EXPECT_EQ(application.closeManager(), TWRC_SUCCESS);
}

TEST_F(DataSourceManager, ClosingASourceWhoseThreadsStillNotifyDoesNotDeadlock) {
    Application application(dsm);
    TW_IDENTITY source = openNamed(application, "VORLASCAN T1 TWAIN");
    application.hook(0, &source);
    // A negative count keeps both threads sending until the close stops them.
    alpha.startNotifying(MSG_XFERREADY, -1);
    alpha.startNotifying(MSG_CLOSEDSREQ, -1);
    // Ten queued messages show that the threads are busy in the manager before the close begins.
    ASSERT_TRUE(application.window.waitForQueued(10, kPatience));

    // The close runs on a thread of its own so that the test can stop waiting for it.
    auto closing = std::async(std::launch::async, [&] { return application.closeSource(source); });
    if (closing.wait_for(kPatience) != std::future_status::ready) {
        ADD_FAILURE() << "closing the source hangs";
        // A future from std::async waits in its destructor for its task, so a normal return would
        // hang as well; the process is ended at once instead.
        std::_Exit(1);
    }
    EXPECT_EQ(closing.get(), TWRC_SUCCESS);
    // Messages posted before the close are still in the window. The hook offers them to the closed
    // source, gets a failure and records nothing.
    application.window.pump();
    VLWindowMessage record{&application.window, 0, 0, 0, 0, 0, 0};
    TW_EVENT event{&record, MSG_NULL};
    EXPECT_EQ(application.call(&source, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_FAILURE)
        << "the closed source's queue went with it";
    EXPECT_EQ(application.closeManager(), TWRC_SUCCESS);
}

TEST_F(DataSourceManager, EachApplicationHearsOnlyItsOwnSources) {
    // Both applications use the same loaded manager, which must tell them apart by the Id it
    // assigns.
    Application first(dsm, "First"), second(dsm, "Second");
    TW_IDENTITY alphaSource = openNamed(first, "VORLASCAN T1 TWAIN");
    TW_IDENTITY betaSource = openNamed(second, "Other Camera");
    EXPECT_NE(first.identity.Id, second.identity.Id);
    first.hook(0, &alphaSource);
    second.hook(1, &betaSource);

    beta.startNotifying(MSG_XFERREADY, 3);
    EXPECT_EQ(beta.joinNotifiers(), 0);
    second.pumpUntil(3);
    // The first window is pumped as well, so a notification sent to the wrong application would
    // show up in its events.
    first.window.pump();
    EXPECT_EQ(second.events.size(), 3u);
    EXPECT_TRUE(first.events.empty());
    EXPECT_EQ(first.window.queued(), 0u);

    TW_HANDLE handle = nullptr;
    EXPECT_EQ(first.call(&betaSource, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_FAILURE)
        << "a source opened by another application is no destination";
    EXPECT_EQ(first.closeSource(alphaSource), TWRC_SUCCESS);
    EXPECT_EQ(second.closeSource(betaSource), TWRC_SUCCESS);
    EXPECT_EQ(first.closeManager(), TWRC_SUCCESS);
    EXPECT_EQ(second.closeManager(), TWRC_SUCCESS);
}

// The program folder is made in the test's private temporary folder.
class DataSourceManagerFolder : public PrivateFoldersTest {};

TEST_F(DataSourceManagerFolder, WithoutTheVariableSourcesAreFoundInTheTwainFolderBesideTheManager) {
    // A program folder of its own: a copy of the manager and a copy of one source in twain/.
    const std::string folder = std::string(std::getenv("TMPDIR")) + "program";
    // The outer folder comes first, since mkdir makes one level only. A folder that already exists
    // is accepted.
    for (const std::string& made : {folder, folder + "/twain"})
        ASSERT_TRUE(::mkdir(made.c_str(), 0755) == 0 || errno == EEXIST) << made;
    auto copy = [](const std::string& from, const std::string& to) {
        std::ifstream in(from, std::ios::binary);
        // The temporary stream is closed at the end of the statement, so the copy is fully written
        // before it is loaded.
        std::ofstream(to, std::ios::binary) << in.rdbuf();
    };
    // It has to be a real copy: the manager resolves symbolic links in its own path, so a link
    // would lead it to the folder of the original.
    copy(kManagerPath, folder + "/" + kTwainDsmLibraryName);
    // The new name shows that the ending ".ds" is what counts.
    copy(kSourceFolder + "/test_source_beta.ds", folder + "/twain/copied.ds");
    // With the variable unset the manager falls back to the folder beside its own file.
    ASSERT_EQ(::unsetenv(kTwainDsPathVariable), 0);

    void* manager = ::dlopen((folder + "/" + kTwainDsmLibraryName).c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(manager, nullptr) << ::dlerror();
    Application application(bind<DSMENTRYPROC>(manager, "DSM_Entry"));
    ASSERT_EQ(application.openManager(), TWRC_SUCCESS);
    std::vector<TW_IDENTITY> sources = application.listSources();
    ASSERT_EQ(sources.size(), 1u);
    // Just this source was copied, so a single entry with its name shows that the listing came
    // from the new folder.
    EXPECT_STREQ(sources[0].ProductName, "Other Camera");
    EXPECT_EQ(application.closeManager(), TWRC_SUCCESS);
    ::dlclose(manager);
}
