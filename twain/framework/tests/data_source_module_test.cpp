/*
 * Loads the built minimal data source as a shared library and drives it through DS_Entry, as a
 * TWAIN manager would. One part checks what the library exports and that its state is its own;
 * another how the path of the manager library follows from the path of the source. The rest builds
 * a temporary program folder, puts different files in the manager's place and watches when that
 * library is loaded and freed. A source gets its manager entry through DAT_ENTRYPOINT before
 * MSG_OPENDS; without it a 32-bit build loads the manager itself and a 64-bit build refuses to
 * open.
 */
#include "fake_dsm.h"
#include "twain_protocol.h"
#include "twpp/routing.h"

#include <dlfcn.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

class DataSourceModule : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path = TWPP_MINIMAL_SOURCE;
        // RTLD_NOW makes an unresolved symbol fail here and not in the middle of a test.
        // RTLD_LOCAL keeps the library's symbols out of later lookups by other libraries.
        m_library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_library, nullptr) << dlerror();
        m_entry = reinterpret_cast<DSENTRYPROC>(dlsym(m_library, "DS_Entry"));
        ASSERT_NE(m_entry, nullptr);
    }
    void TearDown() override {
        // TearDown also runs after a failed SetUp, when there may be no library to close.
        if (m_library) dlclose(m_library);
    }

    void* m_library = nullptr;
    DSENTRYPROC m_entry = nullptr;
};

TEST_F(DataSourceModule, ExportsDsEntryAndNothingOfTheFramework) {
    // dlsym looks up plain symbol names, so C++ functions need their mangled form, which includes
    // the parameter types. Change these strings together with the signatures, or the lookup finds
    // nothing for the wrong reason.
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
    // The identity must be available before the source is opened, and without a manager entry.
    ASSERT_EQ(m_entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_GET, &identity), TWRC_SUCCESS);
    EXPECT_STREQ(identity.ProductName, "Minimal Source");
    // The library keeps its own state: this program's framework copy saw none of these calls.
    EXPECT_EQ(Twpp::moduleStatus().condition(), Twpp::ConditionCode::Bummer);
}

TEST_F(DataSourceModule, OpensNothingWithoutTheManagersEntryPoint) {
    if (sizeof(void*) == 4) GTEST_SKIP() << "32-bit builds load the manager themselves (ManagerLoading)";
    TW_IDENTITY app{};
    app.Id = 1;
    TW_IDENTITY source{};
    // No DAT_ENTRYPOINT call came before, so the source has no way to reach a manager.
    EXPECT_EQ(m_entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source), TWRC_FAILURE);
    TW_STATUS status{};
    ASSERT_EQ(m_entry(&app, DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);
    EXPECT_EQ(status.ConditionCode, TWCC_BUMMER);
}

TEST(ManagerLibraryPath, IsTheManagerInTheParentOfTheDataSourcesFolder) {
    struct Case {
        const char* dataSource;
        const char* manager;
    };
    // The file name and its folder are dropped and libtwaindsm.so is put in the folder above. That
    // takes two separators: "/twain/source.ds" leads to the root, while "twain/source.ds" and
    // "/source.ds" give an empty path.
    const Case cases[] = {
        {"/opt/vorla/bin32/twain/vorlantwain600.ds", "/opt/vorla/bin32/libtwaindsm.so"},
        {"bin32/twain/vorlantwain500.ds", "bin32/libtwaindsm.so"},
        {"/twain/source.ds", "/libtwaindsm.so"},
        {"/source.ds", ""},
        {"twain/source.ds", ""},
        {"source.ds", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Twpp::managerLibraryPath(c.dataSource), c.manager) << c.dataSource;
}

// A program folder of its own: the minimal data source in twain/ and, beside that folder, whatever
// the case puts where the manager belongs.
enum class Manager { Missing, NotALibrary, LibraryWithoutEntry, Real };

class ManagerLoading : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        // An unset and an empty TMPDIR both fall back to /tmp/. mkdtemp overwrites the six X in
        // place, so the pattern has to be a writable string and holds the real folder name
        // afterwards.
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp/") + "/program.XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        std::filesystem::create_directory(m_folder / "twain");
        m_sourcePath = (m_folder / "twain" / "minimal.ds").string();
        m_managerPath = (m_folder / "libtwaindsm.so").string();
        // A copy and not a link, because a source reached through a link looks for the manager
        // beside its real file, which would be in the build folder.
        std::filesystem::copy_file(std::filesystem::path(TWPP_MINIMAL_SOURCE), m_sourcePath);
    }
    void TearDown() override {
        // The library is closed before its file is deleted. The error_code overload keeps a failed
        // removal from throwing out of TearDown.
        if (m_library) dlclose(m_library);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    static std::filesystem::path programFile(const char* name) {
        return std::filesystem::path(VL_PROGRAM_DIR) / name;
    }
    void placeManager(Manager kind) {
        switch (kind) {
        case Manager::Missing:
            return;
        case Manager::NotALibrary:
            std::ofstream(m_managerPath) << "no shared object\n";
            return;
        case Manager::LibraryWithoutEntry:
            // The data source itself serves as a library that loads well but has no DSM_Entry.
            std::filesystem::copy_file(std::filesystem::path(TWPP_MINIMAL_SOURCE), m_managerPath);
            return;
        case Manager::Real:
            std::filesystem::copy_file(programFile("libtwaindsm.so"), m_managerPath);
            return;
        }
    }
    void loadSource() {
        m_library = dlopen(m_sourcePath.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_library, nullptr) << dlerror();
        m_entry = reinterpret_cast<DSENTRYPROC>(dlsym(m_library, "DS_Entry"));
        ASSERT_NE(m_entry, nullptr);
    }
    bool managerLoaded() const {
        // RTLD_NOLOAD loads nothing and returns a handle only if the library is already in the
        // process. That handle counts as a reference, so it must be closed again, or the check
        // itself would keep the manager loaded.
        void* handle = dlopen(m_managerPath.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!handle) return false;
        dlclose(handle);
        return true;
    }
    TW_UINT16 call(TW_UINT16 dat, TW_UINT16 msg, void* data) {
        return m_entry(&m_app, DG_CONTROL, dat, msg, data);
    }
    TW_UINT16 statusCondition() {
        TW_STATUS status{};
        EXPECT_EQ(call(DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);
        return status.ConditionCode;
    }

    std::filesystem::path m_folder;
    std::string m_sourcePath;
    std::string m_managerPath;
    void* m_library = nullptr;
    DSENTRYPROC m_entry = nullptr;
    // The tests tell application instances apart by Id: 3 here, and 4 for the second one further
    // down.
    TW_IDENTITY m_app = [] {
        TW_IDENTITY app{};
        app.Id = 3;
        return app;
    }();
};

class ManagerThatCannotServe : public ManagerLoading, public ::testing::WithParamInterface<Manager> {};

TEST_P(ManagerThatCannotServe, LeavesTheOpenRefusedWithBummerAndNothingLoaded) {
    placeManager(GetParam());
    // An ASSERT inside loadSource leaves only that function. This wrapper ends the test too,
    // before call() could use a null m_entry.
    ASSERT_NO_FATAL_FAILURE(loadSource());
    TW_IDENTITY source{};
    EXPECT_EQ(call(DAT_IDENTITY, MSG_OPENDS, &source), TWRC_FAILURE);
    EXPECT_EQ(statusCondition(), TWCC_BUMMER);
    EXPECT_FALSE(managerLoaded()) << "a library without DSM_Entry is freed with the refused open";
    // A later open with an entry handed over works all the same.
    TW_ENTRYPOINT entries = fake::FakeDsm::instance().entryPoint();
    // The entry has to be set before the open. The same loaded source is used on purpose, to show
    // that the refused open left nothing that blocks a later one.
    ASSERT_EQ(call(DAT_ENTRYPOINT, MSG_SET, &entries), TWRC_SUCCESS);
    EXPECT_EQ(call(DAT_IDENTITY, MSG_OPENDS, &source), TWRC_SUCCESS);
    EXPECT_EQ(call(DAT_IDENTITY, MSG_CLOSEDS, &source), TWRC_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(Beside, ManagerThatCannotServe,
                         ::testing::Values(Manager::Missing, Manager::NotALibrary,
                                           Manager::LibraryWithoutEntry),
                         [](const auto& info) {
                             // GoogleTest wants unique parameter names of letters, digits and
                             // underscores. The default branch stands for LibraryWithoutEntry and
                             // gives the lambda a result on every path.
                             switch (info.param) {
                             case Manager::Missing:
                                 return "Missing";
                             case Manager::NotALibrary:
                                 return "NotALibrary";
                             default:
                                 return "LibraryWithoutEntry";
                             }
                         });

TEST_F(ManagerLoading, ThirtyTwoBitSourceLoadsTheManagerBesideItAndFreesItWithTheLastClose) {
    placeManager(Manager::Real);
    ASSERT_NO_FATAL_FAILURE(loadSource());
    TW_IDENTITY source{};
    const TW_UINT16 opened = call(DAT_IDENTITY, MSG_OPENDS, &source);
    if (sizeof(void*) == 8) {
        // The 64-bit build works only with an entry handed over.
        EXPECT_EQ(opened, TWRC_FAILURE);
        EXPECT_EQ(statusCondition(), TWCC_BUMMER);
        EXPECT_FALSE(managerLoaded());
        return;
    }
    ASSERT_EQ(opened, TWRC_SUCCESS);
    EXPECT_TRUE(managerLoaded());
    // Two instances hold the source open, Id 3 and Id 4. Closing 3 must keep the manager loaded
    // for 4, and closing 4 must free it.
    TW_IDENTITY second = m_app;
    second.Id = 4;
    ASSERT_EQ(m_entry(&second, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source), TWRC_SUCCESS);
    ASSERT_EQ(call(DAT_IDENTITY, MSG_CLOSEDS, &source), TWRC_SUCCESS);
    EXPECT_TRUE(managerLoaded()) << "another application still has the source open";
    ASSERT_EQ(m_entry(&second, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source), TWRC_SUCCESS);
    EXPECT_FALSE(managerLoaded()) << "freed when the last instance closed";
}

TEST_F(ManagerLoading, SourceLinkedIntoAnotherFolderFindsTheManagerOfItsOwnProgramFolder) {
    placeManager(Manager::Real);
    // No manager is placed in "elsewhere". A source that went by the path of the link would look
    // for elsewhere/libtwaindsm.so and fail, so the 32-bit open succeeds only if the link is
    // resolved first.
    const std::filesystem::path elsewhere = m_folder / "elsewhere" / "twain";
    std::filesystem::create_directories(elsewhere);
    std::filesystem::create_symlink(m_sourcePath, elsewhere / "linked.ds");
    // loadSource opens whatever m_sourcePath names, so from here on the source is loaded through
    // the link.
    m_sourcePath = (elsewhere / "linked.ds").string();
    ASSERT_NO_FATAL_FAILURE(loadSource());
    TW_IDENTITY source{};
    const TW_UINT16 opened = call(DAT_IDENTITY, MSG_OPENDS, &source);
    if (sizeof(void*) == 8) {
        EXPECT_EQ(opened, TWRC_FAILURE);
        return;
    }
    ASSERT_EQ(opened, TWRC_SUCCESS) << "condition " << statusCondition();
    EXPECT_TRUE(managerLoaded());
    EXPECT_EQ(call(DAT_IDENTITY, MSG_CLOSEDS, &source), TWRC_SUCCESS);
    EXPECT_FALSE(managerLoaded());
}

TEST_F(ManagerLoading, EntryHandedOverMeansNoManagerIsLoaded) {
    // A working manager lies ready, so a 32-bit source could load it. That it stays unloaded shows
    // that the entry handed over comes first.
    placeManager(Manager::Real);
    ASSERT_NO_FATAL_FAILURE(loadSource());
    TW_ENTRYPOINT entries = fake::FakeDsm::instance().entryPoint();
    ASSERT_EQ(call(DAT_ENTRYPOINT, MSG_SET, &entries), TWRC_SUCCESS);
    TW_IDENTITY source{};
    ASSERT_EQ(call(DAT_IDENTITY, MSG_OPENDS, &source), TWRC_SUCCESS);
    EXPECT_FALSE(managerLoaded());
    EXPECT_EQ(call(DAT_IDENTITY, MSG_CLOSEDS, &source), TWRC_SUCCESS);
}

} // namespace
