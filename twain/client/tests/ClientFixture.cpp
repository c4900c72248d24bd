/*
 * Loads copies of the fake source library and drives them through bound functions, records what
 * the client's callbacks deliver, and builds the surroundings of each test. SetUp points
 * VL_TWAIN_DS_PATH at a new folder, addSource puts library copies there, and connect then opens
 * the connection on the test's window. Callbacks add entries to a recorder under its mutex while
 * the test waits for them with waitFor or pumpUntil. TearDown undoes this in reverse: open
 * sources, then the connection, then the libraries.
 */
#include "ClientFixture.h"

#include "VLBase.h"
#include "registry.h"

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <map>

#include <dlfcn.h>

namespace fs = std::filesystem;

namespace {

// A missing symbol fails the test without ending it, and the pointer returned is then null.
template <class F>
F bind(void* library, const char* name) {
    void* address = ::dlsym(library, name);
    EXPECT_NE(address, nullptr) << name;
    return reinterpret_cast<F>(address);
}

// Shared by the whole process, since the window procedure is a static function without a parameter
// of its own; SetUp clears the counts for each test.
std::mutex counterMutex;
std::map<VLWindow*, int> formerCounts;

} // namespace

// dlopen of a file that is already loaded returns the same object, so these controls act on the
// very instance that anyone else in the process gets from this path. A separate file per source
// keeps their static data apart.
FakeSource::FakeSource(const std::string& path) {
    library_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(library_, nullptr) << ::dlerror();
    if (!library_) return;
    configure_ = bind<FakeSourceConfigureFn>(library_, "FakeSource_Configure");
    setInteger_ = bind<FakeSourceSetIntegerFn>(library_, "FakeSource_SetInteger");
    setText_ = bind<FakeSourceSetTextFn>(library_, "FakeSource_SetText");
    requestCount_ = bind<FakeSourceRequestCountFn>(library_, "FakeSource_RequestCount");
    requestAt_ = bind<FakeSourceRequestAtFn>(library_, "FakeSource_RequestAt");
    currentCount_ = bind<FakeSourceCurrentCountFn>(library_, "FakeSource_CurrentCount");
    notify_ = bind<FakeSourceNotifyFn>(library_, "FakeSource_Notify");
    joinNotifier_ = bind<FakeSourceJoinNotifierFn>(library_, "FakeSource_JoinNotifier");
}

// The notifier is joined before the library goes: a thread still running code from it would crash
// once it is unmapped.
FakeSource::~FakeSource() {
    if (joinNotifier_) joinNotifier_();
    if (library_) ::dlclose(library_);
}

std::vector<FakeSourceRequest> FakeSource::requests() const {
    std::vector<FakeSourceRequest> all;
    const std::size_t count = requestCount_();
    for (std::size_t index = 0; index < count; ++index)
        all.push_back(requestAt_(index));
    return all;
}

// A `cap` of 0 matches every capability, so leaving it out returns all requests with this `dat`
// and `msg`.
std::vector<FakeSourceRequest> FakeSource::requests(TW_UINT16 dat, TW_UINT16 msg, TW_UINT16 cap) const {
    std::vector<FakeSourceRequest> matching;
    for (const FakeSourceRequest& request : requests())
        if (request.dat == dat && request.msg == msg && (cap == 0 || request.cap == cap))
            matching.push_back(request);
    return matching;
}

void CallbackRecorder::onEvent(VLTwainDS ds, unsigned int event, void* param) {
    auto* recorder = static_cast<CallbackRecorder*>(param);
    Entry entry;
    switch (event) {
    case VLTWAIN_DSEVENT_WORKING:
        entry.kind = Entry::Working;
        break;
    case VLTWAIN_DSEVENT_FINISH:
        entry.kind = Entry::Finish;
        break;
    case VLTWAIN_DSEVENT_PAGELOST:
        entry.kind = Entry::PageLost;
        break;
    // Reasons such as VLTWAIN_DSEVENT_PAPERJAM share one kind; `event` keeps the exact code.
    default:
        entry.kind = Entry::Stopped;
        break;
    }
    entry.event = event;
    entry.thread = std::this_thread::get_id();
    // Once the entry is added a waiting test may end and destroy the recorder: nothing of it is
    // touched afterwards.
    const auto afterEvent = recorder->afterEvent;
    recorder->add(entry);
    if (afterEvent) afterEvent(ds, event);
}

// The transfer thread destroys the image once this returns, so everything a test may want is read
// or cloned here.
void CallbackRecorder::onImage(VLTwainDS, VLImage image, void* param) {
    Entry entry;
    entry.kind = Entry::Image;
    entry.thread = std::this_thread::get_id();
    VLBase_GetImageInfo(image, &entry.info);
    std::uint32_t yDpi = 0;
    VLBase_GetImageDpi(image, &entry.xDpi, &yDpi);
    std::uint8_t* pixels = nullptr;
    if (VLBase_GetImageData(image, &pixels) == VL_OK && pixels) entry.pageNumber = pixels[0];
    auto* recorder = static_cast<CallbackRecorder*>(param);
    if (recorder->keepImages) {
        VLImage copy = nullptr;
        if (VLBase_CloneImage(image, 0, 0, &copy) == VL_OK) {
            // Released before add() takes the same mutex, which is not recursive. Storing the copy
            // first means that a test that has seen the entry also finds its page in keptImages().
            std::lock_guard<std::mutex> lock(recorder->mutex_);
            recorder->kept_.push_back(copy);
        }
    }
    recorder->add(entry);
}

// The clones belong to the recorder, so handles from keptImages() end with it.
CallbackRecorder::~CallbackRecorder() {
    for (VLImage image : kept_)
        VLBase_DestroyImage(image);
}

std::vector<VLImage> CallbackRecorder::keptImages() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return kept_;
}

void CallbackRecorder::add(const Entry& entry) {
    // Notified under the lock: a waiter that sees the entry may destroy the recorder at once.
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.push_back(entry);
    changed_.notify_all();
}

// Entries that came before the call count too, and more than `count` also satisfies it.
bool CallbackRecorder::waitFor(std::size_t count, std::chrono::seconds limit) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return entries_.size() >= count; });
}

std::vector<CallbackRecorder::Entry> CallbackRecorder::entries() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_;
}

std::intptr_t FormerProcedureCounter::procedure(VLWindow* window, std::uint32_t, std::uintptr_t,
                                                std::intptr_t) {
    std::lock_guard<std::mutex> lock(counterMutex);
    ++formerCounts[window];
    return 7;
}

void FormerProcedureCounter::reset() {
    std::lock_guard<std::mutex> lock(counterMutex);
    formerCounts.clear();
}

int FormerProcedureCounter::count(VLWindow* window) {
    std::lock_guard<std::mutex> lock(counterMutex);
    // A window that was never counted gets a new entry of 0.
    return formerCounts[window];
}

void ClientTest::SetUp() {
    // A folder per test: a loaded library is never overwritten, and the manager lists fresh files.
    static int testNumber = 0;
    sourceFolder_ = (fs::path(folders.tmp()) / ("sources-" + std::to_string(++testNumber))).string();
    fs::create_directories(sourceFolder_);
    ::setenv("VL_TWAIN_DS_PATH", sourceFolder_.c_str(), 1);
    ::unsetenv("VL_TWAIN_DSM_LIBRARY");
    FormerProcedureCounter::reset();
    // Nothing remembered from an earlier test of the same process.
    VLBase_RemoveProfileSection(configFile().c_str(), "twain");
    window_ = std::make_unique<VLQueueWindow>(&FormerProcedureCounter::procedure);
}

// Closing a source or the connection may still call into the loaded libraries, so these are
// released last. The handles in `opened_` are closed before the connection they refer to.
void ClientTest::TearDown() {
    for (VLTwainDS ds : opened_)
        VLTwain_CloseDS(ds);
    if (dsm_) {
        EXPECT_EQ(VLTwain_DestroyDSM(dsm_), 0);
    }
    sources_.clear();
}

// Names follow the order of the calls, source_00.ds then source_01.ds, so the manager's file-name
// order matches it for up to 100 sources. The returned reference survives later calls because the
// vector holds pointers.
FakeSource& ClientTest::addSource(const FakeSourceSetup& setup) {
    char name[32];
    std::snprintf(name, sizeof(name), "source_%02zu.ds", sources_.size());
    const fs::path copy = fs::path(sourceFolder_) / name;
    fs::copy_file(VL_FAKE_SOURCE, copy, fs::copy_options::overwrite_existing);
    sources_.push_back(std::make_unique<FakeSource>(copy.string()));
    sources_.back()->configure(setup);
    return *sources_.back();
}

FakeSource& ClientTest::addSource(const char* productName, TW_UINT16 majorVersion) {
    FakeSourceSetup setup;
    std::snprintf(setup.productName, sizeof(setup.productName), "%s", productName);
    setup.majorVersion = majorVersion;
    return addSource(setup);
}

VLTwainDSM ClientTest::connect() {
    EXPECT_EQ(VLTwain_CreateDSM(window_.get(), &dsm_), 0);
    return dsm_;
}

// The predicate is tested before the deadline, and the 20 ms limit on each wait lets a change made
// without a window message be noticed too.
bool ClientTest::pumpUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        window_->pump();
        window_->waitForQueued(1, std::chrono::milliseconds(20));
    }
    return true;
}

std::string ClientTest::configFile() const {
    char folder[4096] = {};
    EXPECT_EQ(VLBase_GetConfigPath(folder, sizeof(folder)), 0);
    return std::string(folder) + "config.ini";
}

// Cutting off the file name keeps the folder's trailing separator. The ASSERTs leave only this
// function, not the calling test.
void ClientTest::rememberSource(const char* productName) {
    const std::string file = configFile();
    const std::string folder = file.substr(0, file.size() - std::strlen("config.ini"));
    ASSERT_EQ(VLBase_CreateDir(folder.c_str()), 0);
    ASSERT_EQ(VLBase_SetProfileString(file.c_str(), "twain", "source", productName), 0);
}

// The skip comes before the shared set-up. GoogleTest still runs TearDown afterwards, which then
// finds no open source and no connection.
void RealChainTest::SetUp() {
    const fs::path dataSource = fs::path(VL_PROGRAM_DIR) / "twain" / "vorlantwain700.ds";
    if (!fs::exists(dataSource)) GTEST_SKIP() << "data source missing: " << dataSource;
    ClientTest::SetUp();
    fs::create_symlink(dataSource, fs::path(sourceFolder_) / dataSource.filename());
    ASSERT_TRUE(vl::registry::writeString(vl::registry::localMachineKey("Software\\VORLAScan"),
                                          "DriverPath64", VL_PROGRAM_DIR));
}
