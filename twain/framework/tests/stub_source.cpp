/*
 * Provides a scriptable data source and the fixture that drives it through DS_Entry. A call that
 * reaches a StubSource operation goes on to the single StubConfig, which records the operation's
 * name and runs the action registered for it, or succeeds when there is none. File-level variables
 * track the newest instance, the live count and a pending construction failure. SetUp and TearDown
 * both reset the module first, and TearDown checks for leaks before it clears the fake manager and
 * the configuration.
 */
#include "stub_source.h"

#include <algorithm>
#include <new>

TWPP_DS_ENTRY(stub::StubSource)

namespace stub {
namespace {

StubSource* g_last = nullptr;
// Origin the entry point is handed over with; no test application uses it.
constexpr TW_UINT32 kManagerId = 0xD5D5;
int g_live = 0;
bool g_failConstruction = false;

// For data taken by reference this yields the caller's object; for data taken by value it yields
// the operation's own parameter, which is gone once the operation returns.
template <class T>
void* addressOf(T& data) {
    return &data;
}

} // namespace

StubConfig& StubConfig::instance() {
    static StubConfig config;
    return config;
}

void StubConfig::reset() {
    m_actions.clear();
    m_calls.clear();
}

void StubConfig::answer(const std::string& operation, Twpp::Result result) {
    m_actions[operation] = [result](void*) { return result; };
}

void StubConfig::act(const std::string& operation, Action action) {
    m_actions[operation] = std::move(action);
}

// The name is recorded before the lookup, so called() also sees operations that have no action. An
// action must not replace its own entry or reset the configuration, as that would destroy the
// function while it runs.
Twpp::Result StubConfig::run(const std::string& operation, void* data) {
    m_calls.push_back(operation);
    auto it = m_actions.find(operation);
    return it == m_actions.end() ? Twpp::Result::success() : it->second(data);
}

bool StubConfig::called(const std::string& operation) const {
    return std::find(m_calls.begin(), m_calls.end(), operation) != m_calls.end();
}

StubSource::StubSource() {
    if (g_failConstruction) {
        // Cleared before the throw so that one request fails one construction. The destructor does
        // not run for an instance whose constructor threw, so the count must not have been raised
        // yet.
        g_failConstruction = false;
        throw std::bad_alloc();
    }
    g_last = this;
    ++g_live;
}

StubSource::~StubSource() {
    // Destroying an older instance leaves the pointer to a newer one in place.
    if (g_last == this) g_last = nullptr;
    --g_live;
}

void StubSource::failNextConstruction() {
    g_failConstruction = true;
}

StubSource* StubSource::last() {
    return g_last;
}

int StubSource::liveCount() {
    return g_live;
}

const Twpp::Identity& StubSource::defaultIdentity() {
    static const Twpp::Identity identity = [] {
        Twpp::Identity id{};
        id.Id = 0;
        id.Version.MajorNum = 1;
        id.Version.MinorNum = 2;
        id.Version.Language = TWLG_ENGLISH;
        id.Version.Country = TWCY_USA;
        Twpp::setFixedField(id.Version.Info, "stub 1.2");
        id.ProtocolMajor = 2;
        id.ProtocolMinor = 3;
        id.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_DS2;
        Twpp::setFixedField(id.Manufacturer, "Test Maker");
        Twpp::setFixedField(id.ProductFamily, "Stub Family");
        Twpp::setFixedField(id.ProductName, "Stub Source");
        return id;
    }();
    return identity;
}

// Each override hands the address of its data (a view's address for views) to the configured action.
#define STUB_OPERATION(name, Data)                                                                           \
    Twpp::Result StubSource::name(const Twpp::Identity&, Data data) {                                        \
        return StubConfig::instance().run(#name, addressOf(data));                                           \
    }
// Actions for these operations receive null and must not dereference it.
#define STUB_OPERATION_NO_DATA(name)                                                                         \
    Twpp::Result StubSource::name(const Twpp::Identity&) {                                                   \
        return StubConfig::instance().run(#name, nullptr);                                                   \
    }
#include "stub_operations.inc"
#undef STUB_OPERATION
#undef STUB_OPERATION_NO_DATA

TW_IDENTITY applicationIdentity(TW_UINT32 id) {
    TW_IDENTITY identity{};
    identity.Id = id;
    identity.ProtocolMajor = 2;
    identity.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
    Twpp::setFixedField(identity.ProductName, "Test Application");
    return identity;
}

void FrameworkTest::SetUp() {
    // The module comes first, before the state it may still be using is reset.
    Twpp::resetSourceModule();
    dsm().reset();
    config().reset();
    const TW_ENTRYPOINT entries = dsm().entryPoint();
    // Installed directly, so memory works in tests that never hand over the entry point.
    Twpp::setDsmMemory(Twpp::DsmMemoryEntries{entries.DSM_MemAllocate, entries.DSM_MemFree,
                                              entries.DSM_MemLock, entries.DSM_MemUnlock});
}

void FrameworkTest::TearDown() {
    Twpp::resetSourceModule();
    EXPECT_EQ(dsm().liveBlocks(), 0u) << "blocks left allocated";
    EXPECT_EQ(dsm().heldLocks(), 0u) << "locks left held";
    EXPECT_TRUE(dsm().errors().empty()) << ::testing::PrintToString(dsm().errors());
    EXPECT_EQ(StubSource::liveCount(), 0);
    dsm().reset();
    config().reset();
}

TW_UINT16 FrameworkTest::handOverEntryPoint() {
    TW_ENTRYPOINT entries = dsm().entryPoint();
    TW_IDENTITY manager = applicationIdentity(kManagerId);
    return DS_Entry(&manager, DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &entries);
}

TW_UINT16 FrameworkTest::openSource(TW_IDENTITY& application) {
    // A non-fatal check, because ASSERT macros need a function returning void; the open is
    // attempted either way.
    EXPECT_EQ(handOverEntryPoint(), TWRC_SUCCESS);
    TW_IDENTITY source = StubSource::defaultIdentity();
    // Gives each application's source its own id: application 1 opens source 101.
    source.Id = 100 + application.Id;
    return DS_Entry(&application, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source);
}

TW_UINT16 FrameworkTest::call(TW_IDENTITY* origin, TW_UINT32 dataGroup, TW_UINT16 dat, TW_UINT16 msg,
                              void* data) {
    return DS_Entry(origin, dataGroup, dat, msg, data);
}

TW_STATUS FrameworkTest::statusOf(TW_IDENTITY* origin) {
    // The nonzero filler keeps fields the call left untouched from passing for TWCC_SUCCESS, which
    // is 0.
    TW_STATUS status{0xEEEE, 0xEEEE};
    EXPECT_EQ(DS_Entry(origin, DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);
    return status;
}

} // namespace stub
