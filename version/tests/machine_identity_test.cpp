/*
 * Builds a fake sysfs tree from a table of network adapters, starts a manager against a fake
 * server and compares the mac and localid texts in the one record that arrives. The adapters and
 * the server's address are set before the manager is created, and the request is read after it is
 * destroyed. Virtual adapters contribute to neither text, so a machine with just those yields the
 * same pair as a machine with none.
 */
#include "TestEnvironment.h"

#include <vector>

namespace {

struct Adapter {
    const char* name;
    int ifindex;
    const char* address;
    bool physical;
};

struct IdentityCase {
    const char* what;
    std::vector<Adapter> adapters;
    // Expected in lower case with dashes, whatever sysfs holds: F0:DE:F1:00:11:22 becomes
    // f0-de-f1-00-11-22, which wins over 00-1a-2b-3c-4d-5e.
    const char* mac;
    const char* localid;
};

// GoogleTest finds this overload by argument-dependent lookup and so prints the case by its text
// instead of its raw bytes.
void PrintTo(const IdentityCase& c, std::ostream* os) {
    *os << c.what;
}

class MachineIdentity : public ::testing::TestWithParam<IdentityCase> {
protected:
    FakeVersionServer server;
    FakeSysfs sysfs;
};

// The identity as the server sees it, in the body of a device-information record.
TEST_P(MachineIdentity, IsTheGreatestMacOfThePhysicalAdaptersAndTheDigestOfAllOfThem) {
    const IdentityCase& c = GetParam();
    for (const Adapter& adapter : c.adapters)
        sysfs.addAdapter(adapter.name, adapter.ifindex, adapter.address, adapter.physical);
    pointLibraryAt(server.address());
    server.answerJson("/api/info", R"({"code":1})");
    VersionMgr mgr = nullptr;
    ASSERT_EQ(VLVersion_CreateMgr(&mgr), 0);
    // The lock record is posted because it needs no switch from the server, and no switches are
    // scripted here.
    ASSERT_EQ(VLVersion_PostDeviceLockInfo(mgr, "n", "SN", "t", "f", 0), 0);
    // The record is sent by the manager's worker; a closing manager gives a slow request only a short
    // grace, so the test waits for it rather than racing the end on a loaded machine.
    EXPECT_TRUE(server.waitForRequests("/api/info", 1));
    ASSERT_EQ(VLVersion_DestroyMgr(mgr), 0);
    auto requests = server.requestsTo("/api/info");
    // A wrong count must stop the test, because the next check reads element 0.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].body, std::string(R"({"name":"n","sn":"SN","dev_type":"t","fw":"f","mac":")") +
                                    c.mac + R"(","localid":")" + c.localid + R"(","lock":0})")
        << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, MachineIdentity,
    ::testing::Values(
        IdentityCase{"only virtual adapters",
                     {{"lo", 1, "00:00:00:00:00:00", false}, {"docker0", 3, "02:42:ac:11:00:01", false}},
                     "00-00-00-00-00-00",
                     "40c71b724437d19b6b29beea445143c4"},
        IdentityCase{"no adapters at all", {}, "00-00-00-00-00-00", "40c71b724437d19b6b29beea445143c4"},
        IdentityCase{"two physical adapters, upper-case in sysfs",
                     {{"enp3s0", 2, "00:1a:2b:3c:4d:5e", true},
                      {"lo", 1, "00:00:00:00:00:00", false},
                      {"wlp2s0", 4, "F0:DE:F1:00:11:22", true}},
                     "f0-de-f1-00-11-22",
                     "3b94e1c62d706d9ee1a63c9e12582a82"},
        IdentityCase{"a physical adapter without address counts as the empty text",
                     {{"eth0", 2, "52:54:00:12:34:56", true}, {"ib0", 5, "", true}},
                     "52-54-00-12-34-56",
                     "1cf510fda2bda2820656cfc8f92a0f9d"}),
    [](const ::testing::TestParamInfo<IdentityCase>& info) { return "Case" + std::to_string(info.index); });

} // namespace
