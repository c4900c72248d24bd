/*
 * Checks the library from the outside: which names the loader finds, what the functions answer to
 * null or empty arguments, and how a copy of the library behaves without its HTTP part. The first
 * and last tests load a library file with dlopen and look functions up by name, while the two in
 * between call the linked library directly. The last one uses the fixture's running server, so
 * that a failed exchange there cannot be blamed on a missing server.
 */
#include "TestEnvironment.h"

#include <VLBase.h>
#include <VLVersion.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// dlsym compares names letter by letter, so each entry has to match the exported symbol exactly.
// The static_assert in the first test ties the length of this list to 29; adding an export means
// changing both.
constexpr const char* kExports[] = {
    "VLVersion_CreateMgr",
    "VLVersion_DestroyMgr",
    "VLVersion_GetServerConfig",
    "VLVersion_GetVersionList",
    "VLVersion_GetDriverVersionList",
    "VLVersion_ReleaseVersionList",
    "VLVersion_GetCurrVersion",
    "VLVersion_CompareVersion",
    "VLVersion_BlackListCheck",
    "VLVersion_HttpDownload",
    "VLVersion_PostInstallInfo",
    "VLVersion_PostUninstallInfo",
    "VLVersion_PostCrashInfo",
    "VLVersion_PostUserFeedback",
    "VLVersion_PostUserOpenInfo",
    "VLVersion_PostUserCloseInfo",
    "VLVersion_PostUserLoginInfo",
    "VLVersion_PostUserLogoutInfo",
    "VLVersion_PostDeviceOpenInfo",
    "VLVersion_PostDeviceCloseInfo",
    "VLVersion_PostDeviceClearRollerInfo",
    "VLVersion_PostDevicePaperJamInfo",
    "VLVersion_PostDeviceScanCountInfo",
    "VLVersion_PostDeviceHistroyCountInfo",
    "VLVersion_PostDeviceRollerCountInfo",
    "VLVersion_PostDeviceLockInfo",
    "VLVersion_GetAppStatus",
    "VLVersion_RunApp",
    "VLVersion_GetAppPath",
};

TEST(VersionExports, TheLibraryLoadedByNameOffersAllTwentyNineExports) {
    static_assert(sizeof(kExports) / sizeof(kExports[0]) == 29);
    // The handle is closed when the test ends, and a null handle never reaches dlclose because
    // unique_ptr skips its deleter then. RTLD_NOW resolves the functions the library needs at
    // once, so an unresolved one fails here and not at a later call.
    std::unique_ptr<void, int (*)(void*)> library(dlopen(VLVERSION_LIBRARY, RTLD_NOW | RTLD_LOCAL), dlclose);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const char* name : kExports)
        EXPECT_NE(dlsym(library.get(), name), nullptr) << name;
    // This is the C++ symbol of vlversion::serverAddress(). The string contains the namespace, the
    // name and the empty parameter list, so it has to follow the function if any of these change.
    EXPECT_EQ(dlsym(library.get(), "_ZN9vlversion13serverAddressEv"), nullptr) << "internals stay hidden";
}

TEST(VersionExports, EveryExportTakingAManagerAnswersInvalidArgumentForANullOne) {
    VersionEntry* list = nullptr;
    int count = 0, flag = 0;
    VersionServerConfig config{};
    // The functions have different parameters, so each is wrapped in a call without any and paired
    // with a label for the failure message. The other arguments are filled in, which leaves the
    // null manager as the reason for the answer 3.
    const std::vector<std::pair<const char*, std::function<int()>>> calls = {
        {"DestroyMgr", [] { return VLVersion_DestroyMgr(nullptr); }},
        {"GetServerConfig", [&] { return VLVersion_GetServerConfig(nullptr, &config); }},
        {"GetVersionList",
         [&] { return VLVersion_GetVersionList(nullptr, "Scanner", "Vorla", &list, &count); }},
        {"GetDriverVersionList",
         [&] { return VLVersion_GetDriverVersionList(nullptr, "R700", &list, &count); }},
        {"BlackListCheck", [&] { return VLVersion_BlackListCheck(nullptr, "SN1", &flag); }},
        {"HttpDownload",
         [] { return VLVersion_HttpDownload(nullptr, "http://127.0.0.1:1/", "x", nullptr, nullptr); }},
        {"PostInstallInfo", [] { return VLVersion_PostInstallInfo(nullptr, "Scanner", "Vorla", "d"); }},
        {"PostUninstallInfo", [] { return VLVersion_PostUninstallInfo(nullptr, "Scanner", "Vorla", "d"); }},
        {"PostCrashInfo",
         [] { return VLVersion_PostCrashInfo(nullptr, "Scanner", "Vorla", "crash", "f", "0x1"); }},
        {"PostUserFeedback",
         [] { return VLVersion_PostUserFeedback(nullptr, "Scanner", "Vorla", "d", "c", "m"); }},
        {"PostUserOpenInfo", [] { return VLVersion_PostUserOpenInfo(nullptr, "Scanner", "Vorla"); }},
        {"PostUserCloseInfo", [] { return VLVersion_PostUserCloseInfo(nullptr, "Scanner", "Vorla"); }},
        {"PostUserLoginInfo", [] { return VLVersion_PostUserLoginInfo(nullptr, "Scanner", "Vorla"); }},
        {"PostUserLogoutInfo", [] { return VLVersion_PostUserLogoutInfo(nullptr, "Scanner", "Vorla"); }},
        {"PostDeviceOpenInfo", [] { return VLVersion_PostDeviceOpenInfo(nullptr, "n", "SN1", "t", "f"); }},
        {"PostDeviceCloseInfo", [] { return VLVersion_PostDeviceCloseInfo(nullptr, "n", "SN1", "t", "f"); }},
        {"PostDeviceClearRollerInfo",
         [] { return VLVersion_PostDeviceClearRollerInfo(nullptr, "n", "SN1", "t", "f"); }},
        {"PostDevicePaperJamInfo",
         [] { return VLVersion_PostDevicePaperJamInfo(nullptr, "n", "SN1", "t", "f"); }},
        {"PostDeviceScanCountInfo",
         [] { return VLVersion_PostDeviceScanCountInfo(nullptr, "n", "SN1", "t", "f", 1); }},
        {"PostDeviceHistroyCountInfo",
         [] { return VLVersion_PostDeviceHistroyCountInfo(nullptr, "n", "SN1", "t", "f", 1); }},
        {"PostDeviceRollerCountInfo",
         [] { return VLVersion_PostDeviceRollerCountInfo(nullptr, "n", "SN1", "t", "f", 1); }},
        {"PostDeviceLockInfo", [] { return VLVersion_PostDeviceLockInfo(nullptr, "n", "SN1", "t", "f", 1); }},
    };
    for (const auto& [name, call] : calls)
        EXPECT_EQ(call(), 3) << name;
    // The list calls above were given these two variables, and a rejected call must leave them as
    // they were.
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0);
}

// Each call spoils one argument and keeps the others usable, so an answer of 3 points to that
// argument.
TEST(VersionExports, NullOutputsAndEmptyListsAreInvalidArguments) {
    char buffer[16];
    int running = 0;
    VersionEntry entry{};
    EXPECT_EQ(VLVersion_CreateMgr(nullptr), 3);
    EXPECT_EQ(VLVersion_ReleaseVersionList(nullptr, 1), 3);
    // The entry lives on the stack, so a count of 0 has to be turned down before anything is
    // released.
    EXPECT_EQ(VLVersion_ReleaseVersionList(&entry, 0), 3);
    EXPECT_EQ(VLVersion_GetCurrVersion("Scanner", "Vorla", nullptr, 16), 3);
    // A buffer of size 0 has no room even for the terminator and counts as an invalid argument; a
    // buffer that is merely too short answers 1 instead.
    EXPECT_EQ(VLVersion_GetCurrVersion("Scanner", "Vorla", buffer, 0), 3);
    EXPECT_EQ(VLVersion_GetAppStatus(nullptr, "Vorla", &running), 3);
    EXPECT_EQ(VLVersion_GetAppStatus("Scanner", nullptr, &running), 3);
    EXPECT_EQ(VLVersion_GetAppStatus("Scanner", "Vorla", nullptr), 3);
    EXPECT_EQ(VLVersion_RunApp(nullptr, "Vorla"), 3);
    EXPECT_EQ(VLVersion_RunApp("Scanner", nullptr), 3);
    EXPECT_EQ(VLVersion_GetAppPath(nullptr, "Vorla", buffer, 16), 3);
    EXPECT_EQ(VLVersion_GetAppPath("Scanner", nullptr, buffer, 16), 3);
    EXPECT_EQ(VLVersion_GetAppPath("Scanner", "Vorla", nullptr, 16), 3);
    EXPECT_EQ(VLVersion_GetAppPath("Scanner", "Vorla", buffer, 0), 3);
}

} // namespace

// The HTTP exchanges lie in libVLVersionHttp.so beside the library. A copy of the library in a folder
// without them keeps working against a server that would answer: every exchange finds no server (14,
// a download 1), and the log names the missing file.
TEST_F(VersionServerTest, WithoutItsHttpLibraryNoServerAnswersAndTheLogNamesTheFile) {
    // The slash at the end lets file names be appended directly, and it is part of the path
    // searched for in the log below.
    const std::string folder = newTempFolder() + "/";
    // Only the main library is copied, so the folder lacks the HTTP library that would normally
    // lie beside it.
    std::filesystem::copy_file(VLVERSION_LIBRARY, folder + "libVLVersion.so");
    std::unique_ptr<void, int (*)(void*)> copy(
        dlopen((folder + "libVLVersion.so").c_str(), RTLD_NOW | RTLD_LOCAL), dlclose);
    ASSERT_NE(copy, nullptr) << dlerror();
    // Calling VLVersion_CreateMgr by name would reach the library this test is linked with, so the
    // copy's functions are fetched through its own handle. The decltype takes each pointer's type
    // from the header, which keeps the casts in step with the declarations.
    const auto create =
        reinterpret_cast<decltype(&VLVersion_CreateMgr)>(dlsym(copy.get(), "VLVersion_CreateMgr"));
    const auto destroy =
        reinterpret_cast<decltype(&VLVersion_DestroyMgr)>(dlsym(copy.get(), "VLVersion_DestroyMgr"));
    const auto versions =
        reinterpret_cast<decltype(&VLVersion_GetVersionList)>(dlsym(copy.get(), "VLVersion_GetVersionList"));
    const auto download =
        reinterpret_cast<decltype(&VLVersion_HttpDownload)>(dlsym(copy.get(), "VLVersion_HttpDownload"));
    // Stops here if a lookup failed, before any of the pointers is called.
    ASSERT_TRUE(create && destroy && versions && download);

    // The fixture's own mgr stays null in this test. This manager belongs to the copy, so it has
    // to be destroyed through the copy's function and before the handle closes.
    VersionMgr manager = nullptr;
    ASSERT_EQ(create(&manager), VL_OK);
    VersionEntry* list = nullptr;
    int count = 0;
    // The fake server is running and its address is set, so this answer comes from the missing
    // library and not from a silent server.
    EXPECT_EQ(versions(manager, "Scanner", "Vorla", &list, &count), VL_SERVER_UNREACHABLE);
    EXPECT_EQ(list, nullptr);
    const std::string target = folder + "package.exe";
    EXPECT_EQ(
        download(manager, (server.address() + "/package.exe").c_str(), target.c_str(), nullptr, nullptr), 1);
    // No file is created at all, unlike a download from an unreachable address, which leaves an
    // empty one.
    EXPECT_FALSE(fileExists(target));
    EXPECT_EQ(destroy(manager), VL_OK);

    char logFolder[4096];
    ASSERT_EQ(VLBase_GetLogFilePath(logFolder, sizeof logFolder), VL_OK);
    // All files in the log folder are joined into one text, so the test need not know which of
    // them received the message.
    std::string log;
    for (const auto& entry : std::filesystem::directory_iterator(logFolder))
        log += readWholeFile(entry.path().string());
    // The full path is searched for, which shows that the library was looked for beside the copy
    // and not beside the original.
    EXPECT_NE(log.find(folder + "libVLVersionHttp.so"), std::string::npos);
}
