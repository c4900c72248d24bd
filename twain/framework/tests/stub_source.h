// A source for tests: every operation records its call and answers what the test configured
// (Success by default), optionally through an action that works on the call's data. The fixture
// puts the module in its load state with the fake manager's memory and checks after every test that
// no block is left allocated or locked and that no memory operation was misused.
#pragma once

#include "fake_dsm.h"
#include "twpp/routing.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

extern "C" TW_UINT16 DS_Entry(TW_IDENTITY* origin, TW_UINT32 dataGroup, TW_UINT16 dat, TW_UINT16 msg,
                              TW_MEMREF data);

namespace stub {

using Action = std::function<Twpp::Result(void* data)>;

class StubConfig {
public:
    static StubConfig& instance();
    void reset();
    void answer(const std::string& operation, Twpp::Result result);
    void act(const std::string& operation, Action action);
    Twpp::Result run(const std::string& operation, void* data);
    std::vector<std::string> calls() const { return m_calls; }
    bool called(const std::string& operation) const;

private:
    std::map<std::string, Action> m_actions;
    std::vector<std::string> m_calls;
};

class StubSource : public Twpp::SourceFromThis<StubSource, 0> {
public:
    StubSource();
    ~StubSource() override;

    static const Twpp::Identity& defaultIdentity();
    // The most recently created instance still alive, or null.
    static StubSource* last();
    static int liveCount();
    // Makes the next construction throw std::bad_alloc, as a failed allocation of an instance would.
    static void failNextConstruction();

    void forceState(Twpp::DsState state) { setState(state); }

protected:
#define STUB_OPERATION(name, Data) Twpp::Result name(const Twpp::Identity&, Data data) override;
#define STUB_OPERATION_NO_DATA(name) Twpp::Result name(const Twpp::Identity&) override;
#include "stub_operations.inc"
#undef STUB_OPERATION
#undef STUB_OPERATION_NO_DATA
};

// A source that overrides nothing: every operation keeps the framework's default.
class BareSource : public Twpp::SourceFromThis<BareSource, 0> {
public:
    static const Twpp::Identity& defaultIdentity() { return StubSource::defaultIdentity(); }
    void forceState(Twpp::DsState state) { setState(state); }
};

TW_IDENTITY applicationIdentity(TW_UINT32 id);

class FrameworkTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    fake::FakeDsm& dsm() { return fake::FakeDsm::instance(); }
    StubConfig& config() { return StubConfig::instance(); }

    // DAT_ENTRYPOINT / MSG_SET with the fake manager on the static path.
    TW_UINT16 handOverEntryPoint();
    // Entry point, then MSG_OPENDS for the application; answers the open's return code.
    TW_UINT16 openSource(TW_IDENTITY& application);
    TW_UINT16 call(TW_IDENTITY* origin, TW_UINT32 dataGroup, TW_UINT16 dat, TW_UINT16 msg, void* data);
    // DAT_STATUS / MSG_GET for the origin (through its instance, or on the static path).
    TW_STATUS statusOf(TW_IDENTITY* origin);
};

} // namespace stub
