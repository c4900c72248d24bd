/*
 * Lets the tests act as a TWAIN application against the real source module and a simulated
 * scanner. Settings reach the driver through a JSON file named in the environment, calls go
 * through the manager's entry to the source, and the driver's journal shows what arrived. Blocks
 * and locks are counted by the memory tracker, whose table and error list belong to the whole
 * process. The fixture prepares the scanner, opens the source on request, and closes it before
 * checking that no memory is left.
 */
#include "ds_harness.h"

#include "foreign_manager.h"
#include "globalmem.h"
#include "table_memory.h"
#include "registry.h"
#include "twaindsm.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <map>
#include <sstream>

namespace dstest {
namespace {

const std::string kProgramDir = VL_PROGRAM_DIR;
const std::string kDataSourceFile = kProgramDir + "/twain/" + kDataSourceName + ".ds";

// The result ends with a slash, so callers append names directly: "/var/t" becomes "/var/t/". An
// empty variable counts as unset.
std::string temporaryFolder() {
    const char* folder = std::getenv("TMPDIR");
    std::string path = folder && *folder ? folder : "/tmp/";
    if (path.back() != '/') path += '/';
    return path;
}

std::string dataHome() {
    const char* folder = std::getenv("XDG_DATA_HOME");
    return folder && *folder ? folder : temporaryFolder() + "data";
}

// Blocks of the styles whose manager keeps no table of its own.
struct TrackedBlock {
    // The number of locks falls again with each unlock, while the number of locks taken only grows
    // as long as the block lives.
    std::uint32_t size = 0;
    std::size_t locks = 0;
    std::size_t locksTaken = 0;
};
// Guards both the block table and the error list.
std::mutex g_memoryMutex;
std::map<TW_HANDLE, TrackedBlock> g_liveBlocks;
std::vector<std::string> g_memoryErrors;

// The caller must already hold the mutex. Locking it here would block for good, since it is not
// recursive.
void memoryError(const char* what, TW_HANDLE handle) {
    std::ostringstream text;
    text << what << " handle " << handle;
    g_memoryErrors.push_back(text.str());
}

// The manager lists every *.ds of its folder: a folder of our own holds only the source under test.
std::string sourceFolder() {
    const std::string folder = temporaryFolder() + "sources";
    std::filesystem::create_directories(folder);
    const std::string link = folder + "/" + kDataSourceName + ".ds";
    // A link left by an earlier test is reused, because creating one over an existing name would
    // throw.
    if (!std::filesystem::exists(link)) std::filesystem::create_symlink(kDataSourceFile, link);
    return folder;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text does not loop. The searched text must not be empty.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

} // namespace

std::string deviceName() {
    return std::string("VORLASCAN ") + kSeries;
}

std::string productName() {
    return deviceName() + " TWAIN";
}

// Eight upper-case digits after the prefix, the same form as in the configuration files. With the
// terminator that takes 11 of the 16 characters.
std::string deviceIdText() {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(kDeviceId));
    return text;
}

// Adapts a configuration file to the series this build is for and returns the path of the copy;
// the original stays as it is. A missing file is reported, but a copy with empty text is still
// written.
std::string configurationForThisBuild(const std::string& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The quotes are part of the search, so only a complete JSON string is replaced and not a
    // longer name that contains it.
    replaceAll(text, "\"VORLASCAN R700\"", "\"" + deviceName() + "\"");
    replaceAll(text, "\"0x6B1E0700\"", "\"" + deviceIdText() + "\"");
    const std::string copy =
        temporaryFolder() + std::filesystem::path(path).stem().string() + "-" + kSeries + ".json";
    std::ofstream(copy) << text;
    return copy;
}

// The texts of the setup are inserted without escaping: statuses and deviceMembers have to be
// valid JSON themselves, and customData must not contain quotes or backslashes that would end or
// alter its string. Each call replaces the same file, so the last setup counts.
void configureScanner(const ScannerSetup& s) {
    std::ostringstream json;
    json << "{\"timing\": {\"pagesPerMinute\": 0}, \"statuses\": " << s.statuses << ", \"devices\": [{"
         << "\"name\": \"" << deviceName() << "\", \"deviceId\": \"" << deviceIdText() << "\", "
         << "\"model\": \"" << kSeries << "\", "
         << "\"online\": " << (s.online ? "true" : "false") << ", "
         << "\"fileImages\": \"" << (s.fileImages ? "file" : "bytes") << "\", "
         << "\"customData\": \"" << s.customData << "\", "
         << "\"settingsUi\": {\"show\": true, \"action\": \"" << s.settingsAction
         << "\", \"delayMs\": " << s.settingsDelayMs << "}, "
         << "\"pages\": {\"count\": " << s.pages << ", \"widthMm\": " << s.widthMm
         << ", \"heightMm\": " << s.heightMm << ", \"resolution\": " << s.resolution
         << ", \"bits\": " << s.bits << "}" << (s.deviceMembers.empty() ? "" : ", ") << s.deviceMembers
         << "}]}";
    const std::string path = temporaryFolder() + "vlsane-config.json";
    std::ofstream(path) << json.str();
    ::setenv("VLSANE_CONFIG", path.c_str(), 1);
}

void registerDriverFolder(const std::string& folder) {
    vl::registry::Value value;
    value.text = folder;
    ASSERT_TRUE(vl::registry::Registry().write(vl::registry::localMachineKey("Software\\VORLAScan"),
                                               kDriverPathValue, value));
}

// Deletes the whole registry file, not just the driver path. The result is ignored, so it does not
// matter if the file is absent.
void removeDriverRegistration() {
    std::remove(vl::registry::filePath().c_str());
}

void writeDebugConfig(const std::string& text) {
    const std::string folder = dataHome() + "/VORLAScan/config";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/debug.cfg") << text;
}

std::string journal() {
    return vlsane::testJournal();
}

void clearJournal() {
    vlsane_test_clear_journal();
}

bool journalHas(const std::string& text) {
    return journal().find(text) != std::string::npos;
}

// Counts occurrences that do not overlap. The text must not be empty, or the search would stay in
// one place for ever.
int journalCount(const std::string& text) {
    const std::string all = journal();
    int count = 0;
    for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + text.size()))
        ++count;
    return count;
}

ManagerStyle managerStyle() {
    // The environment is read once per process, so changing the variable later has no effect. An
    // unknown name fails the running test and then counts as our own manager.
    static const ManagerStyle style = [] {
        const char* name = std::getenv("VL_TEST_DSM");
        const std::string text = name ? name : "";
        if (text == "opaque") return ManagerStyle::Opaque;
        if (text == "calloc") return ManagerStyle::Calloc;
        EXPECT_TRUE(text.empty() || text == "ours") << "unknown VL_TEST_DSM " << text;
        return ManagerStyle::Ours;
    }();
    return style;
}

// One of three memory styles serves the call. The opaque style keeps its own table and is only
// passed through; the other two are entered in the table here, with the size asked for and no
// locks.
TW_HANDLE MemoryTracker::allocate(TW_UINT32 size) {
    if (managerStyle() == ManagerStyle::Opaque) return twtest::processTable().allocate(size);
    TW_HANDLE handle = managerStyle() == ManagerStyle::Calloc ? std::calloc(size, 1) : vl::gmem::alloc(size);
    if (!handle) return nullptr;
    // Our manager's blocks are not zero-filled: here they come dirty, so that every byte the source
    // hands over without writing it shows.
    if (managerStyle() == ManagerStyle::Ours) {
        std::memset(vl::gmem::lock(handle), kDirtyByte, size);
        vl::gmem::unlock(handle);
    }
    std::lock_guard<std::mutex> lock(g_memoryMutex);
    // An address the allocator hands out again gets a fresh entry, so counts of an earlier block
    // do not carry over.
    g_liveBlocks[handle] = TrackedBlock{size, 0};
    return handle;
}

// An unknown handle is recorded as an error and not released, which keeps a double free from
// damaging the heap. A block that is still locked is recorded too, but freed all the same.
void MemoryTracker::free(TW_HANDLE handle) {
    if (managerStyle() == ManagerStyle::Opaque) return twtest::processTable().free(handle);
    {
        std::lock_guard<std::mutex> lock(g_memoryMutex);
        auto block = g_liveBlocks.find(handle);
        if (block == g_liveBlocks.end()) return memoryError("free of a foreign or freed", handle);
        if (block->second.locks != 0) memoryError("free of a locked block,", handle);
        // The entry goes before the memory does. The other way round, another thread could be
        // given the same address in between, and its new entry would be erased.
        g_liveBlocks.erase(block);
    }
    if (managerStyle() == ManagerStyle::Calloc)
        std::free(handle);
    else
        vl::gmem::free(handle);
}

TW_MEMREF MemoryTracker::lock(TW_HANDLE handle) {
    if (managerStyle() == ManagerStyle::Opaque) return twtest::processTable().lock(handle);
    {
        std::lock_guard<std::mutex> lock(g_memoryMutex);
        auto block = g_liveBlocks.find(handle);
        // The caller gets null for an unknown handle, and the error shows up in TearDown.
        if (block == g_liveBlocks.end()) {
            memoryError("lock of a foreign or freed", handle);
            return nullptr;
        }
        ++block->second.locks;
        ++block->second.locksTaken;
    }
    // In the calloc style the handle is the address of the block itself, so there is nothing to
    // look up.
    return managerStyle() == ManagerStyle::Calloc ? handle : vl::gmem::lock(handle);
}

void MemoryTracker::unlock(TW_HANDLE handle) {
    if (managerStyle() == ManagerStyle::Opaque) return twtest::processTable().unlock(handle);
    {
        std::lock_guard<std::mutex> lock(g_memoryMutex);
        auto block = g_liveBlocks.find(handle);
        // An unlock too many is recorded and goes no further, so the count cannot wrap below zero.
        if (block == g_liveBlocks.end() || block->second.locks == 0)
            return memoryError("unlock without a lock of", handle);
        --block->second.locks;
    }
    if (managerStyle() == ManagerStyle::Ours) vl::gmem::unlock(handle);
}

std::size_t MemoryTracker::liveBlocks() {
    if (managerStyle() == ManagerStyle::Opaque) return twtest::processTable().liveBlocks();
    std::lock_guard<std::mutex> lock(g_memoryMutex);
    return g_liveBlocks.size();
}

std::size_t MemoryTracker::lockedBlocks() {
    if (managerStyle() == ManagerStyle::Opaque) return twtest::processTable().heldLocks();
    std::lock_guard<std::mutex> lock(g_memoryMutex);
    std::size_t locked = 0;
    for (const auto& block : g_liveBlocks)
        locked += block.second.locks != 0 ? 1 : 0;
    return locked;
}

std::size_t MemoryTracker::lockCount(TW_HANDLE handle) {
    if (managerStyle() == ManagerStyle::Opaque) return twtest::processTable().lockCount(handle);
    std::lock_guard<std::mutex> lock(g_memoryMutex);
    auto block = g_liveBlocks.find(handle);
    return block == g_liveBlocks.end() ? 0 : block->second.locks;
}

// The opaque style finds the number by going through its recorded operations for locks of this
// handle. In the other styles the count goes with the block, so it has to be asked for before the
// free.
std::size_t MemoryTracker::locksTaken(TW_HANDLE handle) {
    if (managerStyle() == ManagerStyle::Opaque) {
        std::size_t taken = 0;
        for (const twtest::TableMemory::Record& record : twtest::processTable().records())
            taken +=
                record.operation == twtest::TableMemory::Operation::Lock && record.handle == handle ? 1 : 0;
        return taken;
    }
    std::lock_guard<std::mutex> lock(g_memoryMutex);
    auto block = g_liveBlocks.find(handle);
    return block == g_liveBlocks.end() ? 0 : block->second.locksTaken;
}

// The size asked for at allocation, not what the allocator may have rounded it up to; 0 for an
// unknown handle in the styles tracked here.
std::uint32_t MemoryTracker::blockSize(TW_HANDLE handle) {
    if (managerStyle() == ManagerStyle::Opaque) return twtest::processTable().blockSize(handle);
    std::lock_guard<std::mutex> lock(g_memoryMutex);
    auto block = g_liveBlocks.find(handle);
    return block == g_liveBlocks.end() ? 0 : block->second.size;
}

std::vector<std::string> MemoryTracker::errors() {
    if (managerStyle() == ManagerStyle::Opaque) return twtest::processTable().errors();
    std::lock_guard<std::mutex> lock(g_memoryMutex);
    return g_memoryErrors;
}

// The caller owns the block and has to free it through the tracker. It comes back unlocked, as a
// container is handed over.
TW_HANDLE applicationBlock(const void* bytes, std::size_t size) {
    TW_HANDLE handle = MemoryTracker::allocate(static_cast<TW_UINT32>(size));
    if (!handle) return nullptr;
    std::memcpy(MemoryTracker::lock(handle), bytes, size);
    MemoryTracker::unlock(handle);
    return handle;
}

TwainApp::TwainApp() {
    if (managerStyle() == ManagerStyle::Ours) {
        ::setenv(kTwainDsPathVariable, sourceFolder().c_str(), 1);
        m_managerLibrary =
            ::dlopen((kProgramDir + "/" + kTwainDsmLibraryName).c_str(), RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(m_managerLibrary, nullptr) << ::dlerror();
        if (!m_managerLibrary) return;
        m_dsmEntry = reinterpret_cast<DSMENTRYPROC>(::dlsym(m_managerLibrary, "DSM_Entry"));
    } else {
        m_dsmEntry = &foreignDsmEntry;
    }
    m_identity.Version.MajorNum = 1;
    m_identity.ProtocolMajor = 2;
    // DF_APP2 marks the application as one for TWAIN 2, which lets the manager offer its memory
    // functions.
    m_identity.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
    std::strcpy(m_identity.ProductName, "Data source tests");
    m_windowHandle = &m_window;
    // The manager expects the address of the window handle, not the handle itself, so the handle
    // is a member that lives as long as the session.
    m_dsmOpen = m_dsmEntry(&m_identity, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &m_windowHandle) ==
                TWRC_SUCCESS;
    EXPECT_TRUE(m_dsmOpen);
}

// Goes down the TWAIN states in order: disable, close the source, close the manager, and only then
// unload the library whose entry all of these calls use. The result of disabling is ignored, since
// the source may not be enabled.
TwainApp::~TwainApp() {
    if (m_open) {
        disable();
        closeSource();
    }
    if (m_dsmOpen) m_dsmEntry(&m_identity, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &m_windowHandle);
    if (m_managerLibrary) ::dlclose(m_managerLibrary);
}

TW_UINT16 TwainApp::openSource() {
    m_source = TW_IDENTITY{};
    // The manager picks the source by this product name, so it must equal the name the source
    // reports.
    std::strcpy(m_source.ProductName, productName().c_str());
    const TW_UINT16 rc = dsmCall(DAT_IDENTITY, MSG_OPENDS, &m_source);
    if (rc != TWRC_SUCCESS) return rc;
    m_open = true;
    // A manager that is not ours handed its own counting entries; ours hands the platform's global
    // memory, which the source uses from here through counting entries (the manager's entry stays).
    if (managerStyle() != ManagerStyle::Ours) return rc;
    // RTLD_NOLOAD gives a handle only if the manager has already loaded this module, so the
    // entries reach the same instance and not a second copy. The dlclose below gives back just the
    // reference taken here.
    void* library = ::dlopen(kDataSourceFile.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(library, nullptr);
    if (!library) return rc;
    auto dsEntry = reinterpret_cast<DSENTRYPROC>(::dlsym(library, "DS_Entry"));
    TW_ENTRYPOINT entries{};
    entries.Size = sizeof entries;
    entries.DSM_Entry = m_dsmEntry;
    entries.DSM_MemAllocate = &MemoryTracker::allocate;
    entries.DSM_MemFree = &MemoryTracker::free;
    entries.DSM_MemLock = &MemoryTracker::lock;
    entries.DSM_MemUnlock = &MemoryTracker::unlock;
    TW_IDENTITY nobody{};
    nobody.Id = 0xFFFFFF;
    // Goes straight to DS_Entry and past the manager. From here on the source's allocations and
    // locks are counted, which the checks in TearDown rely on.
    EXPECT_EQ(dsEntry(&nobody, DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &entries), TWRC_SUCCESS);
    ::dlclose(library);
    return rc;
}

TW_UINT16 TwainApp::closeSource() {
    const TW_UINT16 rc = dsmCall(DAT_IDENTITY, MSG_CLOSEDS, &m_source);
    // A refused close leaves the source marked as open, so the destructor tries again.
    if (rc == TWRC_SUCCESS) m_open = false;
    return rc;
}

TW_UINT16 TwainApp::call(TW_UINT32 dataGroup, TW_UINT16 dat, TW_UINT16 msg, void* data) {
    return m_dsmEntry(&m_identity, &m_source, dataGroup, dat, msg, data);
}

TW_UINT16 TwainApp::condition() {
    TW_STATUS status{};
    // An open source is asked itself; before opening or after a failed open only the manager can
    // tell the condition.
    if (m_open)
        call(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    else
        dsmCall(DAT_STATUS, MSG_GET, &status);
    return status.ConditionCode;
}

TW_UINT16 TwainApp::dsmCall(TW_UINT16 dat, TW_UINT16 msg, void* data) {
    return m_dsmEntry(&m_identity, nullptr, DG_CONTROL, dat, msg, data);
}

TW_UINT16 TwainApp::enable(bool showUi) {
    TW_USERINTERFACE ui{};
    ui.ShowUI = showUi ? 1 : 0;
    ui.hParent = m_windowHandle;
    return call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
}

TW_UINT16 TwainApp::enableUiOnly() {
    TW_USERINTERFACE ui{};
    ui.ShowUI = 1;
    ui.hParent = m_windowHandle;
    return call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDSUIONLY, &ui);
}

TW_UINT16 TwainApp::disable() {
    TW_USERINTERFACE ui{};
    return call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
}

// Offers the source an empty window message, after letting the window handle its queue, and
// returns the notification it answers with. MSG_NULL covers every return code other than
// TWRC_DSEVENT, so a test that has to tell a refusal from silence passes a pointer: in state 4 it
// gets the failure there.
TW_UINT16 TwainApp::processEvent(TW_UINT16* returnCode) {
    m_window.pump();
    VLWindowMessage message{};
    TW_EVENT event{};
    event.pEvent = &message;
    const TW_UINT16 rc = call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
    if (returnCode) *returnCode = rc;
    return rc == TWRC_DSEVENT ? event.TWMessage : MSG_NULL;
}

// MSG_NULL can mean that the time ran out or that the source had nothing to report.
TW_UINT16 TwainApp::waitForNotification(std::chrono::milliseconds limit) {
    if (!m_window.waitForQueued(1, limit)) return MSG_NULL;
    return processEvent();
}

TW_UINT16 TwainApp::pendingCount() {
    TW_PENDINGXFERS pending{};
    call(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &pending);
    return pending.Count;
}

TW_UINT16 TwainApp::endXfer(TW_UINT16* count) {
    TW_PENDINGXFERS pending{};
    const TW_UINT16 rc = call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
    if (count) *count = pending.Count;
    return rc;
}

TW_UINT16 TwainApp::setUInt16Cap(TW_UINT16 cap, TW_UINT16 value) {
    TW_CAPABILITY capability{};
    capability.Cap = cap;
    capability.ConType = TWON_ONEVALUE;
    TW_ONEVALUE one{};
    one.ItemType = TWTY_UINT16;
    // The value sits in the low half of the 32-bit item, where a little-endian reader of a 16-bit
    // item finds it.
    one.Item = value;
    capability.hContainer = applicationBlock(&one, sizeof one);
    const TW_UINT16 rc = call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability);
    // The application owns the container of a Set, so it is freed whether or not the source
    // accepted the value.
    MemoryTracker::free(capability.hContainer);
    return rc;
}

TW_UINT16 TwainApp::nativeTransfer(std::vector<std::uint8_t>& dib) {
    TW_HANDLE handle = nullptr;
    const TW_UINT16 rc = call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle);
    dib.clear();
    // The handle decides, not the return code: a block handed over with a failure is still copied
    // and freed. The whole block is copied, so in our manager's style bytes the source did not
    // write appear as the dirty filler.
    if (handle) {
        const auto* bytes = static_cast<const std::uint8_t*>(MemoryTracker::lock(handle));
        dib.assign(bytes, bytes + MemoryTracker::blockSize(handle));
        MemoryTracker::unlock(handle);
        MemoryTracker::free(handle);
    }
    return rc;
}

void DataSourceTest::SetUp() {
    // The driver's journal is the process's: lines of an earlier test of the process are not this one's.
    clearJournal();
    configureScanner(ScannerSetup{});
    registerDriverFolder(kProgramDir);
}

void DataSourceTest::TearDown() {
    if (app.isOpen()) {
        // Disabling has to succeed even for a source that was only opened, as many tests end in
        // that state.
        EXPECT_EQ(app.disable(), TWRC_SUCCESS);
        EXPECT_EQ(app.closeSource(), TWRC_SUCCESS);
    }
    // Checked only after the source is closed, since blocks it may hold while open would count as
    // left over.
    EXPECT_EQ(MemoryTracker::liveBlocks(), 0u) << "DSM memory left over";
    EXPECT_EQ(MemoryTracker::lockedBlocks(), 0u);
    EXPECT_TRUE(MemoryTracker::errors().empty()) << ::testing::PrintToString(MemoryTracker::errors());
}

void DataSourceTest::openWith(const ScannerSetup& setup) {
    // The configuration is written before the source is opened, so the driver finds this setup and
    // not the default from SetUp. The condition in the message below is asked for only if opening
    // failed.
    configureScanner(setup);
    ASSERT_EQ(app.openSource(), TWRC_SUCCESS) << "condition " << app.condition();
}

// A file that cannot be opened gives an empty result, the same as an empty file.
std::vector<std::uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace dstest
