#include "twain_protocol.h"
#include "twpp/routing.h"

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <string>

namespace {

class DataSourceModule : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path = std::string(VL_PROGRAM_DIR) + "/twain/twpp_minimal.ds";
        m_library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_library, nullptr) << dlerror();
        m_entry = reinterpret_cast<DSENTRYPROC>(dlsym(m_library, "DS_Entry"));
        ASSERT_NE(m_entry, nullptr);
    }
    void TearDown() override {
        if (m_library) dlclose(m_library);
    }

    void* m_library = nullptr;
    DSENTRYPROC m_entry = nullptr;
};

TEST_F(DataSourceModule, ExportsDsEntryAndNothingOfTheFramework) {
    for (const char* internal : {"_ZN4Twpp12routeDsEntryERKNS_11SourceClassEP11TW_IDENTITYjttPv",
                                 "_ZN4Twpp17resetSourceModuleEv", "_ZN4Twpp11memAllocateEj"})
        EXPECT_EQ(dlsym(m_library, internal), nullptr) << internal;
}

TEST_F(DataSourceModule, AnswersThroughItsOwnModuleState) {
    TW_IDENTITY app{};
    app.Id = 1;
    TW_STATUS status{};
    ASSERT_EQ(m_entry(&app, DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);
    EXPECT_EQ(status.ConditionCode, TWCC_BUMMER) << "first call after load";
    TW_IDENTITY identity{};
    ASSERT_EQ(m_entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_GET, &identity), TWRC_SUCCESS);
    EXPECT_STREQ(identity.ProductName, "Minimal Source");
    // The library keeps its own state: this program's framework copy saw none of these calls.
    EXPECT_EQ(Twpp::moduleStatus().condition(), Twpp::ConditionCode::Bummer);
}

TEST_F(DataSourceModule, OpensNothingWithoutTheManagersEntryPoint) {
    TW_IDENTITY app{};
    app.Id = 1;
    TW_IDENTITY source{};
    EXPECT_EQ(m_entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source), TWRC_FAILURE);
    TW_STATUS status{};
    ASSERT_EQ(m_entry(&app, DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);
    EXPECT_EQ(status.ConditionCode, TWCC_BUMMER);
}

} // namespace
