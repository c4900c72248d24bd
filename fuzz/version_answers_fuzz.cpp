// The version client's reading of the server's answers. The input is the answer to every request:
// the server address is a file:// address of the input's file followed by "?", so each request's path
// and query become the query of that file's address, which file:// leaves out (no network).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "VLVersion.h"
#include "fuzz_files.h"

namespace {

const char* const kAnswerFile = "answer.json";

void askEverything(VersionMgr mgr) {
    VersionEntry* list = nullptr;
    int count = 0;
    if (VLVersion_GetVersionList(mgr, "VorlaScan2", "VORLA", &list, &count) == 0)
        VLVersion_ReleaseVersionList(list, count);
    if (VLVersion_GetDriverVersionList(mgr, "R700", &list, &count) == 0)
        VLVersion_ReleaseVersionList(list, count);
    int inList = 0;
    VLVersion_BlackListCheck(mgr, "R7A0000001", &inList);
    VLVersion_PostInstallInfo(mgr, "VorlaScan2", "VORLA", "fuzz");
    VLVersion_PostUserFeedback(mgr, "VorlaScan2", "VORLA", "fuzz", "content", "contact");
    // Queued for the worker when the answer turned the switches on; it sends them before the
    // manager ends.
    VersionServerConfig config{};
    VLVersion_GetServerConfig(mgr, &config);
    VLVersion_PostUserOpenInfo(mgr, "VorlaScan2", "VORLA");
    VLVersion_PostDeviceOpenInfo(mgr, "VORLASCAN R700", "R7A0000001", "R700", "R7393B0500");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string answer = vlfuzz::scratchFolder() + kAnswerFile;
    ::setenv("VLVERSION_SERVER", ("file://" + answer + "?").c_str(), 1);
    ::setenv("VLVERSION_TIMEOUT_MS", "2000", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vlfuzz::writeScratchFile(kAnswerFile, data, size);
    VersionMgr mgr = nullptr;
    if (VLVersion_CreateMgr(&mgr) != 0) return 0;
    askEverything(mgr);
    VLVersion_DestroyMgr(mgr);
    return 0;
}
